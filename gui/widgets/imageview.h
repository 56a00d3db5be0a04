#pragma once
// TImageView: the large view of the opened photo. It shows an engine bitmap (its
// chain renders into it), zooms and scrolls, draws the chessboard behind transparent
// pixels and the outer colour around the image, and offers a rectangular selection
// for the crop tool. After zooming or scrolling settles, the visible part is redrawn
// with the chosen zoom filter through the engine's resampler.
//
// The view is the "marked view" of its bitmap's chain: it reports its tag and, when
// the chain tells it that the image changed, re-renders the chain and repaints.
//
// Its zoom is in the photo's own pixels: when the chain shows its preview proxy (a
// reduced copy of a large original), 100 % is one pixel of the original per screen
// pixel and the proxy is drawn enlarged by the proxy's reduction. Above the proxy's
// own scale, while only a part of the photo is seen, the view asks for that part of
// the full-size picture (SharpPixelsWanted) and draws it over the enlarged proxy as
// soon as it comes (ShowSharp).
#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include "engine/color/iccprofile.h"
#include "engine/processing/bitmap.h"
#include "engine/processing/bitmapview.h"
#include "engine/processing/ietypes.h"

class TImageView : public QAbstractScrollArea, public TIEBitmapView {
    Q_OBJECT
public:
    enum TMouseInteract { miNone, miZoom, miScroll, miSelect };

    explicit TImageView(QWidget* parent = nullptr);
    ~TImageView() override;

    // The bitmap shown (its chain and view link live with it).
    TIEBitmap& IEBitmap() { return fBitmap; }
    const TIEBitmap& IEBitmap() const { return fBitmap; }

    // TIEBitmapView
    int32_t Tag() const override { return fTag; }
    void ImageChanged() override;
    void SetTag(int32_t tag) { fTag = tag; }

    // Re-renders the bitmap's chain when it is enabled and repaints: the work of the
    // preview update.
    void Update();
    // The bitmap's pixels changed outside the chain (a new photo): repaint; with
    // autoFit on, fit it automatically (AutoFit).
    void BitmapReplaced();
    // While held, the chain's notices of a changed image are ignored: a photo being
    // put together repaints once, when it is complete.
    void SetUpdatesHeld(bool held) { fUpdatesHeld = held; }
    // The bitmap was rendered elsewhere and put in place: repaint it, with `painted`
    // the bitmap as painted (converted and in the screen's colours, made off the GUI
    // thread); a null one is made here.
    void ShowRendered(QImage painted = {});
    // A quick picture of a coming render (fewer pixels, already in the screen's
    // colours), shown enlarged over the bitmap's place until the bitmap is shown again.
    void ShowQuick(const QImage& painted);
    // The colour profile the shown photo's numbers are in (empty: sRGB). What the view
    // paints goes through a transform from it to the screen's profile; the bitmap's
    // pixels stay the photo's own. Takes effect when the bitmap is next shown (the new
    // photo's BitmapReplaced or Update follows).
    void SetPhotoProfile(iecolor::TICCBytes profile);
    // The picture as painted (after the transform to the screen), for inspection.
    const QImage& PaintedImage() const { return fImage; }
    bool QuickShown() const { return !fQuick.isNull(); }

    double Zoom() const { return fZoom; }  // percent of the photo's own pixels, kept within 0.5 .. 6400
    void SetZoom(double percent);
    // Zoom to fit: the whole image fills the view, small images enlarged.
    void Fit();
    // The automatic fit: an image larger than the view shrinks to fit it, a smaller one
    // shows at 100 %.
    void AutoFit();
    // The automatic fit now and again at every resize of the view, until the zoom is
    // set another way: after a change of the window's mode, the view reaches its size
    // only once the window's layout has settled. Each fit at a resize emits ZoomChanged.
    void AutoFitAfterLayout();
    void SetAutoFit(bool on) { fAutoFit = on; }

    TResampleFilter ZoomFilter() const { return fZoomFilter; }
    void SetZoomFilter(TResampleFilter filter);
    void SetDelayZoomFilter(bool on) { fDelayZoomFilter = on; }

    TMouseInteract MouseInteract() const { return fMouse; }
    void SetMouseInteract(TMouseInteract mode);

    QColor BackgroundOuter() const { return fOuter; }
    void SetBackgroundOuter(const QColor& color);

    // Selection in bitmap pixels; a new one is drawn outside it, it moves when dragged
    // from inside and resizes from its corners.
    bool HasSelection() const { return fHasSelection; }
    QRect Selection() const;
    void SetSelection(const QRect& rect);
    void Deselect();
    // Width / height that the selection keeps (0 = free).
    void SetSelectionAspectRatio(double ratio) { fAspect = ratio; }

    void SetHint(const QString& text);
    void ShowHint(bool on);
    bool HintShown() const { return fShowHint; }
    const QString& Hint() const { return fHint; }

    // Before/after: shows the given picture (the photo without its adjustments, at the
    // scale of the shown bitmap) in place of the bitmap, at the same zoom, centred where
    // the bitmap is; ShowDeveloped paints the bitmap again as it was, without a render.
    void ShowUnadjusted(const QImage& image);
    void ShowDeveloped();
    bool UnadjustedShown() const { return !fUnadjusted.isNull(); }

    // The image's area in viewport coordinates.
    QRectF ImageRect() const;

    // Pixels of the original per pixel of the shown bitmap, across: the proxy's
    // reduction when the chain shows its proxy, else 1 (and PhotoScaleY down).
    double PhotoScale() const { return fPhotoScale; }
    double PhotoScaleY() const { return fPhotoScaleY; }
    // The photo's size in its own pixels (the shown bitmap's enlarged by PhotoScale).
    QSize PhotoSize() const;
    // The part of the photo seen in the view, in the photo's own pixels.
    QRect VisiblePhotoRect() const;
    // A part of the full-size picture, rect in the photo's own pixels, as painted
    // (converted, in the screen's colours): drawn over the bitmap until the bitmap
    // is shown again. SharpRefused: the part asked for will not come.
    void ShowSharp(const QImage& painted, const QRect& rect);
    void SharpRefused() { fSharpAsked = QRect(); }
    bool SharpShown() const { return !fSharp.isNull(); }
    QRect SharpRect() const { return fSharpRect; }

signals:
    void ZoomIn();
    void ZoomOut();
    // The view changed its zoom by itself (the automatic fit at a resize).
    void ZoomChanged();
    void SelectionChanged();
    // The unadjusted picture gave way to the bitmap (a render or a new photo came).
    void DevelopedShownAgain();
    // The view shows a part of the photo above the proxy's scale: the full-size
    // picture's pixels of rect (the part seen and a margin around it, in the photo's own
    // pixels) are wanted.
    void SharpPixelsWanted(QRect rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateScrollBars();
    // The zoom at which the whole image just fills the view (0 without an image).
    double FitZoom() const;
    // Screen pixels per pixel of the shown bitmap, across and down.
    double Scale() const { return fZoom / 100.0 * fPhotoScale; }
    double ScaleY() const { return fZoom / 100.0 * fPhotoScaleY; }
    void TakeChainPhotoScale();
    // Asks for the full-size pixels of the part seen when they are wanted and neither
    // shown nor asked for yet.
    void CheckSharp();
    // Whether the view is zoomed past the proxy's own scale, where the proxy is enlarged.
    bool AboveProxyScale() const;
    void DropSharp();
    void ZoomAt(double percent, QPointF viewportPoint);
    void InteractionMoved();
    void BuildFiltered();
    QPointF ToBitmap(QPointF viewportPoint) const;
    QPointF ToViewport(QPointF bitmapPoint) const;
    // The selection's corner (0 top left, 1 top right, 2 bottom left, 3 bottom right)
    // under a viewport point, or -1.
    int SelectionCornerAt(QPointF viewportPoint) const;
    void RefreshImage();
    void ShowPainted(QImage painted);  // fImage := painted, and what follows a new picture
    void ForDisplay(QImage& image) const;  // the transform to the screen's profile, in place

    TIEBitmap fBitmap;
    QImage fImage;              // fBitmap converted for painting
    QImage fUnadjusted;         // shown in place of fImage while not null (before/after)
    QImage fQuick;              // shown enlarged in place of fImage while not null
    QImage fFiltered;           // the visible part drawn with the zoom filter
    QRect fFilteredTarget;      // where fFiltered goes, in viewport coordinates
    bool fFilteredValid = false;
    QTimer fSettle;

    iecolor::TICCBytes fPhotoProfile;
    int32_t fTag = 0;
    bool fUpdatesHeld = false;
    double fZoom = 100.0;
    double fPhotoScale = 1.0, fPhotoScaleY = 1.0;
    QImage fSharp;      // a part of the full-size picture, as painted
    QRect fSharpRect;   // where, in the photo's own pixels
    QRect fSharpAsked;  // asked for and not come yet
    bool fHoldSharp = false;
    bool fAutoFit = true;
    bool fFitAtResize = false;  // AutoFitAfterLayout is in force
    TResampleFilter fZoomFilter = rfFastLinear;
    bool fDelayZoomFilter = true;
    TMouseInteract fMouse = miScroll;
    QColor fOuter{32, 34, 36};

    bool fHasSelection = false;
    QRectF fSelection;  // bitmap coordinates
    double fAspect = 0.0;
    QString fHint;
    bool fShowHint = false;

    enum class TDrag { None, Pan, Select, MoveSelection } fDrag = TDrag::None;
    QPoint fDragStart;
    QPointF fDragAnchor;
    QPoint fScrollAtDragStart;
};

/*
 * Shows a TIEBitmap in a scrolling, zooming viewport built from layers: fImage (the bitmap in
 * screen colours), fQuick (a temporary rendering drawn in its place), fFiltered (the visible part
 * resampled), fSharp (full-size pixels over an enlarged proxy) and fUnadjusted (drawn alone when
 * set). ShowPainted resets them all. Every zoom, scroll and resize reaches InteractionMoved, which
 * rebuilds the filtered part, repaints and asks for sharp pixels through CheckSharp.
 */
#include "gui/widgets/imageview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/effects/effectslist.h"
#include "engine/processing/resample_filters.h"
#include "gui/widgets/bitmapimage.h"
#include "gui/widgets/displayprofile.h"

namespace {
// Zoom is a percentage from 0.5 to 6400; each wheel notch or zoom click multiplies or divides it
// by 1.25.
constexpr double kMinZoom = 0.5;
constexpr double kMaxZoom = 6400.0;
constexpr double kZoomStep = 1.25;
constexpr int kChessSquare = 8;
constexpr int kSettleMs = 180;  // the zoom filter waits this long after the last move
}  // namespace

TImageView::TImageView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::OpenHandCursor);
    // Links the bitmap to this view; the destructor passes nullptr to undo the link.
    fBitmap.SetDisplayView(this);
    fSettle.setSingleShot(true);
    fSettle.setInterval(kSettleMs);
    connect(&fSettle, &QTimer::timeout, this, [this] { BuildFiltered(); });
}

TImageView::~TImageView() { fBitmap.SetDisplayView(nullptr); }

void TImageView::ImageChanged() {
    // Does nothing while fUpdatesHeld is set. Otherwise an enabled effects chain is updated first,
    // told whether this view is a preview proxy, and its result is shown.
    if (fUpdatesHeld) return;
    if (HasEffectsChain(fBitmap) && EffectsChain_Enabled(fBitmap)) EffectsChain(fBitmap).Update(false, IsPreviewProxyView(this));
    RefreshImage();
}

void TImageView::Update() { ImageChanged(); }

// Does the same refresh without running the effects chain; when fAutoFit is set, the new bitmap is
// also fitted.
void TImageView::BitmapReplaced() {
    RefreshImage();
    if (fAutoFit) AutoFit();
}

// Converts the whole bitmap, moves it into screen colours with the photo profile, and resets every
// layer through ShowPainted.
void TImageView::RefreshImage() {
    QImage painted = BitmapToQImage(fBitmap);
    ForDisplay(painted);
    ShowPainted(std::move(painted));
}

// A null image for a non-empty bitmap falls back to converting the bitmap here; any other image is
// shown as given.
void TImageView::ShowRendered(QImage painted) {
    if (painted.isNull() && !fBitmap.IsEmpty())
        RefreshImage();
    else
        ShowPainted(std::move(painted));
}

void TImageView::ShowPainted(QImage painted) {
    fImage = std::move(painted);
    fQuick = QImage();
    // This runs before UpdateScrollBars and InteractionMoved, because PhotoSize and the sharp
    // request read the new fPhotoScale; the old sharp part and its request belong to the previous
    // picture.
    TakeChainPhotoScale();
    fSharp = QImage();
    fSharpRect = fSharpAsked = QRect();
    if (!fUnadjusted.isNull()) {
        fUnadjusted = QImage();
        emit DevelopedShownAgain();
    }
    fFilteredValid = false;
    UpdateScrollBars();
    InteractionMoved();
}

void TImageView::SetPhotoProfile(iecolor::TICCBytes profile) { fPhotoProfile = std::move(profile); }

void TImageView::ForDisplay(QImage& image) const { ShowInScreenColours(image, fPhotoProfile, DisplayProfile()); }

// Stored as given, with no colour conversion, and drawn until the next ShowPainted clears it.
void TImageView::ShowQuick(const QImage& painted) {
    fQuick = painted;
    viewport()->update();
}

// Unlike ShowQuick, this image is moved into screen colours; while it is set, paintEvent draws
// only it.
void TImageView::ShowUnadjusted(const QImage& image) {
    fUnadjusted = image;
    ForDisplay(fUnadjusted);
    viewport()->update();
}

void TImageView::ShowDeveloped() {
    if (fUnadjusted.isNull()) return;
    fUnadjusted = QImage();
    viewport()->update();
}

// Sets how much larger the chain's original is than its fast-preview proxy on each axis: an
// original of 6000x4000 over a proxy of 1500x1000 gives 4 and 4. Both scales stay 1 otherwise.
void TImageView::TakeChainPhotoScale() {
    fPhotoScale = fPhotoScaleY = 1.0;
    if (!HasEffectsChain(fBitmap) || !EffectsChain_Enabled(fBitmap)) return;
    TIEImageEffectsList& chain = EffectsChain(fBitmap);
    const TIEBitmap* proxy = chain.FastPreviewBitmap();
    if (!proxy || proxy->IsEmpty() || !chain.HasOriginalBitmap()) return;
    const TIEBitmap& original = chain.OriginalBitmap();
    if (original.Width() <= proxy->Width() && original.Height() <= proxy->Height()) return;
    fPhotoScale = double(original.Width()) / proxy->Width();
    fPhotoScaleY = double(original.Height()) / proxy->Height();
}

// The bitmap's size scaled up to the original's: a 1500x1000 bitmap at photo scale 4 gives
// 6000x4000.
QSize TImageView::PhotoSize() const {
    return QSize(int(std::lround(fBitmap.Width() * fPhotoScale)), int(std::lround(fBitmap.Height() * fPhotoScaleY)));
}

// Divides the visible area's offset and size inside the image by the zoom, then rounds outward and
// clips to PhotoSize. At 200 percent, an 800x600 area 400,200 into the image gives 200,100 sized
// 400x300.
QRect TImageView::VisiblePhotoRect() const {
    const QRectF img = ImageRect();
    const QRectF visible = img.intersected(QRectF(viewport()->rect()));
    if (visible.isEmpty()) return {};
    const double z = fZoom / 100.0;
    const QRectF photo((visible.topLeft() - img.topLeft()) / z, visible.size() / z);
    return photo.toAlignedRect().intersected(QRect(QPoint(0, 0), PhotoSize()));
}

// True only when a proxy stands in for a larger original and the bitmap is shown enlarged; the
// 1e-9 margins keep rounding noise from counting.
bool TImageView::AboveProxyScale() const {
    return fPhotoScale > 1.0 + 1e-9 && Scale() > 1.0 + 1e-9 && !fBitmap.IsEmpty();
}

// The pending request is always forgotten, so CheckSharp may ask again; a repaint follows only
// when a sharp part was showing.
void TImageView::DropSharp() {
    fSharpAsked = QRect();
    if (fSharp.isNull()) return;
    fSharp = QImage();
    fSharpRect = QRect();
    viewport()->update();
}

void TImageView::CheckSharp() {
    // ZoomAt sets fHoldSharp while it moves the scroll bars one at a time, so no request comes
    // from a half-moved view.
    if (fHoldSharp) return;
    if (!AboveProxyScale()) {
        // At the proxy's own scale or below it the proxy is the picture: a part of the
        // full-size picture kept from a closer zoom would show reduced over it.
        DropSharp();
        return;
    }
    if (!fUnadjusted.isNull()) return;
    const QRect seen = VisiblePhotoRect();
    // The whole photo in sight (a fit, a small zoom): the proxy stays the picture.
    if (seen.isEmpty() || seen == QRect(QPoint(0, 0), PhotoSize())) return;
    // Nothing new is asked for when the shown sharp part or the pending request already covers
    // what is seen.
    if (!fSharp.isNull() && fSharpRect.contains(seen)) return;
    if (!fSharpAsked.isNull() && fSharpAsked.contains(seen)) return;
    // A margin around the part seen: a small scroll needs nothing new.
    const int mx = std::max(128, seen.width() / 4), my = std::max(128, seen.height() / 4);
    fSharpAsked = seen.adjusted(-mx, -my, mx, my).intersected(QRect(QPoint(0, 0), PhotoSize()));
    emit SharpPixelsWanted(fSharpAsked);
}

void TImageView::ShowSharp(const QImage& painted, const QRect& rect) {
    if (!AboveProxyScale()) {  // zoomed out while it was rendered
        fSharpAsked = QRect();
        return;
    }
    fSharp = painted;
    fSharpRect = rect;
    if (rect.contains(fSharpAsked)) fSharpAsked = QRect();  // else a later one is on its way
    viewport()->update();
    CheckSharp();  // scrolled past it meanwhile
}

// The image is centred on an axis where its scaled size fits, and otherwise shifted by that scroll
// bar's value. For example, 400 wide in a 1000-wide viewport starts at x 300.
QRectF TImageView::ImageRect() const {
    const double sw = fBitmap.Width() * Scale();
    const double sh = fBitmap.Height() * ScaleY();
    const QSize vp = viewport()->size();
    const double x = sw <= vp.width() ? (vp.width() - sw) / 2.0 : -double(horizontalScrollBar()->value());
    const double y = sh <= vp.height() ? (vp.height() - sh) / 2.0 : -double(verticalScrollBar()->value());
    return QRectF(x, y, sw, sh);
}

QPointF TImageView::ToBitmap(QPointF p) const {
    const QRectF r = ImageRect();
    const QPointF d = p - r.topLeft();
    return QPointF(d.x() / Scale(), d.y() / ScaleY());
}

QPointF TImageView::ToViewport(QPointF b) const { return ImageRect().topLeft() + QPointF(b.x() * Scale(), b.y() * ScaleY()); }

void TImageView::UpdateScrollBars() {
    const QSize vp = viewport()->size();
    // Each range is how far the scaled image exceeds the viewport, or zero when it fits; ceil
    // keeps a last partial pixel reachable.
    const int sw = int(std::ceil(fBitmap.Width() * Scale()));
    const int sh = int(std::ceil(fBitmap.Height() * ScaleY()));
    horizontalScrollBar()->setRange(0, std::max(0, sw - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, sh - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
    verticalScrollBar()->setSingleStep(20);
}

void TImageView::SetZoom(double percent) {
    // A zoom set from outside ends fit-on-resize and keeps the viewport's centre still.
    fFitAtResize = false;
    ZoomAt(percent, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

// Keeps the bitmap point under p in place: the point is read before fZoom changes, then the scroll
// values are set so that it lands at p again. With anchor x 100 at scale 2 and p.x 300, the call
// asks for -100, which the scroll bar clamps to 0.
void TImageView::ZoomAt(double percent, QPointF p) {
    percent = std::clamp(percent, kMinZoom, kMaxZoom);
    const QPointF anchor = ToBitmap(p);
    fZoom = percent;
    // The scroll bars move one after the other: the part seen is asked for at the end.
    fHoldSharp = true;
    UpdateScrollBars();
    horizontalScrollBar()->setValue(int(std::lround(anchor.x() * Scale() - p.x())));
    verticalScrollBar()->setValue(int(std::lround(anchor.y() * ScaleY() - p.y())));
    fHoldSharp = false;
    InteractionMoved();
}

// Returns the percentage that fits the whole original photo (bitmap times photo scale) in the
// viewport; 0 for an empty bitmap, which Fit and AutoFit treat as nothing to do.
double TImageView::FitZoom() const {
    if (fBitmap.IsEmpty()) return 0.0;
    const QSize vp = viewport()->size();
    return std::min(double(vp.width()) / (fBitmap.Width() * fPhotoScale),
                    double(vp.height()) / (fBitmap.Height() * fPhotoScaleY)) * 100.0;
}

void TImageView::Fit() {
    const double z = FitZoom();
    if (z > 0) SetZoom(z);
}

void TImageView::AutoFit() {
    // Never above the proxy's own scale: the automatic fit shows the proxy unenlarged.
    const double z = FitZoom();
    // Example: photo scale 4 caps the fit at 25 percent.
    if (z > 0) ZoomAt(std::min(z, 100.0 / fPhotoScale), QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void TImageView::AutoFitAfterLayout() {
    AutoFit();
    // Set after the fit, so later resizes fit again until SetZoom, the wheel or a zoom click
    // clears it.
    fFitAtResize = true;
}

void TImageView::SetZoomFilter(TResampleFilter filter) {
    fZoomFilter = filter;
    InteractionMoved();
}

void TImageView::SetMouseInteract(TMouseInteract mode) {
    fMouse = mode;
    switch (mode) {
        case miZoom: viewport()->setCursor(Qt::CrossCursor); break;
        case miScroll: viewport()->setCursor(Qt::OpenHandCursor); break;
        case miSelect: viewport()->setCursor(Qt::CrossCursor); break;
        case miNone: viewport()->setCursor(Qt::ArrowCursor); break;
    }
}

void TImageView::SetBackgroundOuter(const QColor& color) {
    fOuter = color;
    viewport()->update();
}

// Rounded outward to whole pixels and clipped to the bitmap; fSelection itself may hold fractions
// during a drag.
QRect TImageView::Selection() const { return fSelection.toAlignedRect().intersected(QRect(0, 0, fBitmap.Width(), fBitmap.Height())); }

void TImageView::SetSelection(const QRect& rect) {
    fSelection = QRectF(rect);
    fHasSelection = !rect.isEmpty();
    viewport()->update();
    emit SelectionChanged();
}

void TImageView::Deselect() {
    if (!fHasSelection) return;
    fHasSelection = false;
    fSelection = {};
    viewport()->update();
    emit SelectionChanged();
}

void TImageView::SetHint(const QString& text) {
    fHint = text;
    viewport()->update();
}

void TImageView::ShowHint(bool on) {
    fShowHint = on;
    viewport()->update();
}

void TImageView::InteractionMoved() {
    fFilteredValid = false;
    // The filtered image is built only when a filter is chosen, the scale is not 1 and there is a
    // bitmap. With fDelayZoomFilter it waits for fSettle, and until then the plain drawing shows.
    if (fZoomFilter != rfNone && std::abs(Scale() - 1.0) > 1e-9 && !fBitmap.IsEmpty()) {
        if (fDelayZoomFilter)
            fSettle.start();
        else
            BuildFiltered();
    }
    viewport()->update();
    CheckSharp();
}

// Resamples only the visible source pixels: the viewport's part of the image maps back to bitmap
// pixels, rounded outward, and the exact screen rect of those pixels sets the output size. This is
// skipped when the sharp part covers the view.
void TImageView::BuildFiltered() {
    fFilteredValid = false;
    if (fBitmap.IsEmpty() || fZoomFilter == rfNone) return;
    if (!fSharp.isNull() && fSharpRect.contains(VisiblePhotoRect())) return;  // covered by the full-size pixels
    const QRectF img = ImageRect();
    const QRectF visible = img.intersected(QRectF(viewport()->rect()));
    if (visible.isEmpty()) return;
    // Source pixels covering the visible part, then the exact target they map to.
    const QRectF srcF(ToBitmap(visible.topLeft()), ToBitmap(visible.bottomRight()));
    const QRect src = srcF.toAlignedRect().intersected(QRect(0, 0, fBitmap.Width(), fBitmap.Height()));
    if (src.isEmpty()) return;
    const QRect target = QRectF(ToViewport(src.topLeft()), ToViewport(QPointF(src.right() + 1, src.bottom() + 1)))
                             .toAlignedRect();
    if (target.width() <= 0 || target.height() <= 0) return;
    // Rows are copied at 3 bytes a pixel; any other pixel format is first converted in a full copy
    // of the bitmap.
    TIEBitmap part(src.width(), src.height(), ie24RGB);
    TIEBitmap rgb24;
    const TIEBitmap* from = &fBitmap;
    if (fBitmap.PixelFormat() != ie24RGB) {
        rgb24 = fBitmap;
        rgb24.ConvertTo(ie24RGB);
        from = &rgb24;
    }
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(part.Scanline(y), from->Scanline(src.top() + y) + size_t(src.left()) * 3, size_t(src.width()) * 3);
    TIEBitmap scaled;
    IEResampleTo(part, scaled, target.width(), target.height(), fZoomFilter);
    fFiltered = BitmapToQImage(scaled);
    ForDisplay(fFiltered);
    fFilteredTarget = target;
    fFilteredValid = !fBitmap.HasAlphaChannel();  // transparent images keep the plain drawing
    viewport()->update();
}

// Layers from the back: the outer colour, then either the unadjusted picture alone, or the
// chessboard, one of the quick, filtered or plain images, the sharp part unless quick shows, the
// selection and the hint.
void TImageView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), fOuter);
    if (fBitmap.IsEmpty()) return;
    const QRectF img = ImageRect();
    if (!fUnadjusted.isNull()) {
        // The unadjusted picture may differ in size (a crop or turn is not applied): it
        // is drawn at the same zoom around the same centre.
        const QSizeF size(fUnadjusted.width() * Scale(), fUnadjusted.height() * ScaleY());
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRectF(img.center() - QPointF(size.width() / 2, size.height() / 2), size), fUnadjusted);
        return;
    }
    const QRectF visible = img.intersected(QRectF(viewport()->rect()));
    // Chessboard behind the image: shows through transparent pixels.
    p.save();
    p.setClipRect(visible);
    const QPoint origin = img.topLeft().toPoint();
    // Rows and columns start at the last square edge at or before the visible edge, counted from
    // the image corner. For example, visible top 10 and origin 3 give (7 + 8) % 8 = 7, so the rows
    // start at 3.
    for (int y = int(visible.top()) - ((int(visible.top()) - origin.y()) % kChessSquare + kChessSquare) % kChessSquare;
         y < visible.bottom(); y += kChessSquare)
        for (int x = int(visible.left()) - ((int(visible.left()) - origin.x()) % kChessSquare + kChessSquare) % kChessSquare;
             x < visible.right(); x += kChessSquare) {
            const bool dark = (((x - origin.x()) / kChessSquare) + ((y - origin.y()) / kChessSquare)) % 2 != 0;
            p.fillRect(x, y, kChessSquare, kChessSquare, dark ? QColor(204, 204, 204) : QColor(255, 255, 255));
        }
    p.restore();
    if (!fQuick.isNull()) {
        // It covers the bitmap's place; a control that changes the size (a crop, a
        // turn) shows in its true proportions once the full picture comes.
        const QRectF src(ToBitmap(visible.topLeft()), ToBitmap(visible.bottomRight()));
        // kx and ky map bitmap coordinates into the quick image, whose size may differ from the
        // bitmap's.
        const double kx = double(fQuick.width()) / std::max(1, fBitmap.Width());
        const double ky = double(fQuick.height()) / std::max(1, fBitmap.Height());
        p.drawImage(visible, fQuick, QRectF(src.x() * kx, src.y() * ky, src.width() * kx, src.height() * ky));
    } else if (fFilteredValid) {
        // Drawn unscaled where BuildFiltered placed it; any later move clears fFilteredValid until
        // the image is built again.
        p.drawImage(fFilteredTarget.topLeft(), fFiltered);
    } else {
        const QRectF src(ToBitmap(visible.topLeft()), ToBitmap(visible.bottomRight()));
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(visible, fImage, src);
    }
    if (fQuick.isNull() && !fSharp.isNull()) {
        // The full-size pixels over the enlarged proxy: the part of them in sight.
        const double z = fZoom / 100.0;
        // fSharpRect is in photo pixels, so the zoom alone places it and the source rect maps back
        // by the same factor; smoothing is on only when the part is reduced.
        const QRectF target(img.topLeft() + QPointF(fSharpRect.topLeft()) * z, QSizeF(fSharpRect.size()) * z);
        const QRectF part = target.intersected(visible);
        if (!part.isEmpty()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform, z < 1.0);
            p.drawImage(part, fSharp, QRectF((part.topLeft() - target.topLeft()) / z, part.size() / z));
        }
    }
    if (fHasSelection) {
        const QRectF sel(ToViewport(fSelection.topLeft()), ToViewport(fSelection.bottomRight()));
        QPainterPath outside;
        outside.addRect(visible);
        QPainterPath inside;
        inside.addRect(sel);
        p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 110));
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        // Shrunk by one so that the dashed outline stays inside the selection's right and bottom
        // edges.
        p.drawRect(sel.adjusted(0, 0, -1, -1));
        if (fMouse == miSelect) {
            // The corners that resize it.
            p.setPen(QPen(QColor(40, 40, 40), 1));
            // The handles are 8 pixels square, matching the 8-pixel reach of SelectionCornerAt.
            for (const QPointF& c : {sel.topLeft(), sel.topRight(), sel.bottomLeft(), sel.bottomRight()})
                p.fillRect(QRectF(c.x() - 4, c.y() - 4, 8, 8), Qt::white);
        }
    }
    if (fShowHint && !fHint.isEmpty()) {
        const QRect box = p.fontMetrics().boundingRect(fHint).adjusted(-8, -5, 8, 5);
        const QRect at = box.translated(10 - box.left(), 10 - box.top());
        p.fillRect(at, QColor(0, 0, 0, 170));
        p.setPen(Qt::white);
        p.drawText(at, Qt::AlignCenter, fHint);
    }
}

void TImageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    InteractionMoved();
    if (fFitAtResize && !fBitmap.IsEmpty()) {
        // ZoomAt emits nothing, so the fitted zoom is announced here.
        AutoFit();
        emit ZoomChanged();
    }
}

// Every scroll bar change arrives here, including those ZoomAt makes while fHoldSharp holds
// CheckSharp back.
void TImageView::scrollContentsBy(int, int) { InteractionMoved(); }

void TImageView::wheelEvent(QWheelEvent* event) {
    if (fBitmap.IsEmpty()) return;
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    // Turning the wheel away from the user enlarges, the opposite of scrolling.
    const bool in = delta > 0;
    fFitAtResize = false;
    ZoomAt(in ? fZoom * kZoomStep : fZoom / kZoomStep, event->position());
    if (in)
        emit ZoomIn();
    else
        emit ZoomOut();
    event->accept();
}

void TImageView::mousePressEvent(QMouseEvent* event) {
    fDragStart = event->pos();
    if (fBitmap.IsEmpty()) return;
    switch (fMouse) {
        case miZoom:
            // Left click zooms in and right click zooms out, both around the pointer.
            fFitAtResize = false;
            if (event->button() == Qt::LeftButton) {
                ZoomAt(fZoom * kZoomStep, event->position());
                emit ZoomIn();
            } else if (event->button() == Qt::RightButton) {
                ZoomAt(fZoom / kZoomStep, event->position());
                emit ZoomOut();
            }
            break;
        case miScroll:
            if (event->button() == Qt::LeftButton) {
                fDrag = TDrag::Pan;
                fScrollAtDragStart = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
                viewport()->setCursor(Qt::ClosedHandCursor);
            }
            break;
        case miSelect:
            if (event->button() == Qt::LeftButton) {
                const QPointF b = ToBitmap(event->position());
                // Corners are numbered top-left, top-right, bottom-left, bottom-right, so
                // opposite[] lists them in reverse.
                const int corner = SelectionCornerAt(event->position());
                if (corner >= 0) {
                    // A corner resizes: the selection is drawn again from the opposite one.
                    const QPointF opposite[4] = {fSelection.bottomRight(), fSelection.bottomLeft(), fSelection.topRight(),
                                                 fSelection.topLeft()};
                    fDrag = TDrag::Select;
                    fDragAnchor = opposite[corner];
                } else if (fHasSelection && fSelection.contains(b)) {
                    fDrag = TDrag::MoveSelection;
                    fDragAnchor = b - fSelection.topLeft();
                } else {
                    // Elsewhere a new selection starts; the old one stays until the first move
                    // replaces it.
                    fDrag = TDrag::Select;
                    fDragAnchor = b;
                }
            }
            break;
        case miNone: break;
    }
}

void TImageView::mouseMoveEvent(QMouseEvent* event) {
    const QRectF bounds(0, 0, fBitmap.Width(), fBitmap.Height());
    switch (fDrag) {
        case TDrag::Pan: {
            const QPoint d = event->pos() - fDragStart;
            horizontalScrollBar()->setValue(fScrollAtDragStart.x() - d.x());
            verticalScrollBar()->setValue(fScrollAtDragStart.y() - d.y());
            break;
        }
        case TDrag::Select: {
            QPointF b = ToBitmap(event->position());
            b.setX(std::clamp(b.x(), 0.0, bounds.width()));
            b.setY(std::clamp(b.y(), 0.0, bounds.height()));
            double w = b.x() - fDragAnchor.x(), h = b.y() - fDragAnchor.y();
            // Example with fAspect 1.5: a drag of 90 by 20 becomes 90 by 60, and one of 30 by 80
            // becomes 120 by 80.
            if (fAspect > 0) {
                // The longer drag decides; the other side follows the locked ratio.
                if (std::abs(w) / fAspect >= std::abs(h))
                    h = std::copysign(std::abs(w) / fAspect, h == 0 ? 1.0 : h);
                else
                    w = std::copysign(std::abs(h) * fAspect, w == 0 ? 1.0 : w);
            }
            QRectF r = QRectF(fDragAnchor, QSizeF(w, h)).normalized();
            if (fAspect > 0 && !bounds.contains(r)) {
                // Shrink from the anchor so that the ratio holds inside the image.
                const QRectF clipped = r.intersected(bounds);
                // s is the smaller share of each side left inside the bitmap; scaling both sides
                // by it keeps the ratio.
                const double s = std::min(clipped.width() / std::max(r.width(), 1e-9), clipped.height() / std::max(r.height(), 1e-9));
                w *= s;
                h *= s;
                r = QRectF(fDragAnchor, QSizeF(w, h)).normalized();
            }
            // Any part outside the bitmap is cut off, and a selection under one pixel in either
            // direction counts as none.
            fSelection = r.intersected(bounds);
            fHasSelection = fSelection.width() >= 1 && fSelection.height() >= 1;
            viewport()->update();
            emit SelectionChanged();
            break;
        }
        case TDrag::MoveSelection: {
            QPointF topLeft = ToBitmap(event->position()) - fDragAnchor;
            topLeft.setX(std::clamp(topLeft.x(), 0.0, bounds.width() - fSelection.width()));
            topLeft.setY(std::clamp(topLeft.y(), 0.0, bounds.height() - fSelection.height()));
            fSelection.moveTopLeft(topLeft);
            viewport()->update();
            emit SelectionChanged();
            break;
        }
        case TDrag::None: break;
    }
}

// Returns the index of the first corner within 8 viewport pixels on both axes, or -1 when there is
// no selection or no corner is near.
int TImageView::SelectionCornerAt(QPointF viewportPoint) const {
    if (!fHasSelection) return -1;
    const QPointF tl = ToViewport(fSelection.topLeft()), br = ToViewport(fSelection.bottomRight());
    const QPointF corners[4] = {tl, {br.x(), tl.y()}, {tl.x(), br.y()}, br};
    for (int i = 0; i < 4; ++i)
        if (std::abs(corners[i].x() - viewportPoint.x()) <= 8 && std::abs(corners[i].y() - viewportPoint.y()) <= 8) return i;
    return -1;
}

void TImageView::mouseReleaseEvent(QMouseEvent*) {
    if (fDrag == TDrag::Pan) viewport()->setCursor(Qt::OpenHandCursor);
    if (fDrag == TDrag::Select || fDrag == TDrag::MoveSelection) {
        fSelection = QRectF(fSelection.toRect());
        viewport()->update();
    }
    fDrag = TDrag::None;
}

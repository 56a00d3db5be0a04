// The program's own controls: image view, ruler, curve editor and thumbnail strip.
#include <QSignalSpy>

#include "guitest.h"
#include "windowsteps.h"
#include "engine/photo/photokey.h"
#include "engine/processing/bitmapview.h"
#include "gui/widgets/curveeditor.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/rulerbox.h"
#include "gui/widgets/thumbnailstrip.h"

// Each private slot is one Qt Test case that builds a control on its own, drives it with synthetic
// mouse or wheel events or direct calls, and watches its signals through QSignalSpy.
class TestWidgets : public QObject {
    Q_OBJECT

    static void Press(QWidget* w, Qt::MouseButton button, QPoint at) { QTest::mousePress(w, button, Qt::NoModifier, at); }
    // Sends one press, a single move and a release, so the control sees the pointer jump straight
    // from the start point to the end point with no steps in between.
    static void Drag(QWidget* w, QPoint from, QPoint to) {
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        // The move carries Qt::LeftButton in its button state, so the control treats it as a drag
        // in progress and not as a hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
    }

private slots:
    void ImageViewFitZoomAndSelection() {
        TImageView view;
        view.resize(440, 340);
        Show(view);
        view.IEBitmap().Allocate(800, 600);
        view.IEBitmap().Fill(0x00336699);
        // The bitmap is changed directly, so BitmapReplaced is called before the zoom is read.
        view.BitmapReplaced();
        const QSize vp = view.viewport()->size();
        // A fitted image takes the smaller of the two ratios, as a percent. For example, a 438x338
        // viewport gives min(0.5475, 0.563) × 100 = 54.75.
        QCOMPARE(view.Zoom(), std::min(vp.width() / 800.0, vp.height() / 600.0) * 100.0);
        QVERIFY(view.ImageRect().width() <= vp.width() + 0.001);

        // The wheel zooms about the cursor: the pixel under it stays under it.
        view.SetZoom(200);
        const QPointF cursor(100, 80);
        // This is the image pixel under the cursor: the cursor's offset from the image's top-left
        // corner, divided by the scale.
        const QPointF before = (cursor - view.ImageRect().topLeft()) / (view.Zoom() / 100.0);
        QSignalSpy zoomIn(&view, &TImageView::ZoomIn);
        // An angle delta of (0, 120) is one notch forward. The test expects one ZoomIn signal and
        // the zoom to go from 200 to 250.
        QWheelEvent wheel(cursor, view.viewport()->mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
        QCOMPARE(zoomIn.count(), 1);
        QCOMPARE(view.Zoom(), 250.0);
        const QPointF after = (cursor - view.ImageRect().topLeft()) / (view.Zoom() / 100.0);
        // The same image pixel must stay under the cursor to within half a pixel on each axis.
        QVERIFY(std::abs(after.x() - before.x()) < 0.5 && std::abs(after.y() - before.y()) < 0.5);

        // A selection with a locked aspect keeps width / height.
        view.Fit();
        view.SetMouseInteract(TImageView::miSelect);
        view.SetSelectionAspectRatio(800.0 / 600.0);
        const QRectF r = view.ImageRect();
        Drag(view.viewport(), (r.topLeft() + QPointF(10, 10)).toPoint(), (r.topLeft() + QPointF(200, 60)).toPoint());
        QVERIFY(view.HasSelection());
        const QRect sel = view.Selection();
        QVERIFY2(std::abs(sel.width() * 600.0 / 800.0 - sel.height()) <= 2, qPrintable(QString("%1x%2").arg(sel.width()).arg(sel.height())));
        QVERIFY(QRect(0, 0, 800, 600).contains(sel));

        // A selection of the whole image shrinks from a corner, the opposite one staying.
        view.SetSelection(QRect(0, 0, 800, 600));
        // The press lands one pixel inside the bottom-right corner of the whole-image selection,
        // and the drag ends at the image's centre. The width should end near 400, and the top-left
        // corner should stay at (0, 0).
        Drag(view.viewport(), r.bottomRight().toPoint() - QPoint(1, 1), (r.topLeft() + r.bottomRight()).toPoint() / 2);
        const QRect shrunk = view.Selection();
        QCOMPARE(shrunk.topLeft(), QPoint(0, 0));
        QVERIFY2(shrunk.width() < 500 && shrunk.width() > 300, qPrintable(QString::number(shrunk.width())));
        QVERIFY(std::abs(shrunk.width() * 600.0 / 800.0 - shrunk.height()) <= 2);
        view.Deselect();
        QVERIFY(!view.HasSelection());
        // A new view's tag is 0. Setting kPreviewProxyViewTag must make the view its own bitmap's
        // display view.
        QCOMPARE(view.Tag(), 0);
        view.SetTag(kPreviewProxyViewTag);
        QCOMPARE(view.IEBitmap().DisplayView(), static_cast<TIEBitmapView*>(&view));
    }

    void RulerGripsStayOnTheScale() {
        TRulerBox ruler(0, 255, 3);
        QSignalSpy moved(&ruler, &TRulerBox::RulerPosChange);
        ruler.SetGripsPos(1, 128);
        // 400 is past the scale's end, so the grip stops at 255. Setting 255 again on the next
        // line is no move, which leaves two RulerPosChange signals, the second naming grip 2.
        ruler.SetGripsPos(2, 400);
        ruler.SetGripsPos(2, 255);  // no move, no event
        QCOMPARE(ruler.GripsPos(1), 128.0);
        QCOMPARE(ruler.GripsPos(2), 255.0);
        QCOMPARE(moved.count(), 2);
        QCOMPARE(moved[1][0].toInt(), 2);
    }

    void CurveEditorPointsAndText() {
        TColorCurveEditor curve;
        curve.resize(262, 262);
        // There is one field per channel, four in all, each holding the two end points as x,y
        // pairs; "0,0,255,255" is the identity line.
        QCOMPARE(curve.WriteCurveToStr(), QString("0,0,255,255|0,0,255,255|0,0,255,255|0,0,255,255"));
        QVERIFY(curve.IsIdentity());
        QSignalSpy changed(&curve, &TColorCurveEditor::Change);
        curve.SetChannel(2);
        QCOMPARE(changed.count(), 0);  // switching the channel is no change
        // On this 262-pixel-square editor, a left press in the upper middle adds a point to
        // channel 2 between its two ends and emits Change once.
        Press(&curve, Qt::LeftButton, QPoint(131, 60));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!curve.IsIdentity());
        QCOMPARE(curve.Points(2).size(), 3);
        // A right press near the bottom-left end point leaves the curve with three points, so that
        // end point is not removed.
        Press(&curve, Qt::RightButton, QPoint(6, 256));  // the first point stays
        QCOMPARE(curve.Points(2).size(), 3);

        TColorCurveEditor copy;
        // The copy must write back exactly the text it read.
        copy.ReadCurveFromStr(curve.WriteCurveToStr());
        QCOMPARE(copy.WriteCurveToStr(), curve.WriteCurveToStr());
        copy.ResetAllCurves();
        QVERIFY(copy.IsIdentity());
    }

    void NaturalOrderOfNames() {
        struct Case { const char* a; const char* b; int order; };
        // Together the cases show that digit runs compare by value (2 before 10), case is ignored,
        // and equal numbers such as 07 and 7 fall through to the next letters (b before c). They
        // also show that "b" sorts after "a10" on its first letter.
        for (const Case& c : {Case{"img2.jpg", "img10.jpg", -1}, Case{"IMG_9", "img_10", -1}, Case{"a07b", "a7c", -1},
                              Case{"b", "a10", 1}, Case{"x1y2", "x1y10", -1}, Case{"same", "same", 0}}) {
            const int got = NaturalCompare(c.a, c.b);
            // The result is reduced to -1, 0 or 1, so only its sign is compared.
            QVERIFY2((got > 0) - (got < 0) == c.order, c.a);
        }
    }

    void StripListsImagesWithoutVideos() {
        const QString dir = QDir::tempPath() + "/strip";
        QDir().mkpath(dir);
        for (const char* name : {"b.png", "a.png", "c.mov", "d.MP4", "e.jpg"}) {
            QFile f(dir + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // a.png gets 300 bytes and every other file 10, so sorting by size reverses the name
            // order of the two PNGs.
            f.write(QByteArray(name[0] == 'a' ? 300 : 10, 'x'));
        }
        TFolderThumbView strip;
        QSignalSpy contents(&strip, &TFolderThumbView::ContentsChanged);
        strip.SetFolder(dir);
        QCOMPARE(contents.count(), 1);
        // b.png, a.png and e.jpg are counted. The .mov file and the upper-case .MP4 file are left
        // out.
        QCOMPARE(strip.ImageCount(), 3);
        strip.SetFileTypesMask("*.png");
        QCOMPARE(strip.ImageCount(), 2);
        QCOMPARE(QFileInfo(strip.ImageFileName(0)).fileName(), QString("a.png"));
        strip.SetSortBy(iesbFileSize);
        // By size, the 10-byte b.png comes before the 300-byte a.png. Index 1 below is therefore
        // a.png, and ImageSelected carries its path.
        QCOMPARE(QFileInfo(strip.ImageFileName(0)).fileName(), QString("b.png"));
        QSignalSpy selected(&strip, &TFolderThumbView::ImageSelected);
        strip.SetSelectedIndex(1);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(QFileInfo(selected[0][0].toString()).fileName(), QString("a.png"));
        strip.SetChecked(0, true);
        QCOMPARE(strip.CheckedCount(), 1);
    }

    void StripBadgesPhotosThatHaveAdjustments() {
        const QString dir = QDir::tempPath() + "/badges", sidecars = dir + "/ZOV";
        QDir().mkpath(sidecars);
        for (const char* name : {"developed.jpg", "plain.jpg"}) {
            QFile f(dir + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name);
        }
        // The sidecar is named with the key GetFileMD5Hash gives for developed.jpg plus ".zadi".
        // It stays empty, so only its presence is tested.
        const std::string key = GetFileMD5Hash((dir + "/developed.jpg").toStdString());
        QFile sidecar(sidecars + "/" + QString::fromStdString(key) + ".zadi");
        QVERIFY(sidecar.open(QIODevice::WriteOnly));
        sidecar.close();

        TFolderThumbView strip;
        strip.SetSidecarFolder(sidecars);
        QSignalSpy found(&strip, &TFolderThumbView::EditedBadgesFound);
        strip.SetFolder(dir);
        // Badges arrive through EditedBadgesFound, so the test waits up to five seconds. Index 0
        // is developed.jpg in name order.
        QVERIFY(found.wait(5000));
        QVERIFY(strip.Edited(0));
        QVERIFY(!strip.Edited(1));
        strip.SetEdited(strip.ImageFileName(0), false);  // Reset All
        QVERIFY(!strip.Edited(0));
        strip.SetEdited(strip.ImageFileName(1), true);  // a first adjustment saved
        QVERIFY(strip.Edited(1));
    }

    void AMarkDoesNotColourTheNextThumbnail() {
        // The strip paints its thumbnails in one pass: the orange of a mark box must not
        // carry over into the selected thumbnail painted after it.
        const QString dir = QDir::tempPath() + "/strip-marks";
        QDir().mkpath(dir);
        // Empty files are enough, since only the painted cells are examined.
        for (const char* name : {"a.png", "b.png"}) QFile(dir + "/" + name).open(QIODevice::WriteOnly);
        TFolderThumbView strip;
        strip.resize(400, 120);
        strip.SetFolder(dir);
        strip.SetChecked(0, true);
        strip.SetSelectedIndex(1);
        const QRect cell = strip.visualRect(strip.model()->index(1, 0));
        const QImage shot = strip.viewport()->grab().toImage().copy(cell);
        int orange = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) orange += shot.pixelColor(x, y) == QColor(217, 130, 43);
        // The selected cell fails the test if a quarter or more of its pixels are exactly the
        // mark's orange, (217, 130, 43).
        QVERIFY2(orange < shot.width() * shot.height() / 4, qPrintable(QString::number(orange)));
    }
};

BRISCA_GUI_TEST_MAIN(TestWidgets)
#include "test_widgets.moc"

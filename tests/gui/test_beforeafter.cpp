// Before/after in the real window: the backslash key and the tool strip toggle show the
// photo's unadjusted pixels, and the developed ones come back without a render.
#include <QImage>
#include <QSignalSpy>
#include <QToolButton>

#include "gui/app/mainform.h"
#include "guitest.h"
#include "windowsteps.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/widgets/imageview.h"
#include "windowparts.h"

namespace {

const QColor kPhotoColor(30, 100, 200);

QString MakePhoto() {
    const QString dir = QDir::tempPath() + "/beforeafter";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    QImage image(120, 80, QImage::Format_RGB888);
    image.fill(kPhotoColor);
    image.save(dir + "/p1.png");
    return dir;
}

// The colour painted in the middle of the view.
QColor Shown(TImageView* view) {
    const QImage shot = view->viewport()->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

}  // namespace

class TestBeforeAfter : public QObject {
    Q_OBJECT
    TMessageLog log;

private slots:
    void initTestCase() { LoadProgramTranslations(); }
    void init() { StartWithoutSidecars(log); }

    void TheKeyAndTheToggleShowTheUnadjustedPixels() {
        const QString dir = MakePhoto();
        TMainForm form;
        ShowAndOpen(form, dir, 1);
        TImageView* view = View(form);
        QTRY_VERIFY(Near(Shown(view), kPhotoColor));

        Panel(form)->edtExposure->setText("80");
        QTRY_VERIFY(!Near(Shown(view), kPhotoColor));
        QTest::qWait(400);  // the zoom filter's redraw settles
        const QColor developed = Shown(view);
        view->setFocus();

        QSignalSpy refreshed(view, &TImageView::DevelopedShownAgain);
        QTest::keyPress(view, Qt::Key_Backslash);
        QVERIFY(view->UnadjustedShown());
        QVERIFY(Near(Shown(view), kPhotoColor));
        QTest::keyRelease(view, Qt::Key_Backslash);
        QVERIFY(!view->UnadjustedShown());
        QCOMPARE(Shown(view), developed);

        ButtonOf(form, "btBeforeAfter")->click();
        QVERIFY(Near(Shown(view), kPhotoColor));
        ButtonOf(form, "btBeforeAfter")->click();
        QCOMPARE(Shown(view), developed);
        QCOMPARE(refreshed.count(), 0);  // nothing was rendered again

        // An adjustment made while the toggle is down shows the developed photo again.
        ButtonOf(form, "btBeforeAfter")->click();
        QVERIFY(view->UnadjustedShown());
        Panel(form)->edtExposure->setText("40");
        QTRY_VERIFY(!view->UnadjustedShown());
        QVERIFY(!ButtonOf(form, "btBeforeAfter")->isChecked());
        QVERIFY(!Near(Shown(view), kPhotoColor));
    }
};

BRISCA_GUI_TEST_MAIN(TestBeforeAfter)
#include "test_beforeafter.moc"

// Undo and redo of the open photo's adjustments in the real window: one step per
// drag, typed value, Set Defaults and Reset All; the states come back in both
// directions, and undoing to the opened state deletes the sidecar when the photo is left.
#include <QImage>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>

#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "engine/effects/effectslist.h"
#include "engine/effects/programslots.h"
#include "guitest.h"
#include "photofolder.h"
#include "windowsteps.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/photo/adjustmenthistory.h"
#include "gui/photo/openphoto.h"
#include "gui/panel/rawpanel.h"
#include "engine/base/stream.h"
#include "gui/widgets/imageview.h"

namespace {

TIEImageEffectsList& Chain(TMainForm& form) { return EffectsChain(form.NewImageView->IEBitmap()); }

// What one state shows: the Light slot's exposure and contrast, in the slot and in the boxes.
struct TLight {
    int exposure, contrast;
    bool on;
};

void CheckLight(TMainForm& form, const TLight& expected) {
    const TIEImageEffect& light = Chain(form).Item(slotLight);
    QCOMPARE(light.BrightnessContrastExposure_Exposure, expected.exposure);
    QCOMPARE(light.BrightnessContrastExposure_Contrast, expected.contrast);
    QCOMPARE(bool(light.Enabled), expected.on);
    QCOMPARE(form.AdjustmentPanel->edtExposure->text(), QString::number(expected.exposure));
    QCOMPARE(form.AdjustmentPanel->edtContrast->text(), QString::number(expected.contrast));
}

}  // namespace

class TestAdjustmentHistory : public QObject {
    Q_OBJECT
    TMessageLog log;

private slots:
    void initTestCase() { LoadProgramTranslations(); }
    void init() { StartWithoutSidecars(log); }

    void DragTypeAndDefaultsAreThreeStepsUndoneAndRedone() {
        const QString dir = MakeFolder("history", 2);
        TMainForm form;
        ShowAndOpen(form, dir, 2);
        TAdjustmentHistory& history = *form.AdjustmentHistory;
        QVERIFY(!form.ActionUndo->isEnabled());
        const TLight opened{0, 0, false};
        CheckLight(form, opened);

        // A drag of the exposure slider: many renders, one step at the release.
        QSlider* slider = form.AdjustmentPanel->trkExposure;
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(2, slider->height() / 2));
        for (int value : {5, 12, 20, 31}) {
            slider->setValue(value);
            QTest::qWait(40);
        }
        QCOMPARE(history.Position(), size_t(0));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(2, slider->height() / 2));
        QCOMPARE(history.Position(), size_t(1));
        const int dragged = Chain(form).Item(slotLight).BrightnessContrastExposure_Exposure;
        QVERIFY(dragged != 0);
        const TLight afterDrag{dragged, 0, true};
        CheckLight(form, afterDrag);

        // A value typed key by key is one step once it settles.
        form.AdjustmentPanel->edtContrast->setText("2");
        form.AdjustmentPanel->edtContrast->setText("25");
        QTRY_COMPARE(history.Position(), size_t(2));
        const TLight afterTyping{dragged, 25, true};
        emit form.SplitterBottom->splitterMoved(300, 1);  // a save point writes the sidecar
        const QString sidecar = SidecarOf(dir + "/p1.png");
        QVERIFY(QFile::exists(sidecar));

        // Set Defaults writes six boxes: one step.
        form.AdjustmentPanel->Button2->click();
        QTRY_COMPARE(history.Position(), size_t(3));
        const TLight afterDefaults{0, 0, false};
        CheckLight(form, afterDefaults);
        QVERIFY(form.ActionUndo->isEnabled());
        QVERIFY(!form.ActionRedo->isEnabled());

        const TLight states[] = {opened, afterDrag, afterTyping, afterDefaults};
        for (int i = 2; i >= 0; --i) {
            form.ActionUndo->trigger();
            CheckLight(form, states[i]);
        }
        QVERIFY(!form.ActionUndo->isEnabled());
        QVERIFY(form.ActionRedo->isEnabled());
        form.ActionUndo->trigger();  // nothing left to undo
        CheckLight(form, opened);
        for (int i = 1; i <= 3; ++i) {
            form.ActionRedo->trigger();
            CheckLight(form, states[i]);
        }
        QVERIFY(!form.ActionRedo->isEnabled());

        // A new change after undoing drops what could be redone.
        form.ActionUndo->trigger();
        form.AdjustmentPanel->edtExposure->setText("-10");
        history.Settle();
        QVERIFY(!form.ActionRedo->isEnabled());
        CheckLight(form, {-10, 25, true});

        // Back to the opened state: leaving the photo deletes its sidecar.
        while (form.ActionUndo->isEnabled()) form.ActionUndo->trigger();
        CheckLight(form, opened);
        QVERIFY(QFile::exists(sidecar));
        Select(form, 1);
        QVERIFY(!QFile::exists(sidecar));
        // The next photo starts a history of its own.
        QVERIFY(!form.ActionUndo->isEnabled());
        QVERIFY(!form.ActionRedo->isEnabled());
    }

    // Reset All opens the photo again without its sidecars; it is one step, and undoing
    // it brings the adjustments and the RAW options back, written at the next save point.
    void ResetAllIsOneStepThatUndoTakesBack() {
        const QString cr2 = "/usr/share/doc/rawtran/IMG_5952.CR2";
        if (!QFile::exists(cr2)) QSKIP("the CR2 of rawtran-doc is not installed");
        const QString dir = QDir::tempPath() + "/resetraw";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        const QString photo = dir + "/IMG_5952.CR2";
        QVERIFY(QFile::copy(cr2, photo));
        TMainForm form;
        ShowAndOpen(form, dir, 1);
        TAdjustmentHistory& history = *form.AdjustmentHistory;
        QSignalSpy decoded(&form.TimerRAWReload, &QTimer::timeout);
        auto decodedAgain = [&](int times) {
            QTRY_VERIFY_WITH_TIMEOUT(decoded.count() == times && !form.RAWReload().InProgress(), 30000);
        };
        auto saved = [&] {
            emit form.SplitterBottom->splitterMoved(300, 1);  // a save point
            return QFile::exists(SidecarOf(photo, ".zadi")) && QFile::exists(SidecarOf(photo, ".nder"));
        };

        form.AdjustmentPanel->edtExposure->setText("35");
        form.RAWPanel->EdtBright->setText("1.8");
        decodedAgain(1);
        history.Settle();
        QCOMPARE(history.Position(), size_t(1));
        QVERIFY(saved());

        QSignalSpy opened(form.Photo, &TOpenPhoto::Opened);
        form.btResetAllAdjustments->click();
        QTRY_VERIFY_WITH_TIMEOUT(opened.count() == 1, 30000);
        CheckLight(form, {0, 0, false});
        QCOMPARE(form.Photo->Params().RAW_Bright, 1.0);
        QCOMPARE(history.Position(), size_t(2));
        QVERIFY(form.ActionUndo->isEnabled());
        QVERIFY(!form.ActionRedo->isEnabled());
        QVERIFY(!QFile::exists(SidecarOf(photo, ".zadi")));

        form.ActionUndo->trigger();
        CheckLight(form, {35, 0, true});
        QCOMPARE(form.Photo->Params().RAW_Bright, 1.8);
        QCOMPARE(form.RAWPanel->EdtBright->text(), QString("1.80"));
        decodedAgain(2);  // developed again with its own options
        QVERIFY(saved());
        TIOParams written;
        QVERIFY(form.Photo->Sidecars().LoadRAWParameters(form.Photo->CurrentFileMD5Hash().toStdString(),
                                                          [&](TIEStream& s) { written.LoadFromStream(s); }));
        QCOMPARE(written.RAW_Bright, 1.8);

        form.ActionRedo->trigger();
        CheckLight(form, {0, 0, false});
        QCOMPARE(form.Photo->Params().RAW_Bright, 1.0);
        decodedAgain(3);
        QVERIFY(log.boxes.isEmpty());
    }
};

BRISCA_GUI_TEST_MAIN(TestAdjustmentHistory)
#include "test_adjustmenthistory.moc"

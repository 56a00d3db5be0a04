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
#include "windowparts.h"

namespace {

TIEImageEffectsList& Chain(TMainForm& form) { return EffectsChain(View(form)->IEBitmap()); }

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
    QCOMPARE(Panel(form)->edtExposure->text(), QString::number(expected.exposure));
    QCOMPARE(Panel(form)->edtContrast->text(), QString::number(expected.contrast));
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
        TAdjustmentHistory& history = *Child<TAdjustmentHistory>(form, "AdjustmentHistory");
        QVERIFY(!ActionOf(form, "ActionUndo")->isEnabled());
        const TLight opened{0, 0, false};
        CheckLight(form, opened);

        // A drag of the exposure slider: many renders, one step at the release.
        QSlider* slider = Panel(form)->trkExposure;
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
        Panel(form)->edtContrast->setText("2");
        Panel(form)->edtContrast->setText("25");
        QTRY_COMPARE(history.Position(), size_t(2));
        const TLight afterTyping{dragged, 25, true};
        emit Child<QSplitter>(form, "SplitterBottom")->splitterMoved(300, 1);  // a save point writes the sidecar
        const QString sidecar = SidecarOf(dir + "/p1.png");
        QVERIFY(QFile::exists(sidecar));

        // Set Defaults writes six boxes: one step.
        Panel(form)->Button2->click();
        QTRY_COMPARE(history.Position(), size_t(3));
        const TLight afterDefaults{0, 0, false};
        CheckLight(form, afterDefaults);
        QVERIFY(ActionOf(form, "ActionUndo")->isEnabled());
        QVERIFY(!ActionOf(form, "ActionRedo")->isEnabled());

        const TLight states[] = {opened, afterDrag, afterTyping, afterDefaults};
        for (int i = 2; i >= 0; --i) {
            ActionOf(form, "ActionUndo")->trigger();
            CheckLight(form, states[i]);
        }
        QVERIFY(!ActionOf(form, "ActionUndo")->isEnabled());
        QVERIFY(ActionOf(form, "ActionRedo")->isEnabled());
        ActionOf(form, "ActionUndo")->trigger();  // nothing left to undo
        CheckLight(form, opened);
        for (int i = 1; i <= 3; ++i) {
            ActionOf(form, "ActionRedo")->trigger();
            CheckLight(form, states[i]);
        }
        QVERIFY(!ActionOf(form, "ActionRedo")->isEnabled());

        // A new change after undoing drops what could be redone.
        ActionOf(form, "ActionUndo")->trigger();
        Panel(form)->edtExposure->setText("-10");
        history.Settle();
        QVERIFY(!ActionOf(form, "ActionRedo")->isEnabled());
        CheckLight(form, {-10, 25, true});

        // Back to the opened state: leaving the photo deletes its sidecar.
        while (ActionOf(form, "ActionUndo")->isEnabled()) ActionOf(form, "ActionUndo")->trigger();
        CheckLight(form, opened);
        QVERIFY(QFile::exists(sidecar));
        Select(form, 1);
        QVERIFY(!QFile::exists(sidecar));
        // The next photo starts a history of its own.
        QVERIFY(!ActionOf(form, "ActionUndo")->isEnabled());
        QVERIFY(!ActionOf(form, "ActionRedo")->isEnabled());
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
        TAdjustmentHistory& history = *Child<TAdjustmentHistory>(form, "AdjustmentHistory");
        QSignalSpy decoded(Child<QTimer>(form, "TimerRAWReload"), &QTimer::timeout);
        auto decodedAgain = [&](int times) {
            QTRY_VERIFY_WITH_TIMEOUT(decoded.count() == times && !form.RAWReload().InProgress(), 30000);
        };
        auto saved = [&] {
            emit Child<QSplitter>(form, "SplitterBottom")->splitterMoved(300, 1);  // a save point
            return QFile::exists(SidecarOf(photo, ".zadi")) && QFile::exists(SidecarOf(photo, ".nder"));
        };

        Panel(form)->edtExposure->setText("35");
        RAWPanelOf(form)->EdtBright->setText("1.8");
        decodedAgain(1);
        history.Settle();
        QCOMPARE(history.Position(), size_t(1));
        QVERIFY(saved());

        QSignalSpy opened(PhotoOf(form), &TOpenPhoto::Opened);
        ButtonOf(form, "btResetAllAdjustments")->click();
        QTRY_VERIFY_WITH_TIMEOUT(opened.count() == 1, 30000);
        CheckLight(form, {0, 0, false});
        QCOMPARE(PhotoOf(form)->Params().RAW_Bright, 1.0);
        QCOMPARE(history.Position(), size_t(2));
        QVERIFY(ActionOf(form, "ActionUndo")->isEnabled());
        QVERIFY(!ActionOf(form, "ActionRedo")->isEnabled());
        QVERIFY(!QFile::exists(SidecarOf(photo, ".zadi")));

        ActionOf(form, "ActionUndo")->trigger();
        CheckLight(form, {35, 0, true});
        QCOMPARE(PhotoOf(form)->Params().RAW_Bright, 1.8);
        QCOMPARE(RAWPanelOf(form)->EdtBright->text(), QString("1.80"));
        decodedAgain(2);  // developed again with its own options
        QVERIFY(saved());
        TIOParams written;
        QVERIFY(PhotoOf(form)->Sidecars().LoadRAWParameters(PhotoOf(form)->CurrentFileMD5Hash().toStdString(),
                                                          [&](TIEStream& s) { written.LoadFromStream(s); }));
        QCOMPARE(written.RAW_Bright, 1.8);

        ActionOf(form, "ActionRedo")->trigger();
        CheckLight(form, {0, 0, false});
        QCOMPARE(PhotoOf(form)->Params().RAW_Bright, 1.0);
        decodedAgain(3);
        QVERIFY(log.boxes.isEmpty());
    }
};

BRISCA_GUI_TEST_MAIN(TestAdjustmentHistory)
#include "test_adjustmenthistory.moc"

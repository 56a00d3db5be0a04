// Undo and redo of the open photo's adjustments in the real window: one step per
// drag, typed value and Set Defaults; the states come back in both directions, and
// undoing to the opened state deletes the sidecar when the photo is left.
#include <QImage>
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
};

BRISCA_GUI_TEST_MAIN(TestAdjustmentHistory)
#include "test_adjustmenthistory.moc"

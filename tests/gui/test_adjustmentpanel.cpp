// The adjustment panel bound to the chain of the photo in the real window: the
// edits and their reading rules, the slots switching on and off, the panel shown
// from a chain, Set Defaults, the tool strip groups, the crop tool, the rulers,
// lists, curve and sepia box.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <array>
#include <functional>

#include "gui/app/mainform.h"
#include "engine/effects/effectslist.h"
#include "engine/effects/programslots.h"
#include "engine/processing/geometry_flip_rotate.h"
#include "guitest.h"
#include "windowsteps.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/widgets/curveeditor.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/rulerbox.h"
#include "windowparts.h"

namespace {

// A window with a photo of the given size open and its twelve slots prepared, as the
// opening of a photo without sidecar leaves it.
struct TOpenWindow {
    // form is declared before panel because members are initialised in declaration order. The
    // panel reference below binds to the panel of the form, which is already constructed at that
    // point.
    TMainForm form;
    TAdjustmentPanel& panel = *Panel(form);

    // The default of 64 x 48 keeps renders small. The tools are enabled before the photo is
    // opened, as in the window once its strip lists photos.
    explicit TOpenWindow(int width = 64, int height = 48) {
        EnableTools();
        Open(width, height);
    }

    // The tools that the window enables once its strip lists photos.
    void EnableTools() {
        // EditTools and the crop action start out disabled in a bare form. Without this step,
        // button clicks and action triggers in the tests would do nothing.
        for (QToolButton* b : EditTools(form)) b->setEnabled(true);
        ActionOf(form, "ActionCrop")->setEnabled(true);
        Child<QWidget>(form, "panelRight")->setEnabled(true);
    }

    // Each accessor goes through the view's bitmap on every call, so it still reaches the current
    // chain after Open reallocates that bitmap.
    TIEImageEffectsList& Chain() { return EffectsChain(View(form)->IEBitmap()); }
    const TIEImageEffect& Slot(int slot) { return Chain().Item(slot); }
    const TIEBitmap& Shown() { return View(form)->IEBitmap(); }

    void Open(int width, int height) {
        TIEBitmap& bitmap = View(form)->IEBitmap();
        // On a second Open, the old chain is cleared before the bitmap is reallocated. A freshly
        // built form may have no chain yet, which is why the check comes first.
        if (HasEffectsChain(bitmap)) Chain().IE_Reset(true);
        bitmap.Allocate(width, height, ie24RGB);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) bitmap.Row24(y)[x] = TRGB{uint8_t(x * 7), uint8_t(y * 5), uint8_t(x + y)};
        // The order follows the window's opening of a photo without a sidecar. First the view
        // learns of the new pixels, then the panel refreshes its controls and takes the source.
        // Only after that are the twelve slots prepared.
        View(form)->BitmapReplaced();
        panel.UpdateAdjustmentPanel();
        panel.SetSourceImage(bitmap);
        panel.PrepareEffectsChain();
    }

    // Opens the same photo again with the given sidecar.
    void Reopen(const QString& sidecar) {
        // The chain is reset and enabled before the sidecar is loaded into it. Loading therefore
        // starts from a clean, active list rather than from the previous edits.
        Chain().IE_Reset(true);
        Chain().SetEnabled(true);
        Chain().LoadFromFile(sidecar.toStdString(), false);
        // The panel reads the loaded values before PrepareEffectsChain runs.
        // ThePanelShowsAChainAndItsDefaults checks that this reading sends no preview request
        // back.
        panel.UpdateAdjustmentPanel();
        panel.PrepareEffectsChain();
    }
};

// The user picks an item of a list.
void Choose(QComboBox* list, int index) {
    // Qt emits activated only for a user's choice, not for setCurrentIndex. The signal is
    // therefore emitted here by hand so that the panel's handler runs.
    list->setCurrentIndex(index);
    emit list->activated(index);
}

}  // namespace

class TestAdjustmentPanel : public QObject {
    Q_OBJECT
    TMessageLog log;

private slots:
    // The message log is installed again and emptied before each test. The English locale is also
    // restored, because the number-reading cases depend on the point as the decimal separator.
    void init() {
        log.Install();
        log.Clear();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // A new window has twelve slots, each of the kind that AdjustmentSlotKind gives for its index
    // and each switched off. SkipChanges must not be left set after opening.
    void APhotoWithoutSidecarHasTwelveSlotsAllOff() {
        TOpenWindow w;
        QVERIFY(w.Chain().Enabled());
        QCOMPARE(w.Chain().Count(), 12);
        for (int slot = 0; slot < 12; ++slot) {
            QCOMPARE(w.Slot(slot).Operation, AdjustmentSlotKind(slot));
            QVERIFY2(!w.Slot(slot).Enabled, qPrintable(QString::number(slot)));
        }
        QVERIFY(!w.panel.SkipChanges);
    }

    void IntegerEditsWriteWhatIsTyped() {
        TOpenWindow w;
        // Each row gives the edit, its track bar, the slot, a pointer to the integer field, the
        // text typed, the stored value, the slider position and the expected Enabled state. The
        // rows run in order on one window, so a row sees what the rows before it left.
        struct Case {
            QLineEdit* edit;
            QSlider* trk;
            int slot;
            // With a pointer to a member, one loop can read any integer field of a slot.
            int32_t TIEImageEffectParams::*field;
            const char* typed;
            int stored, position;
            bool enabled;
        };
        using P = TIEImageEffectParams;
        TAdjustmentPanel& p = w.panel;
        // Slider positions are clamped to their range: exposure 150 sits at 100 and tint -400 at
        // -180. Unreadable text stores 0 but keeps the slot on, while the text "0" switches tint
        // off. The sepia hue keeps 181, and both sepia rows stay off because the sepia checkbox is
        // unchecked.
        const Case cases[] = {
            {p.edtExposure, p.trkExposure, slotLight, &P::BrightnessContrastExposure_Exposure, "150", 150, 100, true},
            {p.edtExposure, p.trkExposure, slotLight, &P::BrightnessContrastExposure_Exposure, "abc", 0, 0, true},  // not "0"
            {p.edtContrast, p.trkContrast, slotLight, &P::BrightnessContrastExposure_Contrast, "-30", -30, -30, true},
            {p.edtContrast, p.trkContrast, slotLight, &P::BrightnessContrastExposure_Contrast, "", 0, 0, true},
            {p.edtTint, p.trkTint, slotTint, &P::TempTintSat_Tint, "-400", -400, -180, true},
            {p.edtTint, p.trkTint, slotTint, &P::TempTintSat_Tint, "0x10", 0, 0, true},  // "0x10" is not "0"
            {p.edtTint, p.trkTint, slotTint, &P::TempTintSat_Tint, "0", 0, 0, false},
            {p.edtBlue, p.trkBlue, slotColorBalance, &P::RGB_B, "12", 12, 12, true},
            {p.edtLuminosity, p.trkLuminosity, slotReplaceColor, &P::HSL_L_, "-255", -255, -255, true},
            {p.edtHueSepia, p.trkHueSepia, slotSepia, &P::HSL_HCol, "2.5", 181, 181, false},
            {p.edtSatSepia, p.trkSaturationSepia, slotSepia, &P::HSL_SCol, "77", 77, 77, false},
            {p.edtScale1, p.trkScale1, slotLensCorrection, &P::EfValue2, "40", 40, 40, true},
        };
        // setText fires the edit's handler at once, so the slot and the slider can be checked
        // straight after each row.
        for (const Case& c : cases) {
            c.edit->setText(c.typed);
            const QString label = QString("%1 \"%2\"").arg(c.edit->objectName(), c.typed);
            // .*c.field reads the field that the row names from the slot's current state.
            QVERIFY2(w.Slot(c.slot).*c.field == c.stored, qPrintable(label));
            QVERIFY2(c.trk->value() == c.position, qPrintable(label));
            QVERIFY2(bool(w.Slot(c.slot).Enabled) == c.enabled, qPrintable(label));
            QVERIFY(!p.SkipChanges);
        }
        // Typing the lens scale also wrote method 23 into the lens slot. The engine chain in the
        // last test sets the same method.
        QCOMPARE(w.Slot(slotLensCorrection).OtherEffect_Method, 23);

        // Typed key by key, through the real widget.
        p.edtMidtones->clear();
        // keyClicks changes the text one key at a time ("-", then "-4", then "-42"). Only the last
        // value has to end up in the slot and on the slider.
        QTest::keyClicks(p.edtMidtones, "-42");
        QCOMPARE(w.Slot(slotLight).BrightnessContrastExposure_Midtones, -42);
        QCOMPARE(p.trkMidtones->value(), -42);

        // A track bar only writes its edit, whose handler writes the slot.
        QSignalSpy renders(&p, &TAdjustmentPanel::PreviewUpdateRequested);
        p.trkHighlights->setValue(-70);
        QCOMPARE(p.edtHighlights->text(), QString("-70"));
        QCOMPARE(w.Slot(slotLight).BrightnessContrastExposure_Highlights, -70);
        QCOMPARE(renders.size(), 1);
        QCOMPARE(renders.last().at(0).toBool(), false);
    }

    void GammaTrackBarWritesTheLocaleNumber() {
        TOpenWindow w;
        TAdjustmentPanel& p = w.panel;
        // The gamma slider holds ten times the value, so 15 writes "1.5" and switches Light on.
        // Position 10 writes "1", which switches the slot off again.
        p.trkGamma2->setValue(15);
        QCOMPARE(p.edtGamma2->text(), QString("1.5"));
        QCOMPARE(w.Slot(slotLight).BrightnessContrastExposure_Gamma, 1.5);
        QVERIFY(w.Slot(slotLight).Enabled);
        p.trkGamma2->setValue(10);
        QCOMPARE(p.edtGamma2->text(), QString("1"));
        QVERIFY(!w.Slot(slotLight).Enabled);

        // In a German locale the same slider writes a comma, and the slot still stores 2.5.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        p.trkGamma2->setValue(25);
        QCOMPARE(p.edtGamma2->text(), QString("2,5"));
        QCOMPARE(w.Slot(slotLight).BrightnessContrastExposure_Gamma, 2.5);
    }

    void AngleReadsPointOrComma() {
        TOpenWindow w;
        TAdjustmentPanel& p = w.panel;
        struct Case {
            QLocale::Language language;
            const char* typed;
            double stored;
            int position;
            bool enabled;
        };
        // Both the point and the comma are read in either locale. The slider shows the angle times
        // ten, truncated and clamped: 2.25 gives 22, 1.234 gives 12 and 12 gives 100. Text that
        // reads as zero switches the slot off, while unreadable text ("abc", "nan") stores 0 and
        // leaves it on.
        const Case cases[] = {
            {QLocale::English, "1,5", 1.5, 15, true},   {QLocale::English, "-2.5", -2.5, -25, true},
            {QLocale::English, "0,0", 0.0, 0, false},   {QLocale::English, "2.25", 2.25, 22, true},
            {QLocale::English, "1,234", 1.234, 12, true}, {QLocale::English, "12", 12.0, 100, true},
            {QLocale::English, "abc", 0.0, 0, true},    {QLocale::English, "nan", 0.0, 0, true},
            {QLocale::German, "1.5", 1.5, 15, true},    {QLocale::German, "-0,5", -0.5, -5, true},
            {QLocale::German, "0.0", 0.0, 0, false},    {QLocale::English, "0", 0.0, 0, false},
        };
        for (const Case& c : cases) {
            QLocale::setDefault(QLocale(c.language));
            p.edtRotateAngle->setText(c.typed);
            const TIEImageEffect& e = w.Slot(slotRotate);
            QVERIFY2(e.Rotate_Angle == c.stored, c.typed);
            QVERIFY2(p.trkAngle->value() == c.position, c.typed);
            QVERIFY2(bool(e.Enabled) == c.enabled, c.typed);
            // Every angle write also fixes the rotate mode: crop on, the angled-photo algorithm
            // and fast antialiasing.
            QVERIFY(e.Rotate_AndCrop);
            QCOMPARE(e.Rotate_CropAlgorithm, iecaAngledPhoto);
            QCOMPARE(e.Rotate_Antialias, ierFast);
        }
        QLocale::setDefault(QLocale(QLocale::English));
        // Going back from the slider, -25 writes "-2.5" and 30 writes "3", with no trailing zero.
        p.trkAngle->setValue(-25);
        QCOMPARE(p.edtRotateAngle->text(), QString("-2.5"));
        QCOMPARE(w.Slot(slotRotate).Rotate_Angle, -2.5);
        p.trkAngle->setValue(30);
        QCOMPARE(p.edtRotateAngle->text(), QString("3"));
    }

    void LevelEditsAndRulers() {
        TOpenWindow w;
        TAdjustmentPanel& p = w.panel;
        // 300 & 0xFF is 44, so that is what the slot holds, while the grip is clamped at 255. The
        // unreadable "x" then stores 255 but keeps the slot on, and the typed "255" switches it
        // off.
        p.edtInputHigh->setText("300");  // the byte keeps the low eight bits; the grip stops at the end
        QCOMPARE(int(w.Slot(slotLevels).Levels_Highlight), 300 & 0xFF);
        QCOMPARE(p.rulLevelsIn->GripsPos(2), 255.0);
        QVERIFY(w.Slot(slotLevels).Enabled);
        p.edtInputHigh->setText("x");
        QCOMPARE(int(w.Slot(slotLevels).Levels_Highlight), 255);
        QVERIFY(w.Slot(slotLevels).Enabled);  // "x" is not "255"
        p.edtInputHigh->setText("255");
        QVERIFY(!w.Slot(slotLevels).Enabled);

        // A grip writes its edit: mid rounded, the others truncated; the grip snaps.
        p.rulLevelsIn->SetGripsPos(1, 100.5);
        // Rounding half to even sends 100.5 to 100, and 100.6 goes to 101. The grip then moves to
        // the whole value that its edit holds.
        QCOMPARE(p.edtInputMid->text(), QString("100"));  // ties to even
        p.rulLevelsIn->SetGripsPos(1, 100.6);
        QCOMPARE(p.edtInputMid->text(), QString("101"));
        QCOMPARE(p.rulLevelsIn->GripsPos(1), 101.0);
        QCOMPARE(int(w.Slot(slotLevels).Levels_MidTone), 101);
        // The low input grip and the output grips truncate instead of rounding: 20.9 gives 20 and
        // 200.9 gives 200.
        p.rulLevelsIn->SetGripsPos(0, 20.9);
        QCOMPARE(p.edtInputLow->text(), QString("20"));
        p.rulLevelsOut->SetGripsPos(1, 200.9);
        QCOMPARE(p.edtOutputHigh->text(), QString("200"));
        QCOMPARE(int(w.Slot(slotLevels).Levels_OutHighlight), 200);
        QVERIFY(w.Slot(slotLevels).Enabled);
    }

    void SetDefaultsSwitchesItsSlotOff() {
        TOpenWindow w;
        TAdjustmentPanel& p = w.panel;
        struct Case {
            QPushButton* button;
            int slot;
            std::function<void()> change;
        };
        // Each row pairs a Set Defaults button with its slot and a change that switches the slot
        // on. The curve change clicks into a 200 x 200 editor to add a point.
        const Case cases[] = {
            {p.Button2, slotLight, [&] { p.edtExposure->setText("20"); p.trkGamma2->setValue(15); }},
            {p.Button3, slotLevels, [&] { p.edtInputMid->setText("100"); }},
            {p.Button4, slotTint, [&] { p.edtTint->setText("5"); }},
            {p.Button5, slotColorBalance, [&] { Choose(p.cmbRGB_Range, 1); }},
            {p.Button6, slotReplaceColor, [&] { p.edtHue->setText("10"); Choose(p.cmbHSL_Range, 1); }},
            {p.Button7, slotColorCurve, [&] {
                 p.IEColorCurve1->resize(200, 200);
                 QTest::mouseClick(p.IEColorCurve1, Qt::LeftButton, {}, QPoint(100, 40));
             }},
            {p.Button8, slotSepia, [&] { p.chEnableSepia->setChecked(true); }},
            {p.Button9, slotLensCorrection, [&] { p.edtScale1->setText("10"); }},
            {p.Button10, slotRotate, [&] { p.edtRotateAngle->setText("3"); }},
            {p.Button11, slotCrop, [&] { p.edtCropLeft->setText("10"); }},
        };
        // Each change must switch its slot on first, so the button's click is seen to switch it
        // off rather than to leave it off.
        for (const Case& c : cases) {
            c.change();
            QVERIFY2(w.Slot(c.slot).Enabled, qPrintable(c.button->objectName()));
            c.button->click();
            QVERIFY2(!w.Slot(c.slot).Enabled, qPrintable(c.button->objectName()));
        }
        // Set Defaults also returns the values that no edit shows: gamma 1, tonal range 0, hue
        // limits 0 with the ruler hidden, an empty curve text on the RGB channel, and sepia
        // colouring off with its edits disabled.
        QCOMPARE(w.Slot(slotLight).BrightnessContrastExposure_Gamma, 1.0);
        QCOMPARE(w.Slot(slotColorBalance).RGB_Range, 0);
        QCOMPARE(w.Slot(slotReplaceColor).HSL_MinHue, 0);
        QCOMPARE(w.Slot(slotReplaceColor).HSL_MaxHue, 0);
        QVERIFY(p.RulerHueRange->isHidden());
        QCOMPARE(w.Slot(slotColorCurve).ColorCurve_CurvePoints, std::string());
        QCOMPARE(w.Slot(slotColorCurve).ColorCurve_Channel, ieccRGB);
        QVERIFY(!w.Slot(slotSepia).HSL_Col_Enabled);
        QVERIFY(!p.edtHueSepia->isEnabled());
        QCOMPARE(w.Slot(slotCrop).Crop_Left, 0);
    }

    void QuarterTurnsAndAutoEnhanceAreGroupsThatMayAllBeUp() {
        TOpenWindow w;
        TMainForm& f = w.form;
        QSignalSpy renders(&w.panel, &TAdjustmentPanel::PreviewUpdateRequested);
        // Turn Right stores -90 and Turn Left stores 90. The two buttons act as one group, and the
        // matching menu action follows the button.
        ButtonOf(f, "btTurnRight")->click();
        QCOMPARE(w.Slot(slotQuarterTurn).Rotate_Angle, -90.0);
        QVERIFY(ActionOf(f, "ActionTurnRight")->isChecked());
        ButtonOf(f, "btTurnLeft")->click();
        QVERIFY(!ButtonOf(f, "btTurnRight")->isChecked());
        QCOMPARE(w.Slot(slotQuarterTurn).Rotate_Angle, 90.0);
        QVERIFY(ActionOf(f, "ActionTurnLeft")->isChecked() && !ActionOf(f, "ActionTurnRight")->isChecked());
        // Both turns keep crop off and use fast antialiasing.
        QVERIFY(w.Slot(slotQuarterTurn).Enabled);
        QVERIFY(!w.Slot(slotQuarterTurn).Rotate_AndCrop);
        QCOMPARE(w.Slot(slotQuarterTurn).Rotate_Antialias, ierFast);
        // Clicking the button that is down raises both buttons, stores 0, checks Turn None and
        // switches the slot off.
        ButtonOf(f, "btTurnLeft")->click();  // the down button again: all up
        QVERIFY(!ButtonOf(f, "btTurnLeft")->isChecked() && !ButtonOf(f, "btTurnRight")->isChecked());
        QCOMPARE(w.Slot(slotQuarterTurn).Rotate_Angle, 0.0);
        QVERIFY(ActionOf(f, "ActionTurnNone")->isChecked());
        QVERIFY(!w.Slot(slotQuarterTurn).Enabled);
        // The menu items put their button down.
        ActionOf(f, "ActionTurnRight")->trigger();
        QVERIFY(ButtonOf(f, "btTurnRight")->isChecked() && !ButtonOf(f, "btTurnLeft")->isChecked());
        QCOMPARE(w.Slot(slotQuarterTurn).Rotate_Angle, -90.0);
        ActionOf(f, "ActionTurnLeft")->trigger();
        QVERIFY(ButtonOf(f, "btTurnLeft")->isChecked() && !ButtonOf(f, "btTurnRight")->isChecked());
        ActionOf(f, "ActionTurnNone")->trigger();
        QVERIFY(!ButtonOf(f, "btTurnLeft")->isChecked() && !ButtonOf(f, "btTurnRight")->isChecked());
        QVERIFY(!w.Slot(slotQuarterTurn).Enabled);
        // Every preview request caused by a turn carries false.
        for (const QList<QVariant>& r : renders) QCOMPARE(r.at(0).toBool(), false);

        renders.clear();
        // Auto-enhance buttons 2, 3 and 1 store methods 1, 4 and 0. Clicking the button that is
        // down stores -1 and switches the slot off.
        ButtonOf(f, "btAutoEnhance2")->click();
        QCOMPARE(w.Slot(slotAutoEnhance).AutoEnhance_Method, 1);
        QVERIFY(w.Slot(slotAutoEnhance).Enabled);
        QCOMPARE(renders.last().at(0).toBool(), true);  // auto-enhance renders at once
        ButtonOf(f, "btAutoEnhance3")->click();
        QVERIFY(!ButtonOf(f, "btAutoEnhance2")->isChecked());
        QCOMPARE(w.Slot(slotAutoEnhance).AutoEnhance_Method, 4);
        ButtonOf(f, "btAutoEnhance1")->click();
        QCOMPARE(w.Slot(slotAutoEnhance).AutoEnhance_Method, 0);
        ButtonOf(f, "btAutoEnhance1")->click();
        QCOMPARE(w.Slot(slotAutoEnhance).AutoEnhance_Method, -1);
        QVERIFY(!w.Slot(slotAutoEnhance).Enabled);
    }

    // The crop is drawn on the turned picture; a turn after it turns the crop along, so
    // the same part of the photo stays, and the crop boxes show the turned margins.
    void ATurnAfterACropKeepsTheCroppedPart() {
        TOpenWindow w;
        TMainForm& f = w.form;
        TAdjustmentPanel& p = w.panel;
        Show(f);
        w.EnableTools();
        // Margins 3, 5, 11 and 2 leave an image of 64-3-11 = 50 by 48-5-2 = 41. QTRY waits,
        // because the preview is rendered later and not at once.
        const std::array<QLineEdit*, 4> boxes{p.edtCropLeft, p.edtCropTop, p.edtCropRight, p.edtCropBottom};
        for (int i = 0; i < 4; ++i) boxes[i]->setText(QString::number(std::array{3, 5, 11, 2}[i]));
        QTRY_COMPARE(w.Shown().Width(), 64 - 3 - 11);
        QCOMPARE(w.Shown().Height(), 48 - 5 - 2);
        // The cropped upright image is kept as the reference for every turn.
        const TIEBitmap upright = w.Shown();

        struct Case {
            std::function<void()> press;
            double turn;
            std::array<int, 4> margins;  // left, top, right, bottom on the turned picture
        };
        // Each turn is absolute, so the margins always come from the upright 3, 5, 11, 2. Turning
        // left by 90 moves top to left, right to top, bottom to right and left to bottom, giving
        // 5, 11, 2, 3. Turning right by -90 gives 2, 3, 5, 11.
        const Case cases[] = {{[&] { ButtonOf(f, "btTurnLeft")->click(); }, 90.0, {5, 11, 2, 3}},
                              {[&] { ButtonOf(f, "btTurnRight")->click(); }, -90.0, {2, 3, 5, 11}},
                              {[&] { ActionOf(f, "ActionTurnLeft")->trigger(); }, 90.0, {5, 11, 2, 3}},
                              {[&] { ActionOf(f, "ActionTurnNone")->trigger(); }, 0.0, {3, 5, 11, 2}}};
        for (const Case& c : cases) {
            c.press();
            const TIEImageEffect& crop = w.Slot(slotCrop);
            QCOMPARE((std::array{crop.Crop_Left, crop.Crop_Top, crop.Crop_Right, crop.Crop_Bottom}), c.margins);
            QVERIFY(crop.Enabled);
            for (int i = 0; i < 4; ++i) QCOMPARE(boxes[i]->text(), QString::number(c.margins[i]));
            TIEBitmap expected = upright;
            // The expected picture is the upright crop turned by the same angle with the same
            // antialiasing.
            Rotate(expected, c.turn, ierFast, -1);
            QTRY_VERIFY2(w.Shown().SameImage(expected), qPrintable(QString("turn %1").arg(c.turn)));
        }
    }

    // A 6000 x 4000 photo shows through a 1600 x 1067 proxy: 3.75 full-size pixels for
    // each shown one.
    void CropSelectionBecomesFullSizeMarginsAndEscLeavesTheSlotOff() {
        // 6000 / 1600 = 3.75, and 4000 / 3.75 = 1066.67 shows as 1067 rows.
        TOpenWindow w(6000, 4000);
        TMainForm& f = w.form;
        Show(f);
        w.EnableTools();
        QCOMPARE(w.Shown().Width(), 1600);
        QCOMPARE(w.Shown().Height(), 1067);
        QCOMPARE(f.GetPreviewToFullFactor(), 3.75);

        ActionOf(f, "ActionCrop")->trigger();
        // The crop hint is recorded once by the message log. The later Select does not add a
        // second box.
        QCOMPARE(log.boxes.size(), 1);  // the crop hint, the first time only
        QVERIFY(ButtonOf(f, "btCrop")->isChecked());
        QCOMPARE(View(f)->MouseInteract(), TImageView::miSelect);
        QCOMPARE(View(f)->Selection(), QRect(0, 0, 1600, 1067));
        // The selection leaves 100, 50, 1600-100-1400 = 100 and 1067-50-933 = 84 shown pixels.
        // Multiplied by 3.75 these give 375, 187.5, 375 and 315, and 187.5 goes to the even 188.
        View(f)->SetSelection(QRect(100, 50, 1400, 933));
        QTest::keyClick(View(f), Qt::Key_Return);
        TAdjustmentPanel& p = w.panel;
        QCOMPARE(p.edtCropLeft->text(), QString("375"));
        QCOMPARE(p.edtCropTop->text(), QString("188"));  // 187.5, ties to even
        QCOMPARE(p.edtCropRight->text(), QString("375"));
        QCOMPARE(p.edtCropBottom->text(), QString("315"));
        const TIEImageEffect& crop = w.Slot(slotCrop);
        QVERIFY(crop.Enabled);
        QCOMPARE(QList<int>({crop.Crop_Left, crop.Crop_Top, crop.Crop_Right, crop.Crop_Bottom}), QList<int>({375, 188, 375, 315}));
        QVERIFY(!View(f)->HasSelection());
        // After Return, the selection is gone and the view is back to scrolling, with the scroll
        // button down.
        QVERIFY(ButtonOf(f, "SpeedButton4_")->isChecked());
        QCOMPARE(View(f)->MouseInteract(), TImageView::miScroll);
        QTRY_COMPARE(w.Shown().Width(), 1400);  // rendered through the debounce
        QCOMPARE(w.Shown().Height(), 933);

        // A new selection starts from the whole photo; Esc leaves the crop off.
        p.btSelect->click();
        QCOMPARE(log.boxes.size(), 1);
        QVERIFY(View(f)->HintShown());
        QCOMPARE(w.Shown().Width(), 1600);
        QVERIFY(!w.Slot(slotCrop).Enabled);
        // Escape clears both the selection and the hint, and the margins stay zero in the slot and
        // in the boxes.
        QTest::keyClick(View(f), Qt::Key_Escape);
        QVERIFY(!View(f)->HasSelection());
        QVERIFY(!View(f)->HintShown());
        QVERIFY(!w.Slot(slotCrop).Enabled);
        QCOMPARE(w.Slot(slotCrop).Crop_Left, 0);
        QCOMPARE(w.Slot(slotCrop).Crop_Bottom, 0);
        QCOMPARE(p.edtCropTop->text(), QString("0"));
        // The wait covers the render debounce, so no delayed render can crop the picture again.
        QTest::qWait(300);
        QCOMPARE(w.Shown().Width(), 1600);
    }

    void HueRangePresetsAndTheirReopening() {
        TOpenWindow w;
        TAdjustmentPanel& p = w.panel;
        // Custom chosen right after Master shows the ruler and the picture with the grips at 0,
        // but stores nothing, so the slot stays off.
        Choose(p.cmbHSL_Range, 7);  // Custom right after Master: the ruler at 0, nothing stored
        QVERIFY(!p.RulerHueRange->isHidden() && !p.Image1->isHidden());
        QCOMPARE(p.RulerHueRange->GripsPos(0), 0.0);
        QVERIFY(!w.Slot(slotReplaceColor).Enabled);

        // Red stores 335 to 25, but choosing a preset alone does not switch the slot on; the
        // saturation edit does. The grip at 30.4 then stores 30.
        Choose(p.cmbHSL_Range, 1);  // Red
        QCOMPARE(w.Slot(slotReplaceColor).HSL_MinHue, 335);
        QCOMPARE(w.Slot(slotReplaceColor).HSL_MaxHue, 25);
        QVERIFY(!p.RulerHueRange->isHidden());
        p.edtSaturation->setText("-60");
        QVERIFY(w.Slot(slotReplaceColor).Enabled);
        p.RulerHueRange->SetGripsPos(1, 30.4);
        QCOMPARE(w.Slot(slotReplaceColor).HSL_MaxHue, 30);

        const QString sidecar = QDir::tempPath() + "/hue.zadi";
        w.Chain().SaveToFile(sidecar.toStdString());
        // Opening a photo without a sidecar sets the list back to Master and hides the ruler, so
        // the reopening below has to restore both.
        w.Open(64, 48);
        QCOMPARE(p.cmbHSL_Range->currentIndex(), 0);
        QVERIFY(p.RulerHueRange->isHidden());
        // The saved pair 335 to 30 is shown as Custom, with the grips on the stored hues and the
        // saturation back in its box.
        w.Reopen(sidecar);
        QCOMPARE(p.cmbHSL_Range->currentIndex(), 7);
        QCOMPARE(p.cmbHSL_Range->currentText(), QString("Custom"));
        QCOMPARE(p.RulerHueRange->GripsPos(0), 335.0);
        QCOMPARE(p.RulerHueRange->GripsPos(1), 30.0);
        QVERIFY(!p.RulerHueRange->isHidden());
        QCOMPARE(p.edtSaturation->text(), QString("-60"));
        QVERIFY(w.Slot(slotReplaceColor).Enabled);

        // Master sets both grips and both stored hues to 0 and hides the ruler.
        Choose(p.cmbHSL_Range, 0);  // Master: both grips to 0
        QCOMPARE(w.Slot(slotReplaceColor).HSL_MinHue, 0);
        QCOMPARE(w.Slot(slotReplaceColor).HSL_MaxHue, 0);
        QVERIFY(p.RulerHueRange->isHidden());
    }

    void TonalRangeCurveChannelAndSepia() {
        TOpenWindow w;
        TAdjustmentPanel& p = w.panel;
        // Choosing the Shadows range switches Color Balance on even though R, G and B are all 0.
        Choose(p.cmbRGB_Range, 1);  // Shadows with R, G, B at 0 switches the slot on
        QCOMPARE(w.Slot(slotColorBalance).RGB_Range, 1);
        QVERIFY(w.Slot(slotColorBalance).Enabled);

        p.IEColorCurve1->resize(200, 200);
        // Choosing the red channel changes the editor and the stored channel but leaves the curve
        // slot off. The click into the curve then switches it on.
        Choose(p.cmbChannel, 1);
        QCOMPARE(p.IEColorCurve1->Channel(), 1);
        QCOMPARE(w.Slot(slotColorCurve).ColorCurve_Channel, ieccRed);
        QVERIFY(!w.Slot(slotColorCurve).Enabled);
        QTest::mouseClick(p.IEColorCurve1, Qt::LeftButton, {}, QPoint(100, 60));
        const TIEImageEffect& curve = w.Slot(slotColorCurve);
        QVERIFY(curve.Enabled);
        QCOMPARE(QString::fromStdString(curve.ColorCurve_CurvePoints), p.IEColorCurve1->WriteCurveToStr());
        QVERIFY(QString::fromStdString(curve.ColorCurve_CurvePoints).startsWith("0,0,255,255|0,0,"));

        // The sepia checkbox switches the slot and its colour flag together, and it enables or
        // disables the sepia controls along with them.
        p.chEnableSepia->setChecked(true);
        QVERIFY(w.Slot(slotSepia).Enabled);
        QVERIFY(w.Slot(slotSepia).HSL_Col_Enabled);
        QVERIFY(p.edtHueSepia->isEnabled() && p.trkLuminocitySepia->isEnabled() && p.Label8->isEnabled());
        p.chEnableSepia->setChecked(false);
        QVERIFY(!w.Slot(slotSepia).Enabled);
        QVERIFY(!p.edtSatSepia->isEnabled());
    }

    void ThePanelShowsAChainAndItsDefaults() {
        TOpenWindow w;
        TAdjustmentPanel& p = w.panel;
        TMainForm& f = w.form;
        TIEImageEffectsList& chain = w.Chain();
        // set switches a slot on and returns it for its values. In this way all twelve slots are
        // enabled and then saved.
        auto set = [&](int slot) -> TIEImageEffect& {
            TIEImageEffect& e = chain.Items(slot);
            e.Enabled = true;
            return e;
        };
        set(slotAutoEnhance).AutoEnhance_Method = 4;
        set(slotQuarterTurn).Rotate_Angle = -90.2;
        TIEImageEffect& light = set(slotLight);
        light.BrightnessContrastExposure_Exposure = 150;
        light.BrightnessContrastExposure_Gamma = 2.37;
        TIEImageEffect& levels = set(slotLevels);
        levels.Levels_Shadow_ = 12;
        levels.Levels_MidTone = 90;
        levels.Levels_OutHighlight = 240;
        set(slotTint).TempTintSat_Sat = -20;
        set(slotColorBalance).RGB_Range = 3;
        TIEImageEffect& hsl = set(slotReplaceColor);
        hsl.HSL_MinHue = 45;
        hsl.HSL_MaxHue = 75;
        hsl.HSL_S_ = 5;
        const char* curveText = "0,0,128,160,255,255|0,0,255,255|0,0,255,255|0,0,255,255";
        TIEImageEffect& curve = set(slotColorCurve);
        curve.ColorCurve_CurvePoints = curveText;
        curve.ColorCurve_Channel = ieccBlue;
        TIEImageEffect& sepia = set(slotSepia);
        sepia.HSL_Col_Enabled = true;
        sepia.HSL_LCol_ = 150;
        set(slotLensCorrection).EfValue1 = -30;
        set(slotRotate).Rotate_Angle = -2.54;
        set(slotCrop).Crop_Bottom = 9;
        const QString sidecar = QDir::tempPath() + "/shown.zadi";
        chain.SaveToFile(sidecar.toStdString());
        QSignalSpy renders(&p, &TAdjustmentPanel::PreviewUpdateRequested);

        // Reopening shows the chain in the controls without sending any preview request. Method 4
        // shows as button 3, and angle -90.2 shows as Turn Right.
        w.Reopen(sidecar);
        QCOMPARE(renders.size(), 0);  // showing a chain writes nothing back
        QVERIFY(!p.SkipChanges);
        QVERIFY(ButtonOf(f, "btAutoEnhance3")->isChecked() && !ButtonOf(f, "btAutoEnhance1")->isChecked());
        QVERIFY(ButtonOf(f, "btTurnRight")->isChecked() && ActionOf(f, "ActionTurnRight")->isChecked());
        // Gamma 2.37 shows "2.37", but the slider truncates it to 23. Angle -2.54 shows "-2.5"
        // with the slider at -25, and exposure 150 puts the slider at its end of 100.
        const std::pair<QLineEdit*, const char*> texts[] = {
            {p.edtExposure, "150"}, {p.edtGamma2, "2.37"}, {p.edtInputLow, "12"}, {p.edtInputMid, "90"},
            {p.edtOutputHigh, "240"}, {p.edtSat, "-20"}, {p.edtLuminocitySepia, "150"}, {p.edtIntensityLens, "-30"},
            {p.edtRotateAngle, "-2.5"}, {p.edtCropBottom, "9"}, {p.edtCropTop, "0"}};
        for (const auto& [edit, text] : texts) QCOMPARE(edit->text(), QString(text));
        QCOMPARE(p.trkExposure->value(), 100);
        QCOMPARE(p.trkGamma2->value(), 23);
        QCOMPARE(p.trkAngle->value(), -25);
        QCOMPARE(p.rulLevelsIn->GripsPos(1), 90.0);
        QCOMPARE(p.rulLevelsOut->GripsPos(1), 240.0);
        // Tonal range 3 selects item 3, hues 45 to 75 show as Custom at index 7, and the blue
        // channel is index 3 in both the editor and the list.
        QCOMPARE(p.cmbRGB_Range->currentIndex(), 3);
        QCOMPARE(p.cmbHSL_Range->currentIndex(), 7);
        QCOMPARE(p.IEColorCurve1->WriteCurveToStr(), QString(curveText));  // the records above are gone with the reopening
        QCOMPARE(p.IEColorCurve1->Channel(), 3);
        QCOMPARE(p.cmbChannel->currentIndex(), 3);
        QVERIFY(p.chEnableSepia->isChecked() && p.edtHueSepia->isEnabled());
        // All twelve slots come back enabled from the sidecar, and showing gamma does not round
        // the stored 2.37.
        for (int slot = 0; slot < 12; ++slot) QVERIFY2(w.Slot(slot).Enabled, qPrintable(QString::number(slot)));
        QCOMPARE(w.Slot(slotLight).BrightnessContrastExposure_Gamma, 2.37);  // read back unchanged

        // A photo without sidecar: every control at its default, every slot off.
        w.Open(64, 48);
        // Opening a photo without a sidecar resets every control without sending a preview
        // request. The defaults include gamma "1" with the slider at 10, levels mid 128 and output
        // 255, sepia 181, 50 and 102, and an identity curve.
        QCOMPARE(renders.size(), 0);
        QVERIFY(!ButtonOf(f, "btAutoEnhance3")->isChecked() && !ButtonOf(f, "btTurnRight")->isChecked() && ActionOf(f, "ActionTurnNone")->isChecked());
        const std::pair<QLineEdit*, const char*> defaults[] = {
            {p.edtExposure, "0"}, {p.edtGamma2, "1"}, {p.edtInputMid, "128"}, {p.edtOutputHigh, "255"},
            {p.edtHueSepia, "181"}, {p.edtSatSepia, "50"}, {p.edtLuminocitySepia, "102"}, {p.edtRotateAngle, "0"},
            {p.edtCropBottom, "0"}};
        for (const auto& [edit, text] : defaults) QCOMPARE(edit->text(), QString(text));
        QCOMPARE(p.trkGamma2->value(), 10);
        QCOMPARE(p.trkLuminocitySepia->value(), 102);
        QCOMPARE(p.cmbRGB_Range->currentIndex(), 0);
        QVERIFY(p.RulerHueRange->isHidden());
        QVERIFY(p.IEColorCurve1->IsIdentity());
        QVERIFY(!p.chEnableSepia->isChecked() && !p.edtHueSepia->isEnabled());
        for (int slot = 0; slot < 12; ++slot) QVERIFY(!w.Slot(slot).Enabled);
    }

    // The chain the panel builds is the one the engine builds from the same values.
    void ThePanelsSidecarIsTheEnginesSidecar() {
        TOpenWindow w;
        TAdjustmentPanel& p = w.panel;
        // The panel writes every slot through its controls. Turn Left stores 90, auto-enhance
        // button 2 stores method 1, slider 12 sets gamma 1.2, and range item 3 sets hues 85 to
        // 155.
        ButtonOf(w.form, "btTurnLeft")->click();
        ButtonOf(w.form, "btAutoEnhance2")->click();
        p.edtExposure->setText("25");
        p.trkGamma2->setValue(12);
        p.edtInputLow->setText("10");
        p.edtTemp->setText("-15");
        p.edtGreen->setText("30");
        Choose(p.cmbRGB_Range, 2);
        p.edtHue->setText("40");
        Choose(p.cmbHSL_Range, 3);
        p.IEColorCurve1->resize(200, 200);
        QTest::mouseClick(p.IEColorCurve1, Qt::LeftButton, {}, QPoint(100, 60));
        p.chEnableSepia->setChecked(true);
        p.edtIntensityLens->setText("20");
        p.edtRotateAngle->setText("1,5");
        p.edtCropLeft->setText("4");
        const QString fromPanel = QDir::tempPath() + "/panel.zadi";
        w.Chain().SaveToFile(fromPanel.toStdString());

        TIEImageEffectsList engine;
        PrepareEffectsChain(engine);
        // Every panel action above switched its slot on, so the chain built directly has all
        // twelve enabled. It also writes the values the panel adds on its own: fast antialiasing,
        // lens method 23, and crop on for the rotation.
        for (int slot = 0; slot < 12; ++slot) engine.Items(slot).Enabled = true;
        engine.Items(slotAutoEnhance).AutoEnhance_Method = 1;
        engine.Items(slotQuarterTurn).Rotate_Angle = 90.0;
        engine.Items(slotQuarterTurn).Rotate_Antialias = ierFast;
        engine.Items(slotLight).BrightnessContrastExposure_Exposure = 25;
        engine.Items(slotLight).BrightnessContrastExposure_Gamma = 1.2;
        engine.Items(slotLevels).Levels_Shadow_ = 10;
        engine.Items(slotTint).TempTintSat_Temp = -15;
        engine.Items(slotColorBalance).RGB_G = 30;
        engine.Items(slotColorBalance).RGB_Range = 2;
        engine.Items(slotReplaceColor).HSL_H_ = 40;
        engine.Items(slotReplaceColor).HSL_MinHue = 85;
        engine.Items(slotReplaceColor).HSL_MaxHue = 155;
        // The curve text is taken from the editor, because the clicked point depends on the
        // editor's size.
        engine.Items(slotColorCurve).ColorCurve_CurvePoints = p.IEColorCurve1->WriteCurveToStr().toStdString();
        engine.Items(slotSepia).HSL_Col_Enabled = true;
        engine.Items(slotLensCorrection).EfValue1 = 20;
        engine.Items(slotLensCorrection).OtherEffect_Method = 23;
        engine.Items(slotRotate).Rotate_Angle = 1.5;
        engine.Items(slotRotate).Rotate_AndCrop = true;
        engine.Items(slotRotate).Rotate_Antialias = ierFast;
        engine.Items(slotCrop).Crop_Left = 4;
        const QString fromEngine = QDir::tempPath() + "/engine.zadi";
        engine.SaveToFile(fromEngine.toStdString());

        QFile a(fromPanel), b(fromEngine);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray panelBytes = a.readAll(), engineBytes = b.readAll();
        // The non-empty check keeps two failed or empty writes from comparing equal.
        QVERIFY(!panelBytes.isEmpty());
        QCOMPARE(panelBytes, engineBytes);
    }
};

// The macro's main runs the test class through RunGuiTest in a temporary HOME and an offscreen
// platform.
BRISCA_GUI_TEST_MAIN(TestAdjustmentPanel)
#include "test_adjustmentpanel.moc"

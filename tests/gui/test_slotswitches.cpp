// The rule that switches the adjustment slots on and off now reads the records; the
// panel used to judge the texts its edits show. One table runs both rules over every
// control of the panel, at the ends and the middle of its range, one step either side
// of its default, beyond its range, empty and with garbage, then Set Defaults and the
// refresh from stored records, and finds them equal but for the cases listed (with
// the reason) at the end. The same table checks that each control was built with its
// range and default.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <tuple>

#include "engine/effects/effectslist.h"
#include "engine/effects/programslots.h"
#include "gui/app/mainform.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/widgets/curveeditor.h"
#include "gui/widgets/imageview.h"
#include "guitest.h"
#include "windowparts.h"

namespace {

using P = TIEImageEffectParams;

// The rule as the panel applied it before: each slot against the texts of its edits
// (exact text comparison) and the state of its other controls.
bool OldRule(TMainForm& f, TAdjustmentPanel& p, int slot) {
    // True only when every listed edit shows exactly that text; "0.0" or " 0" therefore count as
    // different from "0".
    auto all = [](std::initializer_list<QLineEdit*> edits, const char* text) {
        return std::all_of(edits.begin(), edits.end(), [&](QLineEdit* e) { return e->text() == QLatin1String(text); });
    };
    switch (slot) {
        case slotAutoEnhance:
            // Auto enhance and quarter turn have no edits, so the old rule read their buttons'
            // checked states.
            return ButtonOf(f, "btAutoEnhance1")->isChecked() || ButtonOf(f, "btAutoEnhance2")->isChecked() ||
                   ButtonOf(f, "btAutoEnhance3")->isChecked();
        case slotQuarterTurn: return ButtonOf(f, "btTurnLeft")->isChecked() || ButtonOf(f, "btTurnRight")->isChecked();
        case slotLight:
            // Light was on when any of its five edits differed from "0" or the gamma edit differed
            // from "1".
            return !all({p.edtExposure, p.edtContrast, p.edtHighlights, p.edtMidtones, p.edtShadows}, "0") ||
                   p.edtGamma2->text() != "1";
        case slotLevels:
            return !(p.edtInputLow->text() == "0" && p.edtInputMid->text() == "128" && p.edtInputHigh->text() == "255" &&
                     p.edtOutputLow->text() == "0" && p.edtOutputHigh->text() == "255");
        case slotTint: return !all({p.edtTemp, p.edtTint, p.edtSat}, "0");
        // Colour balance was also switched on by any tonal range other than index 0, even with all
        // three channels at zero.
        case slotColorBalance: return !all({p.edtRed, p.edtGreen, p.edtBlue}, "0") || p.cmbRGB_Range->currentIndex() != 0;
        // Only the three edits count here; the HSL range list has no part in the old rule, so a
        // hue window alone leaves the slot off.
        case slotReplaceColor: return !all({p.edtHue, p.edtSaturation, p.edtLuminosity}, "0");
        case slotColorCurve: return !p.IEColorCurve1->IsIdentity();
        case slotSepia: return p.chEnableSepia->isChecked();
        case slotLensCorrection: return p.edtScale1->text() != "0" || p.edtIntensityLens->text() != "0";
        case slotRotate: {
            const QString t = p.edtRotateAngle->text();
            // Only these three spellings of zero meant no rotation; any other text, such as "00",
            // switched the slot on.
            return t != "0" && t != "0.0" && t != "0,0";
        }
        case slotCrop: return !all({p.edtCropLeft, p.edtCropTop, p.edtCropRight, p.edtCropBottom}, "0");
        // A slot the old rule does not know is always judged off.
        default: return false;
    }
}

// A window with a small photo open and its twelve slots prepared.
struct TOpenWindow {
    TMainForm form;
    TAdjustmentPanel& panel = *Panel(form);

    TOpenWindow() {
        // Enables the edit tools and the right panel as an open photo would, so the panel's
        // controls react to changes.
        for (QToolButton* b : EditTools(form)) b->setEnabled(true);
        Child<QWidget>(form, "panelRight")->setEnabled(true);
        TIEBitmap& bitmap = View(form)->IEBitmap();
        // A 32 by 24 RGB photo with a gradient in each channel, so every effect has differing
        // pixels to work on.
        bitmap.Allocate(32, 24, ie24RGB);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) bitmap.Row24(y)[x] = TRGB{uint8_t(x * 7), uint8_t(y * 5), uint8_t(x + y)};
        View(form)->BitmapReplaced();
        // The panel is refreshed from the records first, then given the source image, then the
        // twelve slots are prepared.
        panel.UpdateAdjustmentPanel();
        panel.SetSourceImage(bitmap);
        panel.PrepareEffectsChain();
    }
    // The chain is the effects list attached to the view's bitmap; its items are indexed by slot
    // and their Enabled flag is the new rule's verdict.
    TIEImageEffectsList& Chain() { return EffectsChain(View(form)->IEBitmap()); }

    // Opens the photo again with these records in its sidecar.
    void Reopen(const std::function<void(TIEImageEffectsList&)>& records) {
        // The caller changes only the slots it cares about, starting from a freshly prepared list,
        // and the list then travels through a sidecar file the way a saved photo does.
        TIEImageEffectsList saved;
        PrepareEffectsChain(saved);
        records(saved);
        const QString sidecar = QDir::tempPath() + "/switches.zadi";
        saved.SaveToFile(sidecar.toStdString());
        // The window's chain is reset and enabled before the file is read into it, then the panel
        // is refreshed from the loaded records and the slots are prepared again.
        Chain().IE_Reset(true);
        Chain().SetEnabled(true);
        Chain().LoadFromFile(sidecar.toStdString(), false);
        panel.UpdateAdjustmentPanel();
        panel.PrepareEffectsChain();
    }
};

// One run of both rules: what was done, on which slot, and their verdicts.
struct TVerdict {
    // The text names the action for failure messages and is matched by name against the table of
    // expected differences.
    QString what;
    bool oldOn, newOn;
};

}  // namespace

class TestSlotSwitches : public QObject {
    Q_OBJECT
    TMessageLog log;

private slots:
    void init() {
        log.Install();
        log.Clear();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void OldAndNewRuleAgreeForEveryControl() {
        TOpenWindow w;
        TMainForm& f = w.form;
        TAdjustmentPanel& p = w.panel;
        QVector<TVerdict> verdicts;
        auto judge = [&](const QString& what, int slot) {
            // Both verdicts are taken at the same moment, after each action: the old one from the
            // controls, the new one from the slot's Enabled flag in the chain.
            verdicts.push_back({what, OldRule(f, p, slot), bool(w.Chain().Item(slot).Enabled)});
        };

        // Every edit: its range (the track bar's, in steps) and default as the panel
        // shows them on opening, then the texts.
        struct TEdit {
            QLineEdit* edit;
            QSlider* trk;  // null: no track bar
            int slot;
            // min, max and def are in the edit's own units; step converts them to track positions,
            // so gamma 0.1 to 10 in steps of 0.1 is a track from 1 to 100 with default 10.
            double min, max, def, step;
        };
        // The crop edits have no track bar and take any 32-bit integer.
        const double big = 2147483647.0;
        const TEdit edits[] = {
            {p.edtExposure, p.trkExposure, slotLight, -100, 100, 0, 1},
            {p.edtContrast, p.trkContrast, slotLight, -100, 100, 0, 1},
            {p.edtHighlights, p.trkHighlights, slotLight, -100, 100, 0, 1},
            {p.edtShadows, p.trkShadows, slotLight, -100, 100, 0, 1},
            {p.edtMidtones, p.trkMidtones, slotLight, -100, 100, 0, 1},
            {p.edtGamma2, p.trkGamma2, slotLight, 0.1, 10, 1, 0.1},
            {p.edtInputLow, nullptr, slotLevels, 0, 255, 0, 1},
            {p.edtInputMid, nullptr, slotLevels, 0, 255, 128, 1},
            {p.edtInputHigh, nullptr, slotLevels, 0, 255, 255, 1},
            {p.edtOutputLow, nullptr, slotLevels, 0, 255, 0, 1},
            {p.edtOutputHigh, nullptr, slotLevels, 0, 255, 255, 1},
            {p.edtTemp, p.trkTemp, slotTint, -100, 100, 0, 1},
            {p.edtTint, p.trkTint, slotTint, -180, 180, 0, 1},
            {p.edtSat, p.trkSat, slotTint, -100, 100, 0, 1},
            {p.edtRed, p.trkRed, slotColorBalance, -255, 255, 0, 1},
            {p.edtGreen, p.trkGreen, slotColorBalance, -255, 255, 0, 1},
            {p.edtBlue, p.trkBlue, slotColorBalance, -255, 255, 0, 1},
            {p.edtHue, p.trkHue, slotReplaceColor, -255, 255, 0, 1},
            {p.edtSaturation, p.trkSaturation, slotReplaceColor, -255, 255, 0, 1},
            {p.edtLuminosity, p.trkLuminosity, slotReplaceColor, -255, 255, 0, 1},
            {p.edtHueSepia, p.trkHueSepia, slotSepia, 0, 359, 181, 1},
            {p.edtSatSepia, p.trkSaturationSepia, slotSepia, 0, 99, 50, 1},
            {p.edtLuminocitySepia, p.trkLuminocitySepia, slotSepia, 1, 200, 102, 1},
            {p.edtIntensityLens, p.trkIntensityLens, slotLensCorrection, -100, 100, 0, 1},
            {p.edtScale1, p.trkScale1, slotLensCorrection, 0, 100, 0, 1},
            {p.edtRotateAngle, p.trkAngle, slotRotate, -10, 10, 0, 0.1},
            {p.edtCropLeft, nullptr, slotCrop, -big, big, 0, 1},
            {p.edtCropTop, nullptr, slotCrop, -big, big, 0, 1},
            {p.edtCropRight, nullptr, slotCrop, -big, big, 0, 1},
            {p.edtCropBottom, nullptr, slotCrop, -big, big, 0, 1},
        };
        for (const TEdit& e : edits) {
            // Integer steps are written without decimals and truncated: the sepia hue midpoint (0
            // + 359) / 2 = 179.5 is written "179"; a step of 0.1 keeps the decimals, so gamma's
            // default is written "1".
            auto number = [&](double v) { return e.step < 1 ? QString::number(v) : QString::number(qint64(v)); };
            const QString name = e.edit->objectName();
            const QString shown = number(e.def);
            // The text each edit shows on opening must be its default, written as the same rule
            // writes it.
            QVERIFY2(e.edit->text() == shown, qPrintable(name + " shows " + e.edit->text()));
            if (e.trk) {
                // The track range and position are the edit's range and default divided by the
                // step and rounded, for example rotation -10 to 10 in steps of 0.1 gives -100 to
                // 100.
                QVERIFY2(e.trk->minimum() == std::lrint(e.min / e.step) && e.trk->maximum() == std::lrint(e.max / e.step) &&
                             e.trk->value() == std::lrint(e.def / e.step),
                         qPrintable(name));
                QVERIFY2(e.trk->singleStep() == 1 && e.trk->pageStep() == 10, qPrintable(name));
            }
            // The texts cover the range ends and middle, one step either side of the default, one
            // step beyond each end, a value 256 above the default, empty, garbage, a negative zero
            // and three other spellings of the default.
            const QString texts[] = {number(e.min),
                                     number(e.max),
                                     number((e.min + e.max) / 2),
                                     shown,
                                     number(e.def + e.step),
                                     number(e.def - e.step),
                                     number(e.max + e.step),  // beyond the range (a level: beyond a byte)
                                     number(e.min - e.step),
                                     number(e.def + 256),  // a level wraps to its default
                                     "",
                                     "abc",
                                     "-0",
                                     shown + ".0",
                                     shown + ",0",
                                     " " + shown};
            for (const QString& text : texts) {
                e.edit->setText(text);
                judge(QString("%1 \"%2\"").arg(name, text), e.slot);
                // Each text is followed by a return to the default, and both moments are judged,
                // so every change and its undo are compared.
                e.edit->setText(shown);
                judge(QString("%1 back to \"%2\"").arg(name, shown), e.slot);
            }
        }

        // The controls that are no edits.
        for (int index : {1, 2, 3, 0}) {
            p.cmbRGB_Range->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so
            // the signal is emitted by hand to run the panel's handler.
            emit p.cmbRGB_Range->activated(index);
            judge(QString("cmbRGB_Range %1").arg(index), slotColorBalance);
        }
        // Index 0 comes last in each list so the slot ends at its default before the next control
        // is judged.
        for (int index : {1, 7, 0}) {  // a hue window alone leaves the slot off
            p.cmbHSL_Range->setCurrentIndex(index);
            emit p.cmbHSL_Range->activated(index);
            judge(QString("cmbHSL_Range %1").arg(index), slotReplaceColor);
        }
        for (bool on : {true, false}) {
            p.chEnableSepia->setChecked(on);
            judge(QString("chEnableSepia %1").arg(on), slotSepia);
        }
        // Gives the curve editor a known size so the click at (100, 60) lands inside it.
        p.IEColorCurve1->resize(200, 200);
        QTest::mouseClick(p.IEColorCurve1, Qt::LeftButton, {}, QPoint(100, 60));
        judge("a point on the curve", slotColorCurve);
        p.cmbChannel->setCurrentIndex(2);
        emit p.cmbChannel->activated(2);
        judge("cmbChannel 2", slotColorCurve);
        p.IEColorCurve1->ResetAllCurves();
        judge("the curves reset", slotColorCurve);
        // The last button is clicked a second time, so both rules are also judged after a repeated
        // click on the same button.
        for (QToolButton* b : {ButtonOf(f, "btAutoEnhance1"), ButtonOf(f, "btAutoEnhance3"), ButtonOf(f, "btAutoEnhance3")}) {
            b->click();
            judge(b->objectName() + " clicked", slotAutoEnhance);
        }
        for (QToolButton* b : {ButtonOf(f, "btTurnLeft"), ButtonOf(f, "btTurnRight"), ButtonOf(f, "btTurnRight")}) {
            b->click();
            judge(b->objectName() + " clicked", slotQuarterTurn);
        }

        // Set Defaults after an edit shows garbage, and after a curve point.
        const std::tuple<QPushButton*, QLineEdit*, int> panels[] = {
            {p.Button2, p.edtContrast, slotLight},        {p.Button3, p.edtInputMid, slotLevels},
            {p.Button4, p.edtTint, slotTint},             {p.Button5, p.edtGreen, slotColorBalance},
            {p.Button6, p.edtSaturation, slotReplaceColor}, {p.Button8, p.edtSatSepia, slotSepia},
            {p.Button9, p.edtScale1, slotLensCorrection}, {p.Button10, p.edtRotateAngle, slotRotate},
            {p.Button11, p.edtCropTop, slotCrop}};
        // Each edit is first given garbage, then its panel's Set Defaults is clicked, and both
        // moments are judged for that panel's slot.
        for (const auto& [button, edit, slot] : panels) {
            edit->setText("x");
            judge(edit->objectName() + " \"x\" before Set Defaults", slot);
            button->click();
            judge(button->objectName() + " clicked", slot);
        }
        QTest::mouseClick(p.IEColorCurve1, Qt::LeftButton, {}, QPoint(120, 50));
        judge("a point on the curve before Set Defaults", slotColorCurve);
        // Button7 is the curve panel's Set Defaults, clicked after a point is added.
        p.Button7->click();
        judge("Button7 clicked", slotColorCurve);

        // A photo opened with its records: the panel shows them, both rules judge.
        struct TStored {
            const char* what;
            int slot;
            std::function<void(TIEImageEffectsList&)> records;
        };
        const TStored stored[] = {
            {"stored: nothing", slotLight, [](TIEImageEffectsList&) {}},
            {"stored: gamma 1.04", slotLight, [](TIEImageEffectsList& c) { c.Items(slotLight).BrightnessContrastExposure_Gamma = 1.04; }},
            {"stored: midpoint 127", slotLevels, [](TIEImageEffectsList& c) { c.Items(slotLevels).Levels_MidTone = 127; }},
            {"stored: tonal range 9", slotColorBalance, [](TIEImageEffectsList& c) { c.Items(slotColorBalance).RGB_Range = 9; }},
            {"stored: hue window only", slotReplaceColor,
             [](TIEImageEffectsList& c) { c.Items(slotReplaceColor).HSL_MinHue = 45, c.Items(slotReplaceColor).HSL_MaxHue = 75; }},
            {"stored: straight curves written out", slotColorCurve,
             [](TIEImageEffectsList& c) {
                 // Four straight curves written out in full describe no change, unlike the point
                 // at 300 below.
                 c.Items(slotColorCurve).ColorCurve_CurvePoints = "0,0,255,255|0,0,255,255|0,0,255,255|0,0,255,255";
             }},
            {"stored: a curve point at 300", slotColorCurve,
             [](TIEImageEffectsList& c) { c.Items(slotColorCurve).ColorCurve_CurvePoints = "0,0,255,300"; }},
            {"stored: sepia on", slotSepia, [](TIEImageEffectsList& c) { c.Items(slotSepia).HSL_Col_Enabled = true; }},
            {"stored: angle 2.54", slotRotate, [](TIEImageEffectsList& c) { c.Items(slotRotate).Rotate_Angle = 2.54; }},
            {"stored: angle 0.04", slotRotate, [](TIEImageEffectsList& c) { c.Items(slotRotate).Rotate_Angle = 0.04; }},
            {"stored: quarter turn 45 on", slotQuarterTurn,
             [](TIEImageEffectsList& c) { c.Items(slotQuarterTurn).Rotate_Angle = 45, c.Items(slotQuarterTurn).Enabled = true; }},
        };
        for (const TStored& s : stored) {
            // Each case reopens the photo with only its own records, so no earlier case carries
            // over.
            w.Reopen(s.records);
            judge(s.what, s.slot);
        }

        // Where the rules part, the records decide, and why.
        const std::pair<const char*, const char*> differ[] = {
            {"stored: angle 0.04",
             "the edit shows the angle to one decimal, \"0\", which the old rule took for no rotation: a photo opened "
             "again lost the rotation it was saved with; the record still turns it by 0.04 degrees, so the slot stays on"},
            {"stored: a curve point at 300",
             "the curve editor clamps the point to 255 and shows the straight line, which the old rule took for no "
             "curve; the renderer reads 300 and brightens the photo, so the slot stays on"},
        };
        // Counts the verdicts that matched the table; each stored case is judged once, so every
        // listed name must turn up exactly once.
        int parted = 0;
        for (const TVerdict& v : verdicts) {
            const auto known = std::find_if(std::begin(differ), std::end(differ),
                                            [&](const auto& d) { return v.what == QLatin1String(d.first); });
            if (known != std::end(differ)) {
                // A listed case must really part the rules, and the new rule must be the one that
                // keeps the slot on.
                QVERIFY2(v.oldOn != v.newOn, qPrintable(v.what + ": expected to differ"));
                QVERIFY2(v.newOn, qPrintable(v.what + ": " + known->second));
                ++parted;
            } else {
                // Every other action must give both rules the same verdict; the message prints
                // both.
                QVERIFY2(v.oldOn == v.newOn, qPrintable(QString("%1: old %2, new %3").arg(v.what).arg(v.oldOn).arg(v.newOn)));
            }
        }
        QCOMPARE(parted, int(std::size(differ)));
    }
};

BRISCA_GUI_TEST_MAIN(TestSlotSwitches)
#include "test_slotswitches.moc"

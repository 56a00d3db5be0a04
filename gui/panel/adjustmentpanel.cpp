// The binding of the adjustment panel to the chain's twelve slots: which slot is on,
// how every edit writes its field, and how the panel shows a chain.
#include "gui/panel/adjustmentpanel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "engine/effects/effectfields.h"
#include "engine/effects/effectslist.h"
#include "engine/effects/neutraleffect.h"
#include "engine/effects/programslots.h"
#include "engine/processing/bitmapview.h"
#include "gui/i18n/messages.h"
#include "gui/panel/editnumbers.h"
#include "gui/widgets/categorypanel.h"
#include "gui/widgets/curveeditor.h"
#include "gui/widgets/histogrambox.h"
#include "gui/widgets/rulerbox.h"

namespace {

using P = TIEImageEffectParams;

// Sets a flag for a scope and clears it on every way out.
class TFlagScope {
public:
    // Sets the flag on construction and sets it to false, not to its earlier value, on
    // destruction, which also runs when an exception passes through.
    explicit TFlagScope(bool& flag) : fFlag(flag) { fFlag = true; }
    ~TFlagScope() { fFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& fFlag;
};

// The control and the default of field M, from the field table.
using iefields::ControlOf;
// The field table's default for member M, as an int.
template <auto M>
int DefaultInt() {
    return int(iefields::DefaultOf(iefields::FieldOf<M>()));
}

// A track bar position from a decimal value: rounded (ties to even) or truncated,
// kept within the int range so that any typed number is safe.
int RoundedPosition(double v) { return int(std::lrint(std::clamp(v, -1e9, 1e9))); }
// Clamps, then truncates toward zero: 12.7 gives 12 and -12.7 gives -12, whereas RoundedPosition
// gives 13 and -13, and turns 12.5 into 12 and 13.5 into 14.
int TruncatedPosition(double v) { return int(std::clamp(v, -1e9, 1e9)); }

// A null slider is allowed; the crop edits pass none.
void ShowNumber(QLineEdit* edit, QSlider* trk, int value) {
    edit->setText(QString::number(value));
    if (trk) trk->setValue(value);
}

}  // namespace

// CreateControls must run first: it fills fIntegerPairs, which ConnectControls then wires.
TAdjustmentPanel::TAdjustmentPanel(TCategoryPanelGroup* group, TWindowTools tools, QObject* parent)
    : QObject(parent), fTools(std::move(tools)) {
    setObjectName("AdjustmentPanel");
    CreateControls(group);  // binds the integer pairs too
    ConnectControls();
    ConnectTools();
}

TAdjustmentPanel::~TAdjustmentPanel() = default;

// The chain may be null; UpdateSlotSwitches, PrepareEffectsChain and UpdateAdjustmentPanel check
// for that, while Slot expects one to be set.
void TAdjustmentPanel::SetChain(TIEImageEffectsList* chain) { fChain = chain; }

void TAdjustmentPanel::SetSourceImage(const TIEBitmap& image) {
    hstLevels->SetBitmap(image);
    IEColorCurve1->SetSourceImage(image);
}

TIEImageEffect& TAdjustmentPanel::Slot(int slot) { return fChain->Items(slot); }

// SkipChanges is held for the whole handler, so the setText and setValue calls it makes do not
// re-enter the change handlers. A std::exception becomes a critical message, and the flag is
// cleared on both paths.
void TAdjustmentPanel::Guarded(const std::function<void()>& handler) {
    try {
        TFlagScope skip(SkipChanges);
        handler();
    } catch (const std::exception& e) {
        ShowPlainMessage(QMessageBox::Critical, QString::fromStdString(e.what()));
    }
}

// A slot is on when its record changes the photo (IsNeutralEffect, the rule the
// command line uses too), or while one of its edits shows a text that is not the
// value the record received. The tool strip's slots are on while a button is down:
// a fresh auto-enhance record holds a method while it is off.
bool TAdjustmentPanel::SlotEnabledByPanel(int slot) const {
    switch (slot) {
        case slotAutoEnhance:
            return fTools.btAutoEnhance1->isChecked() || fTools.btAutoEnhance2->isChecked() ||
                   fTools.btAutoEnhance3->isChecked();
        case slotQuarterTurn: return fTools.btTurnLeft->isChecked() || fTools.btTurnRight->isChecked();
        default:
            // A slot past the panel's twelve, or past the chain's end, is off.
            if (slot < 0 || slot >= kAdjustmentSlotCount || slot >= fChain->Count()) return false;
            // key(slot) gives an edit noted under this slot, or null when there is none. So a
            // typed text that did not read back as its value keeps the slot on even though the
            // record is neutral.
            return !IsNeutralEffect(fChain->Item(slot)) || fUnreadTexts.key(slot) != nullptr;
    }
}

void TAdjustmentPanel::UpdateSlotSwitches() {
    // Nothing is switched while the chain is off or missing.
    if (!fChain || !fChain->Enabled()) return;
    for (int slot = 0; slot < kAdjustmentSlotCount && slot < fChain->Count(); ++slot)
        Slot(slot).Enabled = SlotEnabledByPanel(slot);
}

// An edit whose text shows the value read is dropped from fUnreadTexts; otherwise it is noted
// under its slot.
void TAdjustmentPanel::NoteReading(const QLineEdit* edt, int slot, bool shown) {
    if (shown)
        fUnreadTexts.remove(edt);
    else
        fUnreadTexts.insert(edt, slot);
}

void TAdjustmentPanel::PrepareEffectsChain() {
    if (!fChain) return;
    if (!fChain->Enabled()) {
        // The present image becomes the chain's original; twelve fresh slots follow.
        // Their flags are set before the first rendering, so that it renders only
        // what the panel shows.
        fChain->SetEnabled(true);
        ::PrepareEffectsChain(*fChain);
        // The switches are set before this Update renders, and set again below for the common
        // path.
        UpdateSlotSwitches();
        fChain->Update(true, fChain->Owner() && IsPreviewProxyView(fChain->Owner()->DisplayView()));
    } else {
        ::PrepareEffectsChain(*fChain);  // a shorter chain gets its missing slots
    }
    UpdateSlotSwitches();
}

void TAdjustmentPanel::UpdateSepiaControls() {
    const bool on = chEnableSepia->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Label7, Label8, Label9, trkHueSepia, trkSaturationSepia,
                                                      trkLuminocitySepia, edtHueSepia, edtSatSepia, edtLuminocitySepia})
        w->setEnabled(on);
}

// Each lambda captures its pair or table row by value, so the connection keeps its own copy after
// these local tables are gone.
void TAdjustmentPanel::ConnectControls() {
    for (const TIntegerPair& pair : fIntegerPairs) {
        connect(pair.trk, &QSlider::valueChanged, this, [this, pair] { TrackBarChange(pair.trk, pair.edt); });
        connect(pair.edt, &QLineEdit::textChanged, this, [this, pair] { IntegerEditChange(pair); });
    }
    connect(trkGamma2, &QSlider::valueChanged, this, &TAdjustmentPanel::trkGamma2Change);
    connect(edtGamma2, &QLineEdit::textChanged, this, &TAdjustmentPanel::edtGamma2Change);
    connect(trkAngle, &QSlider::valueChanged, this, &TAdjustmentPanel::trkAngleChange);
    connect(edtRotateAngle, &QLineEdit::textChanged, this, &TAdjustmentPanel::edtRotateAngleChange);

    // Each level edit's byte field, the default used when its text does not read, and the ruler
    // grip it moves.
    const struct {
        QLineEdit* edt;
        uint8_t P::*field;
        int fallback;
        TRulerBox* ruler;
        int grip;
    } levels[] = {
        {edtInputLow, &P::Levels_Shadow_, DefaultInt<&P::Levels_Shadow_>(), rulLevelsIn, 0},
        {edtInputMid, &P::Levels_MidTone, DefaultInt<&P::Levels_MidTone>(), rulLevelsIn, 1},
        {edtInputHigh, &P::Levels_Highlight, DefaultInt<&P::Levels_Highlight>(), rulLevelsIn, 2},
        {edtOutputLow, &P::Levels_OutShadow, DefaultInt<&P::Levels_OutShadow>(), rulLevelsOut, 0},
        {edtOutputHigh, &P::Levels_OutHighlight, DefaultInt<&P::Levels_OutHighlight>(), rulLevelsOut, 1},
    };
    for (const auto& l : levels)
        connect(l.edt, &QLineEdit::textChanged, this, [this, l] { LevelEditChange(l.edt, l.field, l.fallback, l.ruler, l.grip); });

    // Each crop edit with the record field it writes.
    const std::pair<QLineEdit*, int32_t P::*> crops[] = {
        {edtCropLeft, &P::Crop_Left}, {edtCropTop, &P::Crop_Top}, {edtCropRight, &P::Crop_Right},
        {edtCropBottom, &P::Crop_Bottom}};
    for (const auto& [edt, field] : crops)
        connect(edt, &QLineEdit::textChanged, this, [this, edt, field] { CropEditChange(edt, field); });
}

// --- track bars: they only write their edit's text ---

void TAdjustmentPanel::TrackBarChange(QSlider* trk, QLineEdit* edt) {
    // While SkipChanges is set, as when an edit handler moves its slider, the slider does not
    // rewrite the edit's text, so the typed text survives.
    if (SkipChanges) return;
    edt->setText(QString::number(trk->value()));
}

void TAdjustmentPanel::trkGamma2Change() {
    if (SkipChanges) return;
    // Position 25, for example, becomes the text GammaText(2.5); the edit's handler then writes
    // the record.
    edtGamma2->setText(GammaText(trkGamma2->value() / 10.0));
}

void TAdjustmentPanel::trkAngleChange() {
    if (SkipChanges) return;
    edtRotateAngle->setText(AngleText(trkAngle->value() / 10.0));
}

// --- edits: they write the slot and ask for a render ---

void TAdjustmentPanel::IntegerEditChange(const TIntegerPair& pair) {
    if (SkipChanges) return;
    Guarded([&] {
        const int value = ReadEditInteger(pair.edt->text(), pair.fallback);
        // A pair that does not switch its slot counts as always shown; any other pair is noted
        // unread when its text is not the display of the value read.
        NoteReading(pair.edt, pair.slot, !pair.switches || ShowsInteger(pair.edt->text(), value));
        // Runs under SkipChanges, so TrackBarChange does not write the slider's position back into
        // the edit.
        pair.trk->setValue(value);  // a typed value beyond the range leaves it at its end
        fEdit.Edit(pair.slot, [&](TIEImageEffect& e) {
            e.*pair.field = value;
            // The lens-correction slot also gets its method written on every edit.
            if (pair.slot == slotLensCorrection) e.OtherEffect_Method = 23;
        });
    });
}

void TAdjustmentPanel::edtGamma2Change() {
    if (SkipChanges) return;
    Guarded([&] {
        const double gamma = ReadGammaText(edtGamma2->text());
        NoteReading(edtGamma2, slotLight, edtGamma2->text() == GammaText(gamma));
        // Truncated: with a scale of 10, a gamma of 2.57 puts the slider at 25.
        trkGamma2->setValue(TruncatedPosition(gamma * ControlOf<&P::BrightnessContrastExposure_Gamma>().scale));
        fEdit.Edit(slotLight, [&](TIEImageEffect& e) { e.BrightnessContrastExposure_Gamma = gamma; });
    });
}

void TAdjustmentPanel::edtRotateAngleChange() {
    if (SkipChanges) return;
    Guarded([&] {
        const double angle = ReadAngleText(edtRotateAngle->text());
        NoteReading(edtRotateAngle, slotRotate, ShowsAngle(edtRotateAngle->text(), angle));
        trkAngle->setValue(RoundedPosition(angle * ControlOf<&P::Rotate_Angle>().scale));
        // Each angle edit also sets the slot's crop and antialias options along with the angle.
        fEdit.Edit(slotRotate, [&](TIEImageEffect& e) {
            e.Rotate_Angle = angle;
            e.Rotate_AndCrop = true;
            e.Rotate_CropAlgorithm = iecaAngledPhoto;
            e.Rotate_Antialias = ierFast;
        });
    });
}

void TAdjustmentPanel::LevelEditChange(QLineEdit* edt, uint8_t P::*field, int fallback, TRulerBox* ruler, int grip) {
    if (SkipChanges) return;
    Guarded([&] {
        const int value = ReadEditInteger(edt->text(), fallback);
        // Compared with the stored byte: a typed 300 is stored as 44, so "300" does not show the
        // stored value and the edit is noted unread.
        NoteReading(edt, slotLevels, ShowsInteger(edt->text(), value & 0xFF));
        fEdit.Edit(slotLevels, [&](TIEImageEffect& e) {
            e.*field = uint8_t(value & 0xFF);  // the byte keeps the low eight bits
            ruler->SetGripsPos(grip, value);
        });
    });
}

void TAdjustmentPanel::CropEditChange(QLineEdit* edt, int32_t P::*field) {
    if (SkipChanges) return;
    Guarded([&] {
        // All four crop edits fall back to Crop_Left's default.
        const int value = ReadEditInteger(edt->text(), DefaultInt<&P::Crop_Left>());
        NoteReading(edt, slotCrop, ShowsInteger(edt->text(), value));
        fEdit.Edit(slotCrop, [&](TIEImageEffect& e) { e.*field = value; });
    });
}

// --- the panel from the chain ---

void TAdjustmentPanel::UpdateAdjustmentPanel() {
    // Cleared first, since every edit is about to show its slot's value.
    fUnreadTexts.clear();  // every edit shows its slot's value
    {
        TFlagScope skip(SkipChanges);
        if (fChain && fChain->Enabled()) {
            // A chain with fewer records shows the defaults for the slots it lacks;
            // PrepareEffectsChain appends them.
            auto record = [this](int slot) {
                // Copies the record, or builds a fresh one of the slot's kind when the chain is
                // too short.
                return slot < fChain->Count() ? fChain->Item(slot) : TIEImageEffect(AdjustmentSlotKind(slot));
            };
            const TIEImageEffect enhance = record(slotAutoEnhance);
            fTools.btAutoEnhance1->setChecked(enhance.Enabled && enhance.AutoEnhance_Method == 0);
            fTools.btAutoEnhance2->setChecked(enhance.Enabled && enhance.AutoEnhance_Method == 1);
            // Each button stands for one method (0, 1 and 4); a record that is off, or that holds
            // any other method, leaves all three up.
            fTools.btAutoEnhance3->setChecked(enhance.Enabled && enhance.AutoEnhance_Method == 4);

            const TIEImageEffect turn = record(slotQuarterTurn);
            // Rounded before comparing: 89.6 counts as 90 and checks Turn Left, while -90 checks
            // Turn Right. Any other angle checks neither, and ActionTurnNone is checked below.
            const long quarter = std::lrint(std::clamp(turn.Rotate_Angle, -1e9, 1e9));
            fTools.btTurnLeft->setChecked(turn.Enabled && quarter == 90);
            fTools.btTurnRight->setChecked(turn.Enabled && quarter == -90);
            fTools.ActionTurnLeft->setChecked(fTools.btTurnLeft->isChecked());
            fTools.ActionTurnRight->setChecked(fTools.btTurnRight->isChecked());
            if (!fTools.btTurnLeft->isChecked() && !fTools.btTurnRight->isChecked()) fTools.ActionTurnNone->setChecked(true);

            for (const TIntegerPair& pair : fIntegerPairs) {
                const TIEImageEffect e = record(pair.slot);
                ShowNumber(pair.edt, pair.trk, e.*pair.field);
            }
            const double gamma = record(slotLight).BrightnessContrastExposure_Gamma;
            edtGamma2->setText(GammaText(gamma));
            trkGamma2->setValue(TruncatedPosition(gamma * ControlOf<&P::BrightnessContrastExposure_Gamma>().scale));

            cmbRGB_Range->setCurrentIndex(record(slotColorBalance).RGB_Range);

            const TIEImageEffect hsl = record(slotReplaceColor);
            RulerHueRange->SetGripsPos(0, hsl.HSL_MinHue);
            RulerHueRange->SetGripsPos(1, hsl.HSL_MaxHue);
            // Master (index 0) when both hues are 0; otherwise the list's last entry, with the hue
            // ruler shown.
            cmbHSL_Range->setCurrentIndex(hsl.HSL_MinHue == 0 && hsl.HSL_MaxHue == 0 ? 0 : cmbHSL_Range->count() - 1);
            ShowHueRange(cmbHSL_Range->currentIndex() != 0);

            const TIEImageEffect curve = record(slotColorCurve);
            IEColorCurve1->ResetAllCurves();
            // An empty point string leaves the curves as just reset.
            if (!curve.ColorCurve_CurvePoints.empty())
                IEColorCurve1->ReadCurveFromStr(QString::fromLatin1(curve.ColorCurve_CurvePoints.c_str()));
            IEColorCurve1->SetChannel(curve.ColorCurve_Channel);
            // The list follows the channel the curve editor accepted, not the raw record value.
            cmbChannel->setCurrentIndex(IEColorCurve1->Channel());

            ShowLevels(record(slotLevels));

            chEnableSepia->setChecked(record(slotSepia).HSL_Col_Enabled);

            const double angle = record(slotRotate).Rotate_Angle;
            edtRotateAngle->setText(AngleText(angle));
            trkAngle->setValue(RoundedPosition(angle * ControlOf<&P::Rotate_Angle>().scale));

            const TIEImageEffect crop = record(slotCrop);
            ShowNumber(edtCropLeft, nullptr, crop.Crop_Left);
            ShowNumber(edtCropTop, nullptr, crop.Crop_Top);
            ShowNumber(edtCropRight, nullptr, crop.Crop_Right);
            ShowNumber(edtCropBottom, nullptr, crop.Crop_Bottom);
        } else {
            ShowDefaults();
        }
        // Both branches end here, still under SkipChanges, so the sepia controls always follow the
        // checkbox.
        UpdateSepiaControls();
    }
    // Repaints the category panels after the flag is cleared.
    for (TCategoryPanel* p : {catpanBrightnessContrastExposure, catpanTempTintSat, catpanColorBalance, catpanReplaceColor})
        p->update();
}

// The panel of a photo without adjustments: every field's default.
void TAdjustmentPanel::ShowDefaults() {
    // Each pair's fallback is its field's default.
    for (const TIntegerPair& pair : fIntegerPairs) ShowNumber(pair.edt, pair.trk, pair.fallback);
    const iefields::TFieldControl gamma = ControlOf<&P::BrightnessContrastExposure_Gamma>();
    edtGamma2->setText(GammaText(gamma.def));
    // Position gives the slider position of a value under the field's own scale.
    trkGamma2->setValue(gamma.Position(gamma.def));
    const iefields::TFieldControl angle = ControlOf<&P::Rotate_Angle>();
    edtRotateAngle->setText(AngleText(angle.def));
    trkAngle->setValue(angle.Position(angle.def));
    const std::pair<QLineEdit*, int> crops[] = {
        {edtCropLeft, DefaultInt<&P::Crop_Left>()}, {edtCropTop, DefaultInt<&P::Crop_Top>()},
        {edtCropRight, DefaultInt<&P::Crop_Right>()}, {edtCropBottom, DefaultInt<&P::Crop_Bottom>()}};
    for (const auto& [edit, value] : crops) ShowNumber(edit, nullptr, value);
    cmbRGB_Range->setCurrentIndex(DefaultInt<&P::RGB_Range>());
    cmbHSL_Range->setCurrentIndex(0);  // Master
    RulerHueRange->SetGripsPos(0, DefaultInt<&P::HSL_MinHue>());
    RulerHueRange->SetGripsPos(1, DefaultInt<&P::HSL_MaxHue>());
    ShowHueRange(false);
    IEColorCurve1->SetChannel(DefaultInt<&P::ColorCurve_Channel>());
    IEColorCurve1->ResetAllCurves();
    cmbChannel->setCurrentIndex(IEColorCurve1->Channel());
    // A fresh peLevels record supplies the default levels.
    ShowLevels(TIEImageEffect(peLevels));
    chEnableSepia->setChecked(false);
    fTools.btTurnLeft->setChecked(false);
    fTools.btTurnRight->setChecked(false);
    fTools.ActionTurnNone->setChecked(true);
    for (QToolButton* b : {fTools.btAutoEnhance1, fTools.btAutoEnhance2, fTools.btAutoEnhance3}) b->setChecked(false);
}

// The five level edits and the rulers' grips from a record.
void TAdjustmentPanel::ShowLevels(const TIEImageEffect& levels) {
    const std::pair<QLineEdit*, uint8_t> levelTexts[] = {
        {edtInputLow, levels.Levels_Shadow_}, {edtInputMid, levels.Levels_MidTone},
        {edtInputHigh, levels.Levels_Highlight}, {edtOutputLow, levels.Levels_OutShadow},
        {edtOutputHigh, levels.Levels_OutHighlight}};
    // Sets the texts directly; both callers run under SkipChanges, so LevelEditChange does not
    // write the record back.
    for (const auto& [edit, value] : levelTexts) edit->setText(QString::number(value));
    rulLevelsIn->SetGripsPos(0, levels.Levels_Shadow_);
    rulLevelsIn->SetGripsPos(1, levels.Levels_MidTone);
    rulLevelsIn->SetGripsPos(2, levels.Levels_Highlight);
    rulLevelsOut->SetGripsPos(0, levels.Levels_OutShadow);
    rulLevelsOut->SetGripsPos(1, levels.Levels_OutHighlight);
}

// Shows or hides the hue image together with its ruler.
void TAdjustmentPanel::ShowHueRange(bool visible) {
    Image1->setVisible(visible);
    RulerHueRange->setVisible(visible);
}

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

#include "engine/effects/effectslist.h"
#include "engine/effects/programslots.h"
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
    explicit TFlagScope(bool& flag) : fFlag(flag) { fFlag = true; }
    ~TFlagScope() { fFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& fFlag;
};

bool AllTexts(std::initializer_list<QLineEdit*> edits, const char* text) {
    return std::all_of(edits.begin(), edits.end(), [&](QLineEdit* e) { return e->text() == QLatin1String(text); });
}

// A track bar position from a decimal value: rounded (ties to even) or truncated,
// kept within the int range so that any typed number is safe.
int RoundedPosition(double v) { return int(std::lrint(std::clamp(v, -1e9, 1e9))); }
int TruncatedPosition(double v) { return int(std::clamp(v, -1e9, 1e9)); }

void ShowNumber(QLineEdit* edit, QSlider* trk, int value) {
    edit->setText(QString::number(value));
    if (trk) trk->setValue(value);
}

}  // namespace

TAdjustmentPanel::TAdjustmentPanel(TCategoryPanelGroup* group, TWindowTools tools, QObject* parent)
    : QObject(parent), fTools(std::move(tools)) {
    setObjectName("AdjustmentPanel");
    CreateControls(group);
    fIntegerPairs = {
        {trkExposure, edtExposure, slotLight, &P::BrightnessContrastExposure_Exposure, 0},
        {trkContrast, edtContrast, slotLight, &P::BrightnessContrastExposure_Contrast, 0},
        {trkHighlights, edtHighlights, slotLight, &P::BrightnessContrastExposure_Highlights, 0},
        {trkShadows, edtShadows, slotLight, &P::BrightnessContrastExposure_Shadows, 0},
        {trkMidtones, edtMidtones, slotLight, &P::BrightnessContrastExposure_Midtones, 0},
        {trkTemp, edtTemp, slotTint, &P::TempTintSat_Temp, 0},
        {trkTint, edtTint, slotTint, &P::TempTintSat_Tint, 0},
        {trkSat, edtSat, slotTint, &P::TempTintSat_Sat, 0},
        {trkRed, edtRed, slotColorBalance, &P::RGB_R_, 0},
        {trkGreen, edtGreen, slotColorBalance, &P::RGB_G, 0},
        {trkBlue, edtBlue, slotColorBalance, &P::RGB_B, 0},
        {trkHue, edtHue, slotReplaceColor, &P::HSL_H_, 0},
        {trkSaturation, edtSaturation, slotReplaceColor, &P::HSL_S_, 0},
        {trkLuminosity, edtLuminosity, slotReplaceColor, &P::HSL_L_, 0},
        {trkHueSepia, edtHueSepia, slotSepia, &P::HSL_HCol, 181},
        {trkSaturationSepia, edtSatSepia, slotSepia, &P::HSL_SCol, 50},
        {trkLuminocitySepia, edtLuminocitySepia, slotSepia, &P::HSL_LCol_, 102},
        {trkIntensityLens, edtIntensityLens, slotLensCorrection, &P::EfValue1, 0},
        {trkScale1, edtScale1, slotLensCorrection, &P::EfValue2, 0},
    };
    ConnectControls();
    ConnectTools();
}

TAdjustmentPanel::~TAdjustmentPanel() = default;

void TAdjustmentPanel::SetChain(TIEImageEffectsList* chain) { fChain = chain; }

void TAdjustmentPanel::SetSourceImage(const TIEBitmap& image) {
    hstLevels->SetBitmap(image);
    IEColorCurve1->SetSourceImage(image);
}

TIEImageEffect& TAdjustmentPanel::Slot(int slot) { return fChain->Items(slot); }

void TAdjustmentPanel::Guarded(const std::function<void()>& handler) {
    try {
        TFlagScope skip(SkipChanges);
        handler();
    } catch (const std::exception& e) {
        ShowPlainMessage(QMessageBox::Critical, QString::fromStdString(e.what()));
    }
}

// A slot is on when its panel differs from the panel's defaults, judged on the texts
// the edits show.
bool TAdjustmentPanel::SlotEnabledByPanel(int slot) const {
    switch (slot) {
        case slotAutoEnhance:
            return fTools.btAutoEnhance1->isChecked() || fTools.btAutoEnhance2->isChecked() ||
                   fTools.btAutoEnhance3->isChecked();
        case slotQuarterTurn: return fTools.btTurnLeft->isChecked() || fTools.btTurnRight->isChecked();
        case slotLight:
            return !AllTexts({edtExposure, edtContrast, edtHighlights, edtMidtones, edtShadows}, "0") ||
                   edtGamma2->text() != "1";
        case slotLevels:
            return !(edtInputLow->text() == "0" && edtInputMid->text() == "128" && edtInputHigh->text() == "255" &&
                     edtOutputLow->text() == "0" && edtOutputHigh->text() == "255");
        case slotTint: return !AllTexts({edtTemp, edtTint, edtSat}, "0");
        case slotColorBalance: return !AllTexts({edtRed, edtGreen, edtBlue}, "0") || cmbRGB_Range->currentIndex() != 0;
        case slotReplaceColor: return !AllTexts({edtHue, edtSaturation, edtLuminosity}, "0");
        case slotColorCurve: return !IEColorCurve1->IsIdentity();
        case slotSepia: return chEnableSepia->isChecked();
        case slotLensCorrection: return edtScale1->text() != "0" || edtIntensityLens->text() != "0";
        case slotRotate: {
            const QString t = edtRotateAngle->text();
            return t != "0" && t != "0.0" && t != "0,0";
        }
        case slotCrop: return !AllTexts({edtCropLeft, edtCropTop, edtCropRight, edtCropBottom}, "0");
        default: return false;
    }
}

void TAdjustmentPanel::PrepareEffectsChain() {
    if (!fChain) return;
    if (!fChain->Enabled()) {
        // The present image becomes the chain's original; twelve fresh slots follow.
        // Their flags are set before the first rendering, so that it renders only
        // what the panel shows.
        fChain->SetEnabled(true);
        ::PrepareEffectsChain(*fChain);
        for (int slot = 0; slot < kAdjustmentSlotCount; ++slot) Slot(slot).Enabled = SlotEnabledByPanel(slot);
        fChain->Update(true);
    } else {
        ::PrepareEffectsChain(*fChain);  // a shorter chain gets its missing slots
    }
    for (int slot = 0; slot < kAdjustmentSlotCount; ++slot) Slot(slot).Enabled = SlotEnabledByPanel(slot);
}

void TAdjustmentPanel::UpdateSepiaControls() {
    const bool on = chEnableSepia->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Label7, Label8, Label9, trkHueSepia, trkSaturationSepia,
                                                      trkLuminocitySepia, edtHueSepia, edtSatSepia, edtLuminocitySepia})
        w->setEnabled(on);
}

void TAdjustmentPanel::ConnectControls() {
    for (const TIntegerPair& pair : fIntegerPairs) {
        connect(pair.trk, &QSlider::valueChanged, this, [this, pair] { TrackBarChange(pair.trk, pair.edt); });
        connect(pair.edt, &QLineEdit::textChanged, this, [this, pair] { IntegerEditChange(pair); });
    }
    connect(trkGamma2, &QSlider::valueChanged, this, &TAdjustmentPanel::trkGamma2Change);
    connect(edtGamma2, &QLineEdit::textChanged, this, &TAdjustmentPanel::edtGamma2Change);
    connect(trkAngle, &QSlider::valueChanged, this, &TAdjustmentPanel::trkAngleChange);
    connect(edtRotateAngle, &QLineEdit::textChanged, this, &TAdjustmentPanel::edtRotateAngleChange);

    const struct {
        QLineEdit* edt;
        uint8_t P::*field;
        int fallback;
        TRulerBox* ruler;
        int grip;
    } levels[] = {
        {edtInputLow, &P::Levels_Shadow_, 0, rulLevelsIn, 0},
        {edtInputMid, &P::Levels_MidTone, 128, rulLevelsIn, 1},
        {edtInputHigh, &P::Levels_Highlight, 255, rulLevelsIn, 2},
        {edtOutputLow, &P::Levels_OutShadow, 0, rulLevelsOut, 0},
        {edtOutputHigh, &P::Levels_OutHighlight, 255, rulLevelsOut, 1},
    };
    for (const auto& l : levels)
        connect(l.edt, &QLineEdit::textChanged, this, [this, l] { LevelEditChange(l.edt, l.field, l.fallback, l.ruler, l.grip); });

    const std::pair<QLineEdit*, int32_t P::*> crops[] = {
        {edtCropLeft, &P::Crop_Left}, {edtCropTop, &P::Crop_Top}, {edtCropRight, &P::Crop_Right},
        {edtCropBottom, &P::Crop_Bottom}};
    for (const auto& [edt, field] : crops)
        connect(edt, &QLineEdit::textChanged, this, [this, edt, field] { CropEditChange(edt, field); });
}

// --- track bars: they only write their edit's text ---

void TAdjustmentPanel::TrackBarChange(QSlider* trk, QLineEdit* edt) {
    if (SkipChanges) return;
    edt->setText(QString::number(trk->value()));
}

void TAdjustmentPanel::trkGamma2Change() {
    if (SkipChanges) return;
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
        pair.trk->setValue(value);  // a typed value beyond the range leaves it at its end
        fEdit.Edit(pair.slot, [&](TIEImageEffect& e) {
            e.*pair.field = value;
            if (pair.slot == slotLensCorrection) e.OtherEffect_Method = 23;
        });
    });
}

void TAdjustmentPanel::edtGamma2Change() {
    if (SkipChanges) return;
    Guarded([&] {
        const double gamma = ReadGammaText(edtGamma2->text());
        trkGamma2->setValue(TruncatedPosition(gamma * 10));
        fEdit.Edit(slotLight, [&](TIEImageEffect& e) { e.BrightnessContrastExposure_Gamma = gamma; });
    });
}

void TAdjustmentPanel::edtRotateAngleChange() {
    if (SkipChanges) return;
    Guarded([&] {
        const double angle = ReadAngleText(edtRotateAngle->text());
        trkAngle->setValue(RoundedPosition(angle * 10));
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
        fEdit.Edit(slotLevels, [&](TIEImageEffect& e) {
            e.*field = uint8_t(value & 0xFF);  // the byte keeps the low eight bits
            ruler->SetGripsPos(grip, value);
        });
    });
}

void TAdjustmentPanel::CropEditChange(QLineEdit* edt, int32_t P::*field) {
    if (SkipChanges) return;
    Guarded([&] {
        const int value = ReadEditInteger(edt->text(), 0);
        fEdit.Edit(slotCrop, [&](TIEImageEffect& e) { e.*field = value; });
    });
}

// --- the panel from the chain ---

void TAdjustmentPanel::UpdateAdjustmentPanel() {
    {
        TFlagScope skip(SkipChanges);
        if (fChain && fChain->Enabled()) {
            // A chain with fewer records shows the defaults for the slots it lacks;
            // PrepareEffectsChain appends them.
            auto record = [this](int slot) {
                return slot < fChain->Count() ? fChain->Item(slot) : TIEImageEffect(AdjustmentSlotKind(slot));
            };
            const TIEImageEffect enhance = record(slotAutoEnhance);
            fTools.btAutoEnhance1->setChecked(enhance.Enabled && enhance.AutoEnhance_Method == 0);
            fTools.btAutoEnhance2->setChecked(enhance.Enabled && enhance.AutoEnhance_Method == 1);
            fTools.btAutoEnhance3->setChecked(enhance.Enabled && enhance.AutoEnhance_Method == 4);

            const TIEImageEffect turn = record(slotQuarterTurn);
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
            trkGamma2->setValue(TruncatedPosition(gamma * 10));

            cmbRGB_Range->setCurrentIndex(record(slotColorBalance).RGB_Range);

            const TIEImageEffect hsl = record(slotReplaceColor);
            RulerHueRange->SetGripsPos(0, hsl.HSL_MinHue);
            RulerHueRange->SetGripsPos(1, hsl.HSL_MaxHue);
            cmbHSL_Range->setCurrentIndex(hsl.HSL_MinHue == 0 && hsl.HSL_MaxHue == 0 ? 0 : cmbHSL_Range->count() - 1);
            ShowHueRange(cmbHSL_Range->currentIndex() != 0);

            const TIEImageEffect curve = record(slotColorCurve);
            IEColorCurve1->ResetAllCurves();
            if (!curve.ColorCurve_CurvePoints.empty())
                IEColorCurve1->ReadCurveFromStr(QString::fromLatin1(curve.ColorCurve_CurvePoints.c_str()));
            IEColorCurve1->SetChannel(curve.ColorCurve_Channel);
            cmbChannel->setCurrentIndex(IEColorCurve1->Channel());

            const TIEImageEffect levels = record(slotLevels);
            const std::pair<QLineEdit*, uint8_t> levelTexts[] = {
                {edtInputLow, levels.Levels_Shadow_}, {edtInputMid, levels.Levels_MidTone},
                {edtInputHigh, levels.Levels_Highlight}, {edtOutputLow, levels.Levels_OutShadow},
                {edtOutputHigh, levels.Levels_OutHighlight}};
            for (const auto& [edit, value] : levelTexts) edit->setText(QString::number(value));
            rulLevelsIn->SetGripsPos(0, levels.Levels_Shadow_);
            rulLevelsIn->SetGripsPos(1, levels.Levels_MidTone);
            rulLevelsIn->SetGripsPos(2, levels.Levels_Highlight);
            rulLevelsOut->SetGripsPos(0, levels.Levels_OutShadow);
            rulLevelsOut->SetGripsPos(1, levels.Levels_OutHighlight);

            chEnableSepia->setChecked(record(slotSepia).HSL_Col_Enabled);

            const double angle = record(slotRotate).Rotate_Angle;
            edtRotateAngle->setText(AngleText(angle));
            trkAngle->setValue(RoundedPosition(angle * 10));

            const TIEImageEffect crop = record(slotCrop);
            ShowNumber(edtCropLeft, nullptr, crop.Crop_Left);
            ShowNumber(edtCropTop, nullptr, crop.Crop_Top);
            ShowNumber(edtCropRight, nullptr, crop.Crop_Right);
            ShowNumber(edtCropBottom, nullptr, crop.Crop_Bottom);
        } else {
            ShowDefaults();
        }
        UpdateSepiaControls();
    }
    for (TCategoryPanel* p : {catpanBrightnessContrastExposure, catpanTempTintSat, catpanColorBalance, catpanReplaceColor})
        p->update();
}

// The panel of a photo without adjustments.
void TAdjustmentPanel::ShowDefaults() {
    for (const TIntegerPair& pair : fIntegerPairs) ShowNumber(pair.edt, pair.trk, pair.fallback);
    edtGamma2->setText("1");
    trkGamma2->setValue(10);
    edtRotateAngle->setText("0");
    trkAngle->setValue(0);
    for (QLineEdit* e : {edtCropLeft, edtCropTop, edtCropRight, edtCropBottom}) e->setText("0");
    cmbRGB_Range->setCurrentIndex(0);
    cmbHSL_Range->setCurrentIndex(0);
    RulerHueRange->SetGripsPos(0, 0);
    RulerHueRange->SetGripsPos(1, 0);
    ShowHueRange(false);
    IEColorCurve1->SetChannel(0);
    IEColorCurve1->ResetAllCurves();
    cmbChannel->setCurrentIndex(0);
    const std::pair<QLineEdit*, const char*> levelTexts[] = {
        {edtInputLow, "0"}, {edtInputMid, "128"}, {edtInputHigh, "255"}, {edtOutputLow, "0"}, {edtOutputHigh, "255"}};
    for (const auto& [edit, text] : levelTexts) edit->setText(text);
    rulLevelsIn->SetGripsPos(0, 0);
    rulLevelsIn->SetGripsPos(1, 128);
    rulLevelsIn->SetGripsPos(2, 255);
    rulLevelsOut->SetGripsPos(0, 0);
    rulLevelsOut->SetGripsPos(1, 255);
    chEnableSepia->setChecked(false);
    fTools.btTurnLeft->setChecked(false);
    fTools.btTurnRight->setChecked(false);
    fTools.ActionTurnNone->setChecked(true);
    for (QToolButton* b : {fTools.btAutoEnhance1, fTools.btAutoEnhance2, fTools.btAutoEnhance3}) b->setChecked(false);
}

void TAdjustmentPanel::ShowHueRange(bool visible) {
    Image1->setVisible(visible);
    RulerHueRange->setVisible(visible);
}

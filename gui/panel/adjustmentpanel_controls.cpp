// The adjustment panel's controls: ten category panels, created folded-ready with
// their design values, and their texts in the current language.
#include <QCheckBox>
#include <QLinearGradient>
#include <QPainter>

#include "engine/effects/effectfields.h"
#include "engine/effects/programslots.h"
#include "gui/i18n/tr.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/panel/editnumbers.h"
#include "gui/panel/panelgrid.h"
#include "gui/widgets/curveeditor.h"
#include "gui/widgets/gradientbar.h"
#include "gui/widgets/histogrambox.h"
#include "gui/widgets/rulerbox.h"

namespace {

// The hue spectrum above the hue range ruler.
QPixmap HueSpectrum(int width, int height) {
    QPixmap pm(width, height);
    QPainter p(&pm);
    // The gradient runs from x = 6 to width - 6 with seven stops at hues 0, 60, …, 360; the last
    // one wraps to hue 0, so the spectrum starts and ends on red. The 6-pixel strips at each side
    // keep the dark fill painted on the next line.
    QLinearGradient g(6, 0, width - 6, 0);
    for (int i = 0; i <= 6; ++i) g.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 230));
    p.fillRect(pm.rect(), QColor(32, 34, 36));
    p.fillRect(QRect(6, 0, width - 12, height), g);
    return pm;
}


using P = TIEImageEffectParams;

// A caption in the current language, with the colon a row's label ends with.
QString CaptionText(std::string_view key, bool colon) {
    // The colon test looks at the untranslated key, not the translation. "Range:" stays as it is.
    // A key without a colon gets ":" appended when colon is true, and nothing when it is false, as
    // the Rotate row asks.
    const QString text = Tr(std::string(key).c_str());
    return colon && !key.ends_with(':') ? text + ":" : text;
}

// The text an edit shows for a field's default.
std::string DefaultText(const iefields::TFieldControl& c) {
    // A fractional step (below 1) selects the gamma spelling. Any other step prints the default as
    // a whole number; qint64 truncates toward zero, so a default of 25 shows "25" and 2.7 would
    // show "2".
    return (c.step < 1 ? GammaText(c.def) : QString::number(qint64(c.def))).toStdString();
}

}  // namespace

// M is a pointer to a parameter field. Its control record gives the range, step, default and
// caption. The label is created empty here and only gets its caption from the fFieldLabels loop at
// the end of CreateControls.
template <auto M>
void TAdjustmentPanel::FieldRow(TPanelGrid& g, QLabel*& label, const char* labelName, QSlider*& trk, const char* trkName,
                                QLineEdit*& edt, const char* edtName, int slot, bool colon) {
    const iefields::TFieldControl c = iefields::ControlOf<M>();
    // The slider's minimum, maximum and start value are field values converted by c.Position. The
    // edit starts with the default's own spelling, so a freshly built row already shows the
    // default.
    g.SliderRow(label, labelName, "", trk, trkName, c.Position(c.min), c.Position(c.max), c.Position(c.def), edt, edtName,
                DefaultText(c).c_str());
    // Recorded so both CreateControls and TranslateInterface can set this caption in the current
    // language.
    fFieldLabels.push_back({label, c.caption, colon});
    // if constexpr keeps the int32_t member-pointer assignment out of the compile for fields of
    // other types. Those fields get no TIntegerPair, so the generic integer handler never touches
    // them.
    if constexpr (std::is_same_v<typename iefieldtable::MemberOf<M>::Type, int32_t>)
        fIntegerPairs.push_back({trk, edt, slot, M, int(c.def), iefields::FieldOf<M>().switches});
}

// The order of the panel() calls decides the order of the panels in the group and in fPanels:
// Light, Levels, Tint, Color Balance, Replace Color, Color Curve, Sepia, Lens Corrections, Rotate,
// Crop. The Set Defaults buttons Button2 to Button11 follow that same order.
void TAdjustmentPanel::CreateControls(TCategoryPanelGroup* group) {
    // The levels controls are read once and supply the rulers' ranges, the grips' start positions
    // and the edits' default texts.
    const iefields::TFieldControl kLevelLow = iefields::ControlOf<&P::Levels_Shadow_>(),
                                  kLevelMid = iefields::ControlOf<&P::Levels_MidTone>(),
                                  kLevelHigh = iefields::ControlOf<&P::Levels_Highlight>(),
                                  kOutLow = iefields::ControlOf<&P::Levels_OutShadow>(),
                                  kOutHigh = iefields::ControlOf<&P::Levels_OutHighlight>();
    // Each panel is appended to the group and to fPanels in creation order.
    auto panel = [&](const char* name, const char* caption) {
        auto* p = Named(new TCategoryPanel(caption, group), name);
        group->AddPanel(p);
        fPanels << p;
        return p;
    };

    // Light
    catpanBrightnessContrastExposure = panel("catpanBrightnessContrastExposure", "Light");
    {
        TPanelGrid g(catpanBrightnessContrastExposure);
        FieldRow<&P::BrightnessContrastExposure_Exposure>(g, LabelExposure, "LabelExposure", trkExposure, "trkExposure",
                                                          edtExposure, "edtExposure", slotLight);
        FieldRow<&P::BrightnessContrastExposure_Contrast>(g, Label103, "Label103", trkContrast, "trkContrast", edtContrast,
                                                          "edtContrast", slotLight);
        FieldRow<&P::BrightnessContrastExposure_Highlights>(g, LabelHighlights, "LabelHighlights", trkHighlights,
                                                            "trkHighlights", edtHighlights, "edtHighlights", slotLight);
        FieldRow<&P::BrightnessContrastExposure_Shadows>(g, LabelShadows, "LabelShadows", trkShadows, "trkShadows", edtShadows,
                                                         "edtShadows", slotLight);
        FieldRow<&P::BrightnessContrastExposure_Midtones>(g, LabelMidtones, "LabelMidtones", trkMidtones, "trkMidtones",
                                                          edtMidtones, "edtMidtones", slotLight);
        FieldRow<&P::BrightnessContrastExposure_Gamma>(g, lblGammaHeading, "lblGammaHeading", trkGamma2, "trkGamma2", edtGamma2,
                                                       "edtGamma2", slotLight);
        // Read-only because the gamma edit is only written by its track bar. The track bar is the
        // one way to change gamma from this panel.
        edtGamma2->setReadOnly(true);
        Button2 = g.SetDefaults("Button2");
    }

    // Levels
    catpanLevels = panel("catpanLevels", "Levels");
    {
        TPanelGrid g(catpanLevels);
        lblInputLevels = g.Label("lblInputLevels", "Input Levels");
        g.Wide(lblInputLevels);
        hstLevels = Named(new THistogramBox(g.content), "hstLevels");
        g.Wide(hstLevels);
        // Grip 0 is the shadow level, grip 1 the midtone and grip 2 the highlight. All three share
        // the range of the shadow control.
        rulLevelsIn = Named(new TRulerBox(kLevelLow.min, kLevelLow.max, 3, g.content), "rulLevelsIn");
        rulLevelsIn->SetGripsPos(0, kLevelLow.def);
        rulLevelsIn->SetGripsPos(1, kLevelMid.def);
        rulLevelsIn->SetGripsPos(2, kLevelHigh.def);
        rulLevelsIn->SetGripColor(0, QColor(10, 10, 10));
        rulLevelsIn->SetGripColor(1, QColor(128, 128, 128));
        rulLevelsIn->SetGripColor(2, QColor(250, 250, 250));
        g.Wide(rulLevelsIn);
        // The stretches push the low edit to the left, the mid edit to the centre and the high
        // edit to the right, under the ruler.
        auto* inputs = new QHBoxLayout;
        edtInputLow = g.SmallEdit("edtInputLow", DefaultText(kLevelLow).c_str());
        edtInputMid = g.SmallEdit("edtInputMid", DefaultText(kLevelMid).c_str());
        edtInputHigh = g.SmallEdit("edtInputHigh", DefaultText(kLevelHigh).c_str());
        inputs->addWidget(edtInputLow);
        inputs->addStretch(1);
        inputs->addWidget(edtInputMid);
        inputs->addStretch(1);
        inputs->addWidget(edtInputHigh);
        // The layout spans all three grid columns. g.row is advanced by hand because addLayout
        // bypasses the grid's row helpers.
        g.grid->addLayout(inputs, g.row++, 0, 1, 3);
        lblOutputLevels = g.Label("lblOutputLevels", "Output Levels");
        g.Wide(lblOutputLevels);
        IEGradientBar1 = Named(new TIEGradientBar(Qt::white, Qt::black, g.content), "IEGradientBar1");
        g.Wide(IEGradientBar1);
        // The output ruler has two grips, 0 for the output shadow and 1 for the output highlight,
        // and both use the output shadow's range.
        rulLevelsOut = Named(new TRulerBox(kOutLow.min, kOutLow.max, 2, g.content), "rulLevelsOut");
        rulLevelsOut->SetGripsPos(0, kOutLow.def);
        rulLevelsOut->SetGripsPos(1, kOutHigh.def);
        rulLevelsOut->SetGripColor(0, QColor(10, 10, 10));
        rulLevelsOut->SetGripColor(1, QColor(250, 250, 250));
        g.Wide(rulLevelsOut);
        auto* outputs = new QHBoxLayout;
        edtOutputLow = g.SmallEdit("edtOutputLow", DefaultText(kOutLow).c_str());
        edtOutputHigh = g.SmallEdit("edtOutputHigh", DefaultText(kOutHigh).c_str());
        outputs->addWidget(edtOutputLow);
        outputs->addStretch(1);
        outputs->addWidget(edtOutputHigh);
        g.grid->addLayout(outputs, g.row++, 0, 1, 3);
        Button3 = g.SetDefaults("Button3");
    }

    // Tint
    catpanTempTintSat = panel("catpanTempTintSat", "Tint");
    {
        TPanelGrid g(catpanTempTintSat);
        FieldRow<&P::TempTintSat_Temp>(g, Label1, "Label1", trkTemp, "trkTemp", edtTemp, "edtTemp", slotTint);
        FieldRow<&P::TempTintSat_Tint>(g, Label2, "Label2", trkTint, "trkTint", edtTint, "edtTint", slotTint);
        FieldRow<&P::TempTintSat_Sat>(g, Label3, "Label3", trkSat, "trkSat", edtSat, "edtSat", slotTint);
        Button4 = g.SetDefaults("Button4");
    }

    // Color Balance
    catpanColorBalance = panel("catpanColorBalance", "Color Balance");
    {
        TPanelGrid g(catpanColorBalance);
        cmbRGB_Range = g.ListRow(lblRange, "lblRange", "Range:", "cmbRGB_Range", {"Master", "Shadows", "Midtones", "Highlights"});
        FieldRow<&P::RGB_R_>(g, lblRed, "lblRed", trkRed, "trkRed", edtRed, "edtRed", slotColorBalance);
        FieldRow<&P::RGB_G>(g, lblGreen, "lblGreen", trkGreen, "trkGreen", edtGreen, "edtGreen", slotColorBalance);
        FieldRow<&P::RGB_B>(g, lblBlue, "lblBlue", trkBlue, "trkBlue", edtBlue, "edtBlue", slotColorBalance);
        Button5 = g.SetDefaults("Button5");
    }

    // Replace Color
    catpanReplaceColor = panel("catpanReplaceColor", "Replace Color");
    {
        TPanelGrid g(catpanReplaceColor);
        cmbHSL_Range = g.ListRow(Label16, "Label16", "Range:", "cmbHSL_Range",
                                 {"Master", "Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "Custom"});
        // The spectrum strip and the hue range ruler start hidden; ShowHueRange is the member
        // declared for toggling them.
        Image1 = Named(new QLabel(g.content), "Image1");
        Image1->setPixmap(HueSpectrum(240, 10));
        Image1->setScaledContents(true);
        Image1->setFixedHeight(10);
        Image1->hide();
        g.Wide(Image1);
        // The hue range ruler takes its bounds from the minimum-hue field's control.
        const iefields::TFieldControl hue = iefields::ControlOf<&P::HSL_MinHue>();
        RulerHueRange = Named(new TRulerBox(hue.min, hue.max, 2, g.content), "RulerHueRange");
        RulerHueRange->hide();
        g.Wide(RulerHueRange);
        FieldRow<&P::HSL_H_>(g, Label4, "Label4", trkHue, "trkHue", edtHue, "edtHue", slotReplaceColor);
        FieldRow<&P::HSL_S_>(g, Label5, "Label5", trkSaturation, "trkSaturation", edtSaturation, "edtSaturation",
                             slotReplaceColor);
        FieldRow<&P::HSL_L_>(g, Label6, "Label6", trkLuminosity, "trkLuminosity", edtLuminosity, "edtLuminosity",
                             slotReplaceColor);
        Button6 = g.SetDefaults("Button6");
    }

    // Color Curve
    catpanCurve = panel("catpanCurve", "Color Curve");
    {
        TPanelGrid g(catpanCurve);
        cmbChannel = g.ListRow(Label10, "Label10", "Channel:", "cmbChannel", {"All", "Red", "Green", "Blue"});
        IEColorCurve1 = Named(new TColorCurveEditor(g.content), "IEColorCurve1");
        g.Wide(IEColorCurve1);
        Button7 = g.SetDefaults("Button7");
    }

    // Sepia
    catpanSepia = panel("catpanSepia", "Sepia");
    {
        TPanelGrid g(catpanSepia);
        // Created with the English text; TranslateInterface replaces it with the translation.
        chEnableSepia = Named(new QCheckBox("Sepia", g.content), "chEnableSepia");
        g.Wide(chEnableSepia);
        FieldRow<&P::HSL_HCol>(g, Label7, "Label7", trkHueSepia, "trkHueSepia", edtHueSepia, "edtHueSepia", slotSepia);
        FieldRow<&P::HSL_SCol>(g, Label8, "Label8", trkSaturationSepia, "trkSaturationSepia", edtSatSepia, "edtSatSepia",
                               slotSepia);
        FieldRow<&P::HSL_LCol_>(g, Label9, "Label9", trkLuminocitySepia, "trkLuminocitySepia", edtLuminocitySepia,
                                "edtLuminocitySepia", slotSepia);
        Button8 = g.SetDefaults("Button8");
    }

    // Lens Corrections
    catpanLensCorrectionsDistortion = panel("catpanLensCorrectionsDistortion", "Lens Corrections");
    {
        TPanelGrid g(catpanLensCorrectionsDistortion);
        FieldRow<&P::EfValue1>(g, Label11, "Label11", trkIntensityLens, "trkIntensityLens", edtIntensityLens,
                               "edtIntensityLens", slotLensCorrection);
        FieldRow<&P::EfValue2>(g, Label12, "Label12", trkScale1, "trkScale1", edtScale1, "edtScale1", slotLensCorrection);
        Button9 = g.SetDefaults("Button9");
    }

    // Rotate
    catpanRotate = panel("catpanRotate", "Rotate");
    {
        TPanelGrid g(catpanRotate);
        // colon = false: the Rotate caption is shown without an appended colon.
        FieldRow<&P::Rotate_Angle>(g, Label13, "Label13", trkAngle, "trkAngle", edtRotateAngle, "edtRotateAngle", slotRotate,
                                   false);
        Button10 = g.SetDefaults("Button10");
    }

    // Crop
    catPanCrop = panel("catPanCrop", "Crop");
    {
        TPanelGrid g(catPanCrop);
        // A crop row has no track bar. The label goes in column 0 and the edit in column 2, which
        // leaves column 1 empty so the edits line up with the slider rows' edits.
        auto cropRow = [&](QLabel*& label, const char* labelName, const iefields::TFieldControl& c, QLineEdit*& edit,
                           const char* editName) {
            label = g.Label(labelName, "");
            fFieldLabels.push_back({label, c.caption, true});
            edit = g.SmallEdit(editName, DefaultText(c).c_str(), true);
            g.grid->addWidget(label, g.row, 0);
            g.grid->addWidget(edit, g.row, 2);
            ++g.row;
        };
        cropRow(lbCropLeft, "lbCropLeft", iefields::ControlOf<&P::Crop_Left>(), edtCropLeft, "edtCropLeft");
        cropRow(lbCropTop, "lbCropTop", iefields::ControlOf<&P::Crop_Top>(), edtCropTop, "edtCropTop");
        cropRow(lbCropRight, "lbCropRight", iefields::ControlOf<&P::Crop_Right>(), edtCropRight, "edtCropRight");
        cropRow(lbCropBottom, "lbCropBottom", iefields::ControlOf<&P::Crop_Bottom>(), edtCropBottom, "edtCropBottom");
        btSelect = Named(new QPushButton("Select...", g.content), "btSelect");
        g.Wide(btSelect);
        Button11 = g.SetDefaults("Button11");
    }
    // Runs after every row exists, so every label created empty by FieldRow or cropRow gets its
    // caption. TranslateInterface repeats this same loop.
    for (const TFieldLabel& l : fFieldLabels) l.label->setText(CaptionText(l.caption, l.colon));
    // Called last, once every sepia control exists.
    UpdateSepiaControls();
}

void TAdjustmentPanel::TranslateInterface() {
    // The order in this list does not matter, because each pair names its panel explicitly.
    const std::pair<TCategoryPanel*, const char*> panels[] = {
        {catpanBrightnessContrastExposure, "Light"}, {catpanTempTintSat, "Tint"}, {catpanColorBalance, "Color Balance"},
        {catpanReplaceColor, "Replace Color"},       {catpanCurve, "Color Curve"}, {catpanLevels, "Levels"},
        {catpanSepia, "Sepia"}, {catpanLensCorrectionsDistortion, "Lens Corrections"}, {catpanRotate, "Rotate"},
        {catPanCrop, "Crop"},
    };
    for (const auto& [panel, key] : panels) panel->SetCaption(Tr(key));
    // These are the captions not recorded in fFieldLabels: the list captions and the levels
    // headings.
    const std::pair<QLabel*, const char*> labels[] = {
        {lblRange, "Range:"}, {Label16, "Range:"}, {Label10, "Channel:"},
        {lblInputLevels, "Input Levels"}, {lblOutputLevels, "Output Levels"},
    };
    for (const auto& [label, key] : labels) label->setText(Tr(key));
    for (const TFieldLabel& l : fFieldLabels) l.label->setText(CaptionText(l.caption, l.colon));
    chEnableSepia->setText(Tr("Sepia"));
    // Only "Select" is translated; the ellipsis is appended untranslated.
    btSelect->setText(Tr("Select") + "...");
    // The lists are rebuilt with the same items in the same order as at creation, because the
    // range and channel handlers take an item index.
    RebuildList(cmbRGB_Range, {"Master", "Shadows", "Midtones", "Highlights"});
    RebuildList(cmbHSL_Range, {"Master", "Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "Custom"});
    RebuildList(cmbChannel, {"All", "Red", "Green", "Blue"});
    // All ten Set Defaults buttons share one translated text.
    for (QPushButton* b : {Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9, Button10, Button11})
        b->setText(Tr("Set Defaults"));
}

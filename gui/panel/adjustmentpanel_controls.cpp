// The adjustment panel's controls: ten category panels, created folded-ready with
// their design values, and their texts in the current language.
#include <QCheckBox>
#include <QLinearGradient>
#include <QPainter>

#include "gui/i18n/tr.h"
#include "gui/panel/adjustmentpanel.h"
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
    QLinearGradient g(6, 0, width - 6, 0);
    for (int i = 0; i <= 6; ++i) g.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 230));
    p.fillRect(pm.rect(), QColor(32, 34, 36));
    p.fillRect(QRect(6, 0, width - 12, height), g);
    return pm;
}


}  // namespace

void TAdjustmentPanel::CreateControls(TCategoryPanelGroup* group) {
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
        g.SliderRow(LabelExposure, "LabelExposure", "Exposure:", trkExposure, "trkExposure", -100, 100, 0, edtExposure, "edtExposure", "0");
        g.SliderRow(Label103, "Label103", "Contrast:", trkContrast, "trkContrast", -100, 100, 0, edtContrast, "edtContrast", "0");
        g.SliderRow(LabelHighlights, "LabelHighlights", "Highlights:", trkHighlights, "trkHighlights", -100, 100, 0,
                    edtHighlights, "edtHighlights", "0");
        g.SliderRow(LabelShadows, "LabelShadows", "Shadows:", trkShadows, "trkShadows", -100, 100, 0, edtShadows, "edtShadows", "0");
        g.SliderRow(LabelMidtones, "LabelMidtones", "Midtones:", trkMidtones, "trkMidtones", -100, 100, 0, edtMidtones,
                    "edtMidtones", "0");
        g.SliderRow(lblGammaHeading, "lblGammaHeading", "Gamma:", trkGamma2, "trkGamma2", 1, 100, 10, edtGamma2, "edtGamma2", "1");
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
        rulLevelsIn = Named(new TRulerBox(0, 255, 3, g.content), "rulLevelsIn");
        rulLevelsIn->SetGripsPos(1, 128);
        rulLevelsIn->SetGripsPos(2, 255);
        rulLevelsIn->SetGripColor(0, QColor(10, 10, 10));
        rulLevelsIn->SetGripColor(1, QColor(128, 128, 128));
        rulLevelsIn->SetGripColor(2, QColor(250, 250, 250));
        g.Wide(rulLevelsIn);
        auto* inputs = new QHBoxLayout;
        edtInputLow = g.SmallEdit("edtInputLow", "0");
        edtInputMid = g.SmallEdit("edtInputMid", "128");
        edtInputHigh = g.SmallEdit("edtInputHigh", "255");
        inputs->addWidget(edtInputLow);
        inputs->addStretch(1);
        inputs->addWidget(edtInputMid);
        inputs->addStretch(1);
        inputs->addWidget(edtInputHigh);
        g.grid->addLayout(inputs, g.row++, 0, 1, 3);
        lblOutputLevels = g.Label("lblOutputLevels", "Output Levels");
        g.Wide(lblOutputLevels);
        IEGradientBar1 = Named(new TIEGradientBar(Qt::white, Qt::black, g.content), "IEGradientBar1");
        g.Wide(IEGradientBar1);
        rulLevelsOut = Named(new TRulerBox(0, 255, 2, g.content), "rulLevelsOut");
        rulLevelsOut->SetGripsPos(1, 255);
        rulLevelsOut->SetGripColor(0, QColor(10, 10, 10));
        rulLevelsOut->SetGripColor(1, QColor(250, 250, 250));
        g.Wide(rulLevelsOut);
        auto* outputs = new QHBoxLayout;
        edtOutputLow = g.SmallEdit("edtOutputLow", "0");
        edtOutputHigh = g.SmallEdit("edtOutputHigh", "255");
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
        g.SliderRow(Label1, "Label1", "Temp:", trkTemp, "trkTemp", -100, 100, 0, edtTemp, "edtTemp", "0");
        g.SliderRow(Label2, "Label2", "Tint:", trkTint, "trkTint", -180, 180, 0, edtTint, "edtTint", "0");
        g.SliderRow(Label3, "Label3", "Saturation:", trkSat, "trkSat", -100, 100, 0, edtSat, "edtSat", "0");
        Button4 = g.SetDefaults("Button4");
    }

    // Color Balance
    catpanColorBalance = panel("catpanColorBalance", "Color Balance");
    {
        TPanelGrid g(catpanColorBalance);
        cmbRGB_Range = g.ListRow(lblRange, "lblRange", "Range:", "cmbRGB_Range", {"Master", "Shadows", "Midtones", "Highlights"});
        g.SliderRow(lblRed, "lblRed", "Red:", trkRed, "trkRed", -255, 255, 0, edtRed, "edtRed", "0");
        g.SliderRow(lblGreen, "lblGreen", "Green:", trkGreen, "trkGreen", -255, 255, 0, edtGreen, "edtGreen", "0");
        g.SliderRow(lblBlue, "lblBlue", "Blue:", trkBlue, "trkBlue", -255, 255, 0, edtBlue, "edtBlue", "0");
        Button5 = g.SetDefaults("Button5");
    }

    // Replace Color
    catpanReplaceColor = panel("catpanReplaceColor", "Replace Color");
    {
        TPanelGrid g(catpanReplaceColor);
        cmbHSL_Range = g.ListRow(Label16, "Label16", "Range:", "cmbHSL_Range",
                                 {"Master", "Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "Custom"});
        Image1 = Named(new QLabel(g.content), "Image1");
        Image1->setPixmap(HueSpectrum(240, 10));
        Image1->setScaledContents(true);
        Image1->setFixedHeight(10);
        Image1->hide();
        g.Wide(Image1);
        RulerHueRange = Named(new TRulerBox(0, 359, 2, g.content), "RulerHueRange");
        RulerHueRange->hide();
        g.Wide(RulerHueRange);
        g.SliderRow(Label4, "Label4", "Hue:", trkHue, "trkHue", -255, 255, 0, edtHue, "edtHue", "0");
        g.SliderRow(Label5, "Label5", "Saturation:", trkSaturation, "trkSaturation", -255, 255, 0, edtSaturation, "edtSaturation", "0");
        g.SliderRow(Label6, "Label6", "Luminosity:", trkLuminosity, "trkLuminosity", -255, 255, 0, edtLuminosity, "edtLuminosity", "0");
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
        chEnableSepia = Named(new QCheckBox("Sepia", g.content), "chEnableSepia");
        g.Wide(chEnableSepia);
        g.SliderRow(Label7, "Label7", "Hue:", trkHueSepia, "trkHueSepia", 0, 359, 181, edtHueSepia, "edtHueSepia", "181");
        g.SliderRow(Label8, "Label8", "Saturation:", trkSaturationSepia, "trkSaturationSepia", 0, 99, 50, edtSatSepia, "edtSatSepia", "50");
        g.SliderRow(Label9, "Label9", "Luminosity:", trkLuminocitySepia, "trkLuminocitySepia", 1, 200, 102, edtLuminocitySepia,
                    "edtLuminocitySepia", "102");
        Button8 = g.SetDefaults("Button8");
    }

    // Lens Corrections
    catpanLensCorrectionsDistortion = panel("catpanLensCorrectionsDistortion", "Lens Corrections");
    {
        TPanelGrid g(catpanLensCorrectionsDistortion);
        g.SliderRow(Label11, "Label11", "Intensity:", trkIntensityLens, "trkIntensityLens", -100, 100, 0, edtIntensityLens,
                    "edtIntensityLens", "0");
        g.SliderRow(Label12, "Label12", "Scale:", trkScale1, "trkScale1", 0, 100, 0, edtScale1, "edtScale1", "0");
        Button9 = g.SetDefaults("Button9");
    }

    // Rotate
    catpanRotate = panel("catpanRotate", "Rotate");
    {
        TPanelGrid g(catpanRotate);
        g.SliderRow(Label13, "Label13", "Angle", trkAngle, "trkAngle", -100, 100, 0, edtRotateAngle, "edtRotateAngle", "0");
        Button10 = g.SetDefaults("Button10");
    }

    // Crop
    catPanCrop = panel("catPanCrop", "Crop");
    {
        TPanelGrid g(catPanCrop);
        auto cropRow = [&](QLabel*& label, const char* labelName, const char* caption, QLineEdit*& edit, const char* editName) {
            label = g.Label(labelName, caption);
            edit = g.SmallEdit(editName, "0", true);
            g.grid->addWidget(label, g.row, 0);
            g.grid->addWidget(edit, g.row, 2);
            ++g.row;
        };
        cropRow(lbCropLeft, "lbCropLeft", "Left:", edtCropLeft, "edtCropLeft");
        cropRow(lbCropTop, "lbCropTop", "Top:", edtCropTop, "edtCropTop");
        cropRow(lbCropRight, "lbCropRight", "Right:", edtCropRight, "edtCropRight");
        cropRow(lbCropBottom, "lbCropBottom", "Bottom:", edtCropBottom, "edtCropBottom");
        btSelect = Named(new QPushButton("Select...", g.content), "btSelect");
        g.Wide(btSelect);
        Button11 = g.SetDefaults("Button11");
    }
    UpdateSepiaControls();
}

void TAdjustmentPanel::TranslateInterface() {
    const std::pair<TCategoryPanel*, const char*> panels[] = {
        {catpanBrightnessContrastExposure, "Light"}, {catpanTempTintSat, "Tint"}, {catpanColorBalance, "Color Balance"},
        {catpanReplaceColor, "Replace Color"},       {catpanCurve, "Color Curve"}, {catpanLevels, "Levels"},
        {catpanSepia, "Sepia"}, {catpanLensCorrectionsDistortion, "Lens Corrections"}, {catpanRotate, "Rotate"},
        {catPanCrop, "Crop"},
    };
    for (const auto& [panel, key] : panels) panel->SetCaption(Tr(key));
    const std::pair<QLabel*, const char*> labels[] = {
        {lblRange, "Range:"}, {Label16, "Range:"}, {Label10, "Channel:"}, {Label11, "Intensity:"}, {Label13, "Angle"},
        {lbCropLeft, "Left:"}, {lbCropTop, "Top:"}, {lbCropRight, "Right:"}, {lbCropBottom, "Bottom:"},
        {lblInputLevels, "Input Levels"}, {lblOutputLevels, "Output Levels"},
    };
    for (const auto& [label, key] : labels) label->setText(Tr(key));
    const std::pair<QLabel*, const char*> colonLabels[] = {
        {LabelHighlights, "Highlights"}, {LabelMidtones, "Midtones"}, {LabelShadows, "Shadows"},
        {LabelExposure, "Exposure"}, {Label103, "Contrast"}, {lblGammaHeading, "Gamma"}, {Label1, "Temp"},
        {Label2, "Tint"}, {Label3, "Saturation"}, {lblRed, "Red"}, {lblGreen, "Green"}, {lblBlue, "Blue"},
        {Label4, "Hue"}, {Label5, "Saturation"}, {Label6, "Luminosity"}, {Label7, "Hue"}, {Label8, "Saturation"},
        {Label9, "Luminosity"}, {Label12, "Scale"},
    };
    for (const auto& [label, key] : colonLabels) label->setText(Tr(key) + ":");
    chEnableSepia->setText(Tr("Sepia"));
    btSelect->setText(Tr("Select") + "...");
    RebuildList(cmbRGB_Range, {"Master", "Shadows", "Midtones", "Highlights"});
    RebuildList(cmbHSL_Range, {"Master", "Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "Custom"});
    RebuildList(cmbChannel, {"All", "Red", "Green", "Blue"});
    for (QPushButton* b : {Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9, Button10, Button11})
        b->setText(Tr("Set Defaults"));
}

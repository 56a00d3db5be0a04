// The right-hand panel group: the RAW panel's controls, then the adjustment panel
// (Light to Crop), created folded.
#include <QCheckBox>
#include <QVBoxLayout>

#include "app/mainform.h"
#include "panel/adjustmentpanel.h"
#include "panel/panelgrid.h"
#include "widgets/categorypanel.h"
#include "widgets/imageview.h"

// Builds the RAW panel's controls directly on the main form, then hands the view, tool buttons and
// actions to a new TAdjustmentPanel, which adds its own panels to the same group.
void TMainForm::CreateAdjustmentPanels() {
    // Every category panel made here, like every one the adjustment panel makes, reports folding
    // and unfolding to catPanCropCollapse.
    auto panel = [this](const char* name, const char* caption) {
        auto* p = Named(new TCategoryPanel(caption, CategoryPanelGroup1), name);
        CategoryPanelGroup1->AddPanel(p);
        connect(p, &TCategoryPanel::Collapse, this, &TMainForm::catPanCropCollapse);
        connect(p, &TCategoryPanel::Expand, this, &TMainForm::catPanCropCollapse);
        return p;
    };

    // RAW
    catpanRAW = panel("catpanRAW", "RAW");
    {
        TPanelGrid g(catpanRAW);
        cmbEngine = g.ListRow(lblEngine, "lblEngine", "Engine:", "cmbEngine", {"DLL (LibRaw)", "WIC (Windows)", "Legacy (DCRaw)"});
        cmbSize = g.ListRow(lblSize, "lblSize", "Size:", "cmbSize",
                            {"JPEG Thumbnail", "Embedded JPEG", "Half size RAW", "Full size RAW"});
        // The size list starts at Full size RAW, index 3.
        cmbSize->setCurrentIndex(3);
        auto check = [&](const char* name, const char* caption) {
            auto* c = Named(new QCheckBox(caption, g.content), name);
            g.Wide(c);
            return c;
        };
        chkAutoAdjustColors = check("chkAutoAdjustColors", "Auto Adjust Colors");
        chkUseAutoWB = check("chkUseAutoWB", "Auto White Balance");
        chkUseCameraWB = check("chkUseCameraWB", "Use Camera WB");
        chkQuickInterpolate = check("chkQuickInterpolate", "Quick Interpolate");
        chkFourColorRGB = check("chkFourColorRGB", "Four Color RGB");
        chkAutoBright = check("chkAutoBright", "Auto Brightness");
        // Both white balance boxes start checked; the other four start unchecked.
        chkUseAutoWB->setChecked(true);
        chkUseCameraWB->setChecked(true);
        cmbColorSpace = g.ListRow(lblColorSpace, "lblColorSpace", "Color Space:", "cmbColorSpace",
                                  {"Raw", "SRGB", "Adobe", "Wide", "ProPhoto", "XYZ"});
        // SRGB, index 1, is the starting colour space.
        cmbColorSpace->setCurrentIndex(1);
        cmbHighlight_ = g.ListRow(Label6_, "Label6_", "Highlight:", "cmbHighlight_",
                                  {"Clip", "Unclip", "Blend", "Rebuild1", "Rebuild2", "Rebuild3", "Rebuild4", "Rebuild5",
                                   "Rebuild6", "Rebuild7"});
        cmbInterpolation = g.ListRow(Label7_, "Label7_", "Interpolation:", "cmbInterpolation", {"Linear", "VNG", "PPG", "AHD", "DCB"});
        // The starting texts agree with the starting positions under gamma = 100 / position and
        // tenths for the other two: 45 gives 2.22, 45 gives 4.50, and 10 gives 1.00.
        g.SliderRow(lblGamma_, "lblGamma_", "Gamma:", trkGamma, "trkGamma", 1, 100, 45, EdtGamma, "EdtGamma", "2.22");
        g.SliderRow(Label101, "Label101", "Gamma Slope:", trkGammaSlope, "trkGammaSlope", 0, 100, 45, EdtGammaSlope,
                    "EdtGammaSlope", "4.50");
        g.SliderRow(Label102, "Label102", "Bright:", trkBright, "trkBright", 0, 20, 10, EdtBright, "EdtBright", "1.00");
        Button1 = g.SetDefaults("Button1");
    }

    // The struct carries the main form's widgets and two callbacks into the panel, and is moved
    // into its constructor.
    TAdjustmentPanel::TWindowTools tools;
    tools.view = NewImageView;
    tools.btTurnLeft = btTurnLeft;
    tools.btTurnRight = btTurnRight;
    tools.btCrop = btCrop;
    tools.btAutoEnhance1 = btAutoEnhance1;
    tools.btAutoEnhance2 = btAutoEnhance2;
    tools.btAutoEnhance3 = btAutoEnhance3;
    tools.ActionTurnNone = ActionTurnNone;
    tools.ActionTurnLeft = ActionTurnLeft;
    tools.ActionTurnRight = ActionTurnRight;
    tools.ActionCrop = ActionCrop;
    tools.previewToFullFactor = [this] { return GetPreviewToFullFactor(); };
    // Leaving the crop tool puts the main form back in scroll mode by checking SpeedButton4_ and
    // running its click handler.
    tools.scrollMode = [this] {
        SpeedButton4_->setChecked(true);
        SpeedButton4_Click();
    };
    AdjustmentPanel = new TAdjustmentPanel(CategoryPanelGroup1, std::move(tools), this);
    for (TCategoryPanel* p : AdjustmentPanel->CategoryPanels()) {
        connect(p, &TCategoryPanel::Collapse, this, &TMainForm::catPanCropCollapse);
        connect(p, &TCategoryPanel::Expand, this, &TMainForm::catPanCropCollapse);
    }
    // The chain is given after construction; the panel edits the effects chain of the view's
    // bitmap through this pointer.
    AdjustmentPanel->SetChain(&NewImageView->IEBitmap().EffectsChain());
    // Preview redraws the panel asks for are carried out by the main form.
    connect(AdjustmentPanel, &TAdjustmentPanel::PreviewUpdateRequested, this, &TMainForm::RequestPreviewUpdate);
}

// Folding of any category panel: every panel shows its controls exactly when it is
// unfolded, then the group is laid out again through the posted message.
void TMainForm::catPanCropCollapse(TCategoryPanel* sender) {
    // A null sender is ignored. Otherwise every panel is set from its own fold state, so the
    // sender only triggers the pass.
    if (!sender) return;
    for (TCategoryPanel* p : CategoryPanelGroup1->Panels()) p->Content()->setVisible(!p->Collapsed());
    PostRealignPanels();
}

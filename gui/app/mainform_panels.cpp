// The right-hand panel group: the RAW panel's controls, then the adjustment panel
// (Light to Crop), created folded.
#include <QCheckBox>
#include <QVBoxLayout>

#include "engine/effects/effectslist.h"
#include "gui/app/mainform.h"
#include "gui/app/viewcommands.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/panel/panelgrid.h"
#include "gui/widgets/categorypanel.h"
#include "gui/widgets/imageview.h"

void TMainForm::CreateAdjustmentPanels() {
    auto panel = [this](const char* name, const char* caption) {
        auto* p = Named(new TCategoryPanel(caption, CategoryPanelGroup1), name);
        CategoryPanelGroup1->AddPanel(p);
        connect(p, &TCategoryPanel::Collapse, this, &TMainForm::catPanCropCollapse);
        connect(p, &TCategoryPanel::Expand, this, &TMainForm::catPanCropCollapse);
        return p;
    };

    // RAW: its controls belong to the RAW panel (gui/panel/rawpanel).
    catpanRAW = panel("catpanRAW", "RAW");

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
    tools.scrollMode = [this] { fViewCommands->ScrollMode(); };
    AdjustmentPanel = new TAdjustmentPanel(CategoryPanelGroup1, std::move(tools), this);
    for (TCategoryPanel* p : AdjustmentPanel->CategoryPanels()) {
        connect(p, &TCategoryPanel::Collapse, this, &TMainForm::catPanCropCollapse);
        connect(p, &TCategoryPanel::Expand, this, &TMainForm::catPanCropCollapse);
    }
    AdjustmentPanel->SetChain(&EffectsChain(NewImageView->IEBitmap()));
    connect(AdjustmentPanel, &TAdjustmentPanel::PreviewUpdateRequested, this, &TMainForm::RequestPreviewUpdate);
}

// Folding of any category panel: every panel shows its controls exactly when it is
// unfolded, then the group is laid out again through the posted message.
void TMainForm::catPanCropCollapse(TCategoryPanel* sender) {
    if (!sender) return;
    for (TCategoryPanel* p : CategoryPanelGroup1->Panels()) p->Content()->setVisible(!p->Collapsed());
    PostRealignPanels();
}

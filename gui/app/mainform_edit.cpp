// The Edit menu (undo and redo of the open photo's adjustments) and the before/after
// comparison, created and wired to the panels, the open photo and the view.
#include "app/mainform.h"
#include "i18n/tr.h"
#include "panel/adjustmentpanel.h"
#include "panel/rawpanel.h"
#include "photo/adjustmenthistory.h"
#include "photo/beforeafter.h"
#include "photo/openphoto.h"
#include "widgets/categorypanel.h"

void TMainForm::CreateEditParts() {
    TAdjustmentHistory::TParts parts;
    parts.chain = [this] { return AdjustmentPanel->Chain(); };
    parts.panel = AdjustmentPanel;
    parts.params = &Photo->Params();
    parts.render = [this] { RequestPreviewUpdate(true); };
    parts.rawRestored = [this] {
        RAWPanel->UpdateRAWPanel();
        Photo->MarkRAWSettingsChanged();  // decoded again with the restored options
    };
    AdjustmentHistory = new TAdjustmentHistory(std::move(parts), this);
    AdjustmentHistory->WatchGestures(CategoryPanelGroup1);

    connect(AdjustmentPanel, &TAdjustmentPanel::PreviewUpdateRequested, AdjustmentHistory, &TAdjustmentHistory::Changed);
    connect(RAWPanel, &TRAWPanel::RAWSettingsChanged, AdjustmentHistory, &TAdjustmentHistory::Changed);
    connect(Photo, &TOpenPhoto::Opened, AdjustmentHistory, &TAdjustmentHistory::Start);
    connect(Photo, &TOpenPhoto::OpenFailed, AdjustmentHistory, &TAdjustmentHistory::Clear);
    // The title loses the file name when no photo shows any more (closed by the export).
    connect(Photo, &TOpenPhoto::TitlePrefixChanged, AdjustmentHistory, [this](const QString& prefix) {
        if (prefix.isEmpty()) AdjustmentHistory->Clear();
    });

    ActionUndo = new QAction("Undo", this);
    ActionUndo->setObjectName("ActionUndo");
    ActionUndo->setShortcut(QKeySequence("Ctrl+Z"));
    ActionRedo = new QAction("Redo", this);
    ActionRedo->setObjectName("ActionRedo");
    ActionRedo->setShortcuts({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")});
    for (QAction* a : {ActionUndo, ActionRedo}) {
        a->setEnabled(false);
        addAction(a);  // the shortcuts work in full screen too
    }
    connect(ActionUndo, &QAction::triggered, AdjustmentHistory, &TAdjustmentHistory::Undo);
    connect(ActionRedo, &QAction::triggered, AdjustmentHistory, &TAdjustmentHistory::Redo);
    connect(AdjustmentHistory, &TAdjustmentHistory::StepsChanged, this, [this] {
        ActionUndo->setEnabled(AdjustmentHistory->CanUndo());
        ActionRedo->setEnabled(AdjustmentHistory->CanRedo());
    });

    mnuEdit = new QMenu("Edit", ActionMainMenuBar1);
    mnuEdit->addAction(ActionUndo);
    mnuEdit->addAction(ActionRedo);
    ActionMainMenuBar1->insertMenu(mnuImage->menuAction(), mnuEdit);

    BeforeAfter = new TBeforeAfter(NewImageView, btBeforeAfter, this);
}

void TMainForm::TranslateEditParts() {
    if (!mnuEdit) return;
    mnuEdit->setTitle(Tr("Edit"));
    ActionUndo->setText(Tr("Undo"));
    ActionRedo->setText(Tr("Redo"));
    btBeforeAfter->setToolTip(Tr("Before/After") + " [\\]");
}

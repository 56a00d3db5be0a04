// The Edit menu (undo and redo of the open photo's adjustments, copy and paste of
// adjustments) and the before/after comparison, created and wired to the panels, the open photo and the view.
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "gui/app/mainform.h"
#include "gui/browse/browser.h"
#include "gui/i18n/tr.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/panel/rawpanel.h"
#include "gui/photo/adjustmentclipboard.h"
#include "gui/photo/adjustmenthistory.h"
#include "gui/photo/beforeafter.h"
#include "gui/photo/openphoto.h"
#include "gui/widgets/categorypanel.h"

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
    parts.photoKey = [this] { return Photo->CurrentFileMD5Hash(); };
    AdjustmentHistory = new TAdjustmentHistory(std::move(parts), this);
    AdjustmentHistory->setObjectName("AdjustmentHistory");
    AdjustmentHistory->WatchGestures(CategoryPanelGroup1);

    connect(AdjustmentPanel, &TAdjustmentPanel::PreviewUpdateRequested, AdjustmentHistory, &TAdjustmentHistory::Changed);
    connect(RAWPanel, &TRAWPanel::RAWSettingsChanged, AdjustmentHistory, &TAdjustmentHistory::Changed);
    connect(Photo, &TOpenPhoto::Opened, AdjustmentHistory, &TAdjustmentHistory::Start);
    connect(Photo, &TOpenPhoto::OpenFailed, AdjustmentHistory, &TAdjustmentHistory::Clear);
    // Reset All is one step of the history: the photo opens again without its sidecars,
    // and Undo brings its adjustments and RAW options back (written at the next save point).
    connect(btResetAllAdjustments, &QToolButton::clicked, this, [this] {
        AdjustmentHistory->BeginReset();
        Photo->ResetAll();
        if (!Photo->IsOpening()) AdjustmentHistory->CancelReset();  // not opened again, or already opened
    });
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

    AdjustmentClipboard = new TAdjustmentClipboard(Photo, this, this);
    AdjustmentClipboard->setObjectName("AdjustmentClipboard");
    AdjustmentClipboard->Targets = [this] { return fBrowser->PasteTargets(); };
    connect(AdjustmentClipboard, &TAdjustmentClipboard::AdjustmentsSaved, fBrowser, &TBrowser::SetEdited);
    ActionCopyAdjustments = new QAction("Copy Adjustments...", this);
    ActionCopyAdjustments->setObjectName("ActionCopyAdjustments");
    ActionCopyAdjustments->setShortcut(QKeySequence("Ctrl+Shift+C"));
    ActionPasteAdjustments = new QAction("Paste Adjustments", this);
    ActionPasteAdjustments->setObjectName("ActionPasteAdjustments");
    ActionPasteAdjustments->setShortcut(QKeySequence("Ctrl+Shift+V"));
    ActionPasteAdjustments->setEnabled(false);
    for (QAction* a : {ActionCopyAdjustments, ActionPasteAdjustments}) addAction(a);
    connect(ActionCopyAdjustments, &QAction::triggered, AdjustmentClipboard, &TAdjustmentClipboard::Copy);
    connect(ActionPasteAdjustments, &QAction::triggered, AdjustmentClipboard, &TAdjustmentClipboard::Paste);
    connect(AdjustmentClipboard, &TAdjustmentClipboard::CopyChanged, this,
            [this] { ActionPasteAdjustments->setEnabled(AdjustmentClipboard->HasCopy()); });

    mnuEdit = new QMenu("Edit", ActionMainMenuBar1);
    mnuEdit->setObjectName("mnuEdit");
    mnuEdit->addAction(ActionUndo);
    mnuEdit->addAction(ActionRedo);
    mnuEdit->addSeparator();
    mnuEdit->addAction(ActionCopyAdjustments);
    mnuEdit->addAction(ActionPasteAdjustments);
    ActionMainMenuBar1->insertMenu(mnuImage->menuAction(), mnuEdit);

    BeforeAfter = new TBeforeAfter(NewImageView, btBeforeAfter, this);
    BeforeAfter->setObjectName("BeforeAfter");
}

void TMainForm::TranslateEditParts() {
    if (!mnuEdit) return;
    mnuEdit->setTitle(Tr("Edit"));
    ActionUndo->setText(Tr("Undo"));
    ActionRedo->setText(Tr("Redo"));
    ActionCopyAdjustments->setText(Tr("Copy Adjustments") + "...");
    ActionPasteAdjustments->setText(Tr("Paste Adjustments"));
    btBeforeAfter->setToolTip(Tr("Before/After") + " [\\]");
}

// The main window in the current language: its own menus, actions and tool buttons,
// then each part's texts.
#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "gui/app/mainform.h"
#include "gui/app/viewcommands.h"
#include "gui/browse/browser.h"
#include "gui/i18n/languagemenu.h"
#include "gui/i18n/tr.h"
#include "gui/inspect/inspectcommands.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/panel/rawpanel.h"
#include "gui/photo/livehistogram.h"
#include "gui/update/updatecommand.h"
#include "gui/widgets/categorypanel.h"

// Runs on LanguageChanged and resets the window's texts to the current language; a part's texts
// change only if that part is retranslated from here.
void TMainForm::TranslateInterface() {
    mnuFile->setTitle(Tr("File"));
    mnuImage->setTitle(Tr("Image"));
    TranslateEditParts();
    mnuView->setTitle(Tr("View"));
    mnuHelp->setTitle(Tr("Help"));

    const std::pair<QAction*, const char*> plain[] = {
        {ActionExit, "Exit"},
        {ActionTurnRight, "Rotate Right"},
        {ActionTurnLeft, "Rotate Left"},
        {ActionTurnNone, "None"},
        {ActionRotate0, "Rotate"},
        {ActionExportAdjustments, "Backup All Adjustments..."},
    };
    for (const auto& [action, key] : plain) action->setText(Tr(key));
    // The dots are appended after translation, so the key stays the plain word that the crop
    // button's hint also uses.
    ActionCrop->setText(Tr("Crop") + "...");
    ActionExportAllToFolder->setText(Tr("Export Marked Photos") + "...");

    // Each of these parts owns its texts and renames its own actions and menus.
    fBrowser->Retranslate();
    fViewCommands->Retranslate();
    fInspectCommands->Retranslate();
    fLanguageMenu->Retranslate();
    fUpdateCommand->Retranslate();

    btTurnLeft->setToolTip(Tr("Rotate Left"));
    btTurnRight->setToolTip(Tr("Rotate Right"));
    btCrop->setToolTip(Tr("Crop") + "...");
    // The hint is assembled from separately translated words, for example Auto-Enhance (General).
    btAutoEnhance1->setToolTip(Tr("Auto-Enhance") + " (" + Tr("General") + ")");
    btAutoEnhance2->setToolTip(Tr("Auto-Enhance") + " (" + Tr("Tone Mapping") + ")");
    btAutoEnhance3->setToolTip(Tr("Auto-Enhance") + " (" + Tr("White Balance") + ")");
    btResetAllAdjustments->setToolTip(Tr("Reset All Adjustments"));

    // The RAW category's caption belongs to the window, its controls to RAWPanel.
    catpanRAW->SetCaption(Tr("RAW"));
    LiveHistogram->Retranslate();
    RAWPanel->TranslateInterface();
    AdjustmentPanel->TranslateInterface();

    // Hints stay up for seven seconds.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->toolTip().isEmpty()) w->setToolTipDuration(7000);

    // Last, so the title and the control states are rebuilt with the new texts in place.
    UpdateTitle();
    UpdateControlsState();
}

// The main window's own actions, its parts laid out, and the menu, built once at creation.
#include <QActionGroup>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/app/mainform.h"
#include "gui/app/titlestrip.h"
#include "gui/app/viewcommands.h"
#include "gui/app/windowaction.h"
#include "gui/browse/browser.h"
#include "gui/i18n/languagemenu.h"
#include "gui/inspect/inspectcommands.h"
#include "gui/photo/livehistogram.h"
#include "gui/photo/openphoto.h"
#include "gui/update/updatecommand.h"
#include "gui/widgets/categorypanel.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/toolbutton.h"

namespace {

// Each separator is a fixed 24 px vertical line between groups of the tool strip; it is owned by
// the given parent, so no one deletes it by hand.
QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet("color: #4d4844;");
    line->setFixedHeight(24);
    return line;
}

}  // namespace

// The constructor runs this first, so every action made here already exists when CreateMenu places
// it and when UpdateControlsState enables it.
void TMainForm::CreateActions() {
    ActionExportAllToFolder = WindowAction(this, "ActionExportAllToFolder", "Export Marked Photos...", QKeySequence("Ctrl+Alt+E"));
    ActionExportAdjustments = WindowAction(this, "ActionExportAdjustments", "Backup All Adjustments...");
    ActionExit = WindowAction(this, "ActionExit", "Exit", QKeySequence("Alt+F4"));
    ActionTurnNone = WindowAction(this, "ActionTurnNone", "None");
    ActionTurnLeft = WindowAction(this, "ActionTurnLeft", "Rotate Left");
    ActionTurnRight = WindowAction(this, "ActionTurnRight", "Rotate Right");
    // A QActionGroup is exclusive by default, so checking one of the three turn actions unchecks
    // the other two.
    TurnGroup = new QActionGroup(this);
    for (QAction* a : {ActionTurnNone, ActionTurnLeft, ActionTurnRight}) {
        a->setCheckable(true);
        TurnGroup->addAction(a);
    }
    ActionTurnNone->setChecked(true);
    ActionCrop = WindowAction(this, "ActionCrop", "Crop...");
}

// Photo is still null when this runs, because the constructor calls CreatePhotoParts later. The
// lambdas below only read Photo when they are called, so they must not be called before it is set.
// NewImageView is made first because the view and inspection commands take it.
void TMainForm::CreateParts() {
    NewImageView = new TImageView(this);
    NewImageView->setObjectName("NewImageView");
    TBrowser::TLinks links;
    links.mayLeavePhoto = [this] { return Photo->SaveBeforeLeaving(); };
    fBrowser = new TBrowser(this, std::move(links));
    fViewCommands = new TViewCommands(this, NewImageView);
    fViewCommands->hasPhotos = [this] { return fBrowser->ImageCount() > 0; };
    fInspectCommands = new TInspectCommands(this, NewImageView, [this]() -> const TIOParams& { return Photo->Params(); });
    fLanguageMenu = new TLanguageMenu(this);
    fUpdateCommand = new TUpdateCommand(this);
}

// This needs ActionMainMenuBar1, which CreateLayout takes from the title strip, so the constructor
// calls CreateLayout before this. mnuImage must also exist before CreateEditParts inserts the Edit
// menu ahead of it.
void TMainForm::CreateMenu() {
    QMenuBar* bar = ActionMainMenuBar1;
    mnuFile = bar->addMenu("File");
    mnuFile->addAction(fBrowser->OpenFolderAction());
    mnuFile->addSeparator();
    mnuFile->addAction(ActionExportAllToFolder);
    mnuFile->addSeparator();
    mnuFile->addAction(ActionExportAdjustments);
    mnuFile->addSeparator();
    fViewCommands->FillFileMenu(mnuFile);
    mnuFile->addSeparator();
    mnuFile->addAction(ActionExit);

    mnuImage = bar->addMenu("Image");
    mnuRotate = mnuImage->addMenu("Rotate");
    // Enabling or disabling this action in UpdateControlsState greys out the whole Rotate submenu.
    ActionRotate0 = mnuRotate->menuAction();  // the submenu's own action
    ActionRotate0->setObjectName("ActionRotate0");
    mnuRotate->addAction(ActionTurnNone);
    mnuRotate->addAction(ActionTurnLeft);
    mnuRotate->addAction(ActionTurnRight);
    mnuImage->addAction(ActionCrop);
    mnuImage->addSeparator();
    // This indexes three actions, so Actions() must return at least three. The first two share a
    // group and the third sits after a separator.
    const std::vector<QAction*> inspection = fInspectCommands->Actions();
    mnuImage->addAction(inspection[0]);
    mnuImage->addAction(inspection[1]);
    mnuImage->addSeparator();
    mnuImage->addAction(inspection[2]);

    mnuView = bar->addMenu("View");
    mnuView->addAction(fBrowser->RefreshAction());
    mnuView->addSeparator();
    fViewCommands->FillViewMenu(mnuView);
    mnuView->addSeparator();
    mnuView->addMenu(fLanguageMenu->Menu());

    mnuHelp = bar->addMenu("Help");
    fViewCommands->FillHelpMenu(mnuHelp, fUpdateCommand->Action());

    // Named, so that tests find them.
    mnuFile->setObjectName("mnuFile");
    mnuImage->setObjectName("mnuImage");
    mnuRotate->setObjectName("mnuRotate");
    mnuView->setObjectName("mnuView");
    mnuHelp->setObjectName("mnuHelp");
}

// The result is a title strip above a vertical splitter. Its top part is a horizontal splitter
// (browser, centre, adjustments) and its bottom part is the strip and status panel. CreateToolbar,
// CreateAdjustmentPanels and CreateBottomPanel each run once their parent widget exists.
void TMainForm::CreateLayout() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    TitleBarPanel1 = new TTitleStrip(central);
    TitleBarPanel1->setObjectName("TitleBarPanel1");
    ActionMainMenuBar1 = TitleBarPanel1->MenuBar();
    ActionMainMenuBar1->setObjectName("ActionMainMenuBar1");
    column->addWidget(TitleBarPanel1);

    SplitterBottom = new QSplitter(Qt::Vertical, central);
    SplitterBottom->setObjectName("SplitterBottom");
    SplitterBottom->setHandleWidth(3);
    // Non-collapsible children keep a drag on a splitter handle from shrinking any panel to
    // nothing.
    SplitterBottom->setChildrenCollapsible(false);
    column->addWidget(SplitterBottom, 1);

    SplitterMain = new QSplitter(Qt::Horizontal, SplitterBottom);
    SplitterMain->setObjectName("SplitterMain");
    SplitterMain->setHandleWidth(3);
    SplitterMain->setChildrenCollapsible(false);

    SplitterMain->addWidget(fBrowser->LeftPanel());

    panelCenter = new QWidget(SplitterMain);
    panelCenter->setObjectName("panelCenter");
    auto* centre = new QVBoxLayout(panelCenter);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    CreateToolbar();
    centre->addWidget(panelToolbar);
    // The view was created with the window as parent in CreateParts and moves here into the centre
    // column.
    NewImageView->setParent(panelCenter);
    centre->addWidget(NewImageView, 1);
    SplitterMain->addWidget(panelCenter);

    panelRight = new QWidget(SplitterMain);
    panelRight->setObjectName("panelRight");
    auto* right = new QVBoxLayout(panelRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(1);
    LiveHistogram = new TLiveHistogram(panelRight);
    right->addWidget(LiveHistogram);
    CategoryPanelGroup1 = new TCategoryPanelGroup(panelRight);
    CategoryPanelGroup1->setObjectName("CategoryPanelGroup1");
    right->addWidget(CategoryPanelGroup1);
    CreateAdjustmentPanels();
    // UpdateControlsState enables it only when photos are listed and the view's bitmap is not
    // empty.
    panelRight->setEnabled(false);  // until the first photo has loaded
    SplitterMain->addWidget(panelRight);

    // Only the centre takes extra width when the window is resized, so the side panels keep their
    // widths.
    SplitterMain->setStretchFactor(0, 0);
    SplitterMain->setStretchFactor(1, 1);
    SplitterMain->setStretchFactor(2, 0);
    // The design widths are 329 + 697 + 269 = 1295. ApplyPanelSizes replaces them at the first
    // show with the stored left width and kRightWidth, giving the centre the rest.
    SplitterMain->setSizes({329, 1295 - 329 - 269, 269});
    SplitterBottom->addWidget(SplitterMain);

    CreateBottomPanel();
    SplitterBottom->addWidget(panelBottom);
    SplitterBottom->setStretchFactor(0, 1);
    SplitterBottom->setStretchFactor(1, 0);
    // At design size the top part gets 800 − 38 − 120 = 642 and the bottom panel gets 120, the
    // same as fGridHeight's initial value. ApplyPanelSizes recomputes both at the first show.
    SplitterBottom->setSizes({800 - 38 - 120, 120});

    setCentralWidget(central);
    fViewCommands->SetChrome({fBrowser->LeftPanel(), panelToolbar, panelRight, panelBottom, TitleBarPanel1});
}

// panelCenter must already exist, since the strip is created as its child.
void TMainForm::CreateToolbar() {
    panelToolbar = new QWidget(panelCenter);
    panelToolbar->setObjectName("panelToolbar");
    panelToolbar->setFixedHeight(40);
    // A narrow window clips the tool strip rather than squeezing the side panels.
    panelToolbar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(panelToolbar);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    btTurnLeft = ToolButton(panelToolbar, "btTurnLeft", "rotateleft", true);
    btTurnRight = ToolButton(panelToolbar, "btTurnRight", "rotateright", true);
    btCrop = ToolButton(panelToolbar, "btCrop", "crop", true);
    btAutoEnhance1 = ToolButton(panelToolbar, "btAutoEnhance1", "enhance1", true);
    btAutoEnhance2 = ToolButton(panelToolbar, "btAutoEnhance2", "enhance2", true);
    btAutoEnhance3 = ToolButton(panelToolbar, "btAutoEnhance3", "enhance3", true);
    btResetAllAdjustments = ToolButton(panelToolbar, "btResetAllAdjustments", "reset", false);
    btBeforeAfter = ToolButton(panelToolbar, "btBeforeAfter", "beforeafter", true);
    // modes[1] is checked below, so ModeButtons must return at least two buttons.
    const std::vector<QToolButton*> modes = fViewCommands->ModeButtons();

    // Zoom, scroll and crop are one radio group; scroll is down at start.
    auto* group = new QButtonGroup(panelToolbar);
    group->setExclusive(true);
    for (QToolButton* b : modes) group->addButton(b);
    group->addButton(btCrop);
    modes[1]->setChecked(true);

    // This is a generic lambda, so it takes the browser's vectors as well as the brace lists
    // below.
    auto add = [&](const auto& widgets) {
        for (QWidget* w : widgets) row->addWidget(w);
    };
    add(fBrowser->NavigationButtons());
    row->addWidget(Separator(panelToolbar));
    add(fBrowser->MarkButtons());
    row->addWidget(Separator(panelToolbar));
    add(modes);
    row->addWidget(fViewCommands->ZoomBox());
    row->addWidget(Separator(panelToolbar));
    add(std::initializer_list<QWidget*>{btTurnLeft, btTurnRight, btCrop});
    row->addWidget(Separator(panelToolbar));
    add(std::initializer_list<QWidget*>{btAutoEnhance1, btAutoEnhance2, btAutoEnhance3});
    row->addWidget(Separator(panelToolbar));
    row->addWidget(btBeforeAfter);
    // The stretch pushes the reset button to the far right of the strip.
    row->addStretch(1);
    row->addWidget(btResetAllAdjustments);
}

// The minimum height of 60 keeps the strip usable when the bottom splitter is dragged down.
void TMainForm::CreateBottomPanel() {
    panelBottom = new QWidget(SplitterBottom);
    panelBottom->setObjectName("panelBottom");
    panelBottom->setMinimumHeight(60);
    auto* layout = new QVBoxLayout(panelBottom);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fBrowser->Strip(), 1);

    panelStatus = new QWidget(panelBottom);
    panelStatus->setObjectName("panelStatus");
    panelStatus->setFixedHeight(25);
    auto* status = new QHBoxLayout(panelStatus);
    status->setContentsMargins(6, 0, 6, 0);
    status->setSpacing(12);
    // UpdateControlsState fills this with the shown photo's size and bit count, or clears it when
    // nothing is listed or the picture is empty.
    lblImageInfo = new QLabel(panelStatus);
    lblImageInfo->setObjectName("lblImageInfo");
    // What the user must know about the open photo: damaged, or its adjustments unsaved.
    lblPhotoNote = new QLabel(panelStatus);
    lblPhotoNote->setObjectName("lblPhotoNote");
    lblPhotoNote->setStyleSheet("color: #f0a848;");
    lblPhotoNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long reason never widens the window
    // The export progress bar and the cancel button both start hidden.
    ProgressBarExport = new QProgressBar(panelStatus);
    ProgressBarExport->setObjectName("ProgressBarExport");
    ProgressBarExport->setFixedWidth(200);
    ProgressBarExport->setMaximumHeight(14);
    ProgressBarExport->setTextVisible(false);
    ProgressBarExport->hide();
    SpeedButton62 = ToolButton(panelStatus, "SpeedButton62", "cancel", false);
    SpeedButton62->setFixedSize(22, 22);
    SpeedButton62->setIconSize(QSize(14, 14));
    SpeedButton62->hide();
    status->addWidget(lblImageInfo);
    status->addWidget(fBrowser->MarkedCountLabel());
    // The note and the stretch after it share the spare width, so the progress bar and cancel
    // button stay at the right edge.
    status->addWidget(lblPhotoNote, 1);
    status->addStretch(1);
    status->addWidget(ProgressBarExport);
    status->addWidget(SpeedButton62);
    layout->addWidget(panelStatus);
}

// The wiring of the window's parts to each other: the browser to the open photo and
// the status line, the view commands to the window, and the window's own commands.
#include <QAction>
#include <QSplitter>

#include "gui/app/mainform.h"
#include "gui/app/titlestrip.h"
#include "gui/app/viewcommands.h"
#include "gui/browse/browser.h"
#include "gui/i18n/languagemenu.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/photo/openphoto.h"
#include "gui/widgets/imageview.h"

void TMainForm::ConnectCommands() {
    connect(ActionExit, &QAction::triggered, this, &QWidget::close);
    connect(TitleBarPanel1, &TTitleStrip::DoubleClicked, this, &TMainForm::ToggleMaximized);
    connect(fViewCommands, &TViewCommands::FullScreenChanged, this, [this](bool fullScreen) {
        if (!fullScreen) FormResize();
    });
    connect(fViewCommands, &TViewCommands::SettingsChanged, this, &TMainForm::SaveSettingsInRegistry);
    connect(fViewCommands, &TViewCommands::ZoomFitted, this, &TMainForm::UpdateControlsState);
    connect(fLanguageMenu, &TLanguageMenu::LanguageChanged, this, &TMainForm::TranslateInterface);
    ConnectBrowsing();
    ConnectExport();
}

void TMainForm::ConnectBrowsing() {
    connect(fBrowser, &TBrowser::PhotoSelected, this, &TMainForm::OpenPhoto);
    connect(fBrowser, &TBrowser::StateChanged, this, &TMainForm::UpdateControlsState);
    connect(fBrowser, &TBrowser::FolderEmptied, this, [this] {
        strCaptionAdd_CardPrepare.clear();
        UpdateTitle();
    });
    connect(fBrowser, &TBrowser::SelectionChanging, this, [this] {
        if (NewImageView->HasSelection()) AdjustmentPanel->EndCropSelection();
    });
    // A drag moves the splitter many times: a failure goes to the status line, not a box each time.
    connect(SplitterBottom, &QSplitter::splitterMoved, this, [this] { Photo->SaveQuietly(); });
}

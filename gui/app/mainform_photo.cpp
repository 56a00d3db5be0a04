// The open photo and the RAW panel in the window: created, and wired to the view, the
// panels, the strip and the save points.
#include <QFileInfo>

#include "gui/app/mainform.h"
#include "gui/app/folders.h"
#include "gui/app/viewcommands.h"
#include "gui/browse/browser.h"
#include "gui/panel/rawpanel.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/photo/livehistogram.h"
#include "gui/photo/openphoto.h"
#include "gui/widgets/categorypanel.h"
#include "gui/widgets/histogrambox.h"
#include "gui/widgets/imageview.h"

// Builds the open photo from the window's view, the right panel group, the preview and RAW reload
// helpers and the adjustment panel, so AdjustmentPanel, fPreviewUpdate and fRAWReload must exist
// before this runs.
void TMainForm::CreatePhotoParts() {
    TOpenPhoto::TParts parts;
    parts.view = NewImageView;
    parts.panelGroup = panelRight;
    parts.previewUpdate = fPreviewUpdate.get();
    parts.rawReload = fRAWReload.get();
    parts.panel = AdjustmentPanel;
    Photo = new TOpenPhoto(SidecarFolder(), parts, this);
    Photo->setObjectName("Photo");
    // The RAW panel sits inside catpanRAW and edits the photo's parameters, so the photo has to be
    // created first.
    RAWPanel = new TRAWPanel(catpanRAW, Photo->Params());
    RAWPanel->setObjectName("RAWPanel");
    // Starts in the state ShowFor(false) gives; afterwards the photo's RAWPanelShown signal drives
    // the same call.
    RAWPanel->ShowFor(false);
    // Needs both Photo and RAWPanel, which is why it comes last.
    ConnectPhoto();
}

void TMainForm::ConnectPhoto() {
    connect(RAWPanel, &TRAWPanel::RAWSettingsChanged, Photo, &TOpenPhoto::MarkRAWSettingsChanged);
    connect(Photo, &TOpenPhoto::RAWPanelShown, RAWPanel, &TRAWPanel::ShowFor);
    connect(Photo, &TOpenPhoto::RAWOptionsLoaded, RAWPanel, &TRAWPanel::UpdateRAWPanel);
    connect(Photo, &TOpenPhoto::TitlePrefixChanged, this, [this](const QString& prefix) {
        strCaptionAdd_CardPrepare = prefix;
        UpdateTitle();
    });
    // Shared by a successful and a failed open, so the zoom box and the controls are refreshed in
    // either case.
    auto loaded = [this] {
        ImageIsLoadedAndUpdated = true;
        fViewCommands->ZoomFeedback();
        UpdateControlsState();
    };
    connect(Photo, &TOpenPhoto::Opened, this, loaded);
    connect(Photo, &TOpenPhoto::OpenFailed, this, loaded);
    // The photo asks the browser for the files around a path through this callback.
    Photo->Neighbours = [this](const QString& path) { return fBrowser->Neighbours(path); };
    connect(Photo, &TOpenPhoto::NoteChanged, this, [this](const QString& note) {
        lblPhotoNote->setText(note);
        lblPhotoNote->setToolTip(note);
    });
    connect(Photo, &TOpenPhoto::AdjustmentsSaved, fBrowser, &TBrowser::SetEdited);
    connect(Photo, &TOpenPhoto::DevelopedCounted, LiveHistogram, &TLiveHistogram::ShowCounts);
    // A re-decode may change the photo's size (half size, the embedded preview).
    fRAWReload->OnCompleted = [this] {
        ImageIsLoadedAndUpdated = true;
        UpdateControlsState();
    };
}


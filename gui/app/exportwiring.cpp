// Creates the export's parts (the output dialog, the run of the marked photos, the
// adjustments backup) and gives them what they need from the window.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QToolButton>

#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "gui/browse/browser.h"
#include "engine/effects/effectslist.h"
#include "gui/export/adjustmentsbackup.h"
#include "gui/export/exportmarked.h"
#include "gui/export/folderformatdialog.h"
#include "gui/i18n/messages.h"
#include "gui/photo/openphoto.h"
#include "gui/widgets/imageview.h"

// The lambdas capture this and are only called later by the export and the backup, so the form
// must outlive ExportMarkedPhotos and AdjustmentsBackup, which it holds in unique_ptr members.
void TMainForm::ConnectExport() {
    FormFolderAndFormatSelection = new TFormFolderAndFormatSelection(this);

    // The open photo's sidecars are brought up to date before the run reads them.

    TExportWindow w;
    w.markedPhotos = [this] {
        std::vector<TMarkedPhoto> marked;
        for (const auto& [index, path] : fBrowser->MarkedPhotos()) marked.push_back({index, path});
        return marked;
    };
    w.openPhotoSize = [this] {
        TIEBitmap& shown = NewImageView->IEBitmap();
        // When an enabled effects chain holds an original bitmap, the size reported is the
        // original's rather than the displayed bitmap's.
        if (HasEffectsChain(shown) && EffectsChain_Enabled(shown) && EffectsChain(shown).HasOriginalBitmap()) {
            const TIEBitmap& original = EffectsChain(shown).OriginalBitmap();
            return QSize(original.Width(), original.Height());
        }
        return QSize(shown.Width(), shown.Height());
    };
    // The run closes the photo: when its adjustments cannot be written, it does not start.
    w.saveOpenPhoto = [this] {
        // Any std::exception from the save is shown to the user and turned into false, which keeps
        // the run from starting.
        try {
            Photo->SaveAdjustmentsOfCurrentPhoto();
            return true;
        } catch (const std::exception& e) {
            ShowPlainMessage(QMessageBox::Critical, QString::fromStdString(e.what()));
            return false;
        }
    };
    w.closeOpenPhoto = [this] {
        fBrowser->ClearSelection();
        Photo->Close();
        UpdateControlsState();
    };
    w.selectPhoto = [this](int index, bool open) { fBrowser->SelectPhoto(index, open); };
    // While running, the right panel, the browser and both export actions are disabled.
    // UpdateControlsState runs only when the run ends, to bring the controls back in line with the
    // window's state.
    w.setRunning = [this](bool running) {
        panelRight->setEnabled(!running);
        fBrowser->SetBusy(running);
        ActionExportAllToFolder->setEnabled(!running);
        ActionExportAdjustments->setEnabled(!running);
        if (running) {
            NewImageView->setCursor(Qt::WaitCursor);
        } else {
            NewImageView->unsetCursor();
            UpdateControlsState();
        }
    };
    w.recentFolder = [this] { return fSaveFile_RecentFolder; };
    w.storeRecentOutput = [this](const QString& folder, const QString& extension) {
        fSaveFile_RecentFolder = folder;
        fSaveFile_RecentExtension = extension;
        // The chosen folder and extension are persisted at once through SaveSettingsInRegistry.
        SaveSettingsInRegistry();
    };
    w.sidecarFolder = SidecarFolder();
    // Format parameters are kept in a file beside the settings file, under SettingsFolder().
    w.formatParamsPath = SettingsFolder() + "/formatparams.dt";
    w.statusLabel = lblImageInfo;
    w.progressBar = ProgressBarExport;
    w.cancelButton = SpeedButton62;
    // w is moved in here, so all of its fields must be set before this line.
    ExportMarkedPhotos = std::make_unique<TExportMarkedPhotos>(*FormFolderAndFormatSelection, std::move(w), this);
    ExportMarkedPhotos->setObjectName("ExportMarkedPhotos");
    connect(ActionExportAllToFolder, &QAction::triggered, this,
            [this] { ExportMarkedPhotos->ActionExportAllToFolderExecute(); });

    AdjustmentsBackup = std::make_unique<TAdjustmentsBackup>(TBackupWindow{SidecarFolder(), [this] {
        // A failure stops the backup with its reason.
        if (!Photo->SaveAdjustmentsOfCurrentPhoto()) Photo->Reopen();
    }, {}}, this);
    connect(ActionExportAdjustments, &QAction::triggered, this,
            [this] { AdjustmentsBackup->ActionExportAdjustmentsExecute(); });
}

// Creates the export's parts (the output dialog, the run of the marked photos, the
// adjustments backup) and gives them what they need from the window.
#include <QApplication>
#include <QSignalBlocker>

#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "engine/effects/effectslist.h"
#include "gui/export/adjustmentsbackup.h"
#include "gui/export/exportmarked.h"
#include "gui/export/folderformatdialog.h"
#include "gui/i18n/messages.h"
#include "gui/photo/openphoto.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"

void TMainForm::ConnectExport() {
    FormFolderAndFormatSelection = new TFormFolderAndFormatSelection(this);

    // The open photo's sidecars are brought up to date before the run reads them.

    TExportWindow w;
    w.markedPhotos = [this] {
        std::vector<TMarkedPhoto> marked;
        for (int i = 0; i < FolderThumbView1->ImageCount(); ++i)
            if (FolderThumbView1->Checked(i)) marked.push_back({i, FolderThumbView1->ImageFileName(i)});
        return marked;
    };
    w.openPhotoSize = [this] {
        TIEBitmap& shown = NewImageView->IEBitmap();
        if (HasEffectsChain(shown) && EffectsChain_Enabled(shown) && EffectsChain(shown).HasOriginalBitmap()) {
            const TIEBitmap& original = EffectsChain(shown).OriginalBitmap();
            return QSize(original.Width(), original.Height());
        }
        return QSize(shown.Width(), shown.Height());
    };
    // The run closes the photo: when its adjustments cannot be written, it does not start.
    w.saveOpenPhoto = [this] {
        try {
            Photo->SaveAdjustmentsOfCurrentPhoto();
            return true;
        } catch (const std::exception& e) {
            ShowPlainMessage(QMessageBox::Critical, QString::fromStdString(e.what()));
            return false;
        }
    };
    w.closeOpenPhoto = [this] {
        FolderThumbView1->clearSelection();
        Photo->Close();
        UpdateControlsState();
    };
    w.selectPhoto = [this](int index, bool open) {
        if (open) {
            {
                const QSignalBlocker quiet(FolderThumbView1);
                FolderThumbView1->clearSelection();
            }
            FolderThumbView1->SetSelectedIndex(index);
            return;
        }
        // Highlighted only: the photo is not opened while the run writes it.
        const QSignalBlocker quiet(FolderThumbView1);
        FolderThumbView1->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        FolderThumbView1->scrollToItem(FolderThumbView1->item(index));
        FolderThumbView1->viewport()->update();
    };
    w.setRunning = [this](bool running) {
        panelRight->setEnabled(!running);
        IEFolderTree1->setEnabled(!running);
        ActionExportAllToFolder->setEnabled(!running);
        ActionExportAdjustments->setEnabled(!running);
        if (running) {
            NewImageView->setCursor(Qt::WaitCursor);
            FolderThumbView1->setCursor(Qt::WaitCursor);
        } else {
            NewImageView->unsetCursor();
            FolderThumbView1->unsetCursor();
            UpdateControlsState();
        }
    };
    w.recentFolder = [this] { return fSaveFile_RecentFolder; };
    w.storeRecentOutput = [this](const QString& folder, const QString& extension) {
        fSaveFile_RecentFolder = folder;
        fSaveFile_RecentExtension = extension;
        SaveSettingsInRegistry();
    };
    w.sidecarFolder = SidecarFolder();
    w.formatParamsPath = SettingsFolder() + "/formatparams.dt";
    w.statusLabel = lblImageInfo;
    w.progressBar = ProgressBarExport;
    w.cancelButton = SpeedButton62;
    ExportMarkedPhotos = std::make_unique<TExportMarkedPhotos>(*FormFolderAndFormatSelection, std::move(w));
    connect(ActionExportAllToFolder, &QAction::triggered, this,
            [this] { ExportMarkedPhotos->ActionExportAllToFolderExecute(); });

    AdjustmentsBackup = std::make_unique<TAdjustmentsBackup>(TBackupWindow{SidecarFolder(), [this] {
        // A failure stops the backup with its reason.
        if (!Photo->SaveAdjustmentsOfCurrentPhoto()) Photo->Reopen();
    }, {}});
    connect(ActionExportAdjustments, &QAction::triggered, this,
            [this] { AdjustmentsBackup->ActionExportAdjustmentsExecute(); });
}

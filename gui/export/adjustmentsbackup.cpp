/*
 * Backs up the sidecar folder into a folder the user picks, in a fixed order: a warning question,
 * the pick, a check that the target lies outside the sidecar folder, a question before replacing
 * an existing backup, then the save of the open photo and the copy. Each refusal returns before
 * anything is written, and any exception from creating the folder, saving or copying ends as a
 * single error message.
 */
#include "gui/export/adjustmentsbackup.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

#include "engine/export/backup.h"
#include "gui/i18n/messages.h"
#include "engine/i18n/textformat.h"
#include "gui/i18n/tr.h"

namespace {

QString Format(const char* text, const QString& arg) {
    return QString::fromStdString(FormatText(Translate(text), {arg.toStdString()}));
}

QString PickWithSystemDialog(const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start, QFileDialog::ShowDirsOnly);
}

}  // namespace

TAdjustmentsBackup::TAdjustmentsBackup(TBackupWindow window, QObject* parent) : QObject(parent), fWindow(std::move(window)) {
    setObjectName("AdjustmentsBackup");
    // Without a picker from the window, the system dialog is used, parented to the active window.
    if (!fWindow.pickFolder) fWindow.pickFolder = PickWithSystemDialog;
}

void TAdjustmentsBackup::ActionExportAdjustmentsExecute() {
    const QString question =
        Tr("You do not need to back up adjustments every time you edit a photo. Adjustments are saved automatically "
           "and reapplied to the photo.") +
        "\r\n\r\n" +
        Tr("Only back up adjustments if you want to continue your work on another computer or after reinstalling "
           "Windows. Continue?");
    // Any answer but Yes, closing the box included, ends the command here.
    if (ShowTranslatedMessage(question, TMsgDlgType::mtWarning, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;

    const QString picked = fWindow.pickFolder(Tr("Select a folder for the adjustments backup"),
                                              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // An empty result is a cancel, and a path that is not an existing folder is ignored the same
    // way; BackupTarget then gives the backup folder within the pick.
    if (picked.isEmpty() || !QFileInfo(picked).isDir()) return;
    const QString target = QString::fromStdString(BackupTarget(picked.toStdString()));

    // A backup inside the folder being copied is refused.
    if (IsInsideSidecarFolder(fWindow.sidecarFolder.toStdString(), target.toStdString())) {
        ShowTranslatedMessage(Tr("Please select a folder outside the current ZOV folder."), TMsgDlgType::mtWarning,
                              QMessageBox::Ok);
        return;
    }
    // Only an existing target brings the replace question; any answer but Yes stops here.
    if (QFileInfo(target).isDir() &&
        ShowTranslatedMessage(Tr("An ZOV folder already exists in the selected location. Replace it?"),
                              TMsgDlgType::mtWarning, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;

    try {
        // The sidecar folder is made if missing, so the save and the copy have a place; a failure
        // is thrown to reach the same error message as the others.
        if (!QDir().mkpath(fWindow.sidecarFolder))
            throw std::runtime_error(Translate("Unable to create directory:") + " " +
                                     fWindow.sidecarFolder.toStdString());
        // The open photo's latest adjustments reach the folder before the copy reads it.
        fWindow.saveOpenPhoto();
        BackupSidecarFolder(fWindow.sidecarFolder.toStdString(), target.toStdString());
    } catch (const std::exception& e) {
        ShowTranslatedMessage(Format("Unable to back up adjustments: %s", QString::fromStdString(e.what())),
                              TMsgDlgType::mtError, QMessageBox::Ok);
        return;
    }
    // Names the backup and the folder its files are copied back into to restore them.
    ShowTranslatedMessage(Format("The adjustments backup was created successfully in: %s", target) + "\r\n\r\n" +
                              Format("To restore these adjustments later, copy all files from that folder to: %s",
                                     fWindow.sidecarFolder),
                          TMsgDlgType::mtInformation, QMessageBox::Ok);
}

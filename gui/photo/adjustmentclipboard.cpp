/*
 * Copies the open photo's adjustments into a snapshot kept here and writes them into other photos'
 * sidecars. Copy asks through the paste dialog which adjustments to take, starting from the last
 * choice. CopySelection keeps the view's chain, the source file name and, for a RAW photo, its RAW
 * options. Paste needs an earlier copy and a set Targets. It saves the open photo first when that
 * photo is a target, writes each target in turn, opens the open photo again, and names every photo
 * that failed.
 */
#include "gui/photo/adjustmentclipboard.h"

#include <QFileInfo>
#include <QMessageBox>

#include "engine/effects/effectslist.h"
#include "engine/effects/programslots.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/tr.h"
#include "gui/photo/pastedialog.h"
#include "gui/photo/openphoto.h"
#include "engine/photo/photokey.h"
#include "gui/widgets/imageview.h"

TAdjustmentClipboard::TAdjustmentClipboard(TOpenPhoto* photo, QWidget* dialogParent, QObject* parent)
    : QObject(parent), fPhoto(photo), fDialogParent(dialogParent) {}

TAdjustmentClipboard::~TAdjustmentClipboard() = default;

void TAdjustmentClipboard::Copy() {
    if (fPhoto->CurrentFileMD5Hash().isEmpty()) return;  // no photo open
    TPasteDialog dialog(fDialogParent);
    dialog.SetSelection(fSelection);
    if (dialog.exec() != QDialog::Accepted) return;
    CopySelection(dialog.Selection());
}

void TAdjustmentClipboard::CopySelection(const TPasteSelection& selection) {
    const TImageView* view = fPhoto->View();
    if (fPhoto->CurrentFileMD5Hash().isEmpty() || !view) return;
    // The snapshot starts empty, and only an enabled chain is copied into it, so a photo with
    // nothing applied still gives a full set of slots.
    auto source = std::make_unique<TIEImageEffectsList>();
    TIEBitmap& bitmap = const_cast<TImageView*>(view)->IEBitmap();
    if (HasEffectsChain(bitmap) && EffectsChain_Enabled(bitmap)) source->Assign(EffectsChain(bitmap), false);
    PrepareEffectsChain(*source);  // a chain without slots copies switched-off ones
    fSource = std::move(source);
    fSourceFile = fPhoto->Params().FileName;  // the crop is scaled from its size
    fHasRAW = fPhoto->CurrentFileIsRAW();
    // Cleared on every copy, so RAW options from an earlier RAW source never travel with a copy
    // from a non-RAW photo.
    fRAW = TIOParams();
    if (fHasRAW) AssignRAWOptions(fRAW, fPhoto->Params());
    fSelection = selection;
    emit CopyChanged();
}

QStringList TAdjustmentClipboard::Paste() {
    QStringList failed;
    if (!fSource || !Targets) return failed;
    const QStringList targets = Targets();
    if (targets.isEmpty()) return failed;
    // The open photo's own edits go to its sidecar first, so that the paste keeps them.
    const QString open = QString::fromStdString(fPhoto->Params().FileName);
    const bool openIsTarget = !fPhoto->CurrentFileMD5Hash().isEmpty() && targets.contains(open);
    // When they cannot be written (the box says why) nothing is pasted: the paste
    // would write the sidecar without them.
    if (openIsTarget && !fPhoto->SaveAtTrigger()) return targets;

    const TSidecarStore& store = fPhoto->Sidecars();
    for (const QString& target : targets) {
        try {
            // A null RAW pointer tells the engine to leave the target's RAW options alone.
            PasteAdjustmentsToPhoto(store, target.toStdString(), *fSource, fHasRAW ? &fRAW : nullptr, fSelection,
                                    fSourceFile);
            const std::string key = GetFileMD5Hash(target.toStdString());
            // Edited is true only when the sidecar file exists after the write.
            emit AdjustmentsSaved(target, QFileInfo::exists(QString::fromStdString(store.AdjustmentPath(key))));
        } catch (const std::exception&) {
            failed << target;
        }
    }
    // Reopened after every target is tried, even when some failed.
    if (openIsTarget) fPhoto->Reopen();
    if (!failed.isEmpty()) {
        QStringList names;
        for (const QString& path : failed) names << QFileInfo(path).fileName();
        ShowPlainMessage(QMessageBox::Critical,
                         Tr("The adjustments could not be written for these photos:") + "\n" + names.join("\n"));
    }
    return failed;
}

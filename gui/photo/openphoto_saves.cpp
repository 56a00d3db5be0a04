// The open photo's saves: what changed since its sidecars were read or written, the
// question when another program changed them meanwhile, the adjustments kept in memory
// when the sidecar folder cannot be written, and the save after the last edit.
#include <QFileInfo>
#include <filesystem>

#include "engine/base/stream.h"
#include "engine/effects/effectslist.h"
#include "gui/i18n/tr.h"
#include "gui/photo/openphoto.h"
#include "gui/photo/photomessages.h"
#include "gui/widgets/imageview.h"

namespace {

// Serializes the whole TIOParams record through a memory stream. The resulting bytes become
// changes.raw in PendingChanges, so the RAW sidecar always receives the full record rather than
// only the changed fields.
std::vector<uint8_t> RecordBytes(const TIOParams& params) {
    TIEMemoryStream s;
    params.SaveToStream(s);
    return s.Data();
}

}  // namespace

// Returns an empty set when no photo key exists or no view is open. The current adjustment bytes
// are compared with fSavedAdjustments, the copy last read or written. One case is not counted as a
// change: a damaged sidecar with an empty chain. There, bytes are empty and fDamagedAdjustments is
// set, so an empty record never overwrites the damaged file. RAW options count only for a RAW
// photo whose settings changed.
TPhotoSidecarChanges TOpenPhoto::PendingChanges() const {
    TPhotoSidecarChanges changes;
    if (fKey.isEmpty() || !fParts.view) return changes;
    const TIEBitmap& bitmap = fParts.view->IEBitmap();
    // EffectsChain needs a non-const bitmap, hence the const_cast. A bitmap without a chain passes
    // null to AdjustmentBytes.
    const TIEImageEffectsList* chain = HasEffectsChain(bitmap) ? &EffectsChain(const_cast<TIEBitmap&>(bitmap)) : nullptr;
    std::vector<uint8_t> bytes = AdjustmentBytes(chain);
    // A damaged sidecar stays until the photo is adjusted.
    if (bytes != fSavedAdjustments && !(fDamagedAdjustments && bytes.empty())) changes.adjustments = std::move(bytes);
    if (fIsRAW && fRAWSettingsChanged) changes.raw = RecordBytes(fParams);
    return changes;
}

// Makes the written bytes the new baseline for PendingChanges. Only the parts present in changes
// are reset, so a save of adjustments alone leaves fRAWSettingsChanged set.
void TOpenPhoto::MarkSaved(const TPhotoSidecarChanges& changes) {
    if (changes.adjustments) {
        fSavedAdjustments = *changes.adjustments;
        fDamagedAdjustments = false;
    }
    if (changes.raw) fRAWSettingsChanged = false;
}

// Returns true only for "Keep these". Save is also the default button.
bool TOpenPhoto::AskKeepOurs(const QString& photoPath) const {
    return ShowChoiceMessage(Formatted("The adjustments of \"%s\" were changed by another program since the photo "
                                       "was opened.",
                                       FileNameOf(photoPath)) +
                                 "\r\n\r\n" + Tr("Keep the adjustments shown here, or take those of the file?"),
                             TMsgDlgType::mtConfirmation,
                             {{QMessageBox::Save, Tr("Keep these")}, {QMessageBox::Discard, Tr("Take the file's")}},
                             QMessageBox::Save) == QMessageBox::Save;
}

// fSaving stays raised while SavePhotoSidecars may be showing the conflict question, so
// SaveQuietly postpones instead of saving again. On an exception, the flag is lowered and nothing
// is marked saved. Any outcome other than Written returns false, which makes SaveAtTrigger and
// SaveQuietly reopen the photo.
bool TOpenPhoto::SaveChanges(const TPhotoSidecarChanges& changes) {
    const std::string key = fKey.toStdString();
    const QString path = fPath;
    fSaving = true;
    TPhotoSaveOutcome outcome;
    try {
        outcome = SavePhotoSidecars(fStore, key, changes, fSeen, [&] { return AskKeepOurs(path); });
    } catch (...) {
        fSaving = false;
        throw;
    }
    fSaving = false;
    MarkSaved(changes);
    SetNote(DamageNote());
    // The flag tells listeners whether the adjustment sidecar file exists on disk after this save.
    emit AdjustmentsSaved(path, std::filesystem::exists(fStore.AdjustmentPath(key)));
    return outcome == TPhotoSaveOutcome::Written;
}

// Merges the current changes with any entry kept in memory for this photo. Current parts win, and
// kept parts fill the gaps. Take removes the entry, so a failed save puts it back before
// rethrowing. With nothing pending, it returns true without touching the disk.
bool TOpenPhoto::SaveAdjustmentsOfCurrentPhoto() {
    TPhotoSidecarChanges changes = PendingChanges();
    // Changes of this photo kept in memory when it was left go with it.
    std::optional<TUnsavedAdjustments> kept = fKey.isEmpty() ? std::nullopt : fUnsaved.Take(fKey.toStdString());
    if (kept) {
        if (!changes.adjustments) changes.adjustments = kept->changes.adjustments;
        if (!changes.raw) changes.raw = kept->changes.raw;
    }
    if (!changes.Any()) return true;
    try {
        return SaveChanges(changes);
    } catch (...) {
        if (kept) fUnsaved.Keep(std::move(*kept));
        throw;
    }
}

// Other photos kept in memory are written first. A false result from the save means the file's
// adjustments were taken, so the photo is reopened. Errors are shown in a box and yield false.
bool TOpenPhoto::SaveAtTrigger() {
    WriteKeptOthers();
    try {
        if (!SaveAdjustmentsOfCurrentPhoto()) Reopen();
        return true;
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
}

// On failure the user chooses. "Stay on the photo" is the default and returns false. "Leave it"
// moves the pending changes into fUnsaved, with the error text as the reason.
bool TOpenPhoto::SaveBeforeLeaving() {
    WriteKeptOthers();
    if (fKey.isEmpty()) return true;
    try {
        SaveAdjustmentsOfCurrentPhoto();  // the photo is left: files taken need no reopening
        return true;
    } catch (const std::exception& e) {
        const QString reason = QString::fromStdString(e.what());
        const bool leave =
            ShowChoiceMessage(Formatted("The adjustments of \"%s\" cannot be saved: %s", FileNameOf(fPath), reason) +
                                  "\r\n\r\n" +
                                  Tr("Stay on this photo, or leave it and keep its adjustments in memory until the "
                                     "program closes?"),
                              TMsgDlgType::mtWarning,
                              {{QMessageBox::Cancel, Tr("Stay on the photo")}, {QMessageBox::Ignore, Tr("Leave it")}},
                              QMessageBox::Cancel) == QMessageBox::Ignore;
        if (!leave) return false;
        KeepUnsaved(e.what());
        return true;
    }
}

// The autosave timer stops first so no quiet save runs while closing. A failure on the open photo
// is kept in memory, not shown. Each entry still unsaved yields one "file: reason" line for the
// caller.
QStringList TOpenPhoto::SaveBeforeClosing() {
    fAutosave.stop();
    const std::string open = fKey.toStdString();
    if (!open.empty()) {
        try {
            SaveAdjustmentsOfCurrentPhoto();
        } catch (const std::exception& e) {
            KeepUnsaved(e.what());
        }
    }
    // WriteKeptOthers sets the open photo's entry aside, so a failure just kept for it stays in
    // the returned list.
    WriteKeptOthers();  // the open photo was tried just now
    QStringList lines;
    for (const TUnsavedAdjustments& e : fUnsaved.Entries())
        lines << FileNameOf(QString::fromStdString(e.photoPath)) + ": " + QString::fromStdString(e.reason);
    return lines;
}

// Stores the pending changes together with fSeen and the reason. An earlier entry for this key
// fills the parts now absent, and nothing is stored when no part remains. MarkSaved then uses only
// the current changes, so the same edits are not counted as pending again.
void TOpenPhoto::KeepUnsaved(const std::string& reason) {
    const std::string key = fKey.toStdString();
    const TPhotoSidecarChanges changes = PendingChanges();
    TUnsavedAdjustments entry{key, fPath.toStdString(), changes, fSeen, reason};
    if (std::optional<TUnsavedAdjustments> kept = fUnsaved.Take(key)) {
        if (!entry.changes.adjustments) entry.changes.adjustments = kept->changes.adjustments;
        if (!entry.changes.raw) entry.changes.raw = kept->changes.raw;
    }
    if (entry.changes.Any()) fUnsaved.Keep(std::move(entry));
    MarkSaved(changes);
}

// The open photo's entry is taken out so that WriteAll writes only other photos, then put back. A
// conflict question names each photo by its own path.
void TOpenPhoto::WriteKeptOthers() {
    if (fUnsaved.Empty()) return;
    std::optional<TUnsavedAdjustments> own = fKey.isEmpty() ? std::nullopt : fUnsaved.Take(fKey.toStdString());
    fUnsaved.WriteAll(fStore, [this](const TUnsavedAdjustments& e) { return AskKeepOurs(QString::fromStdString(e.photoPath)); });
    if (own) fUnsaved.Keep(std::move(*own));
}

// Timer-driven save. While a save's question is open, fSaving is set and the timer is restarted to
// try later. Failures go to the note, not a box.
void TOpenPhoto::SaveQuietly() {
    if (fKey.isEmpty()) return;
    if (fSaving) {  // a save point's question is open: try once it is answered
        fAutosave.start();
        return;
    }
    try {
        if (!SaveAdjustmentsOfCurrentPhoto()) Reopen();
    } catch (const std::exception& e) {
        // No box every few seconds: the status line says it, the next save point asks.
        SetNote(Formatted("Adjustments not saved: %s", QString::fromStdString(e.what())));
    }
}

// Empty when the params report no damage. SaveChanges sets this note, which replaces an earlier
// "not saved" note.
QString TOpenPhoto::DamageNote() const {
    return fParams.DamageReason.empty() ? QString()
                                        : Formatted("Damaged photo: %s", QString::fromStdString(fParams.DamageReason));
}

// Emits only on a change, so repeated failures with the same text signal once.
void TOpenPhoto::SetNote(const QString& note) {
    if (note == fNote) return;
    fNote = note;
    emit NoteChanged(note);
}

#include "gui/photo/openphoto.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>
#include <filesystem>
#include <utility>

#include "gui/app/debounce.h"
#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/effects/effectslist.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/tr.h"
#include "engine/i18n/textformat.h"
#include "engine/imageio/imageio.h"
#include "gui/panel/rawpanel.h"
#include "gui/photo/adjustmentpanellink.h"
#include "engine/photo/rawreload.h"
#include "gui/widgets/bitmapimage.h"
#include "gui/widgets/imageview.h"

namespace {

// Holds the view's repaints while a photo is put together; one refresh at the end.
class THeldView {
public:
    explicit THeldView(TImageView& view) : fView(view) { fView.SetUpdatesHeld(true); }
    ~THeldView() { fView.SetUpdatesHeld(false); }

private:
    TImageView& fView;
};

void ShowError(const std::exception& e) { ShowPlainMessage(QMessageBox::Critical, QString::fromStdString(e.what())); }

QString FileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

QString Formatted(const char* key, const QString& a) {
    return QString::fromStdString(FormatText(Translate(key), {a.toStdString()}));
}
QString Formatted(const char* key, const QString& a, const QString& b) {
    return QString::fromStdString(FormatText(Translate(key), {a.toStdString(), b.toStdString()}));
}

std::vector<uint8_t> RecordBytes(const TIOParams& params) {
    TIEMemoryStream s;
    params.SaveToStream(s);
    return s.Data();
}

}  // namespace

TOpenPhoto::TOpenPhoto(const QString& sidecarFolder, const TParts& parts, QObject* parent)
    : QObject(parent), fStore(sidecarFolder.toStdString()), fParts(parts), fDecoder(sidecarFolder) {
    connect(&fDecoder, &TPhotoDecoder::Decoded, this, &TOpenPhoto::Handover);
    connect(&fRenderer, &TPreviewRenderer::Rendered, this, &TOpenPhoto::ShowPicture);
    connect(&fRenderer, &TPreviewRenderer::Failed, this,
            [](const QString& message) { ShowPlainMessage(QMessageBox::Critical, message); });
    fAutosave.setSingleShot(true);
    fAutosave.setInterval(2000);
    connect(&fAutosave, &QTimer::timeout, this, &TOpenPhoto::SaveQuietly);
}

TOpenPhoto::~TOpenPhoto() { EndBusy(); }

QString TOpenPhoto::AdjustmentSidecarPath() const {
    return fKey.isEmpty() ? QString() : QString::fromStdString(fStore.AdjustmentPath(fKey.toStdString()));
}

QString TOpenPhoto::RAWSidecarPath() const {
    return fKey.isEmpty() ? QString() : QString::fromStdString(fStore.RAWPath(fKey.toStdString()));
}

void TOpenPhoto::EndBusy() {
    if (!fBusy) return;
    fBusy = false;
    QApplication::restoreOverrideCursor();
}

void TOpenPhoto::Open(const QString& path) {
    ++fGeneration;
    fResetOpening = false;
    fFinishAfterReload = false;
    // Nothing of the photo being left is still to be rendered or decoded.
    fParts.previewUpdate->Cancel();
    fParts.rawReload->Cancel();
    fRenderer.Cancel();
    if (!fBusy) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        fBusy = true;
    }
    // A RAW photo develops with the automatic engine; set now, its decode uses it.
    if (IEIsRAWFileName(path.toStdString())) IESetCameraRawEngine(ieenAuto);
    fOpening = true;
    fDecoder.Want(path, fParams);
}

void TOpenPhoto::Handover(TDecodedPhotoPtr photo) {
    const int generation = ++fGeneration;
    fOpening = false;
    if (!fKey.isEmpty()) {
        // Adjustments made while the photo decoded belong to the photo being left.
        const TPhotoSidecarChanges changes = PendingChanges();
        try {
            if (changes.Any()) SaveChanges(changes);
        } catch (const std::exception& e) {
            // Kept in memory like those of a photo left on purpose, and said.
            KeepUnsaved(e.what());
            ShowError(e);
        }
    }
    TPutTogether step = TPutTogether::Failed;
    try {
        step = PutTogether(*photo);
    } catch (const std::exception& e) {
        if (generation == fGeneration) EndBusy();
        ShowError(e);
        return;
    }
    if (generation != fGeneration) return;  // a newer photo took over meanwhile
    if (step == TPutTogether::Reloading) {
        fOpening = true;  // the reload's end finishes the opening
        return;
    }
    EndOpening(step == TPutTogether::Opened, photo->path);
}

void TOpenPhoto::EndOpening(bool opened, const QString& path) {
    EndBusy();
    if (Neighbours) fDecoder.Prefetch(Neighbours(path), fParams);
    if (opened)
        emit Opened();
    else
        emit OpenFailed();
}

// The photo arrives in the view, in this order: the panel group enabled, the key and
// sidecar paths, the RAW test and RAW options, the chain from the adjustment sidecar,
// both timers stopped, the panels refreshed, the chain prepared, a RAW photo decoded
// with its own options, the full render, the title. The RAW decode runs off the GUI
// thread: the last steps then follow when it ends.
TOpenPhoto::TPutTogether TOpenPhoto::PutTogether(TDecodedPhoto& photo) {
    const int generation = fGeneration;
    TImageView& view = *fParts.view;
    TIEBitmap& bitmap = view.IEBitmap();
    TIEImageEffectsList& chain = EffectsChain(bitmap);
    {
        THeldView held(view);
        chain.IE_Reset(true);
        if (!photo.error.isEmpty()) {
            // An unreadable photo leaves the view empty. Nothing is open, so nothing is
            // saved for it (the photo left behind was saved when it was left).
            bitmap.Clear();
            Forget();
        } else {
            bitmap.SwapImage(photo.bitmap);
        }
    }
    if (!photo.error.isEmpty()) {
        view.BitmapReplaced();
        // The view says why it is empty (a file emptied, moved or deleted meanwhile).
        view.SetHint(photo.error);
        view.ShowHint(true);
        fReasonShown = true;
        SetNote(QString());
        if (std::exchange(fResetOpening, false))
            ShowTranslatedMessage(Tr("Error") + ": " + photo.error, TMsgDlgType::mtError, QMessageBox::Ok);
        emit TitlePrefixChanged(QString());
        return TPutTogether::Failed;
    }
    fResetOpening = false;
    if (fReasonShown) {
        view.ShowHint(false);
        fReasonShown = false;
    }

    fParts.panelGroup->setEnabled(true);
    fRAWSettingsChanged = false;
    {
        THeldView held(view);
        // The record of the new photo, with the RAW options in force until its own are set.
        TIOParams params = std::move(photo.params);
        CopyRAWOptions(params, fParams);
        fParams = std::move(params);
        fKey = QString::fromStdString(photo.key);
        fPath = photo.path;
        fDamagedAdjustments = false;
        const std::string key = photo.key;

        // The versions read now are the ones a later save must find unchanged.
        fSeen = TPhotoSidecarsSeen::Now(fStore, key);
        std::optional<TUnsavedAdjustments> kept = fUnsaved.Take(key);

        fIsRAW = photo.isRAW;
        if (fIsRAW) {
            fParams.SetDefaultRAWParameters();
            try {
                fStore.LoadRAWParameters(key, [&](TIEStream& s) { fParams.LoadFromStream(s); });
            } catch (const std::exception& e) {
                // The record is unchanged by a bad stream: the photo develops with the defaults.
                ShowError(e);
            }
            if (kept && kept->changes.raw) {
                // The options the photo was left with, not yet written.
                TIEMemoryStream s(*kept->changes.raw);
                fParams.LoadFromStream(s);
                fRAWSettingsChanged = true;
            }
        }
        if (fRAWPanel) fRAWPanel->ShowFor(fIsRAW);

        try {
            fStore.LoadAdjustments(key, chain);
        } catch (const std::exception& e) {
            // The photo shows unadjusted; its sidecar stays until the photo is adjusted.
            chain.SetEnabled(false);
            fDamagedAdjustments = true;
            ShowError(e);
        }
        std::optional<std::vector<uint8_t>> onDisk;
        if (kept && kept->changes.adjustments) {
            // The adjustments the photo was left with; the sidecar still holds older ones.
            onDisk = AdjustmentBytes(&chain);
            if (kept->changes.adjustments->empty()) {
                chain.SetEnabled(false);
            } else {
                TIEMemoryStream s(*kept->changes.adjustments);
                chain.SetEnabled(true);
                chain.LoadFromStream(s, false);
            }
        }
        if (kept) fSeen = kept->seen;
        if (generation != fGeneration) {
            // A newer photo took over while a box was open: the kept ones wait on.
            if (kept) fUnsaved.Keep(std::move(*kept));
            return TPutTogether::Failed;
        }

        fParts.previewUpdate->Cancel();
        fParts.rawReload->Cancel();
        if (fRAWPanel) fRAWPanel->UpdateRAWPanel();
        fParts.panel->UpdateAdjustmentPanel();
        // The reduced copy shows the same picture to the curve editor and histogram.
        fParts.panel->SetSourceImage(photo.proxy ? *photo.proxy : bitmap);
        if (photo.proxy) chain.OfferFastPreview(std::move(photo.proxy), bitmap.Width(), bitmap.Height());
        fParts.panel->PrepareEffectsChain();
        chain.OfferFastPreview(nullptr, 0, 0);
        // What preparing the chain sets is no edit of the user's.
        fSavedAdjustments = onDisk ? *onDisk : AdjustmentBytes(&chain);
    }
    SetNote(DamageNote());

    // The decode ran with the photo's own options when they were known beforehand;
    // otherwise (options or engine changed since) it is decoded again now.
    if (fIsRAW && !(SameRAWOptions(fParams, photo.params) && photo.engine == IEActiveCameraRawEngine())) {
        fFinishAfterReload = true;
        fFinishPath = photo.path;
        fParts.rawReload->TimerFired();
        return TPutTogether::Reloading;
    }
    ShowOpened(photo.path);
    return TPutTogether::Opened;
}

void TOpenPhoto::ShowOpened(const QString& path) {
    TImageView& view = *fParts.view;
    {
        THeldView held(view);
        EffectsChain(view.IEBitmap()).Update(true);
    }
    view.BitmapReplaced();
    emit TitlePrefixChanged(QFileInfo(path).fileName() + " - ");
}

void TOpenPhoto::Forget() {
    fAutosave.stop();
    fKey.clear();
    fPath.clear();
    fIsRAW = false;
    fRAWSettingsChanged = false;
    fDamagedAdjustments = false;
    fParts.panelGroup->setEnabled(false);
    if (fRAWPanel) fRAWPanel->ShowFor(false);
}

void TOpenPhoto::Close() {
    TImageView& view = *fParts.view;
    TIEBitmap& bitmap = view.IEBitmap();
    {
        THeldView held(view);
        EffectsChain(bitmap).IE_Reset(true);
        bitmap.Clear();
    }
    Forget();
    view.BitmapReplaced();
    emit TitlePrefixChanged(QString());
}

void TOpenPhoto::Reopen() {
    if (fPath.isEmpty()) return;
    const QString path = fPath;
    Forget();  // nothing is saved over the sidecars when the photo is put together
    fDecoder.Forget(path);
    Open(path);
}

TPhotoSidecarChanges TOpenPhoto::PendingChanges() const {
    TPhotoSidecarChanges changes;
    if (fKey.isEmpty() || !fParts.view) return changes;
    const TIEBitmap& bitmap = fParts.view->IEBitmap();
    const TIEImageEffectsList* chain = HasEffectsChain(bitmap) ? &EffectsChain(const_cast<TIEBitmap&>(bitmap)) : nullptr;
    std::vector<uint8_t> bytes = AdjustmentBytes(chain);
    // A damaged sidecar stays until the photo is adjusted.
    if (bytes != fSavedAdjustments && !(fDamagedAdjustments && bytes.empty())) changes.adjustments = std::move(bytes);
    if (fIsRAW && fRAWSettingsChanged) changes.raw = RecordBytes(fParams);
    return changes;
}

void TOpenPhoto::MarkSaved(const TPhotoSidecarChanges& changes) {
    if (changes.adjustments) {
        fSavedAdjustments = *changes.adjustments;
        fDamagedAdjustments = false;
    }
    if (changes.raw) fRAWSettingsChanged = false;
}

bool TOpenPhoto::AskKeepOurs(const QString& photoPath) const {
    return ShowChoiceMessage(Formatted("The adjustments of \"%s\" were changed by another program since the photo "
                                       "was opened.",
                                       FileNameOf(photoPath)) +
                                 "\r\n\r\n" + Tr("Keep the adjustments shown here, or take those of the file?"),
                             TMsgDlgType::mtConfirmation,
                             {{QMessageBox::Save, Tr("Keep these")}, {QMessageBox::Discard, Tr("Take the file's")}},
                             QMessageBox::Save) == QMessageBox::Save;
}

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
    emit AdjustmentsSaved(path, std::filesystem::exists(fStore.AdjustmentPath(key)));
    return outcome == TPhotoSaveOutcome::Written;
}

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
    WriteKeptOthers();  // the open photo was tried just now
    QStringList lines;
    for (const TUnsavedAdjustments& e : fUnsaved.Entries())
        lines << FileNameOf(QString::fromStdString(e.photoPath)) + ": " + QString::fromStdString(e.reason);
    return lines;
}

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

void TOpenPhoto::WriteKeptOthers() {
    if (fUnsaved.Empty()) return;
    std::optional<TUnsavedAdjustments> own = fKey.isEmpty() ? std::nullopt : fUnsaved.Take(fKey.toStdString());
    fUnsaved.WriteAll(fStore, [this](const TUnsavedAdjustments& e) { return AskKeepOurs(QString::fromStdString(e.photoPath)); });
    if (own) fUnsaved.Keep(std::move(*own));
}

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

QString TOpenPhoto::DamageNote() const {
    return fParams.DamageReason.empty() ? QString()
                                        : Formatted("Damaged photo: %s", QString::fromStdString(fParams.DamageReason));
}

void TOpenPhoto::SetNote(const QString& note) {
    if (note == fNote) return;
    fNote = note;
    emit NoteChanged(note);
}

void TOpenPhoto::ResetAll() {
    if (fKey.isEmpty() || fPath.isEmpty()) return;
    const auto showError = [](const QString& message) {
        ShowTranslatedMessage(Tr("Error") + ": " + message, TMsgDlgType::mtError, QMessageBox::Ok);
    };
    if (!std::filesystem::exists(fParams.FileName)) {
        // Moved or deleted since it opened: its adjustments stay, and the user is told.
        showError(Tr("File or folder not found:") + " " + QString::fromStdString(fParams.FileName));
        return;
    }
    try {
        fParts.previewUpdate->Cancel();
        fParts.rawReload->Cancel();
        fStore.Reset(fKey.toStdString());
        fUnsaved.Take(fKey.toStdString());
        fSeen = TPhotoSidecarsSeen::Now(fStore, fKey.toStdString());
        fSavedAdjustments.clear();
        emit AdjustmentsSaved(fPath, false);
        fRAWSettingsChanged = false;
        fDamagedAdjustments = false;
        SetEffectsChain_Enabled(fParts.view->IEBitmap(), false);
        if (fIsRAW) fParams.SetDefaultRAWParameters();
        fDecoder.Forget(fPath);
        Open(fPath);
        fResetOpening = true;  // a photo that no longer decodes is reported as a Reset All error
    } catch (const std::exception& e) {
        EndBusy();
        showError(QString::fromStdString(e.what()));
    }
}

void TOpenPhoto::MarkRAWSettingsChanged() {
    fRAWSettingsChanged = true;
    fAutosave.start();
    fParts.rawReload->Request(false);
}

void TOpenPhoto::ReloadRAWImage(std::function<void()> done) {
    if (fPath.isEmpty() || !fIsRAW) {
        done();
        return;
    }
    const int generation = fGeneration;
    const bool wasBusy = fBusy;
    if (!wasBusy) QApplication::setOverrideCursor(Qt::BusyCursor);
    fDecoder.Reload(fParams, [this, generation, wasBusy, done](TDecodedPhotoPtr decoded) {
        if (!wasBusy) QApplication::restoreOverrideCursor();
        if (generation != fGeneration) {  // another photo opened meanwhile
            done();
            return;
        }
        const bool opening = fFinishAfterReload;
        fFinishAfterReload = false;
        try {
            PutReloadInPlace(*decoded);
        } catch (const std::exception& e) {
            if (opening) {
                // The remaining steps of opening are skipped.
                fOpening = false;
                EndBusy();
            }
            done();
            ShowError(e);
            return;
        }
        if (opening) {
            fOpening = false;
            ShowOpened(fFinishPath);
        }
        done();
        if (opening) EndOpening(true, fFinishPath);
    });
}

// The decode with the photo's options replaces the image under the chain.
void TOpenPhoto::PutReloadInPlace(TDecodedPhoto& decoded) {
    if (!decoded.error.isEmpty())
        throw EIEException(Translate(IECameraRawEngine() == ieenWIC ? kImageNotLoadedWIC : kImageNotLoaded));
    TImageView& view = *fParts.view;
    TIEBitmap& bitmap = view.IEBitmap();
    const QSize shownBefore(bitmap.Width(), bitmap.Height());
    {
        THeldView held(view);
        IEReplaceImageKeepingChain(bitmap, decoded.bitmap);
        if (EffectsChain_Enabled(bitmap)) fParts.panel->PrepareEffectsChain();
        // The options stay as the panel holds them; the rest is what the load found.
        CopyRAWOptions(decoded.params, fParams);
        fParams = std::move(decoded.params);
        if (EffectsChain_Enabled(bitmap)) EffectsChain(bitmap).Update(true);
    }
    if (QSize(bitmap.Width(), bitmap.Height()) != shownBefore)
        view.BitmapReplaced();
    else
        view.Update();
}

double TOpenPhoto::GetPreviewToFullFactor() const {
    auto& bitmap = const_cast<TIEBitmap&>(fParts.view->IEBitmap());
    if (!HasEffectsChain(bitmap) || !EffectsChain_Enabled(bitmap)) return 1.0;
    TIEImageEffectsList& chain = EffectsChain(bitmap);
    if (!chain.HasOriginalBitmap()) return 1.0;
    const int w = chain.OriginalBitmap().Width(), h = chain.OriginalBitmap().Height();
    if (w <= 0 || h <= 0) return 1.0;
    const double s = IEPreviewProxyScale(w, h);
    return s < 1 ? 1.0 / s : 1.0;
}

void TOpenPhoto::RenderPreview() {
    fAutosave.start();  // an edit: saved unless another follows soon
    TImageView& view = *fParts.view;
    TIEBitmap& bitmap = view.IEBitmap();
    TRenderSnapshotPtr snapshot =
        HasEffectsChain(bitmap) && EffectsChain_Enabled(bitmap) ? EffectsChain(bitmap).Snapshot(true) : nullptr;
    if (!snapshot) {
        view.Update();
        return;
    }
    // Edits in quick succession are a hand on a control: a picture with a quarter of
    // the pixels comes first. A small source gains nothing from it.
    const bool handMoving = fSinceCommit.isValid() && fSinceCommit.elapsed() < QuickWithinMs;
    const bool large = double(snapshot->source->Width()) * snapshot->source->Height() >= 500000.0;
    fSinceCommit.start();
    emit PreviewCommitted(snapshot->serial);
    fRenderer.Submit(std::move(snapshot), handMoving && large);
}

void TOpenPhoto::ShowPicture(const TRenderSnapshotPtr& snapshot, const TRenderResultPtr& result, double renderMs) {
    TImageView& view = *fParts.view;
    TIEBitmap& bitmap = view.IEBitmap();
    if (!HasEffectsChain(bitmap)) return;
    TIEImageEffectsList& chain = EffectsChain(bitmap);
    if (result->enhanced) chain.KeepEnhancedProxy(*snapshot, result->enhanced);
    if (!chain.IsCurrent(*snapshot)) return;  // another photo, or a newer picture shows
    if (result->reduced) {
        view.ShowQuick(BitmapToQImage(result->picture));
    } else {
        chain.TakeRendered(*snapshot, result->picture);
        view.ShowRendered();
    }
    emit PreviewShown(snapshot->serial, result->reduced, renderMs);
}

#include "gui/photo/openphoto.h"

#include <QApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "gui/app/debounce.h"
#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/effects/effectslist.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/tr.h"
#include "gui/photo/photomessages.h"
#include "engine/imageio/imageio.h"
#include "gui/photo/adjustmentpanellink.h"
#include "engine/photo/rawreload.h"
#include "gui/widgets/displayprofile.h"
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


}  // namespace

TOpenPhoto::TOpenPhoto(const QString& sidecarFolder, const TParts& parts, QObject* parent)
    : QObject(parent), fStore(sidecarFolder.toStdString()), fParts(parts), fDecoder(sidecarFolder) {
    connect(&fDecoder, &TPhotoDecoder::Decoded, this, &TOpenPhoto::Handover);
    connect(&fRenderer, &TPreviewRenderer::Rendered, this, &TOpenPhoto::ShowPicture);
    connect(&fRenderer, &TPreviewRenderer::RegionRendered, this, &TOpenPhoto::ShowSharp);
    connect(parts.view, &TImageView::SharpPixelsWanted, this, &TOpenPhoto::WantSharp);
    fSharpRest.setSingleShot(true);
    connect(&fSharpRest, &QTimer::timeout, this, &TOpenPhoto::AskSharp);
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
    fFullDecodeRunning = false;  // its result is dropped
    IEDropKeptRAW();
    // Nothing of the photo being left is still to be rendered or decoded.
    fParts.previewUpdate->Cancel();
    fParts.rawReload->Cancel();
    fRenderer.Cancel();
    fSharpRest.stop();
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
        emit RAWPanelShown(fIsRAW);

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
        emit RAWOptionsLoaded();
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

void TOpenPhoto::ShowOpened(const QString& path, const iecolor::TICCBytes* profile) {
    TImageView& view = *fParts.view;
    {
        THeldView held(view);
        EffectsChain(view.IEBitmap()).Update(true, IsPreviewProxyView(&view));
    }
    SetPhotoProfile(profile ? *profile : fParams.ICC_Profile);
    view.BitmapReplaced();
    CountShown();
    emit TitlePrefixChanged(QFileInfo(path).fileName() + " - ");
}

void TOpenPhoto::CountShown() {
    const TIEBitmap& shown = fParts.view->IEBitmap();
    const int serial = ++fCountSerial;
    if (shown.IsEmpty()) {
        emit DevelopedCounted(nullptr);
        return;
    }
    auto copy = std::make_shared<const TIEBitmap>(shown);
    using TCounts = std::shared_ptr<const TIEHistogram>;
    auto* watcher = new QFutureWatcher<TCounts>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, serial] {
        watcher->deleteLater();
        if (serial == fCountSerial) emit DevelopedCounted(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([copy]() -> TCounts { return std::make_shared<TIEHistogram>(IEHistogram(*copy, hcRGB)); }));
}

void TOpenPhoto::Forget() {
    fAutosave.stop();
    ++fReload;  // a decode still under way is of a photo no longer shown
    fFullDecodeRunning = false;
    IEDropKeptRAW();
    fKey.clear();
    fPath.clear();
    fIsRAW = false;
    fRAWSettingsChanged = false;
    fDamagedAdjustments = false;
    fParts.panelGroup->setEnabled(false);
    emit RAWPanelShown(false);
    SetPhotoProfile({});
    ++fCountSerial;
    emit DevelopedCounted(nullptr);
}

void TOpenPhoto::Close() {
    fRenderer.Cancel();  // the kept full-size picture goes too
    fSharpRest.stop();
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
    const int reload = ++fReload;
    fFullDecodeRunning = false;
    if (fPath.isEmpty() || !fIsRAW) {
        done();
        return;
    }
    // The quick decode pays when the chain renders through its proxy and the photo
    // develops at full size; its picture must then be half the original's size.
    TIEBitmap& bitmap = fParts.view->IEBitmap();
    const bool fullSize = !fParams.GetThumbnail && !fParams.RAW_GetEmbeddedJpeg && !fParams.RAW_HalfSize;
    int width = 0, height = 0;
    if (EffectsChain_Enabled(bitmap) && EffectsChain(bitmap).HasOriginalBitmap()) {
        width = EffectsChain(bitmap).OriginalBitmap().Width();
        height = EffectsChain(bitmap).OriginalBitmap().Height();
    }
    if (!fullSize || width <= 0 || height <= 0 || IEPreviewProxyScale(width, height) >= 1) {
        DecodeInFull(reload, std::move(done));
        return;
    }
    const int generation = fGeneration;
    const bool wasBusy = fBusy;
    if (!wasBusy) QApplication::setOverrideCursor(Qt::BusyCursor);
    TIOParams quick = fParams;
    quick.RAW_HalfSize = true;  // this decode only: the photo's options are left as they are
    auto makeProxy = [width, height](const TIEBitmap& half) -> std::unique_ptr<TIEBitmap> {
        // Another size (another camera layout, another orientation) shows nothing early.
        if (std::abs(half.Width() * 2 - width) > 2 || std::abs(half.Height() * 2 - height) > 2) return nullptr;
        return IEMakeFastPreviewFrom(half, width, height);
    };
    fDecoder.Reload(
        quick,
        [this, generation, reload, wasBusy, done](TDecodedPhotoPtr decoded) {
            if (!wasBusy) QApplication::restoreOverrideCursor();
            if (generation != fGeneration || reload != fReload) {  // another photo or a newer reload
                done();
                return;
            }
            if (!fFinishAfterReload && ShowQuickDecode(*decoded)) {
                SetPhotoProfile(decoded->params.ICC_Profile);  // the colour space the options chose
                fParts.previewUpdate->Request(true);
                emit QuickDecodeShown();
                done();
                DecodeInFull(reload, {});
            } else if (fFinishAfterReload && decoded->error.isEmpty() && decoded->proxy &&
                       EffectsChain(fParts.view->IEBitmap()).ShowFastPreview(std::move(decoded->proxy))) {
                // The photo being opened shows with the quick picture.
                fFinishAfterReload = false;
                fOpening = false;
                ShowOpened(fFinishPath, &decoded->params.ICC_Profile);
                emit QuickDecodeShown();
                done();
                DecodeInFull(reload, {});
                EndOpening(true, fFinishPath);
            } else {
                // No quick picture (or the file failed to decode): the full decode says how it went.
                DecodeInFull(reload, done);
            }
        },
        makeProxy);
}

bool TOpenPhoto::ShowQuickDecode(TDecodedPhoto& decoded) {
    if (!decoded.error.isEmpty() || !decoded.proxy) return false;
    TIEBitmap& bitmap = fParts.view->IEBitmap();
    if (!EffectsChain_Enabled(bitmap)) return false;
    return EffectsChain(bitmap).ShowFastPreview(std::move(decoded.proxy));
}

void TOpenPhoto::DecodeInFull(int reload, std::function<void()> done) {
    const int generation = fGeneration;
    const bool background = !done;
    fFullDecodeRunning = background;
    const bool wasBusy = fBusy || background;  // the background decode leaves the cursor alone
    if (!wasBusy) QApplication::setOverrideCursor(Qt::BusyCursor);
    auto makeProxy = [](const TIEBitmap& full) -> std::unique_ptr<TIEBitmap> {
        return IEPreviewProxyScale(full.Width(), full.Height()) < 1 ? IEMakeFastPreview(full) : nullptr;
    };
    fDecoder.Reload(
        fParams,
        [this, generation, reload, wasBusy, done = std::move(done), background](TDecodedPhotoPtr decoded) {
            if (!wasBusy) QApplication::restoreOverrideCursor();
            if (generation != fGeneration || reload != fReload) {  // another photo or a newer reload
                if (done) done();
                return;
            }
            if (background) fFullDecodeRunning = false;
            FinishReload(std::move(decoded), done);
        },
        makeProxy);
}

void TOpenPhoto::FinishReload(TDecodedPhotoPtr decoded, const std::function<void()>& done) {
    auto finished = [&] {
        if (done) done();
    };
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
        finished();
        ShowError(e);
        return;
    }
    if (opening) {
        fOpening = false;
        ShowOpened(fFinishPath);
    }
    finished();
    emit FullDecodeDone();
    if (opening) EndOpening(true, fFinishPath);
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
        // The proxy was made with the decode, off the GUI thread.
        if (decoded.proxy && EffectsChain_Enabled(bitmap))
            EffectsChain(bitmap).OfferFastPreview(std::move(decoded.proxy), bitmap.Width(), bitmap.Height());
        if (EffectsChain_Enabled(bitmap)) fParts.panel->PrepareEffectsChain();
        // The options stay as the panel holds them; the rest is what the load found.
        CopyRAWOptions(decoded.params, fParams);
        fParams = std::move(decoded.params);
        if (EffectsChain_Enabled(bitmap)) {
            EffectsChain(bitmap).Update(true, IsPreviewProxyView(&view));
            EffectsChain(bitmap).OfferFastPreview(nullptr, 0, 0);
        }
    }
    SetPhotoProfile(fParams.ICC_Profile);  // another colour space chosen for the development
    if (QSize(bitmap.Width(), bitmap.Height()) != shownBefore)
        view.BitmapReplaced();
    else
        view.Update();
    CountShown();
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
        CountShown();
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

void TOpenPhoto::SetPhotoProfile(const iecolor::TICCBytes& profile) {
    fParts.view->SetPhotoProfile(profile);
    fRenderer.SetColours(profile, DisplayProfile());
}

void TOpenPhoto::ShowPicture(const TRenderSnapshotPtr& snapshot, const TRenderResultPtr& result, double renderMs,
                             const QImage& painted) {
    TImageView& view = *fParts.view;
    TIEBitmap& bitmap = view.IEBitmap();
    if (!HasEffectsChain(bitmap)) return;
    TIEImageEffectsList& chain = EffectsChain(bitmap);
    if (result->enhanced) chain.KeepEnhancedProxy(*snapshot, result->enhanced);
    if (!chain.IsCurrent(*snapshot)) return;  // another photo, or a newer picture shows
    if (result->reduced) {
        view.ShowQuick(painted);
    } else {
        chain.TakeRendered(*snapshot, result->picture);
        view.ShowRendered(painted);
    }
    ++fCountSerial;  // a count still under way is of an older picture
    emit DevelopedCounted(result->histogram);
    emit PreviewShown(snapshot->serial, result->reduced, renderMs);
}

void TOpenPhoto::WantSharp(const QRect& rect) {
    fSharpWanted = rect;
    // While a hand moves a control the proxy pictures come first.
    const qint64 since = fSinceCommit.isValid() ? fSinceCommit.elapsed() : QuickWithinMs;
    if (since < QuickWithinMs)
        fSharpRest.start(int(QuickWithinMs - since));
    else
        AskSharp();
}

void TOpenPhoto::AskSharp() {
    TImageView& view = *fParts.view;
    TIEBitmap& bitmap = view.IEBitmap();
    const QRect r = fSharpWanted;
    std::shared_ptr<const TIERegionRequest> request;
    if (HasEffectsChain(bitmap) && EffectsChain_Enabled(bitmap))
        request = EffectsChain(bitmap).RegionRequest(r.x(), r.y(), r.width(), r.height());
    // A picture of newer records is on its way, or the original is about to be replaced
    // by its decode with new RAW options: the view asks again when the next one shows.
    if (!request || request->hashes != EffectsChain(bitmap).RenderedHashes() || fFullDecodeRunning) {
        view.SharpRefused();
        return;
    }
    fRenderer.SubmitRegion(std::move(request));
}

void TOpenPhoto::ShowSharp(const TRegionRequestPtr& request, const TRegionResultPtr& result, double renderMs,
                           const QImage& painted) {
    TImageView& view = *fParts.view;
    TIEBitmap& bitmap = view.IEBitmap();
    if (!HasEffectsChain(bitmap) || !EffectsChain_Enabled(bitmap)) return;
    TIEImageEffectsList& chain = EffectsChain(bitmap);
    if (request->epoch != chain.Epoch() || request->hashes != chain.RenderedHashes() || view.QuickShown() ||
        fFullDecodeRunning) {
        view.SharpRefused();
        return;
    }
    view.ShowSharp(painted, QRect(result->x, result->y, result->picture.Width(), result->picture.Height()));
    emit SharpShown(renderMs);
}

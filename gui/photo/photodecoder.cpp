/*
 * Runs photo decodes on a private pool of two threads. Want and Prefetch start jobs stored in
 * fJobs by path. Each job holds a cancel flag shared with its worker and a future watcher whose
 * finished signal calls Finished on the GUI thread. Finished emits Decoded only for fWanted and
 * removes that job, while neighbour results wait in fJobs until wanted, dropped or forgotten.
 * Reload is not tracked in fJobs: it runs at a higher priority and hands its result to a callback.
 */
#include "gui/photo/photodecoder.h"

#include <QtConcurrent>
#include <optional>

#include "engine/base/stream.h"
#include "engine/effects/effectslist.h"
#include "engine/imageio/imageio.h"
#include "engine/photo/photokey.h"
#include "engine/photo/sidecarstore.h"

// The flag is shared so the worker can still read it after Drop erases the job.
struct TPhotoDecoder::TJob {
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    QFutureWatcher<TDecodedPhotoPtr> watcher;
};

namespace {

// Start also uses kWantedPriority to decide whether the decode keeps RAW data unpacked. Reload
// runs one step above it, ahead of both.
constexpr int kWantedPriority = 10;
constexpr int kAheadPriority = 0;

// Cancellation is checked before starting, after the sidecar read, and before making the proxy. An
// early cancel returns nullptr, which Finished never emits. Read failures go into out->error
// instead of propagating, and params are moved into the result in every case.
TDecodedPhotoPtr DecodePhoto(const QString& path, TIOParams params, const std::string& sidecarFolder,
                             const std::atomic<bool>& cancelled, bool wanted) {
    if (cancelled) return nullptr;
    auto out = std::make_shared<TDecodedPhoto>();
    out->path = path;
    const std::string file = path.toStdString();
    try {
        out->key = GetFileMD5Hash(file);
        out->isRAW = IEIsRAWFileName(file);
        // Defaults come first, so fields missing from the sidecar keep them. Without a key, no
        // sidecar is read.
        if (out->isRAW && !out->key.empty()) {
            params.SetDefaultRAWFields();
            try {
                TSidecarStore(sidecarFolder).LoadRAWParameters(out->key, [&](TIEStream& s) { params.LoadFromStream(s); });
            } catch (const std::exception&) {
                // A damaged RAW sidecar is reported when the photo opens; decode with the defaults.
            }
        }
        if (cancelled) return nullptr;
        params.EnableAdjustOrientation = true;
        out->engine = IEActiveCameraRawEngine();
        // The photo to show keeps its sensor data unpacked for a change of its RAW options.
        std::optional<TIEKeepRAWUnpacked> keep;
        // keep is engaged only for the wanted decode and lives until the end of the try block,
        // covering IELoadFromFile.
        if (wanted) keep.emplace();
        IELoadFromFile(file, out->bitmap, params);
        // A proxy is made only when the preview scale is below 1 and the decode was not cancelled
        // meanwhile.
        if (!cancelled && IEPreviewProxyScale(out->bitmap.Width(), out->bitmap.Height()) < 1)
            out->proxy = IEMakeFastPreview(out->bitmap);
    } catch (const std::exception& e) {
        out->error = QString::fromStdString(e.what());
    }
    out->params = std::move(params);
    return out;
}

}  // namespace

TPhotoDecoder::TPhotoDecoder(QString sidecarFolder, QObject* parent)
    : QObject(parent), fSidecarFolder(sidecarFolder.toStdString()) {
    // One photo and one neighbour at a time: the machine keeps a core for the window.
    fPool.setMaxThreadCount(2);
}

// Cancelling every job lets running decodes return early. The pool is drained before the watchers
// are destroyed.
TPhotoDecoder::~TPhotoDecoder() {
    for (const auto& job : fJobs) job->cancelled->store(true);
    fPool.waitForDone();
    fJobs.clear();
}

// Inserting replaces any job already stored under path. The connection captures path rather than
// the job, so Finished looks the job up again when it fires.
void TPhotoDecoder::Start(const QString& path, const TIOParams& base, int priority) {
    auto job = std::make_shared<TJob>();
    fJobs.insert(path, job);
    connect(&job->watcher, &QFutureWatcherBase::finished, this, [this, path] { Finished(path); });
    auto cancelled = job->cancelled;
    const std::string folder = fSidecarFolder;
    const bool wanted = priority == kWantedPriority;
    job->watcher.setFuture(QtConcurrent::task([path, base, folder, cancelled, wanted] {
                               return DecodePhoto(path, base, folder, *cancelled, wanted);
                           })
                               .onThreadPool(fPool)
                               .withPriority(priority)
                               .spawn());
}

// Disconnecting keeps Finished from running for the dropped job. The worker sees the flag at its
// next check.
void TPhotoDecoder::Drop(const QString& path) {
    auto it = fJobs.find(path);
    if (it == fJobs.end()) return;
    (*it)->cancelled->store(true);
    (*it)->watcher.disconnect(this);
    fJobs.erase(it);
}

// Example: Want(b) while a is decoding and a is not a neighbour drops a. An existing finished job
// for path is delivered at once, and an unfinished one arrives through its watcher.
void TPhotoDecoder::Want(const QString& path, const TIOParams& base) {
    fWanted = path;
    // Whatever was wanted before and is not a neighbour is no longer needed.
    for (const QString& other : fJobs.keys())
        if (other != path && !fKeep.contains(other)) Drop(other);
    if (fJobs.contains(path)) {
        if (Ready(path)) Finished(path);
        return;
    }
    Start(path, base, kWantedPriority);
}

// Replaces fKeep. The wanted job survives, and empty paths are skipped.
void TPhotoDecoder::Prefetch(const QStringList& paths, const TIOParams& base) {
    fKeep = paths;
    for (const QString& other : fJobs.keys())
        if (other != fWanted && !paths.contains(other)) Drop(other);
    for (const QString& path : paths)
        if (!path.isEmpty() && !fJobs.contains(path)) Start(path, base, kAheadPriority);
}

// A wanted decode still in flight is not dropped.
void TPhotoDecoder::Forget(const QString& path) {
    if (path != fWanted) Drop(path);
    fKeep.removeAll(path);
}

bool TPhotoDecoder::Ready(const QString& path) const {
    auto it = fJobs.find(path);
    return it != fJobs.end() && (*it)->watcher.isFinished();
}

// Even a null result (cancelled) erases the job and clears fWanted.
void TPhotoDecoder::Finished(const QString& path) {
    if (path != fWanted) return;  // decoded ahead: kept until wanted
    auto it = fJobs.find(path);
    if (it == fJobs.end()) return;
    TDecodedPhotoPtr photo = (*it)->watcher.result();
    // The picture moves into the view: it is no longer kept here.
    fJobs.erase(it);
    fKeep.removeAll(path);
    fWanted.clear();
    if (photo) emit Decoded(photo);
}

// ReloadStarting is copied when the call is made. The watcher is parented to the decoder and
// deletes itself after calling done, so done never runs if the decoder goes first. Want, Prefetch
// and Drop cannot cancel a reload.
void TPhotoDecoder::Reload(const TIOParams& params, std::function<void(TDecodedPhotoPtr)> done, TMakeProxy makeProxy) {
    QFuture<TDecodedPhotoPtr> future =
        QtConcurrent::task([params, makeProxy = std::move(makeProxy), starting = ReloadStarting] {
            auto out = std::make_shared<TDecodedPhoto>();
            out->params = params;
            out->path = QString::fromStdString(params.FileName);
            out->engine = IEActiveCameraRawEngine();
            try {
                if (starting) starting(params);
                // The photo's sensor data stays unpacked for the next change of its options.
                const TIEKeepRAWUnpacked keep;
                IELoadFromFile(params.FileName, out->bitmap, out->params);
                // An exception in IELoadFromFile skips makeProxy.
                if (makeProxy) out->proxy = makeProxy(out->bitmap);
            } catch (const std::exception& e) {
                out->error = QString::fromStdString(e.what());
            }
            return out;
        })
            .onThreadPool(fPool)
            .withPriority(kWantedPriority + 1)
            .spawn();
    auto* watcher = new QFutureWatcher<TDecodedPhotoPtr>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(future);
}

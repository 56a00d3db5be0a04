/*
 * Runs every preview render on one worker thread. The GUI side posts the newest snapshot or region
 * request under fMutex and wakes the worker, which takes one job at a time, renders it with the
 * lock released, and posts the picture back through a queued call that emits Rendered,
 * RegionRendered or Failed. The busy flags, the start time and the last quick render's duration
 * are all guarded by fMutex. Submit reads them to decide whether to stop the render in flight
 * through fStop. A waiting snapshot always goes before a waiting region request.
 */
#include "gui/photo/previewrenderer.h"

#include <QMetaObject>
#include <chrono>
#include <utility>

#include "engine/processing/parallel.h"
#include "gui/widgets/bitmapimage.h"
#include "gui/widgets/displayprofile.h"

namespace {
// A quick render in flight for less than this share of the last one's time makes way
// for a newer snapshot.
constexpr double kYoungQuickShare = 0.4;
}  // namespace

TPreviewRenderer::TPreviewRenderer(QObject* parent, TRender render)
    : QObject(parent), fRender(std::move(render)), fThread([this] { Work(); }) {}

// Setting fQuit under the lock lets the worker's wait predicate see it, and fStop asks a render in
// flight to end so that join does not sit through it.
TPreviewRenderer::~TPreviewRenderer() {
    {
        std::lock_guard<std::mutex> g(fMutex);
        fQuit = true;
        fWaiting.reset();
        fStop = true;
    }
    fWake.notify_one();
    fThread.join();
}

void TPreviewRenderer::Submit(TRenderSnapshotPtr snapshot, bool quickFirst) {
    if (!snapshot) return;
    {
        std::lock_guard<std::mutex> g(fMutex);
        fWaiting = TJob{std::move(snapshot), quickFirst};
        fWaitingRegion.reset();
        // A full or region render in flight is always stopped for a newer snapshot; a quick render
        // (busy, but neither flag set) falls to the timing test below.
        if (fBusy && (fBusyFull || fBusyRegion)) {
            fStop = true;
        } else if (fBusy && !fQuickRestarted && fLastQuickMs > 0) {
            const double age =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - fBusySince).count();
            // Example: the last quick render took 50 ms, so a quick render running for 15 ms is
            // stopped (under 20 ms), while one at 25 ms is let finish. fQuickRestarted allows this
            // only once until the next quick render completes.
            if (age < kYoungQuickShare * fLastQuickMs) {
                fStop = true;
                fQuickRestarted = true;
            }
        }
    }
    fWake.notify_one();
}

void TPreviewRenderer::SubmitRegion(TRegionRequestPtr request) {
    if (!request) return;
    {
        std::lock_guard<std::mutex> g(fMutex);
        // Replaces any waiting request without stopping anything; Work starts it only when no
        // snapshot waits.
        fWaitingRegion = std::move(request);
    }
    fWake.notify_one();
}

void TPreviewRenderer::Cancel() {
    {
        std::lock_guard<std::mutex> g(fMutex);
        fWaiting.reset();
        fWaitingRegion.reset();
        // The region cache lives on the worker thread, so only a flag is set here, and Work
        // replaces the cache before its next job.
        fDropRegionCache = true;
        if (fBusy) fStop = true;
    }
    fWake.notify_one();
}

void TPreviewRenderer::SetColours(iecolor::TICCBytes photo, iecolor::TICCBytes display) {
    // A render already running keeps the profiles it copied when it started; these apply from the
    // next job.
    std::lock_guard<std::mutex> g(fMutex);
    fPhotoProfile = std::move(photo);
    fDisplayProfile = std::move(display);
}

bool TPreviewRenderer::Idle() const {
    std::lock_guard<std::mutex> g(fMutex);
    return !fBusy && !fWaiting && !fWaitingRegion;
}

void TPreviewRenderer::RenderRegion(std::unique_lock<std::mutex>& g, TIERegionCache& cache) {
    // Work calls this with the lock held: the flags and profiles are taken under it, the render
    // runs unlocked, and the lock is held again on return, as Work's loop expects.
    TRegionRequestPtr request = std::move(fWaitingRegion);
    fWaitingRegion.reset();
    fBusy = true;
    fBusyFull = false;
    fBusyRegion = true;
    fStop = false;
    const iecolor::TICCBytes photoProfile = fPhotoProfile, displayProfile = fDisplayProfile;
    g.unlock();
    TRegionResultPtr result;
    QImage painted;
    QString error;
    const auto started = std::chrono::steady_clock::now();
    try {
        IECancelScope scope(&fStop);
        auto region = std::make_shared<TIERegionResult>(IERenderRegion(*request, cache));
        painted = BitmapToQImage(region->picture);
        ShowInScreenColours(painted, photoProfile, displayProfile);
        result = std::move(region);
    } catch (const EIECancelled&) {
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // A stopped render leaves both the result and the error empty, so nothing is posted.
    if (result || !error.isEmpty()) {
        // Queued to this object's own thread with everything captured by value, so the signals are
        // not emitted from the worker.
        QMetaObject::invokeMethod(
            this,
            [this, request, result, painted, error, ms] {
                if (result)
                    emit RegionRendered(request, result, ms, painted);
                else
                    emit Failed(error);
            },
            Qt::QueuedConnection);
    }
    g.lock();
    fBusy = false;
    fBusyRegion = false;
}

void TPreviewRenderer::Work() {
    TIERenderCache cache;
    TIERegionCache regionCache;
    std::unique_lock<std::mutex> g(fMutex);
    for (;;) {
        // fDropRegionCache alone also wakes the worker, so Cancel frees the region cache even when
        // no job follows.
        fWake.wait(g, [&] { return fQuit || fWaiting || fWaitingRegion || fDropRegionCache; });
        if (fQuit) return;
        if (std::exchange(fDropRegionCache, false)) regionCache = TIERegionCache();
        // Snapshots go first: a region request runs only when no snapshot waits.
        if (!fWaiting) {
            if (fWaitingRegion) RenderRegion(g, regionCache);
            continue;
        }
        TJob job = std::move(*fWaiting);
        fWaiting.reset();
        // A quick render first: the full one waits behind it unless a newer snapshot
        // takes its place meanwhile.
        const bool reduced = job.quickFirst;
        // The full render is queued before the lock is released, so a Submit during the quick
        // render replaces it.
        if (reduced) fWaiting = TJob{job.snapshot, false};
        fBusy = true;
        // Submit reads fBusyFull and fBusySince to decide whether to stop this render.
        fBusyFull = !reduced;
        fBusySince = std::chrono::steady_clock::now();
        // Clears a stop left over from the previous job or from Cancel.
        fStop = false;
        const iecolor::TICCBytes photoProfile = fPhotoProfile, displayProfile = fDisplayProfile;
        g.unlock();

        TRenderResultPtr result;
        QImage painted;
        QString error;
        const auto started = std::chrono::steady_clock::now();
        try {
            IECancelScope scope(&fStop);
            result = std::make_shared<TIERenderResult>(fRender(*job.snapshot, reduced, cache));
            // The live histogram follows every picture; counting here keeps it off the GUI thread.
            result->histogram = std::make_shared<TIEHistogram>(IEHistogram(result->picture, hcRGB));
            painted = BitmapToQImage(result->picture);
            ShowInScreenColours(painted, photoProfile, displayProfile);
        } catch (const EIECancelled&) {
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (result || !error.isEmpty()) {
            TRenderSnapshotPtr snapshot = job.snapshot;
            QMetaObject::invokeMethod(
                this,
                [this, snapshot, result, painted, error, ms] {
                    if (result)
                        emit Rendered(snapshot, result, ms, painted);
                    else
                        emit Failed(error);
                },
                Qt::QueuedConnection);
        }
        g.lock();
        fBusy = false;
        // Only a completed quick render updates the timing and re-allows one young-quick stop; a
        // stopped or failed one leaves both as they were.
        if (reduced && result) {
            fLastQuickMs = ms;
            fQuickRestarted = false;
        }
    }
}

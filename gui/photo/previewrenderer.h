#pragma once
// TPreviewRenderer: the one worker thread that renders the open photo's preview. The
// window hands it snapshots of the chain (TIEImageEffectsList::Snapshot) and gets the
// pictures back on the GUI thread through Rendered, each with its red, green and blue
// counts for the live histogram.
//
// The newest snapshot wins: a snapshot still waiting when a newer one comes is
// dropped, and a full render in flight stops at its next row band. A quick (reduced)
// render in flight is let finish once it is well under way: it is short, and a hand
// that moves faster than the renders then still sees the picture follow it. One that
// has only just begun (in the first 40 % of the last quick render's time) makes way
// for the newer snapshot, once per quick picture shown, so that a step waits less for
// the picture of the step before it and the pictures never stop coming. With
// quickFirst a snapshot is rendered twice, reduced first and then at full proxy size,
// unless a newer one comes in between.
//
// It also renders parts of the full-size picture (SubmitRegion) for a view zoomed
// above the proxy's scale, when no snapshot waits: a snapshot stops a part in flight
// and drops the one waiting, so the pictures of a moving hand never wait for one. The
// worker keeps the full-size picture of a chain that renders whole (TIERegionCache)
// until another photo opens (Cancel).
//
// Threading: Submit, Cancel and the signals on the GUI thread; the rendering on the worker.
#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/color/iccprofile.h"
#include "engine/effects/chainsnapshot.h"

using TRenderSnapshotPtr = std::shared_ptr<const TIERenderSnapshot>;
using TRenderResultPtr = std::shared_ptr<TIERenderResult>;
using TRegionRequestPtr = std::shared_ptr<const TIERegionRequest>;
using TRegionResultPtr = std::shared_ptr<const TIERegionResult>;

class TPreviewRenderer : public QObject {
    Q_OBJECT
public:
    using TRender = std::function<TIERenderResult(const TIERenderSnapshot&, bool reduced, TIERenderCache&)>;
    // render is the engine's IERenderSnapshot; tests put a slow one in its place.
    explicit TPreviewRenderer(QObject* parent = nullptr, TRender render = IERenderSnapshot);
    ~TPreviewRenderer() override;

    void Submit(TRenderSnapshotPtr snapshot, bool quickFirst);
    // A part of the full-size picture: it replaces a part still waiting.
    void SubmitRegion(TRegionRequestPtr request);
    // Drops the waiting snapshot and part, stops the render in flight and lets go of
    // the kept full-size picture (another photo opens).
    void Cancel();
    // Nothing waits and nothing renders.
    bool Idle() const;
    // The profiles the painted pictures are turned between: the photo's (empty: sRGB)
    // and the screen's. Renders that start afterwards use them.
    void SetColours(iecolor::TICCBytes photo, iecolor::TICCBytes display);

signals:
    // A picture of the snapshot, rendered in renderMs (reduced or at full proxy size),
    // and the same picture as the view paints it: converted for painting and turned
    // into the screen's colours on the worker, so the GUI thread only draws it.
    void Rendered(TRenderSnapshotPtr snapshot, TRenderResultPtr result, double renderMs, QImage painted);
    // A part of the full-size picture, rendered in renderMs, and as painted.
    void RegionRendered(TRegionRequestPtr request, TRegionResultPtr result, double renderMs, QImage painted);
    // A render raised (other than being stopped).
    void Failed(const QString& message);

private:
    struct TJob {
        TRenderSnapshotPtr snapshot;
        bool quickFirst = false;
    };
    void Work();
    void RenderRegion(std::unique_lock<std::mutex>& g, TIERegionCache& cache);

    TRender fRender;
    mutable std::mutex fMutex;
    std::condition_variable fWake;
    std::optional<TJob> fWaiting;
    TRegionRequestPtr fWaitingRegion;
    bool fDropRegionCache = false;
    bool fBusy = false;
    bool fBusyRegion = false;  // the render in flight is a part of the full-size picture
    bool fBusyFull = false;  // the render in flight is a full one
    std::chrono::steady_clock::time_point fBusySince;
    double fLastQuickMs = 0;       // how long the last finished quick render took
    bool fQuickRestarted = false;  // a young quick render made way since the last quick picture
    bool fQuit = false;
    iecolor::TICCBytes fPhotoProfile, fDisplayProfile;
    std::atomic<bool> fStop{false};  // stops the render in flight
    std::thread fThread;             // last: started once the rest exists
};

#pragma once
// The adaptive debounce of the expensive work (the preview re-render and the RAW
// re-decode). A request starts the timer unless work runs or the timer already
// waits; requests meanwhile only set the pending flag, which gives exactly one more
// run after the current one. The next delay follows the last run's duration:
// elapsed + elapsed div 3, kept within the instance's bounds.
//
// The timer and the millisecond clock are injected, so the rule runs in tests
// without an event loop. Work that ends later (a decode on a worker) is given the call
// that ends it; the run is in progress until that call.
#include <cstdint>
#include <functional>

class TDebounceTimer {
public:
    virtual ~TDebounceTimer() = default;
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
};

class TAdaptiveDebounce {
public:
    using TClock = std::function<int64_t()>;  // milliseconds, monotonic
    TAdaptiveDebounce(int minDelayMs, int maxDelayMs, TDebounceTimer& timer, TClock clock, std::function<void()> work);

    // Work that ends when it calls done (exactly once), in place of the work given at
    // creation. Its errors are its own to report; an exception raised while it starts
    // ends the run and propagates.
    using TDone = std::function<void()>;
    void SetAsyncWork(std::function<void(TDone done)> work) { fAsyncWork = std::move(work); }

    // RequestPreviewUpdate / RequestRAWReload.
    void Request(bool immediate);
    // The timer's handler. The work's exception propagates after the state is reset.
    void TimerFired();
    // Stops the timer and forgets a pending request (a photo opens: nothing of the
    // previous one is still to be rendered or decoded).
    void Cancel();

    bool Pending() const { return fPending; }
    bool InProgress() const { return fInProgress; }
    int Interval() const { return fInterval; }
    // Set after every run that completed (read by the panel tools and the export).
    std::function<void()> OnCompleted;

private:
    void Finish(int64_t started);
    void Completed();
    int fMin, fMax;
    TDebounceTimer& fTimer;
    TClock fClock;
    std::function<void()> fWork;
    std::function<void(TDone)> fAsyncWork;
    bool fPending = false;
    bool fInProgress = false;
    int fInterval;
};

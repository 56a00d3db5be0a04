#include "gui/app/debounce.h"

#include <algorithm>

TAdaptiveDebounce::TAdaptiveDebounce(int minDelayMs, int maxDelayMs, TDebounceTimer& timer, TClock clock,
                                     std::function<void()> work)
    : fMin(minDelayMs), fMax(maxDelayMs), fTimer(timer), fClock(std::move(clock)), fWork(std::move(work)),
      fInterval(minDelayMs) {}

void TAdaptiveDebounce::Request(bool immediate) {
    if (!fInProgress && !fTimer.Active())
        fTimer.Start(immediate ? 1 : std::max(1, fInterval));
    else
        fPending = true;
}

void TAdaptiveDebounce::TimerFired() {
    fTimer.Stop();
    if (fInProgress) {
        fPending = true;
        return;
    }
    fInProgress = true;
    const int64_t started = fClock();
    auto finish = [&] {
        const int64_t elapsed = std::max<int64_t>(0, fClock() - started);
        fInterval = int(std::clamp<int64_t>(elapsed + elapsed / 3, fMin, fMax));
        fInProgress = false;
    };
    try {
        fWork();
        if (OnCompleted) OnCompleted();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (fPending) {
        fPending = false;
        Request(false);
    }
}

void TAdaptiveDebounce::Cancel() {
    fTimer.Stop();
    fPending = false;
}

/*
 * Implements the adaptive debounce. Request starts the timer or marks a pending run, and
 * TimerFired runs the work. Finish clears the in-progress flag and derives the next interval, and
 * a pending request then schedules one more delayed run.
 */
#include "gui/app/debounce.h"

#include <algorithm>

TAdaptiveDebounce::TAdaptiveDebounce(int minDelayMs, int maxDelayMs, TDebounceTimer& timer, TClock clock,
                                     std::function<void()> work)
    : fMin(minDelayMs), fMax(maxDelayMs), fTimer(timer), fClock(std::move(clock)), fWork(std::move(work)),
      fInterval(minDelayMs) {}

void TAdaptiveDebounce::Request(bool immediate) {
    // An immediate request still goes through the timer, with 1 ms, so the work always runs from
    // TimerFired.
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
    if (fAsyncWork) {
        try {
            fAsyncWork([this, started] {
                Finish(started);
                Completed();
            });
        } catch (...) {
            Finish(started);
            throw;
        }
        return;
    }
    try {
        fWork();
        if (OnCompleted) OnCompleted();
    } catch (...) {
        Finish(started);
        throw;
    }
    Finish(started);
    if (fPending) {
        fPending = false;
        Request(false);
    }
}

void TAdaptiveDebounce::Finish(int64_t started) {
    const int64_t elapsed = std::max<int64_t>(0, fClock() - started);
    // Example: a 300 ms run gives 300 + 100 = 400 ms, which is then clamped to the bounds.
    fInterval = int(std::clamp<int64_t>(elapsed + elapsed / 3, fMin, fMax));
    fInProgress = false;
}

void TAdaptiveDebounce::Completed() {
    if (OnCompleted) OnCompleted();
    if (fPending) {
        fPending = false;
        Request(false);
    }
}

void TAdaptiveDebounce::Cancel() {
    fTimer.Stop();
    fPending = false;
}

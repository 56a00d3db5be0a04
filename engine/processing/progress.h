#pragma once
// Progress reporting of the processing engine: a percentage 0..100 per call, and a
// notification when the work is finished. Handlers run on the calling thread.
#include <functional>

using TIEProgressEvent = std::function<void(int percent)>;
using TIENotifyEvent = std::function<void()>;

struct TIEProgressHandlers {
    TIEProgressEvent OnProgress;
    TIENotifyEvent OnFinishWork;
};

// Reports a row-based percentage only when it changes, as every operation does.
class TIERowProgress {
public:
    TIERowProgress(const TIEProgressEvent& handler, int totalRows) : fHandler(handler), fTotal(totalRows) {}
    // Call after each finished row (rowsDone counts rows finished so far).
    void Row(int rowsDone) {
        if (!fHandler || fTotal <= 0) return;
        int percent = static_cast<int>(static_cast<long long>(rowsDone) * 100 / fTotal);
        if (percent != fLast) {
            fLast = percent;
            fHandler(percent);
        }
    }
    bool Active() const { return static_cast<bool>(fHandler); }

private:
    const TIEProgressEvent& fHandler;
    int fTotal;
    int fLast = -1;
};

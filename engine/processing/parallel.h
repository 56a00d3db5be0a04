#pragma once
// Row-band parallelism for the pixel loops. Every row is computed by exactly one
// thread from inputs no other thread writes, so the result is the same bytes
// whatever the thread count. Progress is reported on the calling thread, row by row
// in order, after each band of rows is done.
#include <omp.h>

#include <algorithm>
#include <functional>

// Threads the engine uses on the calling thread (0 = all cores).
void IESetThreadCount(int threads);
int IEThreadCount();
// Sets the count for the calling thread only (a batch export that already runs one
// photo per core runs each photo's operations single-threaded).
class IEThreadScope {
public:
    explicit IEThreadScope(int threads);
    ~IEThreadScope();

private:
    int fPrevious;
};

// Runs body(y) for y in [0, rows). onRowsDone(n), when set, is called on this thread
// for n = 1..rows in order.
template <typename Body>
void IEParallelRows(int rows, Body&& body, const std::function<void(int)>& onRowsDone = {}) {
    if (rows <= 0) return;
    const int threads = std::max(1, std::min(IEThreadCount(), rows));
    if (!onRowsDone) {
        if (threads == 1) {
            for (int y = 0; y < rows; ++y) body(y);
            return;
        }
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int y = 0; y < rows; ++y) body(y);
        return;
    }
    const int band = std::max(threads * 8, rows / 50);
    for (int start = 0; start < rows; start += band) {
        const int end = std::min(rows, start + band);
        if (threads == 1) {
            for (int y = start; y < end; ++y) body(y);
        } else {
#pragma omp parallel for schedule(static) num_threads(threads)
            for (int y = start; y < end; ++y) body(y);
        }
        for (int y = start; y < end; ++y) onRowsDone(y + 1);
    }
}

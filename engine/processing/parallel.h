#pragma once
// Row-band parallelism for the pixel loops. The rows are split into contiguous bands,
// one per thread; every row is computed by exactly one thread from inputs no other
// thread writes, so the result is the same bytes whatever the thread count. Progress
// is reported on the calling thread, row by row in order, after each stretch of rows
// is done. Workers sleep between jobs (no busy waiting). Threads that run rows at the
// same time (an export's workers, the window's render) share the workers: each caller
// runs bands of its own job too, so none waits for another's. A call made from inside
// a band, on a worker or on the caller, runs on that thread alone.
#include <algorithm>
#include <atomic>
#include <exception>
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

// A rendering that a newer one supersedes stops early. While a scope is set on a
// thread, the row loops that thread runs (and the bands other threads run for it)
// look at the flag at every band and every few rows; once it is set they stop with
// EIECancelled, which the code that set the scope catches.
class EIECancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};
class IECancelScope {
public:
    explicit IECancelScope(const std::atomic<bool>* flag);
    ~IECancelScope();
    IECancelScope(const IECancelScope&) = delete;
    IECancelScope& operator=(const IECancelScope&) = delete;

private:
    const std::atomic<bool>* fPrevious;
};
// Raises EIECancelled when the calling thread's flag is set.
void IEThrowIfCancelled();

// Runs body(y) for every y in [first, last) on up to `threads` threads, each thread
// taking one contiguous band. Returns when all rows are done; rethrows the first
// exception a row raised.
void IERunRowBands(int first, int last, int threads, const std::function<void(int)>& body);

// Runs body(y) for y in [0, rows). onRowsDone(n), when set, is called on this thread
// for n = 1..rows in order.
template <typename Body>
void IEParallelRows(int rows, Body&& body, const std::function<void(int)>& onRowsDone = {}) {
    if (rows <= 0) return;
    const int threads = std::max(1, std::min(IEThreadCount(), rows));
    if (threads == 1) {
        for (int y = 0; y < rows; ++y) {
            if ((y & 15) == 0) IEThrowIfCancelled();
            body(y);
            if (onRowsDone) onRowsDone(y + 1);
        }
        return;
    }
    const std::function<void(int)> row = [&body](int y) { body(y); };
    if (!onRowsDone) {
        IERunRowBands(0, rows, threads, row);
        return;
    }
    const int stretch = std::max(threads * 8, rows / 50);
    for (int start = 0; start < rows; start += stretch) {
        const int end = std::min(rows, start + stretch);
        IERunRowBands(start, end, threads, row);
        for (int y = start; y < end; ++y) onRowsDone(y + 1);
    }
}

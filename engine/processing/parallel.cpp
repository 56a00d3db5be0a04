#include "engine/processing/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/processing/ietypes.h"

namespace {

// Set from a settings thread while others read it.
std::atomic<int> gThreads{0};
thread_local int tThreads = -1;
thread_local bool tInsideWorker = false;
thread_local const std::atomic<bool>* tCancel = nullptr;

bool Cancelled(const std::atomic<bool>* flag) { return flag && flag->load(std::memory_order_relaxed); }

// Runs rows [a, b) on this thread, looking at the cancel flag every few rows.
void RunRows(int a, int b, const std::function<void(int)>& body, const std::atomic<bool>* cancel) {
    for (int y = a; y < b; ++y) {
        if (((y - a) & 15) == 0 && Cancelled(cancel)) throw EIECancelled();
        body(y);
    }
}

// One caller's rows, split into contiguous bands. Lives on the caller's stack until
// every band is done; the pool touches it only under the pool's mutex or while running
// a band it claimed.
struct TBandJob {
    int first = 0, rows = 0, bands = 0;
    const std::function<void(int)>* body = nullptr;
    const std::atomic<bool>* cancel = nullptr;  // the caller's
    int claimed = 0;  // bands handed out, in order
    int running = 0;  // bands being run right now
    int finished = 0;
    std::exception_ptr error;
    std::condition_variable allDone;

    // Runs one band; an exception is kept for the caller (the first one wins).
    void RunBand(int index, std::mutex& mutex) {
        const int a = first + int(int64_t(rows) * index / bands);
        const int b = first + int(int64_t(rows) * (index + 1) / bands);
        const bool wasInside = tInsideWorker;
        const std::atomic<bool>* wasCancel = tCancel;
        tInsideWorker = true;  // a parallel call made from inside a band runs inline
        tCancel = cancel;      // and stops with the caller's rendering
        try {
            RunRows(a, b, *body, cancel);
        } catch (...) {
            std::lock_guard<std::mutex> g(mutex);
            if (!error) error = std::current_exception();
        }
        tInsideWorker = wasInside;
        tCancel = wasCancel;
    }
};

// Sleeping workers shared by every thread that runs rows. Each caller queues its job
// and works through its own bands; a free worker takes an unclaimed band of whichever
// queued job has the fewest bands running, so concurrent callers share the workers.
// A caller never waits for a band that nobody has started: the bands it does not find
// running it runs itself, so two callers can never wait on each other.
class TBandPool {
public:
    static TBandPool& Instance() {
        static TBandPool pool;
        return pool;
    }

    void Run(int first, int last, int threads, const std::function<void(int)>& body) {
        TBandJob job;
        job.first = first;
        job.rows = last - first;
        job.bands = threads;
        job.body = &body;
        job.cancel = tCancel;
        std::unique_lock<std::mutex> g(fMutex);
        EnsureWorkers(threads - 1);
        fQueue.push_back(&job);
        for (int i = 1; i < threads; ++i) fWake.notify_one();
        while (job.claimed < job.bands) {
            const int index = Claim(job);
            g.unlock();
            job.RunBand(index, fMutex);
            g.lock();
            Finish(job);
        }
        job.allDone.wait(g, [&] { return job.finished == job.bands; });
        g.unlock();
        if (job.error) std::rethrow_exception(job.error);
    }

private:
    ~TBandPool() {
        {
            std::lock_guard<std::mutex> g(fMutex);
            fStop = true;
        }
        fWake.notify_all();
        for (auto& t : fWorkers) t.join();
    }

    // Both under fMutex. The last band claimed takes the job off the queue.
    int Claim(TBandJob& job) {
        const int index = job.claimed++;
        ++job.running;
        if (job.claimed == job.bands) fQueue.erase(std::find(fQueue.begin(), fQueue.end(), &job));
        return index;
    }
    void Finish(TBandJob& job) {
        --job.running;
        if (++job.finished == job.bands) job.allDone.notify_one();
    }

    void EnsureWorkers(int n) {
        while (int(fWorkers.size()) < n) fWorkers.emplace_back([this] { Work(); });
    }

    void Work() {
        tInsideWorker = true;
        std::unique_lock<std::mutex> g(fMutex);
        for (;;) {
            fWake.wait(g, [&] { return fStop || !fQueue.empty(); });
            if (fStop) return;
            TBandJob* job = *std::min_element(fQueue.begin(), fQueue.end(),
                                              [](const TBandJob* a, const TBandJob* b) { return a->running < b->running; });
            const int index = Claim(*job);
            g.unlock();
            job->RunBand(index, fMutex);
            g.lock();
            Finish(*job);
        }
    }

    std::mutex fMutex;
    std::condition_variable fWake;
    std::vector<std::thread> fWorkers;
    std::vector<TBandJob*> fQueue;  // jobs with unclaimed bands, oldest first
    bool fStop = false;
};

}  // namespace

void IESetThreadCount(int threads) { gThreads = threads < 0 ? 0 : threads; }

int IEThreadCount() {
    if (tInsideWorker) return 1;
    int n = tThreads >= 0 ? tThreads : gThreads.load(std::memory_order_relaxed);
    if (n > 0) return n;
    static const int cores = std::max(1u, std::thread::hardware_concurrency());
    return cores;
}

IEThreadScope::IEThreadScope(int threads) : fPrevious(tThreads) { tThreads = threads < 0 ? 0 : threads; }
IEThreadScope::~IEThreadScope() { tThreads = fPrevious; }

void IERunRowBands(int first, int last, int threads, const std::function<void(int)>& body) {
    if (last <= first) return;
    threads = std::max(1, std::min(threads, last - first));
    if (threads == 1 || tInsideWorker) {
        RunRows(first, last, body, tCancel);
        return;
    }
    TBandPool::Instance().Run(first, last, threads, body);
}

IECancelScope::IECancelScope(const std::atomic<bool>* flag) : fPrevious(tCancel) { tCancel = flag; }
IECancelScope::~IECancelScope() { tCancel = fPrevious; }

void IEThrowIfCancelled() {
    if (Cancelled(tCancel)) throw EIECancelled();
}

TIEGlobalSettings& IEGlobalSettings() {
    static TIEGlobalSettings settings;
    return settings;
}

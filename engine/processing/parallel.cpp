#include "engine/processing/parallel.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/processing/ietypes.h"

namespace {

int gThreads = 0;
thread_local int tThreads = -1;
thread_local bool tInsideWorker = false;

// A fixed set of sleeping workers that run one band job at a time.
class TBandPool {
public:
    static TBandPool& Instance() {
        static TBandPool pool;
        return pool;
    }

    void Run(int first, int last, int threads, const std::function<void(int)>& body) {
        std::unique_lock<std::mutex> serial(fRunMutex);  // one job at a time
        EnsureWorkers(threads - 1);
        const int rows = last - first;
        std::exception_ptr error;
        std::mutex errorMutex;
        auto band = [&](int index) {
            const int a = first + int(int64_t(rows) * index / threads);
            const int b = first + int(int64_t(rows) * (index + 1) / threads);
            try {
                for (int y = a; y < b; ++y) body(y);
            } catch (...) {
                std::lock_guard<std::mutex> g(errorMutex);
                if (!error) error = std::current_exception();
            }
        };
        {
            std::lock_guard<std::mutex> g(fMutex);
            fJob = band;
            fPending = threads - 1;
            fBands = threads - 1;
            ++fGeneration;
        }
        fWake.notify_all();
        // The calling thread takes the first band; while it does, a parallel call made
        // from inside that band runs serially, as on the workers (the pool runs one job
        // at a time).
        const bool wasInside = tInsideWorker;
        tInsideWorker = true;
        band(0);
        tInsideWorker = wasInside;
        {
            std::unique_lock<std::mutex> g(fMutex);
            fDone.wait(g, [&] { return fPending == 0; });
            fJob = nullptr;
        }
        if (error) std::rethrow_exception(error);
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

    void EnsureWorkers(int n) {
        while (int(fWorkers.size()) < n) {
            const int index = int(fWorkers.size()) + 1;
            fWorkers.emplace_back([this, index] { Work(index); });
        }
    }

    void Work(int index) {
        tInsideWorker = true;
        uint64_t seen = 0;
        for (;;) {
            std::function<void(int)> job;
            {
                std::unique_lock<std::mutex> g(fMutex);
                fWake.wait(g, [&] { return fStop || (fGeneration != seen && index <= fBands); });
                if (fStop) return;
                seen = fGeneration;
                job = fJob;
            }
            job(index);
            {
                std::lock_guard<std::mutex> g(fMutex);
                if (--fPending == 0) fDone.notify_one();
            }
        }
    }

    std::mutex fRunMutex;
    std::mutex fMutex;
    std::condition_variable fWake, fDone;
    std::vector<std::thread> fWorkers;
    std::function<void(int)> fJob;
    uint64_t fGeneration = 0;
    int fPending = 0;
    int fBands = 0;
    bool fStop = false;
};

}  // namespace

void IESetThreadCount(int threads) { gThreads = threads < 0 ? 0 : threads; }

int IEThreadCount() {
    if (tInsideWorker) return 1;
    int n = tThreads >= 0 ? tThreads : gThreads;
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
        for (int y = first; y < last; ++y) body(y);
        return;
    }
    TBandPool::Instance().Run(first, last, threads, body);
}

TIEGlobalSettings& IEGlobalSettings() {
    static TIEGlobalSettings settings;
    return settings;
}

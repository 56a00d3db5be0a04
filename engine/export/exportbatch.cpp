#include "export/exportbatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "processing/parallel.h"

namespace fs = std::filesystem;

namespace {

std::string FullPath(const std::string& path) {
    std::error_code ec;
    fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path : full.string();
}

// For every photo to write, the earlier photos it must wait for: the last earlier
// writer of its source or its output, and every earlier reader of its output.
std::vector<std::vector<size_t>> Dependencies(const std::vector<TExportPlan>& plans) {
    std::vector<std::vector<size_t>> after(plans.size());
    std::map<std::string, size_t> lastWriter;
    std::map<std::string, std::vector<size_t>> readers;
    for (size_t k = 0; k < plans.size(); ++k) {
        if (!plans[k].write) continue;
        const std::string source = FullPath(plans[k].sourcePath), output = FullPath(plans[k].outputPath);
        for (const std::string& p : {source, output})
            if (auto w = lastWriter.find(p); w != lastWriter.end()) after[k].push_back(w->second);
        if (auto r = readers.find(output); r != readers.end())
            after[k].insert(after[k].end(), r->second.begin(), r->second.end());
        readers[source].push_back(k);
        lastWriter[output] = k;
    }
    return after;
}

}  // namespace

void RunExportBatch(const std::vector<TExportPlan>& plans, const TExportOptions& options,
                    const TIOParams& baseParams, const TExportBatchSettings& settings,
                    const std::function<void(size_t, const TExportResult&)>& done) {
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<char> isDone(plans.size(), 0);

    for (size_t k = 0; k < plans.size(); ++k) {
        if (plans[k].write) continue;
        TExportResult skipped;
        skipped.outputPath = plans[k].outputPath;
        done(k, skipped);
        isDone[k] = 1;
    }

    const std::vector<std::vector<size_t>> after = Dependencies(plans);
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const size_t toWrite = size_t(std::count_if(plans.begin(), plans.end(), [](const TExportPlan& p) { return p.write; }));
    const int workers = int(std::min<size_t>(settings.workers > 0 ? size_t(settings.workers) : size_t(cores),
                                             std::max<size_t>(1, toWrite)));
    const int threads = settings.threadsPerWorker > 0 ? settings.threadsPerWorker : std::max(1, cores / workers);

    // Workers take the photos in the run's order, so a photo waits only for photos
    // that are already being written: no worker can wait on one that waits on it.
    // A cancellation wakes the workers that wait for a photo that will now never be done.
    std::atomic<size_t> next{0};
    bool stopped = false;
    auto work = [&] {
        IEThreadScope scope(threads);
        for (;;) {
            const size_t k = next++;
            if (k >= plans.size()) return;
            if (!plans[k].write) continue;
            {
                std::unique_lock lock(mutex);
                finished.wait(lock, [&] {
                    return stopped ||
                           std::all_of(after[k].begin(), after[k].end(), [&](size_t j) { return isDone[j] != 0; });
                });
                if (stopped) return;
            }
            if (settings.cancelled && settings.cancelled()) {
                {
                    std::lock_guard lock(mutex);
                    stopped = true;
                }
                finished.notify_all();
                return;
            }
            const TExportResult result = WriteExportPhoto(options, baseParams, plans[k].sourcePath, plans[k].outputPath);
            {
                std::lock_guard lock(mutex);
                done(k, result);
                isDone[k] = 1;
            }
            finished.notify_all();
        }
    };
    if (workers == 1) {
        work();
        return;
    }
    std::vector<std::jthread> pool;
    for (int i = 0; i < workers; ++i) pool.emplace_back(work);
}

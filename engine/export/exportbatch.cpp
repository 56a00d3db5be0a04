#include "engine/export/exportbatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/imageio/imageio.h"
#include "engine/processing/parallel.h"

namespace fs = std::filesystem;

namespace {

std::string FullPath(const std::string& path) {
    std::error_code ec;
    fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path : full.string();
}

// For every photo to write, the earlier photos it must wait for: the last earlier
// writer of its source or its output, and every earlier reader of its output.
class TDependencies {
public:
    std::vector<size_t> Add(size_t k, const TExportPlan& plan) {
        std::vector<size_t> after;
        if (!plan.write) return after;
        const std::string source = FullPath(plan.sourcePath), output = FullPath(plan.outputPath);
        for (const std::string& p : {source, output})
            if (auto w = fLastWriter.find(p); w != fLastWriter.end()) after.push_back(w->second);
        if (auto r = fReaders.find(output); r != fReaders.end()) after.insert(after.end(), r->second.begin(), r->second.end());
        fReaders[source].push_back(k);
        fLastWriter[output] = k;
        return after;
    }

private:
    std::map<std::string, size_t> fLastWriter;
    std::map<std::string, std::vector<size_t>> fReaders;
};

using TPlanNext = std::function<TExportPlan(size_t k, const TExportPlanner::TSettle& settle)>;

void RunBatch(size_t count, const TPlanNext& planNext, const TExportOptions& options, const TIOParams& baseParams,
              const TExportBatchSettings& settings, const TExportDone& done) {
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int workers = int(std::min<size_t>(settings.workers > 0 ? size_t(settings.workers) : size_t(cores),
                                             std::max<size_t>(1, count)));
    const int threads = settings.threadsPerWorker > 0 ? settings.threadsPerWorker : std::max(1, cores / workers);
    auto skipped = [](const TExportPlan& plan) {
        TExportResult r;
        r.outputPath = plan.outputPath;
        return r;
    };

    // A worker that is to read several photos keeps its file buffer from one to the next.
    auto reuseReads = [&] { return count > size_t(workers) ? std::make_optional<IEReadBufferScope>() : std::nullopt; };
    if (workers == 1) {
        // One after the other: every earlier photo is done when the next is planned.
        IEThreadScope scope(threads);
        const auto reuse = reuseReads();
        for (size_t k = 0; k < count; ++k) {
            const TExportPlan plan = planNext(k, [](size_t) {});
            if (!plan.write) {
                done(k, skipped(plan));
                continue;
            }
            if (settings.cancelled && settings.cancelled()) return;
            done(k, WriteExportPhoto(options, baseParams, plan));
        }
        return;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<TExportPlan> plans(count);
    std::vector<std::vector<size_t>> after(count);
    std::vector<char> isDone(count, 0);
    size_t planned = 0;
    bool stopped = false;  // planning ended early: the workers leave the rest
    TDependencies dependencies;

    // Workers take the photos in the run's order, so a photo waits only for photos
    // that are already being written: no worker can wait on one that waits on it.
    // A cancellation wakes the workers that wait for a photo that will now never be done.
    std::atomic<size_t> next{0};
    auto work = [&] {
        IEThreadScope scope(threads);
        const auto reuse = reuseReads();
        for (;;) {
            const size_t k = next++;
            if (k >= count) return;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] {
                    return stopped || (planned > k && std::all_of(after[k].begin(), after[k].end(),
                                                                  [&](size_t j) { return isDone[j] != 0; }));
                });
                if (stopped) return;
                if (!plans[k].write) continue;
            }
            if (settings.cancelled && settings.cancelled()) {
                {
                    std::lock_guard lock(mutex);
                    stopped = true;
                }
                changed.notify_all();
                return;
            }
            const TExportResult result = WriteExportPhoto(options, baseParams, plans[k]);
            {
                std::lock_guard lock(mutex);
                done(k, result);
                isDone[k] = 1;
            }
            changed.notify_all();
        }
    };
    auto settle = [&](size_t j) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stopped || isDone[j] != 0; });
    };
    std::vector<std::jthread> pool;
    for (int i = 0; i < workers; ++i) pool.emplace_back(work);
    try {
        for (size_t k = 0; k < count; ++k) {
            TExportPlan plan = planNext(k, settle);
            {
                std::lock_guard lock(mutex);
                if (stopped) break;  // cancelled: nothing more is planned or reported
                after[k] = dependencies.Add(k, plan);
                plans[k] = std::move(plan);
                if (!plans[k].write) {
                    done(k, skipped(plans[k]));
                    isDone[k] = 1;
                }
                ++planned;
            }
            changed.notify_all();
        }
    } catch (...) {
        {
            std::lock_guard lock(mutex);
            stopped = true;
        }
        changed.notify_all();
        throw;  // the pool joins the photos already under way first
    }
}

}  // namespace

void RunExportBatch(const std::vector<std::string>& sources, TExportPlanner& planner, const TIOParams& baseParams,
                    const TExportBatchSettings& settings, const TExportDone& done) {
    RunBatch(
        sources.size(),
        [&](size_t k, const TExportPlanner::TSettle& settle) { return planner.Plan(sources[k], settle); },
        planner.Options(), baseParams, settings, done);
}

void RunExportBatch(const std::vector<TExportPlan>& plans, const TExportOptions& options,
                    const TIOParams& baseParams, const TExportBatchSettings& settings, const TExportDone& done) {
    RunBatch(
        plans.size(), [&](size_t k, const TExportPlanner::TSettle&) { return plans[k]; }, options, baseParams,
        settings, done);
}

#include "engine/export/exportplanning.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <numeric>
#include <thread>
#include <unordered_map>

#include "engine/imageio/loadcheck.h"
#include "engine/photo/photokey.h"
#include "engine/photo/sidecarstore.h"

namespace fs = std::filesystem;

namespace {

// Paths made absolute against the folder the plan is made in, and the same file under
// any spelling (as the batch orders its writes): the folder resolved once for all of
// its photos, which share a handful of folders.
class TPaths {
public:
    TPaths() {
        std::error_code ec;
        fCurrent = fs::current_path(ec).string();
    }
    std::string Absolute(const std::string& path) const {
        if (path.empty() || path[0] == '/' || fCurrent.empty()) return path;
        return fCurrent + "/" + path;
    }
    std::string Full(const std::string& absolute) {
        const fs::path p(absolute);
        const std::string folder = p.parent_path().string();
        auto found = fFolders.find(folder);
        if (found == fFolders.end()) {
            std::error_code ec;
            const fs::path full = fs::weakly_canonical(folder, ec);
            found = fFolders.emplace(folder, ec ? folder : full.string()).first;
        }
        return found->second + "/" + p.filename().string();
    }

private:
    std::string fCurrent;
    std::unordered_map<std::string, std::string> fFolders;
};

// What a look at a source found before the names are settled.
struct TLook {
    std::string failure;  // why it cannot be read; "" when it can
    std::string key;
};

std::vector<TLook> LookAtSources(const std::vector<std::string>& sources, bool keys, int workers) {
    std::vector<TLook> looks(sources.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k; (k = next++) < sources.size();) {
            try {
                IECheckLoadable(sources[k]);
                if (keys) looks[k].key = GetFileMD5Hash(sources[k]);
            } catch (const std::exception& e) {
                looks[k].failure = e.what();
            }
        }
    };
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min(workers > 0 ? size_t(workers) : cores, std::max<size_t>(1, sources.size()));
    std::vector<std::jthread> pool;
    for (size_t i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    pool.clear();  // every look is done before the looks are handed on
    return looks;
}

// Lines that share a file fall into one group, named by its first line.
class TGroups {
public:
    explicit TGroups(size_t count) : fFirst(count) { std::iota(fFirst.begin(), fFirst.end(), size_t(0)); }
    size_t Of(size_t k) {
        while (fFirst[k] != k) k = fFirst[k] = fFirst[fFirst[k]];
        return k;
    }
    void Join(size_t a, size_t b) {
        a = Of(a), b = Of(b);
        fFirst[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<size_t> fFirst;
};

}  // namespace

TExportPlanFile MakeExportPlan(const TExportOptions& options, const std::string& formatParams,
                               bool overwriteAppeared, const std::vector<std::string>& sources,
                               const TOverwriteQuestion& ask, int workers) {
    TExportPlanFile plan;
    TPaths paths;
    plan.options = options;
    plan.options.outputFolder = paths.Absolute(options.outputFolder);
    plan.options.sidecarFolder = paths.Absolute(options.sidecarFolder);
    plan.formatParams = formatParams;
    plan.overwriteAppeared = overwriteAppeared;
    std::vector<std::string> absolute(sources.size());
    std::transform(sources.begin(), sources.end(), absolute.begin(), [&](const std::string& s) { return paths.Absolute(s); });

    // Keys are needed only to find sidecars; without any there is nothing to hash.
    const bool keys = TSidecarStore(plan.options.sidecarFolder).HoldsAnySidecar();
    const std::vector<TLook> looks = LookAtSources(absolute, keys, workers);

    TExportPlanner planner(plan.options, ask);
    TGroups groups(absolute.size());
    std::map<std::string, size_t> lastWriter;               // output -> the last line to write it
    std::map<std::string, std::vector<size_t>> readers;     // source -> the lines that read it
    plan.photos.resize(absolute.size());
    for (size_t k = 0; k < absolute.size(); ++k) {
        TPlannedPhoto& photo = plan.photos[k];
        photo.source = absolute[k];
        photo.group = k;
        const TExportPlan settled = planner.Plan(absolute[k]);  // earlier writes count as taken
        photo.output = settled.outputPath;
        if (!settled.write) continue;  // skipped, as in the run, whatever the file holds
        const std::string source = paths.Full(photo.source), output = paths.Full(photo.output);
        const auto sourceWriter = lastWriter.find(source);
        // A source that an earlier photo writes is read as that photo leaves it.
        const bool writtenByRun = sourceWriter != lastWriter.end();
        if (!writtenByRun && !looks[k].failure.empty()) {
            planner.Withdraw();  // fails in the run too, leaving its name to the next photo
            photo.action = TPlannedAction::Fail;
            photo.output.clear();
            photo.reason = looks[k].failure;
            continue;
        }
        photo.action = TPlannedAction::Write;
        photo.key = writtenByRun ? "" : looks[k].key;
        const auto outputWriter = lastWriter.find(output);
        std::error_code ec;
        photo.replaces = outputWriter != lastWriter.end() || (!planner.Options().keepBoth && fs::exists(photo.output, ec));
        if (writtenByRun) groups.Join(k, sourceWriter->second);
        if (outputWriter != lastWriter.end()) groups.Join(k, outputWriter->second);
        if (const auto r = readers.find(output); r != readers.end())
            for (const size_t reader : r->second) groups.Join(k, reader);
        readers[source].push_back(k);
        lastWriter[output] = k;
    }
    for (size_t k = 0; k < plan.photos.size(); ++k) plan.photos[k].group = groups.Of(k);
    return plan;
}

void RunExportPart(const TExportPlanFile& plan, size_t part, size_t parts, const TIOParams& baseParams,
                   const TExportBatchSettings& settings, const TExportDone& done) {
    std::vector<size_t> lines;
    std::vector<TExportPlan> writes;
    for (size_t k = 0; k < plan.photos.size(); ++k) {
        const TPlannedPhoto& photo = plan.photos[k];
        if (!InExportPart(photo, part, parts)) continue;
        if (photo.action == TPlannedAction::Fail) {
            TExportResult failed;
            failed.status = TExportStatus::Failed;
            failed.message = photo.reason;
            done(k, failed);
            continue;
        }
        lines.push_back(k);
        writes.push_back(ExportPlanOf(plan, photo));
    }
    RunExportBatch(writes, plan.options, baseParams, settings,
                   [&](size_t i, const TExportResult& result) { done(lines[i], result); });
}

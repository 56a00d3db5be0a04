// The window's render of the preview while an export runs: the typical adjustment
// rendered on the preview-sized photo in a loop on one thread, first alone, then while
// an export writes photos of a folder with two workers on other threads, each photo
// with the adjustment sidecar bench/export_chain.zadi. Prints the median and the worst
// render time of each, and the export's time.
//   bench_render_during_export [FOLDER [PHOTOS [RENDERS [EXPORT_THREADS]]]]
// FOLDER defaults to $BRISCA_BENCH_DATA/folder12mp; EXPORT_THREADS is each export
// worker's thread count (default 2, as on a four-core machine: on two cores the export
// would run its photos single-threaded and never use the row bands).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/photo_fixture.h"
#include "engine/export/exportbatch.h"
#include "engine/photo/photokey.h"
#include "tests/engine/typical_chain.h"

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

double RenderOnce(const TIEBitmap& proxy) {
    TIEBitmap b;
    b.Assign(proxy);
    const auto start = TClock::now();
    SetEffectsChain_Enabled(b, true);
    FillTypicalChain(EffectsChain(b), false);
    EffectsChain(b).Apply();
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-22s renders %3zu  median %7.1f ms  worst %7.1f ms\n", what, ms.size(), ms[ms.size() / 2],
                ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    // Positional arguments only; the flags that scripts/run-bench gives every program are ignored.
    std::vector<std::string> pos;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--", 0) != 0) pos.push_back(argv[i]);
    const char* data = std::getenv("BRISCA_BENCH_DATA");
    const fs::path folder = pos.size() > 0 ? fs::path(pos[0]) : fs::path(data ? data : "/tmp/brisca-bench-data") / "folder12mp";
    const size_t photos = pos.size() > 1 ? std::stoul(pos[1]) : 12;
    const int renders = pos.size() > 2 ? std::stoi(pos[2]) : 30;
    const int exportThreads = pos.size() > 3 ? std::stoi(pos[3]) : 2;
    std::vector<std::string> sources;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".jpg") sources.push_back(e.path().string());
    std::sort(sources.begin(), sources.end());
    if (sources.size() > photos) sources.resize(photos);
    if (sources.empty()) {
        std::fprintf(stderr, "usage: bench_render_during_export [FOLDER [PHOTOS [RENDERS [EXPORT_THREADS]]]]; no photos in %s\n",
                     folder.c_str());
        return 2;
    }

    const fs::path out = fs::temp_directory_path() / ("brisca-bench-render-export-" + std::to_string(::getpid()));
    fs::create_directories(out / "photos");
    fs::create_directories(out / "sidecars");
    TExportOptions options;
    options.outputFolder = (out / "photos").string();
    options.sidecarFolder = (out / "sidecars").string();
    std::vector<TExportPlan> plans;
    for (const std::string& s : sources) {
        plans.push_back({s, (out / "photos" / fs::path(s).filename()).string(), true});
        fs::copy_file(BRISCA_EXPORT_CHAIN, out / "sidecars" / (GetFileMD5Hash(s) + ".zadi"), ec);
    }
    TIOParams base;
    base.SetDefaultRAWParameters();
    TExportBatchSettings settings;
    settings.workers = 2;
    settings.threadsPerWorker = exportThreads;

    const TIEBitmap proxy = MakeSyntheticPhoto();
    std::printf("render: %d x %d, %d threads; export: %zu photos of %s, 2 workers x %d threads\n", proxy.Width(),
                proxy.Height(), IEThreadCount(), sources.size(), folder.c_str(), exportThreads);
    RenderOnce(proxy);  // warm up
    std::vector<double> alone;
    for (int i = 0; i < renders; ++i) alone.push_back(RenderOnce(proxy));

    std::atomic<bool> exporting{true};
    double exportSeconds = 0;
    std::thread exporter([&] {
        const auto start = TClock::now();
        RunExportBatch(plans, options, base, settings, [](size_t, const TExportResult&) {});
        exportSeconds = std::chrono::duration<double>(TClock::now() - start).count();
        exporting = false;
    });
    std::vector<double> during;
    while (exporting) during.push_back(RenderOnce(proxy));
    exporter.join();
    fs::remove_all(out, ec);

    Report("alone", alone);
    if (!during.empty()) Report("during the export", during);
    std::printf("export: %.2f s\n", exportSeconds);
    return 0;
}

// Opening a photo: Brisca's loader against the reference command-line decoders of the
// same libraries, in the same run. Data: /work/shared/bench-data.sh (or the folder in
// BRISCA_BENCH_DATA). The peers run as child processes writing to /dev/null, so every
// figure is wall time including the peer's process start.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/imageio/imageio.h"

extern char** environ;

namespace {

std::string Data(const char* name) {
    const char* dir = std::getenv("BRISCA_BENCH_DATA");
    return std::string(dir ? dir : "/tmp/brisca-bench-data") + "/" + name;
}

bool Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Load(benchmark::State& state, const std::string& path, TIERAWInterpolation interpolation) {
    if (!std::filesystem::exists(path)) return state.SkipWithError("run /work/shared/bench-data.sh first");
    for (auto _ : state) {
        TIEBitmap bitmap;
        TIOParams params;
        params.SetDefaultRAWParameters();
        params.RAW_Interpolation = interpolation;
        params.EnableAdjustOrientation = true;
        IELoadFromFile(path, bitmap, params);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
}

void Peer(benchmark::State& state, const std::vector<std::string>& args) {
    if (!std::filesystem::exists(args.back())) return state.SkipWithError("run /work/shared/bench-data.sh first");
    for (auto _ : state)
        if (!Run(args)) return state.SkipWithError("peer failed");
}

// 24 MP camera-like JPEG: full decode with EXIF, IPTC and the quality estimate.
void BM_Open_JPEG24MP_Brisca(benchmark::State& s) { Load(s, Data("jpeg24mp.jpg"), ieRAWInterpolationLinear); }
void BM_Open_JPEG24MP_djpeg(benchmark::State& s) { Peer(s, {"djpeg", "-outfile", "/dev/null", Data("jpeg24mp.jpg")}); }
// Canon CR2 with the program's default RAW options (camera and automatic white balance,
// linear demosaicing, no automatic brightening, sRGB) and dcraw_emu with the same flags.
void BM_Open_CR2_Brisca(benchmark::State& s) { Load(s, Data("IMG_5952.CR2"), ieRAWInterpolationLinear); }
void BM_Open_CR2_dcraw_emu(benchmark::State& s) {
    Peer(s, {"dcraw_emu", "-w", "-a", "-q", "0", "-W", "-o", "1", "-Z", "/dev/null", Data("IMG_5952.CR2")});
}
// The same with AHD demosaicing, dcraw_emu's own default.
void BM_Open_CR2_AHD_Brisca(benchmark::State& s) { Load(s, Data("IMG_5952.CR2"), ieRAWInterpolationAHD); }
void BM_Open_CR2_AHD_dcraw_emu(benchmark::State& s) {
    Peer(s, {"dcraw_emu", "-w", "-a", "-q", "3", "-W", "-o", "1", "-Z", "/dev/null", Data("IMG_5952.CR2")});
}

}  // namespace

#define OPEN_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)
OPEN_BENCH(BM_Open_JPEG24MP_Brisca);
OPEN_BENCH(BM_Open_JPEG24MP_djpeg);
OPEN_BENCH(BM_Open_CR2_Brisca);
OPEN_BENCH(BM_Open_CR2_dcraw_emu);
OPEN_BENCH(BM_Open_CR2_AHD_Brisca);
OPEN_BENCH(BM_Open_CR2_AHD_dcraw_emu);

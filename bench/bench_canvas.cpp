// Crop, canvas changes and the radial lens stretch on a preview-sized photo
// (1600 x 1067), one thread and all threads, against Magick++'s crop, border, centred
// extent and barrel distortion.
#include <benchmark/benchmark.h>

#include <Magick++.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "processing/canvas.h"
#include "processing/parallel.h"

namespace {

constexpr int W = 1600, H = 1067;

// A smooth synthetic photo: soft gradients and waves with a little grain.
TIEBitmap MakePhoto() {
    TIEBitmap b(W, H, ie24RGB);
    uint32_t seed = 12345;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 29) - 4;
            const double wave = 40.0 * std::sin(x * 0.01) * std::cos(y * 0.013);
            TRGB& p = b.Pixel24(x, y);
            p.r = uint8_t(std::clamp(int(60 + 150.0 * x / W + wave) + grain, 0, 255));
            p.g = uint8_t(std::clamp(int(40 + 170.0 * y / H - wave / 2) + grain, 0, 255));
            p.b = uint8_t(std::clamp(int(200 - 120.0 * (x + y) / (W + H) + wave) + grain, 0, 255));
        }
    return b;
}

const TIEBitmap& Photo() {
    static const TIEBitmap photo = MakePhoto();
    return photo;
}

Magick::Image ToMagick(const TIEBitmap& b) {
    static const bool initialised = (Magick::InitializeMagick(nullptr), true);
    (void)initialised;
    return Magick::Image(size_t(b.Width()), size_t(b.Height()), "BGR", Magick::CharPixel, b.Bits());
}

// Arg 1 = one thread, 0 = all cores (the engine's and the peer's).
void SetThreads(int arg) {
    IESetThreadCount(arg);
    Magick::ResourceLimits::thread(arg == 1 ? 1 : std::max(1u, std::thread::hardware_concurrency()));
}

void PerPixel(benchmark::State& state) {
    state.counters["per px"] = benchmark::Counter(double(state.iterations()) * W * H,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each iteration works on a fresh copy of the photo; the copy is not timed.
template <typename Op>
void RunOnCopies(benchmark::State& state, Op op) {
    SetThreads(int(state.range(0)));
    TIEBitmap b;
    for (auto _ : state) {
        state.PauseTiming();
        b = Photo();
        state.ResumeTiming();
        op(b);
        benchmark::DoNotOptimize(b.Bits());
    }
    PerPixel(state);
}

template <typename Op>
void RunMagickOnCopies(benchmark::State& state, Op op) {
    SetThreads(int(state.range(0)));
    const Magick::Image base = ToMagick(Photo());
    for (auto _ : state) {
        state.PauseTiming();
        Magick::Image work(base);
        work.modifyImage();  // a private copy, so the operation itself is what is timed
        state.ResumeTiming();
        op(work);
        benchmark::DoNotOptimize(work.constImage());
    }
    PerPixel(state);
}

// Cuts 5% at every side.
void BM_Crop(benchmark::State& state) {
    RunOnCopies(state, [](TIEBitmap& b) { Crop(b, 80, 53, W - 81, H - 54, 0xFFFFFF); });
}
BENCHMARK(BM_Crop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MagickCrop(benchmark::State& state) {
    RunMagickOnCopies(state, [](Magick::Image& i) { i.crop(Magick::Geometry(W - 160, H - 106, 80, 53)); });
}
BENCHMARK(BM_MagickCrop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Adds a 40-pixel border at every side.
void BM_ImageResizeBorder(benchmark::State& state) {
    RunOnCopies(state, [](TIEBitmap& b) { ImageResize(b, 40, 40, 40, 40, 255, 0xFFFFFF); });
}
BENCHMARK(BM_ImageResizeBorder)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MagickBorder(benchmark::State& state) {
    RunMagickOnCopies(state, [](Magick::Image& i) {
        i.borderColor(Magick::Color("white"));
        i.border(Magick::Geometry(40, 40));
    });
}
BENCHMARK(BM_MagickBorder)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The centred cut of lens correction and straightening: 90% of each side.
void BM_ImageResizeCentred(benchmark::State& state) {
    RunOnCopies(state, [](TIEBitmap& b) { ImageResize(b, W * 9 / 10, H * 9 / 10, iehCenter, ievCenter, 255, 0); });
}
BENCHMARK(BM_ImageResizeCentred)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MagickExtentCentred(benchmark::State& state) {
    RunMagickOnCopies(state,
                      [](Magick::Image& i) { i.extent(Magick::Geometry(W * 9 / 10, H * 9 / 10), Magick::CenterGravity); });
}
BENCHMARK(BM_MagickExtentCentred)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Lens intensity 100: f(r) = 0.9 + 0.1 r^3 on every channel.
void BM_RadialStretch(benchmark::State& state) {
    const TIERadialCoefficients k{0.1, 0.0, 0.0, 0.9};
    RunOnCopies(state, [&](TIEBitmap& b) { RadialStretch(b, k, k, k); });
}
BENCHMARK(BM_RadialStretch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Barrel distortion with the same polynomial; by default it resamples with its area
// filter, with the point filter it takes the nearest pixel as RadialStretch does.
void BM_MagickBarrel(benchmark::State& state) {
    const double args[4] = {0.1, 0.0, 0.0, 0.9};
    RunMagickOnCopies(state, [&](Magick::Image& i) { i.distort(Magick::BarrelDistortion, 4, args); });
}
BENCHMARK(BM_MagickBarrel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MagickBarrelPoint(benchmark::State& state) {
    const double args[4] = {0.1, 0.0, 0.0, 0.9};
    RunMagickOnCopies(state, [&](Magick::Image& i) {
        i.filterType(Magick::PointFilter);
        i.distort(Magick::BarrelDistortion, 4, args);
    });
}
BENCHMARK(BM_MagickBarrelPoint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Tone curves and levels on a preview-sized photo (1600 x 1067), one thread and all
// threads, against Magick++'s colour lookup table and level with gamma.
#include <benchmark/benchmark.h>

#include <Magick++.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "processing/curves.h"
#include "processing/levels.h"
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

void BM_ApplyCurve(benchmark::State& state) {
    SetThreads(int(state.range(0)));
    TIEColorCurve curve;
    curve.ReadCurveFromStr("0,0,64,50,128,140,192,210,255,255|0,0,255,240|0,10,255,255|0,0,128,120,255,255");
    TIEBitmap b = Photo();
    for (auto _ : state) {
        curve.ApplyCurve(b);
        benchmark::DoNotOptimize(b.Bits());
    }
    PerPixel(state);
}
BENCHMARK(BM_ApplyCurve)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Building the four splines and tables from the text, as each render does.
void BM_ReadCurveFromStr(benchmark::State& state) {
    TIEColorCurve curve;
    for (auto _ : state) {
        curve.ReadCurveFromStr("0,0,64,50,128,140,192,210,255,255|0,0,255,240|0,10,255,255|0,0,128,120,255,255");
        benchmark::DoNotOptimize(curve.Table(ieccRGB).data());
    }
}
BENCHMARK(BM_ReadCurveFromStr)->Unit(benchmark::kMicrosecond);

void BM_AdjustLevels(benchmark::State& state) {
    SetThreads(int(state.range(0)));
    TIEBitmap b = Photo();
    for (auto _ : state) {
        AdjustLevels(b, 20, 100, 235, 0, 255, 0, 0, 0, W, H);
        benchmark::DoNotOptimize(b.Bits());
    }
    PerPixel(state);
}
BENCHMARK(BM_AdjustLevels)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer of the curve: a 256-entry colour lookup table.
void BM_MagickClut(benchmark::State& state) {
    SetThreads(int(state.range(0)));
    Magick::Image image = ToMagick(Photo());
    TIEColorCurve curve;
    curve.ReadCurveFromStr("0,0,64,50,128,140,192,210,255,255");
    TIEBitmap table(256, 1, ie24RGB);
    for (int v = 0; v < 256; ++v) table.Pixel24(v, 0) = TRGB{curve.Evaluate(ieccRGB, v), curve.Evaluate(ieccRGB, v), curve.Evaluate(ieccRGB, v)};
    const Magick::Image clut = ToMagick(table);
    for (auto _ : state) {
        image.clut(clut);
        benchmark::DoNotOptimize(image.constImage());
    }
    PerPixel(state);
}
BENCHMARK(BM_MagickClut)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer of the levels: level with black, white and gamma.
void BM_MagickLevel(benchmark::State& state) {
    SetThreads(int(state.range(0)));
    Magick::Image image = ToMagick(Photo());
    const double q = 257.0;  // 8-bit values in the 16-bit quantum
    for (auto _ : state) {
        image.level(20 * q, 235 * q, 1.3);
        benchmark::DoNotOptimize(image.constImage());
    }
    PerPixel(state);
}
BENCHMARK(BM_MagickLevel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

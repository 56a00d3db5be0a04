// Automatic enhancement of a 1600 x 1067 photo (the preview proxy size), single-threaded
// and on all threads, against the nearest Magick++ automatic corrections.
#include <Magick++.h>
#include <benchmark/benchmark.h>

#include <thread>

#include "processing/autoenhance.h"
#include "processing/parallel.h"

namespace {

constexpr int kW = 1600, kH = 1067;

// A smooth synthetic photo: gradients, a soft vignette, some texture and a bright,
// slightly tinted patch for the white balance to find.
const TIEBitmap& Photo() {
    static const TIEBitmap photo = [] {
        TIEBitmap b(kW, kH, ie24RGB);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int dx = x - kW / 2, dy = y - kH / 2;
                const int vignette = (dx * dx + dy * dy) / 9000;
                TRGB& p = b.Pixel24(x, y);
                p.r = uint8_t(std::max(0, 60 + 150 * x / kW - vignette));
                p.g = uint8_t(std::max(0, 50 + 140 * y / kH - vignette + ((x * 7 + y * 3) & 15)));
                p.b = uint8_t(std::max(0, 90 + 60 * (x + y) / (kW + kH) - vignette));
                if (x > 200 && x < 500 && y > 150 && y < 400) p = TRGB{uint8_t(215 + (x & 7)), 225, 235};
            }
        return b;
    }();
    return photo;
}

void PerPixel(benchmark::State& state) {
    state.counters["ns/px"] =
        benchmark::Counter(double(state.iterations()) * kW * kH, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename Op>
void RunBrisca(benchmark::State& state, Op op) {
    IESetThreadCount(int(state.range(0)));
    TIEBitmap b;
    for (auto _ : state) {
        b = Photo();
        op(b);
        benchmark::DoNotOptimize(b.Bits());
    }
    PerPixel(state);
    IESetThreadCount(0);
}

template <typename Op>
void RunMagick(benchmark::State& state, Op op) {
    Magick::ResourceLimits::thread(state.range(0) ? state.range(0) : std::thread::hardware_concurrency());
    const Magick::Image source(kW, kH, "BGR", Magick::CharPixel, Photo().Bits());
    for (auto _ : state) {
        Magick::Image img = source;
        op(img);
        benchmark::DoNotOptimize(img.columns());
    }
    PerPixel(state);
}

void BM_AutoImageEnhance1(benchmark::State& s) { RunBrisca(s, [](TIEBitmap& b) { AutoImageEnhance1(b, 64, 20, 25, 2); }); }
void BM_AutoImageEnhance3(benchmark::State& s) { RunBrisca(s, [](TIEBitmap& b) { AutoImageEnhance3(b, 0.35, 80); }); }
void BM_WhiteBalance_AutoWhite(benchmark::State& s) { RunBrisca(s, [](TIEBitmap& b) { WhiteBalance_AutoWhite(b); }); }

void BM_Magick_Normalize(benchmark::State& s) { RunMagick(s, [](Magick::Image& i) { i.normalize(); }); }
void BM_Magick_AutoLevel(benchmark::State& s) { RunMagick(s, [](Magick::Image& i) { i.autoLevel(); }); }
void BM_Magick_SigmoidalContrast(benchmark::State& s) {
    // Midpoint at half of the 16-bit quantum range.
    RunMagick(s, [](Magick::Image& i) { i.sigmoidalContrast(true, 3.0, 0.5 * 65535.0); });
}

}  // namespace

// Argument: threads (1 = single-threaded, 0 = all).
BENCHMARK(BM_AutoImageEnhance1)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AutoImageEnhance3)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WhiteBalance_AutoWhite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Magick_Normalize)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Magick_AutoLevel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Magick_SigmoidalContrast)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

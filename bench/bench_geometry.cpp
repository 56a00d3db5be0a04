// Rotation and flipping of a 1600 x 1067 photo (the preview proxy size), single-threaded
// and on all threads, against Magick++ doing the same.
#include <Magick++.h>
#include <benchmark/benchmark.h>

#include <thread>

#include "processing/geometry_flip_rotate.h"
#include "processing/parallel.h"

namespace {

constexpr int kW = 1600, kH = 1067;

// A smooth synthetic photo: gradients, a soft vignette and some texture.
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
            }
        return b;
    }();
    return photo;
}

Magick::Image MagickPhoto() {
    return Magick::Image(kW, kH, "BGR", Magick::CharPixel, Photo().Bits());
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
    const Magick::Image source = MagickPhoto();
    for (auto _ : state) {
        Magick::Image img = source;
        op(img);
        benchmark::DoNotOptimize(img.columns());
    }
    PerPixel(state);
}

void BM_Rotate2(benchmark::State& s) { RunBrisca(s, [](TIEBitmap& b) { Rotate(b, 2, ierFast, 0xFFFFFF); }); }
void BM_RotateAndCrop2(benchmark::State& s) {
    RunBrisca(s, [](TIEBitmap& b) { RotateAndCrop(b, 2, ierFast, 1.3, iecaAngledPhoto); });
}
void BM_Rotate90(benchmark::State& s) { RunBrisca(s, [](TIEBitmap& b) { Rotate(b, 90, ierFast, 0); }); }
void BM_FlipHorizontal(benchmark::State& s) { RunBrisca(s, [](TIEBitmap& b) { Flip(b, fdHorizontal); }); }
void BM_CopyOnly(benchmark::State& s) { RunBrisca(s, [](TIEBitmap&) {}); }

void BM_Magick_Rotate2(benchmark::State& s) { RunMagick(s, [](Magick::Image& i) { i.rotate(2); }); }
void BM_Magick_Rotate90(benchmark::State& s) { RunMagick(s, [](Magick::Image& i) { i.rotate(90); }); }
void BM_Magick_Flop(benchmark::State& s) { RunMagick(s, [](Magick::Image& i) { i.flop(); }); }

}  // namespace

// Argument: threads (1 = single-threaded, 0 = all).
BENCHMARK(BM_Rotate2)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Magick_Rotate2)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotateAndCrop2)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate90)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Magick_Rotate90)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlipHorizontal)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Magick_Flop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// The fresh copy every iteration above starts from, for reference.
BENCHMARK(BM_CopyOnly)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#pragma once
// The image the operation benchmarks share: a 1600 x 1067 synthetic photo (the preview
// proxy's size) with smooth gradients, coloured shapes and a little sensor-like noise,
// so that neighbouring pixels are alike but rarely equal, as in a real photo. The same
// pixels go to Magick++ for the peer measurements. The resampling benchmarks reduce a
// 24 MP photo of the same kind.
#include <benchmark/benchmark.h>

#include <Magick++.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <thread>
#include <utility>

#include "engine/processing/bitmap.h"
#include "engine/processing/parallel.h"

using MagickCore::Quantum;  // QuantumRange names it
inline const double kQuantumRange = QuantumRange;

inline constexpr int kPhotoWidth = 1600, kPhotoHeight = 1067;
inline constexpr int kLargePhotoWidth = 6000, kLargePhotoHeight = 4000;  // a 24 MP camera frame

inline TIEBitmap MakeSyntheticPhoto(int w = kPhotoWidth, int h = kPhotoHeight) {
    TIEBitmap b(w, h, ie24RGB);
    uint32_t seed = 2024;
    for (int y = 0; y < h; ++y) {
        const double v = double(y) / h;
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w;
            double r, g, bl;
            const double horizon = 0.45 + 0.08 * std::sin(u * 9.0) + 0.03 * std::sin(u * 31.0);
            if (v < horizon) {  // sky: blue to pale towards the horizon, a warm sun
                const double t = v / horizon;
                r = 70 + 150 * t;
                g = 120 + 110 * t;
                bl = 230 - 20 * t;
                const double d = std::hypot(u - 0.7, v - 0.2);
                if (d < 0.15) r += 120 * (0.15 - d) / 0.15, g += 90 * (0.15 - d) / 0.15;
            } else {  // land: greens and browns with texture, a red object
                const double t = (v - horizon) / (1 - horizon);
                const double tex = 0.5 + 0.5 * std::sin(u * 80.0 + 7 * std::sin(v * 40.0));
                r = 60 + 90 * t + 40 * tex;
                g = 110 - 40 * t + 30 * tex;
                bl = 40 + 20 * tex;
                if (std::hypot(u - 0.3, v - 0.75) < 0.08) r = 200 + 30 * tex, g = 30, bl = 40;
            }
            seed = seed * 1664525u + 1013904223u;
            const int n0 = int(seed >> 29) - 4, n1 = int((seed >> 26) & 7) - 4, n2 = int((seed >> 23) & 7) - 4;
            auto byte = [](double c) { return uint8_t(std::lround(std::fmin(255.0, std::fmax(0.0, c)))); };
            b.Pixel24(x, y) = TRGB{byte(bl + n2), byte(g + n1), byte(r + n0)};
        }
    }
    return b;
}

// The synthetic photo of a size, made once and kept for the whole run: a benchmark
// function is called several times while its iteration count is settled, and making a
// 24 MP photo takes longer than most of the operations measured on it.
inline const TIEBitmap& SharedPhoto(int w = kPhotoWidth, int h = kPhotoHeight) {
    static std::map<std::pair<int, int>, TIEBitmap> photos;
    auto it = photos.find({w, h});
    if (it == photos.end()) it = photos.emplace(std::pair{w, h}, MakeSyntheticPhoto(w, h)).first;
    return it->second;
}

inline Magick::Image ToMagick(const TIEBitmap& b) {
    static const bool initialised = [] {
        Magick::InitializeMagick(nullptr);
        return true;
    }();
    (void)initialised;
    return Magick::Image(size_t(b.Width()), size_t(b.Height()), "BGR", Magick::CharPixel, b.Bits());
}

// Thread count of a benchmark argument: 1, or 0 for all cores.
inline void UseThreads(int threads) {
    IESetThreadCount(threads);
    Magick::ResourceLimits::thread(threads == 1 ? 1 : std::max(1u, std::thread::hardware_concurrency()));
}

inline void SetNsPerPixel(benchmark::State& state, int w = kPhotoWidth, int h = kPhotoHeight,
                          const char* counter = "ns/px") {
    state.counters[counter] = benchmark::Counter(double(state.iterations()) * w * h,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Times op on a fresh copy of the photo each iteration (the copy is not timed).
template <typename Op>
void TimeOnPhoto(benchmark::State& state, Op&& op) {
    UseThreads(int(state.range(0)));
    const TIEBitmap& photo = SharedPhoto();
    TIEBitmap work;
    for (auto _ : state) {
        state.PauseTiming();
        work = photo;
        state.ResumeTiming();
        op(work);
        benchmark::DoNotOptimize(work.Bits());
    }
    SetNsPerPixel(state);
    IESetThreadCount(0);
}

template <typename Op>
void TimeOnMagickPhoto(benchmark::State& state, Op&& op) {
    UseThreads(int(state.range(0)));
    const Magick::Image photo = ToMagick(SharedPhoto());
    for (auto _ : state) {
        state.PauseTiming();
        Magick::Image work = photo;
        // A private copy, so the operation itself is what is timed. modifyImage alone
        // still shares the pixels until the first write; writing one pixel makes
        // Magick copy them here rather than inside the operation.
        work.modifyImage();
        work.pixelColor(0, 0, work.pixelColor(0, 0));
        state.ResumeTiming();
        op(work);
        benchmark::DoNotOptimize(work.constImage());
    }
    SetNsPerPixel(state);
    IESetThreadCount(0);
}

// Times op(source, out) making a new image from the 24 MP photo, which it leaves as it
// is, so no copy is needed; the figure is per source pixel.
template <typename Op>
void TimeFromLargePhoto(benchmark::State& state, int threads, Op&& op) {
    UseThreads(threads);
    const TIEBitmap& photo = SharedPhoto(kLargePhotoWidth, kLargePhotoHeight);
    TIEBitmap out;
    for (auto _ : state) {
        op(photo, out);
        benchmark::DoNotOptimize(out.Bits());
    }
    SetNsPerPixel(state, kLargePhotoWidth, kLargePhotoHeight, "ns/src px");
    IESetThreadCount(0);
}

#define BRISCA_PHOTO_BENCH(name) \
    BENCHMARK(name)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()

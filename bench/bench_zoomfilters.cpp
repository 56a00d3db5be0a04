// The image view's zoom filters: a 24 MP photo shown fitted (1600 x 1067), measured
// against Magick++ resizing with the matching filter in the same run.
#include <Magick++.h>
#include <benchmark/benchmark.h>

#include "processing/parallel.h"
#include "processing/resample_filters.h"

static TIEBitmap MakePhoto(int w, int h) {
    TIEBitmap b(w, h, ie24RGB);
    uint32_t seed = 12345;
    for (size_t i = 0; i < b.ByteSize(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        b.Bits()[i] = uint8_t(seed >> 24);
    }
    return b;
}

static const TIEBitmap& Photo() {
    static const TIEBitmap photo = MakePhoto(6000, 4000);
    return photo;
}

static void BM_ZoomFilter(benchmark::State& state) {
    const auto filter = TResampleFilter(state.range(0));
    IESetThreadCount(int(state.range(1)));
    TIEBitmap out;
    for (auto _ : state) {
        IEResampleTo(Photo(), out, 1600, 1067, filter);
        benchmark::DoNotOptimize(out.Bits());
    }
    IESetThreadCount(0);
}
// Lanczos 3 and Bicubic, on one thread and on all.
BENCHMARK(BM_ZoomFilter)->Args({rfLanczos3, 1})->Args({rfLanczos3, 0})->Args({rfBicubic, 1})->Args({rfBicubic, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_MagickResize(benchmark::State& state) {
    Magick::InitializeMagick(nullptr);
    const TIEBitmap& photo = Photo();
    Magick::Image source(size_t(photo.Width()), size_t(photo.Height()), "BGR", Magick::CharPixel, photo.Bits());
    const auto filter = state.range(0) == rfLanczos3 ? MagickCore::LanczosFilter : MagickCore::CatromFilter;
    for (auto _ : state) {
        Magick::Image copy = source;
        copy.filterType(filter);
        copy.resize(Magick::Geometry("1600x1067!"));
        benchmark::DoNotOptimize(copy.columns());
    }
}
BENCHMARK(BM_MagickResize)->Arg(rfLanczos3)->Arg(rfBicubic)->Unit(benchmark::kMillisecond)->UseRealTime();

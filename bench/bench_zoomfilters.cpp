// The image view's zoom filters: a 24 MP photo shown fitted (1600 x 1067), measured
// against Magick++ resizing with the matching filter in the same run.
#include "photo_fixture.h"
#include "engine/processing/resample_filters.h"

static void BM_ZoomFilter(benchmark::State& state) {
    const auto filter = TResampleFilter(state.range(0));
    TimeFromLargePhoto(state, int(state.range(1)), [&](const TIEBitmap& photo, TIEBitmap& out) {
        IEResampleTo(photo, out, kPhotoWidth, kPhotoHeight, filter);
    });
}
// Lanczos 3 and Bicubic, on one thread and on all.
BENCHMARK(BM_ZoomFilter)->Args({rfLanczos3, 1})->Args({rfLanczos3, 0})->Args({rfBicubic, 1})->Args({rfBicubic, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// On all cores, Magick++'s own default.
static void BM_MagickResize(benchmark::State& state) {
    UseThreads(0);
    const Magick::Image source = ToMagick(SharedPhoto(kLargePhotoWidth, kLargePhotoHeight));
    const auto filter = state.range(0) == rfLanczos3 ? MagickCore::LanczosFilter : MagickCore::CatromFilter;
    for (auto _ : state) {
        Magick::Image copy = source;
        copy.filterType(filter);
        copy.resize(Magick::Geometry("1600x1067!"));
        benchmark::DoNotOptimize(copy.columns());
    }
    SetNsPerPixel(state, kLargePhotoWidth, kLargePhotoHeight, "ns/src px");
}
BENCHMARK(BM_MagickResize)->Arg(rfLanczos3)->Arg(rfBicubic)->Unit(benchmark::kMillisecond)->UseRealTime();

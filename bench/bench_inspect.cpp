// The counting and channel images of the inspection windows on a 24 MP photo, one
// thread and all threads, with Magick++'s colour count and histogram as the peer.
#include "photo_fixture.h"
#include "engine/processing/channels.h"
#include "engine/processing/histogram.h"

static void BM_UniqueColors(benchmark::State& state) {
    // range(0) is the thread count passed on to TimeFromLargePhoto; the counting benchmarks leave
    // the output bitmap unused.
    TimeFromLargePhoto(state, int(state.range(0)), [](const TIEBitmap& photo, TIEBitmap&) {
        // DoNotOptimize keeps the count alive, so the compiler cannot drop the call.
        benchmark::DoNotOptimize(IEUniqueColors(photo));
    });
}
static void BM_HistogramAll(benchmark::State& state) {
    TimeFromLargePhoto(state, int(state.range(0)), [](const TIEBitmap& photo, TIEBitmap&) {
        // Reading one bin of the result is enough to make the whole histogram count as used.
        benchmark::DoNotOptimize(IEHistogram(photo).Hue[0]);
    });
}
static void BM_HistogramRGB(benchmark::State& state) {
    TimeFromLargePhoto(state, int(state.range(0)), [](const TIEBitmap& photo, TIEBitmap&) {
        benchmark::DoNotOptimize(IEHistogram(photo, hcRGB).Red[0]);
    });
}
static void BM_ChannelCyan(benchmark::State& state) {
    TimeFromLargePhoto(state, int(state.range(0)),
                       [](const TIEBitmap& photo, TIEBitmap& out) { out = IEChannelImage(photo, iccCyan); });
}
static void BM_ChannelHue(benchmark::State& state) {
    TimeFromLargePhoto(state, int(state.range(0)),
                       [](const TIEBitmap& photo, TIEBitmap& out) { out = IEChannelImage(photo, iccHue); });
}
static void BM_RGBWithoutBlue(benchmark::State& state) {
    TimeFromLargePhoto(state, int(state.range(0)),
                       [](const TIEBitmap& photo, TIEBitmap& out) { out = IERGBChannelsImage(photo, true, true, false); });
}

// The peer: Magick++ counting the distinct colours and building its colour histogram.
static void BM_Magick_TotalColors(benchmark::State& state) {
    UseThreads(int(state.range(0)));
    // The photo is converted once, outside the timed loop.
    const Magick::Image photo = ToMagick(SharedPhoto(kLargePhotoWidth, kLargePhotoHeight));
    for (auto _ : state) {
        // Each iteration counts on its own copy of the converted photo.
        Magick::Image work = photo;
        benchmark::DoNotOptimize(work.totalColors());
    }
    // Time is reported per pixel of the large source photo.
    SetNsPerPixel(state, kLargePhotoWidth, kLargePhotoHeight, "ns/src px");
    // The thread count is reset to 0 afterwards, so the next benchmark does not inherit this one's
    // setting.
    IESetThreadCount(0);
}

// The Magick++ colour count is registered right after the operation it is compared with.
BRISCA_PHOTO_BENCH(BM_UniqueColors);
BRISCA_PHOTO_BENCH(BM_Magick_TotalColors);
BRISCA_PHOTO_BENCH(BM_HistogramAll);
BRISCA_PHOTO_BENCH(BM_HistogramRGB);
BRISCA_PHOTO_BENCH(BM_ChannelCyan);
BRISCA_PHOTO_BENCH(BM_ChannelHue);
BRISCA_PHOTO_BENCH(BM_RGBWithoutBlue);

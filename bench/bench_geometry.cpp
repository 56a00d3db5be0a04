// Rotation and flipping of a 1600 x 1067 photo (the preview proxy size), single-threaded
// and on all threads, against Magick++ doing the same.
#include "photo_fixture.h"
#include "engine/processing/geometry_flip_rotate.h"

namespace {

void BM_Rotate2(benchmark::State& s) { TimeOnPhoto(s, [](TIEBitmap& b) { Rotate(b, 2, ierFast, 0xFFFFFF); }); }
void BM_RotateAndCrop2(benchmark::State& s) {
    TimeOnPhoto(s, [](TIEBitmap& b) { RotateAndCrop(b, 2, ierFast, 1.3, iecaAngledPhoto); });
}
void BM_Rotate90(benchmark::State& s) { TimeOnPhoto(s, [](TIEBitmap& b) { Rotate(b, 90, ierFast, 0); }); }
void BM_FlipHorizontal(benchmark::State& s) { TimeOnPhoto(s, [](TIEBitmap& b) { Flip(b, fdHorizontal); }); }

void BM_Magick_Rotate2(benchmark::State& s) { TimeOnMagickPhoto(s, [](Magick::Image& i) { i.rotate(2); }); }
void BM_Magick_Rotate90(benchmark::State& s) { TimeOnMagickPhoto(s, [](Magick::Image& i) { i.rotate(90); }); }
void BM_Magick_Flop(benchmark::State& s) { TimeOnMagickPhoto(s, [](Magick::Image& i) { i.flop(); }); }

// The fresh copy of the photo each timing above starts from (and leaves out).
void BM_CopyOnly(benchmark::State& s) {
    UseThreads(int(s.range(0)));
    const TIEBitmap& photo = SharedPhoto();
    TIEBitmap b;
    for (auto _ : s) {
        b = photo;
        benchmark::DoNotOptimize(b.Bits());
    }
    SetNsPerPixel(s);
}

}  // namespace

BRISCA_PHOTO_BENCH(BM_Rotate2);
BRISCA_PHOTO_BENCH(BM_Magick_Rotate2);
BRISCA_PHOTO_BENCH(BM_RotateAndCrop2);
BRISCA_PHOTO_BENCH(BM_Rotate90);
BRISCA_PHOTO_BENCH(BM_Magick_Rotate90);
BRISCA_PHOTO_BENCH(BM_FlipHorizontal);
BRISCA_PHOTO_BENCH(BM_Magick_Flop);
BENCHMARK(BM_CopyOnly)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

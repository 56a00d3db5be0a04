// Automatic enhancement of a 1600 x 1067 photo (the preview proxy size), single-threaded
// and on all threads, against the nearest Magick++ automatic corrections.
#include "photo_fixture.h"
#include "engine/processing/autoenhance.h"

namespace {

// Each timing runs the operation with fixed arguments on the bitmap that TimeOnPhoto hands the
// lambda, which changes it in place.
void BM_AutoImageEnhance1(benchmark::State& s) { TimeOnPhoto(s, [](TIEBitmap& b) { AutoImageEnhance1(b, 64, 20, 25, 2); }); }
void BM_AutoImageEnhance3(benchmark::State& s) { TimeOnPhoto(s, [](TIEBitmap& b) { AutoImageEnhance3(b, 0.35, 80); }); }
void BM_WhiteBalance_AutoWhite(benchmark::State& s) { TimeOnPhoto(s, [](TIEBitmap& b) { WhiteBalance_AutoWhite(b); }); }

// The Magick++ peers get the same photo through TimeOnMagickPhoto and change the Magick::Image in
// place.
void BM_Magick_Normalize(benchmark::State& s) { TimeOnMagickPhoto(s, [](Magick::Image& i) { i.normalize(); }); }
void BM_Magick_AutoLevel(benchmark::State& s) { TimeOnMagickPhoto(s, [](Magick::Image& i) { i.autoLevel(); }); }
void BM_Magick_SigmoidalContrast(benchmark::State& s) {
    // True raises the contrast, 3.0 sets the steepness, and the midpoint is given in quantum
    // units: half the range, for example 32767.5 on a 16-bit quantum.
    TimeOnMagickPhoto(s, [](Magick::Image& i) { i.sigmoidalContrast(true, 3.0, 0.5 * kQuantumRange); });
}

}  // namespace

BRISCA_PHOTO_BENCH(BM_AutoImageEnhance1);
BRISCA_PHOTO_BENCH(BM_AutoImageEnhance3);
BRISCA_PHOTO_BENCH(BM_WhiteBalance_AutoWhite);
BRISCA_PHOTO_BENCH(BM_Magick_Normalize);
BRISCA_PHOTO_BENCH(BM_Magick_AutoLevel);
BRISCA_PHOTO_BENCH(BM_Magick_SigmoidalContrast);

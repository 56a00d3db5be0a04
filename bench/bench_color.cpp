// The colour operations on the preview-sized photo, one thread and all threads, with
// the nearest Magick++ operations as the peer.
#include "photo_fixture.h"
#include "engine/color/displaytransform.h"
#include "engine/processing/color.h"

static void BM_IntensityRGBByRange(benchmark::State& s) {
    TimeOnPhoto(s, [](TIEBitmap& b) { IntensityRGBByRange(b, 3, 40, 20, -20, IEWholeRect(b)); });
}
static void BM_IntensityRGBAll(benchmark::State& s) {
    TimeOnPhoto(s, [](TIEBitmap& b) { IntensityRGBAll(b, 20, -10, 5, IEWholeRect(b)); });
}
static void BM_AdjustSaturation(benchmark::State& s) { TimeOnPhoto(s, [](TIEBitmap& b) { AdjustSaturation(b, 30); }); }
static void BM_HSLvarAll(benchmark::State& s) {
    TimeOnPhoto(s, [](TIEBitmap& b) { HSLvar(b, 20, 15, -10, 0, 0, IEWholeRect(b)); });
}
static void BM_HSLvarBand(benchmark::State& s) {
    TimeOnPhoto(s, [](TIEBitmap& b) { HSLvar(b, 20, 15, -10, 60, 150, IEWholeRect(b)); });
}
static void BM_Colorize(benchmark::State& s) { TimeOnPhoto(s, [](TIEBitmap& b) { Colorize(b, 181, 50, 1.02); }); }

// The window's transform of the painted picture from the photo's profile (Adobe RGB)
// to the screen's (sRGB); the transform is made on the first call and kept.
static void BM_DisplayTransformAdobeToSRGB(benchmark::State& s) {
    TimeOnPhoto(s, [](TIEBitmap& b) {
        iecolor::TransformForDisplay(b.Bits(), b.Width(), b.Height(), size_t(b.RowLen()), iecolor::TDisplayLayout::BGR8,
                                     iecolor::AdobeRGBProfile(), {});
    });
}

// Saturation and hue through HSL: the peer of AdjustSaturation and HSLvar.
static void BM_Magick_Modulate(benchmark::State& s) {
    TimeOnMagickPhoto(s, [](Magick::Image& m) { m.modulate(100, 130, 110); });
}
static void BM_Magick_Colorize(benchmark::State& s) {
    TimeOnMagickPhoto(s, [](Magick::Image& m) { m.colorize(50, Magick::Color("#408080")); });
}
// Per-channel offsets: the peer of the offset tables.
static void BM_Magick_LevelChannel(benchmark::State& s) {
    TimeOnMagickPhoto(s, [](Magick::Image& m) { m.levelChannel(Magick::RedChannel, 0, 0.9 * kQuantumRange); });
}

BRISCA_PHOTO_BENCH(BM_IntensityRGBByRange);
BRISCA_PHOTO_BENCH(BM_IntensityRGBAll);
BRISCA_PHOTO_BENCH(BM_Magick_LevelChannel);
BRISCA_PHOTO_BENCH(BM_AdjustSaturation);
BRISCA_PHOTO_BENCH(BM_HSLvarAll);
BRISCA_PHOTO_BENCH(BM_HSLvarBand);
BRISCA_PHOTO_BENCH(BM_Magick_Modulate);
BRISCA_PHOTO_BENCH(BM_Colorize);
BRISCA_PHOTO_BENCH(BM_DisplayTransformAdobeToSRGB);
BRISCA_PHOTO_BENCH(BM_Magick_Colorize);

// The tone operations of the brightness adjustment on the preview-sized photo, one
// thread and all threads, with the nearest Magick++ operations as the peer.
#include "photo_fixture.h"
#include "engine/processing/colorspace.h"
#include "engine/processing/tone.h"
#include "engine/processing/vectorisa.h"

static void BM_AdjustExposure(benchmark::State& s) { TimeOnPhoto(s, [](TIEBitmap& b) { AdjustExposure(b, 35); }); }
static void BM_Contrast3(benchmark::State& s) {
    TimeOnPhoto(s, [](TIEBitmap& b) { Contrast3(b, 40, 0, true, true, true); });
}
static void BM_GammaCorrect(benchmark::State& s) { TimeOnPhoto(s, [](TIEBitmap& b) { GammaCorrect(b, 1.6, iecRGB); }); }
static void BM_ToneRangeHighlights(benchmark::State& s) {
    TimeOnPhoto(s, [](TIEBitmap& b) { AdjustToneRange(b, ietrHighlights, 0, 100, 40); });
}
static void BM_ToneRangeMidtones(benchmark::State& s) {
    TimeOnPhoto(s, [](TIEBitmap& b) { AdjustToneRange(b, ietrMidtones, 0, 100, -30); });
}

// The same on the baseline (SSE2) build of the kernel, as on a processor without AVX2.
static void BM_ToneRangeHighlightsBaseline(benchmark::State& s) {
    IEForceBaselineKernels(true);
    TimeOnPhoto(s, [](TIEBitmap& b) { AdjustToneRange(b, ietrHighlights, 0, 100, 40); });
    IEForceBaselineKernels(false);
}

static void BM_Magick_Gamma(benchmark::State& s) { TimeOnMagickPhoto(s, [](Magick::Image& m) { m.gamma(1.6); }); }
static void BM_Magick_Level(benchmark::State& s) {
    TimeOnMagickPhoto(s, [](Magick::Image& m) { m.level(0.2 * kQuantumRange, 0.8 * kQuantumRange); });
}
// Lightness scaled in HSL: the peer of the tonal ranges (one HSL round trip per pixel).
static void BM_Magick_ModulateBrightness(benchmark::State& s) {
    TimeOnMagickPhoto(s, [](Magick::Image& m) { m.modulate(120, 100, 100); });
}

BRISCA_PHOTO_BENCH(BM_AdjustExposure);
BRISCA_PHOTO_BENCH(BM_Contrast3);
BRISCA_PHOTO_BENCH(BM_GammaCorrect);
BRISCA_PHOTO_BENCH(BM_Magick_Gamma);
BRISCA_PHOTO_BENCH(BM_Magick_Level);
BRISCA_PHOTO_BENCH(BM_ToneRangeHighlights);
BRISCA_PHOTO_BENCH(BM_ToneRangeMidtones);
BRISCA_PHOTO_BENCH(BM_ToneRangeHighlightsBaseline);
BRISCA_PHOTO_BENCH(BM_Magick_ModulateBrightness);

// The tonal range written plainly (one call of each library conversion per pixel), to
// show what the four-pixel kernel gains.
static void BM_ToneRangePlainForm(benchmark::State& s) {
    TimeOnPhoto(s, [](TIEBitmap& b) {
        double curve[101];
        for (int j = 0; j <= 100; ++j) curve[j] = std::min(100.0, j + (j + 1) * 40 / 200.0) / 100;
        IEParallelRows(b.Height(), [&](int y) {
            TRGB* p = b.Row24(y);
            for (int x = 0; x < b.Width(); ++x) {
                double H, S, L;
                RGBToHSL(p[x], H, S, L);
                p[x] = HSLToRGB(H, S, curve[int(L * 100)]);
            }
        });
    });
}
BRISCA_PHOTO_BENCH(BM_ToneRangePlainForm);

// Tone curves and levels on a preview-sized photo (1600 x 1067), one thread and all
// threads, against Magick++'s colour lookup table and level with gamma.
#include "photo_fixture.h"
#include "engine/processing/curves.h"
#include "engine/processing/levels.h"

namespace {

// Master curve, then the red, green and blue curves.
constexpr const char* kCurves = "0,0,64,50,128,140,192,210,255,255|0,0,255,240|0,10,255,255|0,0,128,120,255,255";

void BM_ApplyCurve(benchmark::State& state) {
    TIEColorCurve curve;
    curve.ReadCurveFromStr(kCurves);
    TimeOnPhoto(state, [&](TIEBitmap& b) { curve.ApplyCurve(b); });
}
BRISCA_PHOTO_BENCH(BM_ApplyCurve);

// Building the four splines and tables from the text, as each render does.
void BM_ReadCurveFromStr(benchmark::State& state) {
    TIEColorCurve curve;
    for (auto _ : state) {
        curve.ReadCurveFromStr(kCurves);
        benchmark::DoNotOptimize(curve.Table(ieccRGB).data());
    }
}
BENCHMARK(BM_ReadCurveFromStr)->Unit(benchmark::kMicrosecond);

void BM_AdjustLevels(benchmark::State& state) {
    TimeOnPhoto(state, [](TIEBitmap& b) { AdjustLevels(b, 20, 100, 235, 0, 255, 0, 0, 0, b.Width(), b.Height()); });
}
BRISCA_PHOTO_BENCH(BM_AdjustLevels);

// Peer of the curve: a 256-entry colour lookup table.
void BM_MagickClut(benchmark::State& state) {
    TIEColorCurve curve;
    curve.ReadCurveFromStr("0,0,64,50,128,140,192,210,255,255");
    TIEBitmap table(256, 1, ie24RGB);
    for (int v = 0; v < 256; ++v) table.Pixel24(v, 0) = TRGB{curve.Evaluate(ieccRGB, v), curve.Evaluate(ieccRGB, v), curve.Evaluate(ieccRGB, v)};
    const Magick::Image clut = ToMagick(table);
    TimeOnMagickPhoto(state, [&](Magick::Image& i) { i.clut(clut); });
}
BRISCA_PHOTO_BENCH(BM_MagickClut);

// Peer of the levels: level with black, white and gamma.
void BM_MagickLevel(benchmark::State& state) {
    const double q = kQuantumRange / 255;  // 8-bit values in the quantum
    TimeOnMagickPhoto(state, [&](Magick::Image& i) { i.level(20 * q, 235 * q, 1.3); });
}
BRISCA_PHOTO_BENCH(BM_MagickLevel);

}  // namespace

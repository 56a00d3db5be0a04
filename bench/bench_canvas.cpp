// Crop, canvas changes and the radial lens stretch on a preview-sized photo
// (1600 x 1067), one thread and all threads, against Magick++'s crop, border, centred
// extent and barrel distortion.
#include "photo_fixture.h"
#include "engine/processing/canvas.h"

namespace {

constexpr int W = kPhotoWidth, H = kPhotoHeight;

// Cuts 5% at every side.
void BM_Crop(benchmark::State& state) {
    TimeOnPhoto(state, [](TIEBitmap& b) { Crop(b, 80, 53, W - 81, H - 54, 0xFFFFFF); });
}
BRISCA_PHOTO_BENCH(BM_Crop);

void BM_MagickCrop(benchmark::State& state) {
    TimeOnMagickPhoto(state, [](Magick::Image& i) { i.crop(Magick::Geometry(W - 160, H - 106, 80, 53)); });
}
BRISCA_PHOTO_BENCH(BM_MagickCrop);

// Adds a 40-pixel border at every side.
void BM_ImageResizeBorder(benchmark::State& state) {
    TimeOnPhoto(state, [](TIEBitmap& b) { ImageResize(b, 40, 40, 40, 40, 255, 0xFFFFFF); });
}
BRISCA_PHOTO_BENCH(BM_ImageResizeBorder);

void BM_MagickBorder(benchmark::State& state) {
    TimeOnMagickPhoto(state, [](Magick::Image& i) {
        i.borderColor(Magick::Color("white"));
        i.border(Magick::Geometry(40, 40));
    });
}
BRISCA_PHOTO_BENCH(BM_MagickBorder);

// The centred cut of lens correction and straightening: 90% of each side.
void BM_ImageResizeCentred(benchmark::State& state) {
    TimeOnPhoto(state, [](TIEBitmap& b) { ImageResize(b, W * 9 / 10, H * 9 / 10, iehCenter, ievCenter, 255, 0); });
}
BRISCA_PHOTO_BENCH(BM_ImageResizeCentred);

void BM_MagickExtentCentred(benchmark::State& state) {
    TimeOnMagickPhoto(state,
                      [](Magick::Image& i) { i.extent(Magick::Geometry(W * 9 / 10, H * 9 / 10), Magick::CenterGravity); });
}
BRISCA_PHOTO_BENCH(BM_MagickExtentCentred);

// Lens intensity 100: f(r) = 0.9 + 0.1 r^3 on every channel.
void BM_RadialStretch(benchmark::State& state) {
    const TIERadialCoefficients k{0.1, 0.0, 0.0, 0.9};
    TimeOnPhoto(state, [&](TIEBitmap& b) { RadialStretch(b, k, k, k); });
}
BRISCA_PHOTO_BENCH(BM_RadialStretch);

// Barrel distortion with the same polynomial; by default it resamples with its area
// filter, with the point filter it takes the nearest pixel as RadialStretch does.
void BM_MagickBarrel(benchmark::State& state) {
    const double args[4] = {0.1, 0.0, 0.0, 0.9};
    TimeOnMagickPhoto(state, [&](Magick::Image& i) { i.distort(Magick::BarrelDistortion, 4, args); });
}
BRISCA_PHOTO_BENCH(BM_MagickBarrel);

void BM_MagickBarrelPoint(benchmark::State& state) {
    const double args[4] = {0.1, 0.0, 0.0, 0.9};
    TimeOnMagickPhoto(state, [&](Magick::Image& i) {
        i.filterType(Magick::PointFilter);
        i.distort(Magick::BarrelDistortion, 4, args);
    });
}
BRISCA_PHOTO_BENCH(BM_MagickBarrelPoint);

}  // namespace

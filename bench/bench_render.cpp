// The whole adjustment of a photo: the twelve program slots with typical values,
// rendered by the chain on the preview-sized photo (what every slider step costs), one
// thread and all threads; the peer is the nearest sequence of Magick++ operations
// (gamma, level, modulate, colorize, barrel distortion, rotate, crop).
#include "tests/engine/typical_chain.h"
#include "photo_fixture.h"

static void BM_RenderTwelveSlots(benchmark::State& s) {
    TimeOnPhoto(s, [](TIEBitmap& b) {
        // The copy of the photo is new pixels for the bitmap: forget the last run's chain
        // and original, as loading a photo does, so every run renders from the photo.
        if (HasEffectsChain(b)) EffectsChain(b).IE_Reset(true);
        SetEffectsChain_Enabled(b, true);
        FillTypicalChain(EffectsChain(b), false);
        EffectsChain(b).Apply();
    });
}

static void BM_Magick_NearestSequence(benchmark::State& s) {
    TimeOnMagickPhoto(s, [](Magick::Image& m) {
        m.gamma(1.1);
        m.level(8.0 / 255 * kQuantumRange, 245.0 / 255 * kQuantumRange, 1.07);
        m.modulate(105, 110, 103);
        m.colorize(35, 35, 35, Magick::ColorRGB(0.6, 0.45, 0.3));
        const double barrel[] = {0.0, 0.0, -0.015, 1.015};
        m.distort(Magick::BarrelDistortion, 4, barrel);
        m.rotate(2.0);
        m.crop(Magick::Geometry(1480, 990, 60, 40));
    });
}

BRISCA_PHOTO_BENCH(BM_RenderTwelveSlots);
BRISCA_PHOTO_BENCH(BM_Magick_NearestSequence);

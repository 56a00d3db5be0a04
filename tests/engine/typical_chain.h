/*
 * Builds a test fixture of an adjusted chain and a picture to render it on. FillTypicalChain
 * prepares the chain with PrepareEffectsChain and then writes non-default values into most of the
 * named slots. It switches the quarter-turn slot off and sets the auto-enhance slot on or off as
 * the caller asks. SyntheticPhoto draws a 24-bit gradient image of any size. The two functions
 * share no state, so a test may use either one alone.
 */
#pragma once
// A twelve-slot chain with typical values in every slot the panel edits, as a
// photographer's finished adjustment would hold them, and a small photo to render it on.
#include <algorithm>
#include <cmath>

#include "engine/effects/programslots.h"
#include "engine/processing/bitmap.h"
#include "engine/processing/curves.h"

inline void FillTypicalChain(TIEImageEffectsList& chain, bool withEnhancement) {
    // Preparation comes first because every write below goes into an item that this call sets up;
    // writing the slots of an unprepared list would reach no slot.
    PrepareEffectsChain(chain);
    TIEImageEffect& enhance = chain.Items(slotAutoEnhance);
    enhance.Enabled = withEnhancement;
    enhance.AutoEnhance_Method = 4;
    // The quarter turn is switched off here, and sepia is switched on further down. Every other
    // slot keeps the Enabled state that preparation left it.
    chain.Items(slotQuarterTurn).Enabled = false;
    TIEImageEffect& light = chain.Items(slotLight);
    light.BrightnessContrastExposure_Exposure = 12;
    light.BrightnessContrastExposure_Contrast = 15;
    light.BrightnessContrastExposure_Highlights = -20;
    light.BrightnessContrastExposure_Shadows = 25;
    light.BrightnessContrastExposure_Midtones = 5;
    light.BrightnessContrastExposure_Gamma = 1.1;
    TIEImageEffect& levels = chain.Items(slotLevels);
    levels.Levels_Shadow_ = 8, levels.Levels_MidTone = 120, levels.Levels_Highlight = 245;
    TIEImageEffect& tint = chain.Items(slotTint);
    tint.TempTintSat_Temp = 15, tint.TempTintSat_Tint = -7, tint.TempTintSat_Sat = 10;
    TIEImageEffect& balance = chain.Items(slotColorBalance);
    balance.RGB_R_ = 6, balance.RGB_B = -4, balance.RGB_Range = 2;
    TIEImageEffect& hue = chain.Items(slotReplaceColor);
    // MinHue 335 is above MaxHue 25, so the range wraps through 0. This is the same pair that the
    // panel's Red preset stores.
    hue.HSL_H_ = 10, hue.HSL_S_ = 20, hue.HSL_MinHue = 335, hue.HSL_MaxHue = 25;
    TIEColorCurve curve;
    curve.AddPoint(ieccRGB, 64, 56);
    curve.AddPoint(ieccRGB, 192, 204);
    // The curve goes into the slot as its text form, the same text that the panel's curve editor
    // writes into this field.
    chain.Items(slotColorCurve).ColorCurve_CurvePoints = curve.WriteCurveToStr();
    TIEImageEffect& sepia = chain.Items(slotSepia);
    sepia.HSL_Col_Enabled = true;
    sepia.HSL_HCol = 30, sepia.HSL_SCol = 35;
    sepia.Enabled = true;
    TIEImageEffect& lens = chain.Items(slotLensCorrection);
    lens.OtherEffect_Method = 23, lens.EfValue1 = -15, lens.EfValue2 = 4;
    TIEImageEffect& rotate = chain.Items(slotRotate);
    rotate.Rotate_Angle = 2.0, rotate.Rotate_AndCrop = true, rotate.Rotate_CropAlgorithm = iecaAngledPhoto;
    rotate.Rotate_Antialias = ierFast;
    TIEImageEffect& crop = chain.Items(slotCrop);
    crop.Crop_Left = 3, crop.Crop_Top = 2, crop.Crop_Right = 4, crop.Crop_Bottom = 1;
}

// A small photo-like image: smooth colour gradients, a bright sky, a dark corner.
inline TIEBitmap SyntheticPhoto(int w, int h) {
    TIEBitmap b(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // fx and fy run from 0 up to just under 1, so each channel formula below blends a
            // corner gradient with a small sine or cosine ripple. For example, pixel (0,0) gives r
            // 40, g 180 and bl 248.
            const double fx = double(x) / w, fy = double(y) / h;
            const int r = int(40 + 200 * fx * (1 - fy) + 10 * std::sin(x * 0.7));
            const int g = int(30 + 150 * (1 - fy) + 60 * fx * fy);
            const int bl = int(220 * (1 - fy) * (1 - fx) + 20 + 8 * std::cos(y * 0.9));
            // TRGB is filled blue first, then green, then red, so bl comes first. The clamps keep
            // each value inside a byte before the cast.
            b.Pixel24(x, y) = TRGB{uint8_t(std::clamp(bl, 0, 255)), uint8_t(std::clamp(g, 0, 255)),
                                   uint8_t(std::clamp(r, 0, 255))};
        }
    return b;
}

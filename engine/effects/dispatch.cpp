#include "engine/effects/dispatch.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/base/ieexception.h"
#include "engine/base/rounding.h"
#include "engine/effects/effect.h"
#include "engine/processing/autoenhance.h"
#include "engine/processing/canvas.h"
#include "engine/processing/color.h"
#include "engine/processing/curves.h"
#include "engine/processing/geometry_flip_rotate.h"
#include "engine/processing/levels.h"
#include "engine/processing/tone.h"

namespace {

// Light: exposure, contrast, the three tonal ranges, then gamma.
void RenderLight(TIEBitmap& bitmap, const TIEImageEffect& e, const TIEProgressEvent& progress) {
    AdjustExposure(bitmap, e.BrightnessContrastExposure_Exposure, progress);
    Contrast3(bitmap, e.BrightnessContrastExposure_Contrast, 0, true, true, true, progress);
    AdjustToneRange(bitmap, ietrHighlights, 0, 100, e.BrightnessContrastExposure_Highlights, progress);
    AdjustToneRange(bitmap, ietrShadows, 0, 100, e.BrightnessContrastExposure_Shadows, progress);
    AdjustToneRange(bitmap, ietrMidtones, 0, 100, e.BrightnessContrastExposure_Midtones, progress);
    GammaCorrect(bitmap, e.BrightnessContrastExposure_Gamma, iecRGB, progress);
}

// Temperature warms (red up, blue down) and tint moves to magenta (red and blue up,
// green down), both weighted towards the highlights; then saturation.
void RenderTempTintSat(TIEBitmap& bitmap, const TIEImageEffect& e, const TIEProgressEvent& progress) {
    const int32_t temp = e.TempTintSat_Temp, tint = e.TempTintSat_Tint;
    const int32_t halfTemp = int32_t(ie::Round(temp / 2.0)), halfTint = int32_t(ie::Round(tint / 2.0));
    IntensityRGBByRange(bitmap, ieirHighlights, temp, halfTemp, -halfTemp, progress);
    IntensityRGBByRange(bitmap, ieirHighlights, halfTint, -halfTint, tint, progress);
    AdjustSaturation(bitmap, e.TempTintSat_Sat, progress);
}

// Colour balance: offsets in one tonal range, or over all tones.
void RenderColorBalance(TIEBitmap& bitmap, const TIEImageEffect& e, const TIEProgressEvent& progress) {
    if (e.RGB_Range != 0)
        IntensityRGBByRange(bitmap, e.RGB_Range, e.RGB_R_, e.RGB_G, e.RGB_B, IEWholeRect(bitmap), progress);
    else
        IntensityRGBAll(bitmap, e.RGB_R_, e.RGB_G, e.RGB_B, IEWholeRect(bitmap), progress);
}

// A margin amount as an int; only absurd stored values fall outside.
int Amount(int64_t v) {
    if (v > INT_MAX || v < INT_MIN) throw EIEException("Invalid size");
    return int(v);
}

// Positive margins cut the image, negative ones add a border of that many pixels.
void RenderCrop(TIEBitmap& bitmap, const TIEImageEffect& e, const TIEProgressEvent& progress) {
    const int64_t W = bitmap.Width(), H = bitmap.Height();
    const int64_t left = e.Crop_Left, top = e.Crop_Top, right = e.Crop_Right, bottom = e.Crop_Bottom;
    Crop(bitmap, Amount(std::max<int64_t>(0, left)), Amount(std::max<int64_t>(0, top)),
         Amount(W - std::max<int64_t>(0, right) - 1), Amount(H - std::max<int64_t>(0, bottom) - 1),
         e.Crop_BackgroundColor, progress);
    ImageResize(bitmap, Amount(-std::min<int64_t>(0, left)), Amount(-std::min<int64_t>(0, top)),
                Amount(-std::min<int64_t>(0, right)), Amount(-std::min<int64_t>(0, bottom)), 255,
                e.Crop_BackgroundColor, progress);
}

// A malformed curve text never fails the record: the curves read before the fault
// are kept, the others stay straight.
void RenderColorCurve(TIEBitmap& bitmap, const TIEImageEffect& e, const TIEProgressEvent& progress) {
    TIEColorCurve curve;
    if (!e.ColorCurve_CurvePoints.empty()) {
        try {
            curve.ReadCurveFromStr(e.ColorCurve_CurvePoints);
        } catch (const EIEException&) {
        }
    }
    curve.ApplyCurve(bitmap, progress);
}

// Lens correction: the radial stretch, then a centred cut that removes the border
// the stretch leaves empty.
void RenderLensCorrection(TIEBitmap& bitmap, const TIEImageEffect& e, const TIEProgressEvent& progress) {
    const double a = e.EfValue1 / 1000.0;
    const TIERadialCoefficients k{a, 0.0, 0.0, 1.0 - a};
    RadialStretch(bitmap, k, k, k, progress);
    const double keep = (100.0 - e.EfValue2) / 100.0;
    const double newW = std::trunc(bitmap.Width() * keep), newH = std::trunc(bitmap.Height() * keep);
    if (newW <= 0 || newH <= 0) return;  // an empty canvas is ignored
    if (newW > INT_MAX || newH > INT_MAX) throw EIEException("Invalid size");
    ImageResize(bitmap, int(newW), int(newH), iehCenter, ievCenter, 255, 0, progress);
}

void RenderRotate(TIEBitmap& bitmap, const TIEImageEffect& e, const TIEProgressEvent& progress) {
    if (e.Flip_Horz) Flip(bitmap, fdHorizontal, progress);
    if (e.Flip_Vert) Flip(bitmap, fdVertical, progress);
    if (e.Rotate_Angle != 0.0) {
        if (e.Rotate_AndCrop)
            RotateAndCrop(bitmap, e.Rotate_Angle, e.Rotate_Antialias, 1.3, e.Rotate_CropAlgorithm, progress);
        else
            Rotate(bitmap, e.Rotate_Angle, e.Rotate_Antialias, e.Rotate_BackgroundColor, progress);
    }
}

void RenderAutoEnhance(TIEBitmap& bitmap, const TIEImageEffect& e, const TIEProgressEvent& progress) {
    switch (e.AutoEnhance_Method) {
        case 1: AutoImageEnhance3(bitmap, e.AutoEnhance3_Gamma, e.AutoEnhance3_Saturation, progress); break;
        case 4: WhiteBalance_AutoWhite(bitmap, progress); break;
        case 2:
        case 3: break;  // gain/offset and local-contrast methods are never stored; not offered
        default: {
            const int64_t Q = std::max(1, e.AutoEnhance1_Quality);
            const int size = int(std::min<int64_t>((Q + 3) * (Q + 3), INT32_MAX));
            AutoImageEnhance1(bitmap, size, e.AutoEnhance1_Slope, e.AutoEnhance1_Range, int(std::max<int64_t>(1, Q / 2)),
                              progress);
            break;
        }
    }
}

}  // namespace

void IEDispatchEffect(TIEBitmap& bitmap, const TIEImageEffect& effect, const TIEProgressEvent& progress) {
    // Kinds without a case are accepted and leave the pixels as they are.
    switch (effect.Operation) {
        case peBrightnessContrastExposure: RenderLight(bitmap, effect, progress); break;
        case peTempTintSat: RenderTempTintSat(bitmap, effect, progress); break;
        case peHSL_:
            HSLvar(bitmap, effect.HSL_H_, effect.HSL_S_, effect.HSL_L_, effect.HSL_MinHue, effect.HSL_MaxHue,
                   IEWholeRect(bitmap), progress);
            break;
        case peRGB: RenderColorBalance(bitmap, effect, progress); break;
        case peHSLCol:
            // Colourising is off unless its switch is set; the record still counts as handled.
            if (effect.HSL_Col_Enabled)
                Colorize(bitmap, effect.HSL_HCol, effect.HSL_SCol, effect.HSL_LCol_ / 100.0, progress);
            break;
        case peRotate: RenderRotate(bitmap, effect, progress); break;
        case peAutoEnhance: RenderAutoEnhance(bitmap, effect, progress); break;
        case peCrop: RenderCrop(bitmap, effect, progress); break;
        case peColorCurve: RenderColorCurve(bitmap, effect, progress); break;
        case peLevels:
            AdjustLevels(bitmap, effect.Levels_Shadow_, effect.Levels_MidTone, effect.Levels_Highlight,
                         effect.Levels_OutShadow, effect.Levels_OutHighlight, effect.Levels_Channel, 0, 0,
                         bitmap.Width(), bitmap.Height(), progress);
            break;
        case peOtherEffects:
            // Lens distortion is the only other effect the program stores.
            if (effect.OtherEffect_Method == 23) RenderLensCorrection(bitmap, effect, progress);
            break;
        default: break;
    }
}

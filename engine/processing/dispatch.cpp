/*
 * Runs one stored effect on the bitmap by choosing the pixel operations that match its Operation.
 * Most kinds call several operations in a fixed order on the same bitmap, so each works on the
 * pixels the one before it left. Kinds without a case return without touching the pixels.
 */
#include "processing/dispatch.h"

#include "base/rounding.h"
#include "effects/effect.h"
#include "processing/color.h"
#include "processing/tone.h"

void IEDispatchEffect(TIEBitmap& bitmap, const TIEImageEffect& effect, const TIEProgressEvent& progress) {
    switch (effect.Operation) {
        // Exposure, contrast, the three tone ranges and gamma are applied in this order; each step
        // sees the previous step's output, so reordering the calls changes the result.
        case peBrightnessContrastExposure:
            AdjustExposure(bitmap, effect.BrightnessContrastExposure_Exposure, progress);
            Contrast3(bitmap, effect.BrightnessContrastExposure_Contrast, 0, true, true, true, progress);
            AdjustToneRange(bitmap, ietrHighlights, 0, 100, effect.BrightnessContrastExposure_Highlights, progress);
            AdjustToneRange(bitmap, ietrShadows, 0, 100, effect.BrightnessContrastExposure_Shadows, progress);
            AdjustToneRange(bitmap, ietrMidtones, 0, 100, effect.BrightnessContrastExposure_Midtones, progress);
            GammaCorrect(bitmap, effect.BrightnessContrastExposure_Gamma, iecRGB, progress);
            break;
        case peTempTintSat: {
            // Temperature warms (red up, blue down) and tint moves to magenta (red and blue
            // up, green down), both weighted towards the highlights.
            const int32_t temp = effect.TempTintSat_Temp, tint = effect.TempTintSat_Tint;
            // Dividing by 2.0 keeps the half of an odd value before rounding. With temp 6 and tint
            // 4, the first call gets 6, 3, -3 and the second gets 2, -2, 4.
            const int32_t halfTemp = int32_t(ie::Round(temp / 2.0)), halfTint = int32_t(ie::Round(tint / 2.0));
            IntensityRGBByRange(bitmap, ieirHighlights, temp, halfTemp, -halfTemp, progress);
            IntensityRGBByRange(bitmap, ieirHighlights, halfTint, -halfTint, tint, progress);
            AdjustSaturation(bitmap, effect.TempTintSat_Sat, progress);
            break;
        }
        case peHSL_:
            HSLvar(bitmap, effect.HSL_H_, effect.HSL_S_, effect.HSL_L_, effect.HSL_MinHue, effect.HSL_MaxHue,
                   IEWholeRect(bitmap), progress);
            break;
        case peRGB:
            // An RGB_Range of zero selects the whole-image variant; any other value is passed on
            // to the ranged variant.
            if (effect.RGB_Range != 0)
                IntensityRGBByRange(bitmap, effect.RGB_Range, effect.RGB_R_, effect.RGB_G, effect.RGB_B,
                                    IEWholeRect(bitmap), progress);
            else
                IntensityRGBAll(bitmap, effect.RGB_R_, effect.RGB_G, effect.RGB_B, IEWholeRect(bitmap), progress);
            break;
        case peHSLCol:
            // A disabled colorize leaves the pixels as they are. The stored lightness is divided
            // by 100.0 into a fraction, so 50 becomes 0.5.
            if (effect.HSL_Col_Enabled)
                Colorize(bitmap, effect.HSL_HCol, effect.HSL_SCol, effect.HSL_LCol_ / 100.0, progress);
            break;
        // The routing of the remaining stored kinds goes here. Until their operations
        // exist they are accepted and leave the pixels as they are.
        default: break;
    }
}

#pragma once
// The tone operations of the brightness adjustment, run in this order by the renderer:
// exposure, contrast, the three tonal ranges (highlights, shadows, midtones) and gamma.
// Exposure, contrast and gamma are one lookup table shared by the colour channels; the
// tonal ranges remap the HSL lightness of every pixel through a 101-step curve.
//
// AdjustExposure, Contrast3 and AdjustToneRange work in place on 24-bit and 32-bit RGB
// (the fourth byte of a 32-bit pixel is left alone); a bitmap in any other format is
// converted to 24-bit RGB first. GammaCorrect is an engine entry point: it accepts
// 24-bit, 32-bit and 48-bit RGB and converts other formats first.
// Rows run on all threads; results are the same bytes whatever the thread count.
#include <cstdint>

#include "engine/processing/bitmap.h"
#include "engine/processing/progress.h"

// The tonal range of AdjustToneRange.
enum TIEToneRange : int32_t { ietrHighlights = 1, ietrShadows = 2, ietrMidtones = 3 };

// Channel bits of GammaCorrect.
using TIEChannels = uint8_t;
inline constexpr TIEChannels iecRed = 1, iecGreen = 2, iecBlue = 4;
inline constexpr TIEChannels iecRGB = iecRed | iecGreen | iecBlue;

// Scales every colour byte by Amount / 100 + 1, truncated and cut to 0..255.
void AdjustExposure(TIEBitmap& bitmap, int32_t amount, const TIEProgressEvent& progress = {});

// Stretches (Change > 0) or flattens (Change < 0) the selected channels about the pivot
// Midpoint + 100. Change 0 leaves the bitmap as it is.
void Contrast3(TIEBitmap& bitmap, int32_t change, int32_t midpoint, bool doRed, bool doGreen, bool doBlue,
               const TIEProgressEvent& progress = {});

// Raises (Amount > 0) or lowers the HSL lightness of the pixels in one tonal range,
// with Low .. High the span of lightness in percent it acts on.
void AdjustToneRange(TIEBitmap& bitmap, int32_t range, int32_t low, int32_t high, int32_t amount,
                     const TIEProgressEvent& progress = {});

// Raises the selected channels to the power 1 / Gamma. Gamma 0 raises EIEException
// before the bitmap is touched.
void GammaCorrect(TIEBitmap& bitmap, double gamma, TIEChannels channels, const TIEProgressEvent& progress = {});

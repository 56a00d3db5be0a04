#pragma once
// The colour operations: per-channel offsets (colour balance, temperature and tint),
// saturation about the luma, hue/saturation/lightness shifts of all pixels or of a band
// of hues, and colourising with one hue.
//
// Two kinds of entry: a direct operation takes a rectangle and works on the bitmap as it
// is, leaving formats it does not handle unchanged; an engine entry point (no rectangle)
// first converts the bitmap to a format it accepts, then works on the whole bitmap.
// 32-bit RGB pixels are handled like 24-bit ones; their fourth byte is never touched.
// Rows run on all threads; results are the same bytes whatever the thread count.
#include <cstdint>

#include "engine/processing/bitmap.h"
#include "engine/processing/pixelrect.h"
#include "engine/processing/progress.h"

// The tonal range of IntensityRGBByRange (0 selects IntensityRGBAll instead).
enum TIEIntensityRange : int32_t { ieirShadows = 1, ieirMidtones = 2, ieirHighlights = 3 };

// Adds R, G and B to the red, green and blue channels, each weighted by where the
// channel value lies in the tonal range. Direct: 24-bit and 32-bit RGB only. A range
// other than 1 to 3 changes nothing.
void IntensityRGBByRange(TIEBitmap& bitmap, int32_t range, int32_t red, int32_t green, int32_t blue,
                         const TIEPixelRect& rect, const TIEProgressEvent& progress = {});
// The same as an engine entry point: other formats are converted to 24-bit or 32-bit RGB.
void IntensityRGBByRange(TIEBitmap& bitmap, int32_t range, int32_t red, int32_t green, int32_t blue,
                         const TIEProgressEvent& progress = {});

// Adds R, G and B to the channels, cut to 0..255. Direct: 24-bit and 32-bit RGB only.
void IntensityRGBAll(TIEBitmap& bitmap, int32_t red, int32_t green, int32_t blue, const TIEPixelRect& rect,
                     const TIEProgressEvent& progress = {});

// Scales each pixel's distance from its luma 0.3 R + 0.59 G + 0.11 B by
// (Amount + 100) / 100: -100 gives gray, 0 no change. Engine entry point, 24-bit RGB.
void AdjustSaturation(TIEBitmap& bitmap, int32_t amount, const TIEProgressEvent& progress = {});

// Shifts hue (degrees), saturation and lightness (hundredths) of every pixel, or, when
// MinHue and MaxHue are not both 0, of the pixels whose hue lies in MinHue .. MaxHue
// (degrees; wrapping through 0 when MinHue > MaxHue) with a 20-degree feather on each
// side. Direct: 24-bit and 32-bit RGB only.
void HSLvar(TIEBitmap& bitmap, int32_t hue, int32_t sat, int32_t lum, int32_t minHue, int32_t maxHue,
            const TIEPixelRect& rect, const TIEProgressEvent& progress = {});

// Replaces every pixel by the colour of the given hue (degrees) and saturation (0..99)
// whose value is the pixel's gray level (0..99) times Luminosity. Engine entry point:
// 24-bit RGB, or the palette of an 8-bit palette bitmap.
void Colorize(TIEBitmap& bitmap, int32_t hue, int32_t saturation, double luminosity,
              const TIEProgressEvent& progress = {});

#pragma once
// Channel images for the channels window: a photo with some of its red, green and
// blue channels switched off, or one RGB, CMYK or HSV channel as a grey image whose
// grey level is the channel's value (0..255). The source is never changed.
//
// Threading: pure functions of their input; rows run on the engine's threads.
#include <cstdint>

#include "engine/processing/bitmap.h"

enum TIEColorChannel : uint8_t {
    iccRed, iccGreen, iccBlue,
    iccCyan, iccMagenta, iccYellow, iccBlack,
    iccHue, iccSaturation, iccValue,
};

// One channel of a pixel, 0..255, with max = max(R, G, B) and min = min(R, G, B):
//   red, green, blue: the byte itself;
//   black K = 255 - max; cyan = Round(255 * (max - R) / max), magenta and yellow the
//     same with G and B (all three 0 for black, where max = 0);
//   hue: IEHueBin (0 for a grey pixel); saturation = Round(255 * (max - min) / max)
//     (0 for black); value = max.
uint8_t IEChannelValue(const TRGB& px, TIEColorChannel channel);

// The grey image (ie8g) of one channel, with the source's alpha plane.
TIEBitmap IEChannelImage(const TIEBitmap& source, TIEColorChannel channel);

// What the RGB channel switches show: all on, or all off, the full-colour copy; two
// on, the copy with the third channel's values brought to 0 (-255, clamped); one on,
// that channel as a grey image.
TIEBitmap IERGBChannelsImage(const TIEBitmap& source, bool red, bool green, bool blue);

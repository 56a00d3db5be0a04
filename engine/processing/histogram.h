#pragma once
// Counting over a bitmap: the value histograms the histogram window draws and the
// number of distinct colours the information window shows.
//
// Threading: pure functions of their input, safe on any thread (the windows count on
// a worker). The rows are counted in bands on the engine's threads; counts are sums,
// so the result does not depend on the thread count.
#include <array>
#include <cstdint>

#include "engine/processing/bitmap.h"

// The value sets a histogram counts, as a set of flags.
enum TIEHistogramChannel : uint8_t { hcGray = 1, hcRed = 2, hcGreen = 4, hcBlue = 8, hcHue = 16 };
using TIEHistogramChannels = uint8_t;
inline constexpr TIEHistogramChannels hcRGB = hcRed | hcGreen | hcBlue;
inline constexpr TIEHistogramChannels hcAll = hcGray | hcRGB | hcHue;

using TIEHistogramCounts = std::array<uint64_t, 256>;

// Pixels per value, one array per channel; channels not asked for stay zero.
struct TIEHistogram {
    TIEHistogramCounts Gray{}, Red{}, Green{}, Blue{}, Hue{};
    // The counts of one channel (a single flag).
    const TIEHistogramCounts& Counts(TIEHistogramChannel channel) const;
};

// A pixel's grey level: the value it takes when the bitmap is converted to 8-bit grey
// (0.299 R + 0.587 G + 0.114 B through the 16-bit scale, as the format conversion does).
uint8_t IEGrayLevel(const TRGB& px);
// A pixel's hue bin, 0..255: floor(hue * 256) of the hue of RGBToHSL (0..1, red at
// 0), computed exactly in integers, so each bin covers an equal arc of the colour
// circle. -1 for a grey pixel, whose hue is undefined; the hue histogram does not
// count those.
int IEHueBin(const TRGB& px);

// Counts the channels asked for over every pixel (other formats are counted as their
// 24-bit conversion). An empty bitmap gives zero counts.
TIEHistogram IEHistogram(const TIEBitmap& bitmap, TIEHistogramChannels channels = hcAll);

// The number of distinct colours of the bitmap's 24-bit form: one pass with a bitmap
// of 2^24 bits.
int64_t IEUniqueColors(const TIEBitmap& bitmap);

#pragma once
// The filtered resampler: a separable filter-kernel resize of a 24-bit bitmap (and its
// alpha plane) to exactly W x H. It serves the export's high-quality bicubic and the
// view's zoom filters. Rows are split among threads, each output row computed by one
// thread in a fixed order, so the bytes do not depend on the thread count.
#include "engine/processing/bitmap.h"
#include "engine/processing/ietypes.h"

// The filter the export and `--size` use: bicubic with the kernel widened when
// reducing, so every source pixel counts.
inline constexpr TResampleFilter kHighQualityBicubic = rfWICCubicHQ;

// Resizes source to exactly width x height into dest (aspect not kept). Sources in
// other formats are converted to 24-bit first. rfFastLinear uses IEResampleFastLinear.
void IEResampleTo(const TIEBitmap& source, TIEBitmap& dest, int width, int height, TResampleFilter filter);
// In place: nothing happens when the size is already width x height.
void IEResizeTo(TIEBitmap& bitmap, int width, int height, TResampleFilter filter = kHighQualityBicubic);

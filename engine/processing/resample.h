#pragma once
// Resampling of whole bitmaps. The fast linear filter makes the preview proxy: for
// reduction a separable box average over overlapping windows, in integers.
#include "engine/processing/bitmap.h"
#include "engine/processing/ietypes.h"
#include "engine/processing/progress.h"

// Scales the bitmap by ScaleBy with the given filter (only rfFastLinear is handled
// here): dW = Round(W * ScaleBy), dH = Round(H * ScaleBy). Nothing happens for an
// empty bitmap, ScaleBy = 0 or an unchanged size.
void IEResample(TIEBitmap& bitmap, double scaleBy, TResampleFilter filter = rfFastLinear,
                const TIEProgressEvent& progress = {});

// Resamples a 24-bit source to exactly dW x dH with the fast linear filter into dest.
// The alpha plane, when present, is resampled the same way.
void IEResampleFastLinear(const TIEBitmap& source, TIEBitmap& dest, int dW, int dH,
                          const TIEProgressEvent& progress = {});

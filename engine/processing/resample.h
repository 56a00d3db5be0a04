#pragma once
// Resampling of whole bitmaps. The fast linear filter makes the preview proxy: for
// reduction a separable box average over overlapping windows, in integers.
#include "processing/bitmap.h"
#include "processing/ietypes.h"
#include "processing/progress.h"

// Scales the bitmap by ScaleBy with the given filter (only rfFastLinear is handled
// here): dW = Round(W * ScaleBy), dH = Round(H * ScaleBy). Nothing happens for an
// empty bitmap, ScaleBy = 0 or an unchanged size.
void IEResample(TIEBitmap& bitmap, double scaleBy, TResampleFilter filter = rfFastLinear,
                const TIEProgressEvent& progress = {});

// Resamples a 24-bit source to exactly dW x dH with the fast linear filter into dest.
// The alpha plane, when present, is resampled the same way.
void IEResampleFastLinear(const TIEBitmap& source, TIEBitmap& dest, int dW, int dH,
                          const TIEProgressEvent& progress = {});

// Resamples a 24-bit source to exactly dW x dH with any of the 19 filters (the image
// view's zoom filters): a separable kernel filter, widened when reducing so that
// every source pixel contributes. rfFastLinear uses the fast linear filter above;
// rfNone and the nearest filters pick the nearest pixel; rfProjectBW and rfProjectWB
// keep the darkest and the lightest pixel of each footprint (thin lines survive).
void IEResampleFiltered(const TIEBitmap& source, TIEBitmap& dest, int dW, int dH, TResampleFilter filter);

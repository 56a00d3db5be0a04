#pragma once
// Automatic enhancement: a local colour equalisation computed on a small copy
// (AutoImageEnhance1), a two-stage local luminance adaptation with gamma and saturation
// (AutoImageEnhance3), and an automatic white balance (WhiteBalance_AutoWhite). All three
// take 24-bit RGB (other formats are converted first) and leave the alpha plane alone.
//
// Threading: rows (and, for the column blur, columns) are split among the engine's
// threads; sums that feed later steps are taken in a fixed order, so the bytes do not
// depend on the thread count. Progress is reported on the calling thread.
#include "engine/processing/bitmap.h"
#include "engine/processing/progress.h"

// SubsampledSize: width of the small copy in pixels; Slope: degrees of the response
// ramp; Cut: percent of the ramp's height where it saturates; Neighbour: half-width in
// columns of the window through which the result is carried back to full size.
void AutoImageEnhance1(TIEBitmap& bitmap, int subsampledSize, int slope, int cut, int neighbour,
                       const TIEProgressEvent& progress = {});

// Gamma must be > 0 ("Invalid Gamma value" otherwise); Saturation in percent (100 keeps
// the colours).
void AutoImageEnhance3(TIEBitmap& bitmap, double gamma, int saturation, const TIEProgressEvent& progress = {});

// Scales each channel so that the bright, nearly neutral pixels average white.
void WhiteBalance_AutoWhite(TIEBitmap& bitmap, const TIEProgressEvent& progress = {});

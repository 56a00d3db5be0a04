#pragma once
// Mirroring and turning of whole bitmaps: Flip, Rotate (exact quarter turns, then a
// fixed-point three-shear rotation for the rest of the angle) and RotateAndCrop (turn,
// then cut the largest centred rectangle free of background). The alpha plane moves
// with the colour pixels.
//
// Threading: each pass splits its output rows among the engine's threads; every output
// row depends only on rows of the previous pass, so the bytes do not depend on the
// thread count. Progress is reported on the calling thread.
#include <cstdint>

#include "engine/processing/bitmap.h"
#include "engine/processing/ietypes.h"
#include "engine/processing/progress.h"

enum TFlipDir : uint8_t { fdHorizontal, fdVertical, fdNone };

// Mirrors left-right or top-bottom; any pixel format, bytes moved unchanged.
void Flip(TIEBitmap& bitmap, TFlipDir direction, const TIEProgressEvent& progress = {});

// Turns the image by Angle degrees counter-clockwise onto a canvas filled with
// BackgroundColor (-1 = the engine's background, black; clTransparentMarker = white
// colour with alpha 0). Multiples of 90 degrees are exact pixel moves in any format;
// other angles are resampled in 24-bit RGB (other formats are converted first). Every
// antialias mode uses the fast fixed-point shears. The shears free the source once
// they have read it, so a failure (out of memory) can leave the bitmap empty.
void Rotate(TIEBitmap& bitmap, double angle, TIEAntialiasMode antialias, TColor backgroundColor,
            const TIEProgressEvent& progress = {});

// Turns the image on the engine background, then cuts a centred rectangle: for
// iecaAngledPhoto the largest one with the image's own proportions; for
// iecaSkewedDocument the upright page whose tilted outline filled the original frame
// (falling back to the angled-photo cut when that page is degenerate or its
// proportions differ from the frame's by more than the factor Rate).
void RotateAndCrop(TIEBitmap& bitmap, double angle, TIEAntialiasMode antialias, double rate,
                   TIECropAlgorithm cropAlgorithm, const TIEProgressEvent& progress = {});

// The pieces the operations above are built from, exposed for tests and for callers
// that plan a canvas.
struct TIEShearGeometry {
    int W1 = 0, H1 = 0, W2 = 0, H2 = 0;  // first intermediate width, result size
    int o = 0, w = 0;                    // vertical and horizontal trims
    double g = 0, m = 0;                 // |tan(theta / 2)|, |sin theta|
};
// Canvas of the shear rotation of a W x H image by d degrees (0 < |d| <= 45).
TIEShearGeometry IEShearGeometry(int W, int H, double d);

// The angle after the thousandth-degree step and the quarter turns that precede the
// shears: ccwTurns counter-clockwise quarter turns (negative = clockwise) leave the
// residual angle in -45..45.
struct TIEAngleSplit {
    int ccwTurns = 0;
    double residual = 0;
};
TIEAngleSplit IESplitAngle(double angle);

// Size of the angled-photo cut of a W x H image turned by angle degrees.
void IEAngledPhotoCropSize(int W, int H, double angle, int& cropW, int& cropH);

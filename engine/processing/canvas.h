#pragma once
// Geometry operations that change the size of the image without scaling it: cutting
// a rectangle out (Crop), changing the canvas around the image (ImageResize, in a
// new-size form with an alignment and a border form with four margins), and the
// radial lens distortion (RadialStretch). The alpha plane moves with the pixels.
//
// Threading: rows are copied or remapped in parallel, each row by one thread, so the
// bytes do not depend on the thread count; progress runs on the calling thread.
#include <cstdint>

#include "engine/processing/bitmap.h"
#include "engine/processing/progress.h"

// Where the old image sits on a new canvas.
enum TIEHAlign : uint8_t { iehLeft, iehCenter, iehRight };
enum TIEVAlign : uint8_t { ievTop, ievCenter, ievBottom };

// The colour the engine uses for -1 (clBackgroundDefault): black.
inline constexpr TColor ieEngineBackground = 0;
inline constexpr TColor IEResolveBackground(TColor c) { return c == clBackgroundDefault ? ieEngineBackground : c; }

// Cuts the rectangle with inclusive corners (x1, y1) - (x2, y2) out of the image, in
// any pixel format. Parts of the rectangle outside the image take FillColor (no fill
// for the transparent marker, where the alpha plane, if any, gets 0 there). Nothing
// happens for the whole image or an empty rectangle.
void Crop(TIEBitmap& bitmap, int x1, int y1, int x2, int y2, TColor FillColor, const TIEProgressEvent& progress = {});

// Puts the image on a NewWidth x NewHeight canvas, placed by the alignments, cutting
// what falls outside and filling the rest with BackgroundColor; the alpha plane gets
// FillAlpha there. A FillAlpha below 255, or the transparent marker (which forces
// FillAlpha 0), gives the bitmap an alpha plane. A size of zero or less is ignored.
void ImageResize(TIEBitmap& bitmap, int NewWidth, int NewHeight, TIEHAlign HorizAlign, TIEVAlign VertAlign,
                 int FillAlpha, TColor BackgroundColor, const TIEProgressEvent& progress = {});

// Adds (positive) or removes (negative) that many columns or rows at each side.
// Raises EIEException "Invalid size" when the result would have a negative size.
void ImageResize(TIEBitmap& bitmap, int AddLeft, int AddTop, int AddRight, int AddBottom, int FillAlpha,
                 TColor BackgroundColor, const TIEProgressEvent& progress = {});

// The radial function f(r) = ((A r + B) r + C) r + D of one channel, r being the
// distance from the centre in units of half the shorter side.
struct TIERadialCoefficients {
    double A = 0.0, B = 0.0, C = 0.0, D = 1.0;
    friend bool operator==(const TIERadialCoefficients&, const TIERadialCoefficients&) = default;
};

// Each channel of each pixel takes the nearest source pixel at f(r) times its offset
// from the centre (black where that falls outside). The bitmap is brought to 24-bit
// RGB first; an alpha plane follows the blue channel's mapping.
void RadialStretch(TIEBitmap& bitmap, const TIERadialCoefficients& red, const TIERadialCoefficients& green,
                   const TIERadialCoefficients& blue, const TIEProgressEvent& progress = {});

#pragma once
// The rectangle an operation visits: columns Left .. Right - 1 and rows Top .. Bottom - 1,
// cut to the bitmap (a rectangle reaching past the image covers what is inside it).
#include <algorithm>

#include "engine/processing/bitmap.h"

struct TIEPixelRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

inline TIEPixelRect IEWholeRect(const TIEBitmap& bitmap) { return {0, 0, bitmap.Width(), bitmap.Height()}; }

// The part of rect inside the bitmap; empty (Right <= Left or Bottom <= Top) when none.
inline TIEPixelRect IEClipRect(const TIEPixelRect& rect, const TIEBitmap& bitmap) {
    return {std::max(0, rect.Left), std::max(0, rect.Top), std::min(rect.Right, bitmap.Width()),
            std::min(rect.Bottom, bitmap.Height())};
}

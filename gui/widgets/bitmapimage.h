#pragma once
// Conversion of engine bitmaps to QImage, for painting only.
#include <QImage>

#include "engine/processing/bitmap.h"

// A QImage copy of the bitmap (RGB, or ARGB when it has an alpha plane).
QImage BitmapToQImage(const TIEBitmap& bitmap);
// A Qt colour from an engine colour (0x00BBGGRR).
QColor ColorFromTColor(int color);

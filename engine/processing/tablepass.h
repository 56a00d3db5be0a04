#pragma once
// Table passes: every selected channel value v of a pixel becomes table[v]. The tone and
// colour operations build their tables once per call and then only index them.
#include <cstdint>

#include "engine/processing/bitmap.h"
#include "engine/processing/pixelrect.h"
#include "engine/processing/progress.h"

// 24-bit and 32-bit RGB (the fourth byte of a 32-bit pixel is left alone). A null table
// leaves its channel unchanged. Other formats are left unchanged.
void IEApplyRGBTables(TIEBitmap& bitmap, const TIEPixelRect& rect, const uint8_t* red, const uint8_t* green,
                      const uint8_t* blue, const TIEProgressEvent& progress);

// 48-bit RGB with 65 536-entry tables; a null table leaves its channel unchanged.
void IEApplyRGB48Tables(TIEBitmap& bitmap, const uint16_t* red, const uint16_t* green, const uint16_t* blue,
                        const TIEProgressEvent& progress);

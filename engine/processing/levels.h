#pragma once
// Levels: maps an input black, gray and white point onto an output black and white
// point through one 256-entry table.
#include <array>
#include <cstdint>

#include "engine/processing/bitmap.h"
#include "engine/processing/progress.h"

// The levels table: T[i] for every input value i. MidTone 128 is the neutral gray
// point; below it the mid-tones brighten, above it they darken.
std::array<uint8_t, 256> IELevelsTable(int Shadow, int MidTone, int Highlight, int OutShadow, int OutHighlight);

// Applies the levels table in place to the pixels of the rectangle (columns
// left .. min(right, W) - 1, rows top .. min(bottom, H) - 1). Channel 0 remaps red,
// green and blue, 1 only red, 2 only green, 3 only blue. Works on 24-bit and 32-bit
// RGB (colour bytes only); other formats are left unchanged. Nothing happens when
// Highlight equals Shadow.
void AdjustLevels(TIEBitmap& bitmap, int Shadow, int MidTone, int Highlight, int OutShadow, int OutHighlight,
                  int Channel, int left, int top, int right, int bottom, const TIEProgressEvent& progress = {});

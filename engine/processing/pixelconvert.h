#pragma once
// Pixel-format conversion and the rule by which an engine entry point brings a bitmap
// into a format it accepts.
#include "engine/processing/bitmap.h"

// Converts source pixels into target (same size, target's format already allocated).
void IEConvertPixels(const TIEBitmap& source, TIEBitmap& target);

// The format a bitmap in `current` is converted to when an operation accepts only
// `accepted`: the first of the current format's preference list that is in the set,
// else the highest-numbered format of the set. Returns `current` when it is accepted
// or the set is empty.
TIEPixelFormat IEPreferredFormat(TIEPixelFormat current, TIEPixelFormatSet accepted);

// Converts the bitmap once, permanently, when its format is not accepted.
void IEEnsureFormat(TIEBitmap& bitmap, TIEPixelFormatSet accepted);

// The bitmap itself when it is 24-bit RGB, else a 24-bit copy of it made in scratch.
const TIEBitmap& IEAs24RGB(const TIEBitmap& bitmap, TIEBitmap& scratch);

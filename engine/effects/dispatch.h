#pragma once
// The routing of each stored operation kind to the operations that render it.
#include "engine/processing/bitmap.h"
#include "engine/processing/progress.h"

class TIEImageEffect;

// Runs the operations of the record's kind (1..22) on the bitmap, in their fixed order.
void IEDispatchEffect(TIEBitmap& bitmap, const TIEImageEffect& effect, const TIEProgressEvent& progress);

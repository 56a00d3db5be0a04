#pragma once
// Re-decoding the open RAW photo after its RAW options changed, keeping its effect chain.
#include "imageio/ioparams.h"
#include "processing/bitmap.h"

// Decodes params.FileName again into bitmap with the record as it is. When the
// bitmap's chain is enabled its records are kept: the chain is saved, the new decode
// becomes its original, and the records are loaded back. A file the engine cannot
// decode raises EIELoadError "This image could not be loaded." (the WIC variant for
// that engine) with its reason;
// the chain is restored first and the bitmap keeps its previous image.
void IEReloadRAWImage(TIEBitmap& bitmap, TIOParams& params);

#pragma once
// Re-decoding the open RAW photo after its RAW options changed, keeping its effect chain.
#include "engine/imageio/ioparams.h"
#include "engine/processing/bitmap.h"

// Decodes params.FileName again into bitmap with the record as it is. When the
// bitmap's chain is enabled its records are kept: the chain is saved, the new decode
// becomes its original, and the records are loaded back. A file the engine cannot
// decode raises EIELoadError "This image could not be loaded." (the WIC variant for
// that engine) with its reason;
// the chain is restored first and the bitmap keeps its previous image.
void IEReloadRAWImage(TIEBitmap& bitmap, TIOParams& params);

// The second half of the reload, for a decode made elsewhere (off the GUI thread):
// image becomes bitmap's picture and, when the chain is enabled, its new original,
// with the chain's records kept. image is left holding the previous picture.
void IEReplaceImageKeepingChain(TIEBitmap& bitmap, TIEBitmap& image);

#pragma once
// The one place where the GUI decodes image files. It reads through Qt's image
// readers for now and hands out engine bitmaps (24-bit, EXIF orientation applied);
// the engine's own codecs take its place without any change to the callers.
//
// Threading: both functions may run on any thread (the thumbnail strip calls
// IELoadThumbnail from its loader thread).
#include <string>

#include "processing/bitmap.h"

// What the loader reports about the file it read.
struct TIOParams {
    std::string FileName;
    int OriginalWidth = 0;   // before any scaling
    int OriginalHeight = 0;
    bool Aborting = false;   // the file could not be decoded
};

// Loads the whole image into bitmap; on failure the bitmap is emptied and
// params.Aborting is set.
void IELoadFromFile(const std::string& path, TIEBitmap& bitmap, TIOParams& params);

// Loads the image reduced to fit into maxW x maxH (decoding at reduced size where
// the format allows, as JPEG does); false when it cannot be read.
bool IELoadThumbnail(const std::string& path, int maxW, int maxH, TIEBitmap& out);

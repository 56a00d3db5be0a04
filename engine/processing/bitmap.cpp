/*
 * Implements TIEBitmap's storage: each pixel format's bit count fixes the packed row length, and
 * every method that changes size or format (Allocate, CutInPlace, ConvertTo) keeps width, height,
 * format, row length and pixel memory consistent. ConvertTo and the canvas-style operations build
 * a second bitmap and exchange data with SwapImage. Fill converts one 24-bit pixel into the target
 * format and repeats its bytes. The alpha plane is itself a TIEBitmap, so copying, cutting and
 * comparing recurse into it.
 */
#include "engine/processing/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/base/rounding.h"
#include "engine/processing/pixelconvert.h"

// Unknown formats and ieNull give 0 bits, which makes RowBytes 0.
int IEBitsPerPixel(TIEPixelFormat f) {
    switch (f) {
        case ie1g: return 1;
        case ie8p:
        case ie8g: return 8;
        case ie16g: return 16;
        case ie24RGB: return 24;
        case ie32f:
        case ieCMYK:
        case ie32RGB: return 32;
        case ie48RGB: return 48;
        case ieCIELab: return 24;
        default: return 0;
    }
}

const char* IEPixelFormatName(TIEPixelFormat f) {
    static const char* names[] = {"ieNull", "ie1g",   "ie8p",    "ie8g",     "ie16g",  "ie24RGB",
                                  "ie32f",  "ieCMYK", "ie48RGB", "ieCIELab", "ie32RGB"};
    // Indexes by the enumerator's value, so the array must follow the enum order up to ie32RGB;
    // higher values give "?".
    return f <= ie32RGB ? names[f] : "?";
}

static size_t RowBytes(int width, TIEPixelFormat f) {
    // Rounds up to whole bytes: 10 pixels of ie1g take (10 + 7) / 8 = 2 bytes, and 3 pixels of
    // ie24RGB take 9.
    return (size_t(width) * size_t(IEBitsPerPixel(f)) + 7) / 8;
}

TIEBitmap::TIEBitmap() = default;

TIEBitmap::TIEBitmap(int width, int height, TIEPixelFormat format) { Allocate(width, height, format); }

TIEBitmap::~TIEBitmap() = default;

TIEBitmap::TIEBitmap(const TIEBitmap& other) { Assign(other); }

TIEBitmap& TIEBitmap::operator=(const TIEBitmap& other) {
    if (this != &other) Assign(other);
    return *this;
}

void TIEBitmap::Allocate(int width, int height, TIEPixelFormat format) {
    if (width < 0 || height < 0) throw std::invalid_argument("negative bitmap size");
    // A zero size still records a requested format, so a later ConvertTo or Allocate sees which
    // format the empty bitmap has.
    if (width == 0 || height == 0 || format == ieNull) {
        Clear();
        if (format != ieNull) fFormat = format;
        return;
    }
    fWidth = width;
    fHeight = height;
    fFormat = format;
    fRowLen = RowBytes(width, format);
    fPixels.assign(fRowLen * size_t(height), 0);
    fAlpha.reset();
}

void TIEBitmap::Assign(const TIEBitmap& source) {
    if (this == &source) return;
    fWidth = source.fWidth;
    fHeight = source.fHeight;
    fFormat = source.fFormat;
    fRowLen = source.fRowLen;
    fPixels = source.fPixels;
    fPalette = source.fPalette;
    // The alpha plane is copied deeply, so the two bitmaps never share one.
    if (source.fAlpha)
        fAlpha = std::make_unique<TIEBitmap>(*source.fAlpha);
    else
        fAlpha.reset();
}

void TIEBitmap::Clear() {
    fWidth = fHeight = 0;
    fFormat = ieNull;
    fRowLen = 0;
    fPixels.clear();
    fPixels.shrink_to_fit();
    fAlpha.reset();
}

void TIEBitmap::CutInPlace(int x, int y, int w, int h) {
    const int bpp = IEBitsPerPixel(fFormat);
    // 1-bit rows are refused because a cut at an odd pixel would not start on a byte boundary.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || int64_t(x) + w > fWidth || int64_t(y) + h > fHeight || bpp % 8 != 0)
        throw std::invalid_argument("CutInPlace: not a whole-byte rectangle inside the image");
    // For ie24RGB and x = 2 the byte offset is 6.
    const size_t rowLen = RowBytes(w, fFormat), offset = size_t(x) * size_t(bpp / 8);
    // Row r moves to an offset no later than its own and ends before row r + 1 starts,
    // so going down the rows never overwrites a row still to be moved.
    uint8_t* base = fPixels.data();
    for (int r = 0; r < h; ++r) std::memmove(base + size_t(r) * rowLen, base + (size_t(y) + r) * fRowLen + offset, rowLen);
    fWidth = w;
    fHeight = h;
    fRowLen = rowLen;
    // Shrinking the vector keeps its capacity, so no reallocation happens.
    fPixels.resize(rowLen * size_t(h));
    // The ie8g plane has the image's size, so the same rectangle passes its checks.
    if (fAlpha) fAlpha->CutInPlace(x, y, w, h);
}

void TIEBitmap::SwapImage(TIEBitmap& other) {
    std::swap(fWidth, other.fWidth);
    std::swap(fHeight, other.fHeight);
    std::swap(fFormat, other.fFormat);
    std::swap(fRowLen, other.fRowLen);
    fPixels.swap(other.fPixels);
    std::swap(fPalette, other.fPalette);
    fAlpha.swap(other.fAlpha);
}

TIEBitmap& TIEBitmap::AlphaChannel() {
    if (!fAlpha) {
        fAlpha = std::make_unique<TIEBitmap>(fWidth, fHeight, ie8g);
        // Allocate zero-fills, so 255 is written to make the new plane opaque; an empty image
        // gives an empty plane.
        if (!fAlpha->fPixels.empty()) std::memset(fAlpha->fPixels.data(), 255, fAlpha->fPixels.size());
    }
    return *fAlpha;
}

void TIEBitmap::Fill(TColor color) {
    if (IsEmpty()) return;
    TIEBitmap one(1, 1, ie24RGB);
    one.Pixel24(0, 0) = ColorToTRGB(color);
    // Palette entry 0 becomes the colour and every index points to it.
    if (fFormat == ie8p) {
        fPalette[0] = ColorToTRGB(color);
        std::fill(fPixels.begin(), fPixels.end(), 0);
        return;
    }
    one.ConvertTo(fFormat);
    size_t bpp = size_t(BitCount());
    if (bpp == 1) {
        // The converted pixel's top bit decides the whole fill, so padding bits are set too.
        uint8_t v = (one.Scanline(0)[0] & 0x80) ? 0xFF : 0x00;
        std::fill(fPixels.begin(), fPixels.end(), v);
        return;
    }
    size_t px = bpp / 8;
    for (int y = 0; y < fHeight; ++y) {
        uint8_t* row = Scanline(y);
        for (int x = 0; x < fWidth; ++x) std::memcpy(row + size_t(x) * px, one.Scanline(0), px);
    }
}

void TIEBitmap::ConvertTo(TIEPixelFormat format) {
    if (format == fFormat) return;
    if (IsEmpty()) {
        fFormat = format;
        return;
    }
    TIEBitmap target(fWidth, fHeight, format);
    IEConvertPixels(*this, target);
    // The alpha plane does not depend on the pixel format, so it moves over unchanged before the
    // swap.
    target.fAlpha = std::move(fAlpha);
    SwapImage(target);
}

bool TIEBitmap::SameImage(const TIEBitmap& other) const {
    if (fWidth != other.fWidth || fHeight != other.fHeight || fFormat != other.fFormat) return false;
    if (fPixels != other.fPixels) return false;
    if (fFormat == ie8p && fPalette != other.fPalette) return false;
    if (HasAlphaChannel() != other.HasAlphaChannel()) return false;
    // Reached only when both bitmaps have a plane or neither has one, so other.fAlpha is set
    // whenever fAlpha is.
    return !fAlpha || fAlpha->fPixels == other.fAlpha->fPixels;
}

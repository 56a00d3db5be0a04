#include "processing/canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

#include "base/ieexception.h"
#include "processing/parallel.h"
#include "processing/pixelconvert.h"

namespace {

constexpr const char* InvalidSize = "Invalid size";

std::function<void(int)> RowCallback(TIERowProgress& rowProgress) {
    if (!rowProgress.Active()) return {};
    return [&rowProgress](int done) { rowProgress.Row(done); };
}

int CheckedSize(int64_t v) {
    if (v < 0 || v > INT_MAX) throw EIEException(InvalidSize);
    return int(v);
}

// Copies count pixels of bpp bits from src (starting at pixel sx) to dst (at dx).
// Whole-byte formats copy as one block; 1-bit rows bit by bit (most significant first).
void CopyPixels(uint8_t* dst, int64_t dx, const uint8_t* src, int64_t sx, int64_t count, int bpp) {
    if (count <= 0) return;
    if (bpp % 8 == 0) {
        const size_t px = size_t(bpp / 8);
        std::memcpy(dst + size_t(dx) * px, src + size_t(sx) * px, size_t(count) * px);
        return;
    }
    for (int64_t i = 0; i < count; ++i) {
        const int64_t s = sx + i, d = dx + i;
        const uint8_t mask = uint8_t(0x80 >> (d & 7));
        if (src[s >> 3] & (0x80 >> (s & 7)))
            dst[d >> 3] |= mask;
        else
            dst[d >> 3] &= uint8_t(~mask);
    }
}

// The palette entry nearest to a colour (squared distance, first wins).
uint8_t NearestIndex(const std::array<TRGB, 256>& palette, TColor color) {
    const TRGB c = ColorToTRGB(color);
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < 256; ++i) {
        const long dr = long(palette[i].r) - c.r, dg = long(palette[i].g) - c.g, db = long(palette[i].b) - c.b;
        const long d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return uint8_t(best);
}

// One row of the new width in the image's format holding the fill colour (all zero
// for the transparent marker).
TIEBitmap ColorFillRow(const TIEBitmap& image, TIEPixelFormat format, int width, TColor fill) {
    TIEBitmap row(width, 1, format);
    if (fill == clTransparentMarker || row.IsEmpty()) return row;
    if (format == ie8p)
        std::memset(row.Bits(), NearestIndex(image.Palette(), fill), row.ByteSize());
    else
        row.Fill(fill);
    return row;
}

TIEBitmap AlphaFillRow(int width, uint8_t alpha) {
    TIEBitmap row(width, 1, ie8g);
    if (!row.IsEmpty()) std::memset(row.Bits(), alpha, row.ByteSize());
    return row;
}

// A newW x newH bitmap in which source pixel (x, y) sits at (x + dx, y + dy) and every
// other pixel is taken from fillRow at its column. Each destination byte is written
// once: fill left of the image, the image span, fill right of it.
TIEBitmap Recanvas(const TIEBitmap& source, TIEPixelFormat format, int newW, int newH, int64_t dx, int64_t dy,
                   const TIEBitmap& fillRow, TIERowProgress* rowProgress) {
    TIEBitmap result(newW, newH, format);
    if (result.IsEmpty()) return result;
    const int bpp = result.BitCount();
    const int64_t W = source.IsEmpty() ? 0 : source.Width(), H = source.IsEmpty() ? 0 : source.Height();
    const int64_t a = std::clamp<int64_t>(dx, 0, newW), b = std::clamp<int64_t>(dx + W, a, newW);
    IEParallelRows(
        newH,
        [&](int y) {
            uint8_t* d = result.Scanline(y);
            const int64_t sy = y - dy;
            if (sy < 0 || sy >= H || a >= b) {
                std::memcpy(d, fillRow.Scanline(0), result.RowLen());
                return;
            }
            CopyPixels(d, 0, fillRow.Scanline(0), 0, a, bpp);
            CopyPixels(d, a, source.Scanline(int(sy)), a - dx, b - a, bpp);
            CopyPixels(d, b, fillRow.Scanline(0), b, newW - b, bpp);
        },
        rowProgress ? RowCallback(*rowProgress) : std::function<void(int)>());
    return result;
}

// Replaces the image by a newW x newH canvas with the image at (dx, dy). The alpha
// plane, when kept or wanted, moves the same way and is filled with fillAlpha.
void PlaceOnCanvas(TIEBitmap& bitmap, int newW, int newH, int64_t dx, int64_t dy, TColor fill, bool wantAlpha,
                   uint8_t fillAlpha, const TIEProgressEvent& progress) {
    const TIEPixelFormat format = bitmap.PixelFormat() == ieNull ? ie24RGB : bitmap.PixelFormat();
    TIERowProgress rowProgress(progress, newH);
    TIEBitmap result = Recanvas(bitmap, format, newW, newH, dx, dy, ColorFillRow(bitmap, format, newW, fill),
                                &rowProgress);
    result.Palette() = bitmap.Palette();
    if ((wantAlpha || bitmap.HasAlphaChannel()) && !result.IsEmpty()) {
        TIEBitmap alpha =
            Recanvas(bitmap.AlphaChannel(), ie8g, newW, newH, dx, dy, AlphaFillRow(newW, fillAlpha), nullptr);
        result.AlphaChannel().SwapImage(alpha);
    }
    bitmap.SwapImage(result);
}

int64_t Placement(int newSize, int oldSize, int align /* 0 start, 1 centre, 2 end */) {
    switch (align) {
        case 0: return 0;
        case 2: return int64_t(newSize) - oldSize;
        default: return newSize >= oldSize ? (int64_t(newSize) - oldSize) / 2 : -((int64_t(oldSize) - newSize) / 2);
    }
}

}  // namespace

void Crop(TIEBitmap& bitmap, int x1, int y1, int x2, int y2, TColor FillColor, const TIEProgressEvent& progress) {
    const int W = bitmap.Width(), H = bitmap.Height();
    if (x1 == 0 && y1 == 0 && x2 == W - 1 && y2 == H - 1) return;
    if (x2 < x1 || y2 < y1) return;
    const TColor fill = IEResolveBackground(FillColor);
    const int newW = CheckedSize(int64_t(x2) - x1 + 1), newH = CheckedSize(int64_t(y2) - y1 + 1);
    // New areas of an alpha plane are opaque, unless the fill is transparent.
    const uint8_t fillAlpha = fill == clTransparentMarker ? 0 : 255;
    PlaceOnCanvas(bitmap, newW, newH, -int64_t(x1), -int64_t(y1), fill, false, fillAlpha, progress);
}

void ImageResize(TIEBitmap& bitmap, int NewWidth, int NewHeight, TIEHAlign HorizAlign, TIEVAlign VertAlign,
                 int FillAlpha, TColor BackgroundColor, const TIEProgressEvent& progress) {
    if (NewWidth <= 0 || NewHeight <= 0) return;
    const int W = bitmap.Width(), H = bitmap.Height();
    if (W == NewWidth && H == NewHeight) return;
    // An image below 2 x 2 counts as blank: it becomes background first.
    if (W < 2 && H < 2) bitmap.Fill(ieEngineBackground);
    const TColor background = IEResolveBackground(BackgroundColor);
    if (background == clTransparentMarker) FillAlpha = 0;
    const uint8_t fillAlpha = uint8_t(std::clamp(FillAlpha, 0, 255));
    PlaceOnCanvas(bitmap, NewWidth, NewHeight, Placement(NewWidth, W, HorizAlign), Placement(NewHeight, H, VertAlign),
                  background, fillAlpha < 255, fillAlpha, progress);
}

void ImageResize(TIEBitmap& bitmap, int AddLeft, int AddTop, int AddRight, int AddBottom, int FillAlpha,
                 TColor BackgroundColor, const TIEProgressEvent& progress) {
    if (AddLeft == 0 && AddTop == 0 && AddRight == 0 && AddBottom == 0) return;
    const int64_t W = bitmap.Width(), H = bitmap.Height();
    const int64_t finalW = W + AddLeft + AddRight, finalH = H + AddTop + AddBottom;
    if (W < 2 && H < 2) {
        if (finalW > INT_MAX || finalH > INT_MAX) throw EIEException(InvalidSize);
        ImageResize(bitmap, int(std::max<int64_t>(finalW, 0)), int(std::max<int64_t>(finalH, 0)), iehLeft, ievTop,
                    FillAlpha, ieEngineBackground, progress);
        return;
    }
    // Checked before anything changes, so a bad request leaves the image as it was.
    CheckedSize(finalW);
    CheckedSize(finalH);
    const TColor background = IEResolveBackground(BackgroundColor);
    if (-int64_t(AddLeft) < W && -int64_t(AddTop) < H) {
        // Left and top first, keeping the bottom-right corner, then right and bottom,
        // keeping the top-left corner.
        if (AddLeft != 0 || AddTop != 0)
            ImageResize(bitmap, CheckedSize(W + AddLeft), CheckedSize(H + AddTop), iehRight, ievBottom, FillAlpha,
                        background, progress);
        if (AddRight != 0 || AddBottom != 0)
            ImageResize(bitmap, CheckedSize(int64_t(bitmap.Width()) + AddRight),
                        CheckedSize(int64_t(bitmap.Height()) + AddBottom), iehLeft, ievTop, FillAlpha, background,
                        progress);
        return;
    }
    // The margins remove the whole image: what is left is background only.
    const bool transparent = background == clTransparentMarker;
    const uint8_t fillAlpha = transparent ? 0 : uint8_t(std::clamp(FillAlpha, 0, 255));
    PlaceOnCanvas(bitmap, int(finalW), int(finalH), finalW, finalH, background,
                  fillAlpha < 255, fillAlpha, progress);
}

void RadialStretch(TIEBitmap& bitmap, const TIERadialCoefficients& red, const TIERadialCoefficients& green,
                   const TIERadialCoefficients& blue, const TIEProgressEvent& progress) {
    if (bitmap.IsEmpty()) return;
    IEEnsureFormat(bitmap, PFSet(ie24RGB));
    const int W = bitmap.Width(), H = bitmap.Height();
    const int cx = W / 2, cy = H / 2;
    const double R0 = W < H ? W / 2.0 : H / 2.0;
    const bool sameCoefficients = red == green && green == blue;
    const TIEBitmap* srcAlpha = bitmap.AlphaChannelIfAny();

    TIEBitmap result(W, H, ie24RGB);
    TIEBitmap* dstAlpha = srcAlpha ? &result.AlphaChannel() : nullptr;

    // The source offset along one axis: Round(d * f), or false when the source pixel
    // lies outside the image. Adding and removing 1.5 * 2^52 rounds a double of
    // magnitude below 2^51 to the nearest integer, halves to even, like Round.
    constexpr double RoundShift = 6755399441055744.0;
    auto source = [](double d, double f, int c, int size, int& s) {
        const double v = d * f;
        if (!(std::fabs(v) < 1e15)) return false;
        const double rounded = (v + RoundShift) - RoundShift;
        if (rounded < -double(c) || rounded >= double(size - c)) return false;
        s = int(rounded) + c;
        return true;
    };
    auto factor = [](const TIERadialCoefficients& k, double r) { return ((k.A * r + k.B) * r + k.C) * r + k.D; };

    TIERowProgress rowProgress(progress, H);
    IEParallelRows(
        H,
        [&](int y) {
            TRGB* out = result.Row24(y);
            uint8_t* outAlpha = dstAlpha ? dstAlpha->Scanline(y) : nullptr;
            const double dy = double(y) - cy;
            for (int x = 0; x < W; ++x) {
                const double dx = double(x) - cx;
                const double r = std::sqrt(dx * dx + dy * dy) / R0;
                int sx, sy;
                // Blue (and the alpha plane) first, then green and red.
                const double fb = factor(blue, r);
                const bool inB = source(dx, fb, cx, W, sx) && source(dy, fb, cy, H, sy);
                if (inB) {
                    out[x].b = bitmap.Pixel24(sx, sy).b;
                    if (outAlpha) outAlpha[x] = srcAlpha->Scanline(sy)[sx];
                } else if (outAlpha) {
                    outAlpha[x] = 0;
                }
                if (sameCoefficients) {
                    if (inB) {
                        const TRGB& s = bitmap.Pixel24(sx, sy);
                        out[x].g = s.g;
                        out[x].r = s.r;
                    }
                    continue;
                }
                const double fg = factor(green, r);
                if (source(dx, fg, cx, W, sx) && source(dy, fg, cy, H, sy)) out[x].g = bitmap.Pixel24(sx, sy).g;
                const double fr = factor(red, r);
                if (source(dx, fr, cx, W, sx) && source(dy, fr, cy, H, sy)) out[x].r = bitmap.Pixel24(sx, sy).r;
            }
        },
        RowCallback(rowProgress));
    bitmap.SwapImage(result);
}

#include "engine/processing/canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/base/ieexception.h"
#include "engine/processing/parallel.h"
#include "engine/processing/pixelconvert.h"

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

// The source pixel of every pixel of row y for one channel's coefficients: its column
// and row, or column -1 outside the image. Adding and removing 1.5 * 2^52 rounds to
// the nearest integer with halves to even, like Round; values too large for that stay
// far outside the image, and NaN fails every comparison. Two pixels at a time in SSE2
// registers, each operation the same IEEE operation as in the scalar form.
void MapRadialRow(const TIERadialCoefficients& k, int W, int H, int cx, int cy, double R0, int y, int32_t* sxOut,
                  int32_t* syOut) {
    constexpr double RoundShift = 6755399441055744.0;
    const double dy = double(y) - cy;
    const double dy2 = dy * dy;
    const double lowX = -double(cx), highX = double(W - cx), lowY = -double(cy), highY = double(H - cy);
    int x = 0;
#ifdef __SSE2__
    const __m128d vdy = _mm_set1_pd(dy), vdy2 = _mm_set1_pd(dy2), vR0 = _mm_set1_pd(R0);
    const __m128d vA = _mm_set1_pd(k.A), vB = _mm_set1_pd(k.B), vC = _mm_set1_pd(k.C), vD = _mm_set1_pd(k.D);
    const __m128d vShift = _mm_set1_pd(RoundShift);
    const __m128d vLowX = _mm_set1_pd(lowX), vHighX = _mm_set1_pd(highX);
    const __m128d vLowY = _mm_set1_pd(lowY), vHighY = _mm_set1_pd(highY);
    const __m128i vcx = _mm_set1_epi32(cx), vcy = _mm_set1_epi32(cy), minusOne = _mm_set1_epi32(-1);
    for (; x + 1 < W; x += 2) {
        const __m128d dx = _mm_set_pd(double(x + 1) - cx, double(x) - cx);
        const __m128d r = _mm_div_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), vdy2)), vR0);
        const __m128d f =
            _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(vA, r), vB), r), vC), r), vD);
        const __m128d rx = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(dx, f), vShift), vShift);
        const __m128d ry = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(vdy, f), vShift), vShift);
        const __m128d inside = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(rx, vLowX), _mm_cmplt_pd(rx, vHighX)),
                                          _mm_and_pd(_mm_cmpge_pd(ry, vLowY), _mm_cmplt_pd(ry, vHighY)));
        // The two 64-bit lane masks as two 32-bit lane masks.
        const __m128i mask = _mm_shuffle_epi32(_mm_castpd_si128(inside), _MM_SHUFFLE(3, 3, 2, 0));
        const __m128i sx = _mm_add_epi32(_mm_cvttpd_epi32(_mm_and_pd(inside, rx)), vcx);
        const __m128i sy = _mm_add_epi32(_mm_cvttpd_epi32(_mm_and_pd(inside, ry)), vcy);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(sxOut + x),
                         _mm_or_si128(_mm_and_si128(mask, sx), _mm_andnot_si128(mask, minusOne)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(syOut + x), sy);
    }
#endif
    for (; x < W; ++x) {
        const double dx = double(x) - cx;
        const double r = std::sqrt(dx * dx + dy2) / R0;
        const double f = ((k.A * r + k.B) * r + k.C) * r + k.D;
        const double rx = (dx * f + RoundShift) - RoundShift;
        const double ry = (dy * f + RoundShift) - RoundShift;
        const bool inside = rx >= lowX && rx < highX && ry >= lowY && ry < highY;
        sxOut[x] = inside ? int(rx) + cx : -1;
        syOut[x] = inside ? int(ry) + cy : 0;
    }
}

}  // namespace

void Crop(TIEBitmap& bitmap, int x1, int y1, int x2, int y2, TColor FillColor, const TIEProgressEvent& progress) {
    const int W = bitmap.Width(), H = bitmap.Height();
    if (x1 == 0 && y1 == 0 && x2 == W - 1 && y2 == H - 1) return;
    if (x2 < x1 || y2 < y1) return;
    const TColor fill = IEResolveBackground(FillColor);
    const int newW = CheckedSize(int64_t(x2) - x1 + 1), newH = CheckedSize(int64_t(y2) - y1 + 1);
    if (x1 >= 0 && y1 >= 0 && x2 < W && y2 < H && bitmap.BitCount() % 8 == 0) {
        // Inside the image nothing is filled: the rows move within the pixel memory.
        TIERowProgress rowProgress(progress, 1);
        bitmap.CutInPlace(x1, y1, newW, newH);
        rowProgress.Row(1);
        return;
    }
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
    const int64_t dx = Placement(NewWidth, W, HorizAlign), dy = Placement(NewHeight, H, VertAlign);
    if (dx <= 0 && dy <= 0 && dx + W >= NewWidth && dy + H >= NewHeight && !bitmap.IsEmpty() &&
        bitmap.BitCount() % 8 == 0) {
        // A cut that leaves nothing to fill: the rows move within the pixel memory. An
        // alpha plane that is wanted starts opaque, as the image's pixels are.
        TIERowProgress rowProgress(progress, 1);
        if (fillAlpha < 255) bitmap.AlphaChannel();
        bitmap.CutInPlace(int(-dx), int(-dy), NewWidth, NewHeight);
        rowProgress.Row(1);
        return;
    }
    PlaceOnCanvas(bitmap, NewWidth, NewHeight, dx, dy, background, fillAlpha < 255, fillAlpha, progress);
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

    TIERowProgress rowProgress(progress, H);
    IEParallelRows(
        H,
        [&](int y) {
            thread_local std::vector<int32_t> buffer;
            buffer.resize(2 * size_t(W));
            int32_t* sx = buffer.data();
            int32_t* sy = sx + W;
            TRGB* out = result.Row24(y);
            // Blue (and the alpha plane) first, then green and red.
            MapRadialRow(blue, W, H, cx, cy, R0, y, sx, sy);
            if (sameCoefficients) {
                for (int x = 0; x < W; ++x)
                    if (sx[x] >= 0) out[x] = bitmap.Row24(sy[x])[sx[x]];
            } else {
                for (int x = 0; x < W; ++x)
                    if (sx[x] >= 0) out[x].b = bitmap.Row24(sy[x])[sx[x]].b;
            }
            if (dstAlpha) {
                uint8_t* outAlpha = dstAlpha->Scanline(y);
                for (int x = 0; x < W; ++x) outAlpha[x] = sx[x] >= 0 ? srcAlpha->Scanline(sy[x])[sx[x]] : 0;
            }
            if (sameCoefficients) return;
            MapRadialRow(green, W, H, cx, cy, R0, y, sx, sy);
            for (int x = 0; x < W; ++x)
                if (sx[x] >= 0) out[x].g = bitmap.Row24(sy[x])[sx[x]].g;
            MapRadialRow(red, W, H, cx, cy, R0, y, sx, sy);
            for (int x = 0; x < W; ++x)
                if (sx[x] >= 0) out[x].r = bitmap.Row24(sy[x])[sx[x]].r;
        },
        RowCallback(rowProgress));
    bitmap.SwapImage(result);
}

#include "processing/color.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "base/rounding.h"
#include "processing/colorspace.h"
#include "processing/hslvector.h"
#include "processing/pixelconvert.h"
#include "processing/rowpass.h"
#include "processing/tablepass.h"
#include "processing/vectorisa.h"

namespace {

using TByteTable = std::array<uint8_t, 256>;

bool IsRGB(const TIEBitmap& bitmap) {
    return bitmap.PixelFormat() == ie24RGB || bitmap.PixelFormat() == ie32RGB;
}

// Calls body(pixel, count, step) for the part of each row of the rectangle, rows on all
// threads; step is 3 or 4 bytes as a compile-time constant.
template <typename Body>
void ForEachRowRGB(TIEBitmap& bitmap, const TIEPixelRect& area, const TIEProgressEvent& progress, Body&& body) {
    const TIEPixelRect rect = IEClipRect(area, bitmap);
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
    const int count = rect.Right - rect.Left;
    const bool rgb24 = bitmap.PixelFormat() == ie24RGB;
    IERowPass(
        rect.Bottom - rect.Top,
        [&](int row) {
            uint8_t* line = bitmap.Scanline(rect.Top + row);
            if (rgb24)
                body(line + size_t(rect.Left) * 3, count, std::integral_constant<int, 3>{});
            else
                body(line + size_t(rect.Left) * 4, count, std::integral_constant<int, 4>{});
        },
        progress);
}

// --- saturation -----------------------------------------------------------------------

// The products weight × channel value the luma model uses, one table per weight, so a
// pixel needs only look-ups, sums and the scaling by d; each entry is the same double as
// the product itself.
struct TSaturationProducts {
    std::array<double, 256> r03, r07, g059, g041, b011, b089;
    TSaturationProducts() {
        for (int i = 0; i < 256; ++i) {
            r03[i] = 0.3 * i;
            r07[i] = 0.7 * i;
            g059[i] = 0.59 * i;
            g041[i] = 0.41 * i;
            b011[i] = 0.11 * i;
            b089[i] = 0.89 * i;
        }
    }
};

// The table entries of channel c (0 blue, 1 green, 2 red) of four 24-bit pixels.
IE_INLINE iehsl::v4d Gather4(const std::array<double, 256>& t, const uint8_t* p, int c) {
    return iehsl::v4d{t[p[c]], t[p[3 + c]], t[p[6 + c]], t[p[9 + c]]};
}

// Four 24-bit pixels from src, written to dst (count of them).
IE_INLINE void Saturation4(const uint8_t* src, uint8_t* dst, int count, const TSaturationProducts& k, double d) {
    using iehsl::v4d;
    const v4d r03 = Gather4(k.r03, src, 2), r07 = Gather4(k.r07, src, 2), g059 = Gather4(k.g059, src, 1),
              g041 = Gather4(k.g041, src, 1), b011 = Gather4(k.b011, src, 0), b089 = Gather4(k.b089, src, 0);
    const v4d Y = r03 + g059 + b011;
    iehsl::TRGB4 out;
    out.r = iehsl::RoundToByteValues4((r07 - g059 - b011) * d + Y);
    out.g = iehsl::RoundToByteValues4((-r03 + g041 - b011) * d + Y);
    out.b = iehsl::RoundToByteValues4((-r03 - g059 + b089) * d + Y);
    iehsl::StoreRGB4(dst, 3, out, iehsl::v4l{}, count);
}

IE_INLINE void SaturationRowBody(uint8_t* p, int count, const TSaturationProducts& k, double d) {
    int x = 0;
    for (; x + 4 <= count; x += 4, p += 12) Saturation4(p, p, 4, k, d);
    if (x < count) {
        uint8_t block[12];
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c) block[i * 3 + c] = p[std::min(i, count - x - 1) * 3 + c];
        Saturation4(block, p, count - x, k, d);
    }
}

IE_DISPATCH_KERNEL(SaturationRow, SaturationRowBody, (uint8_t * p, int count, const TSaturationProducts& k, double d),
                   (p, count, k, d))

// --- hue band -------------------------------------------------------------------------

struct THSLShift {
    double t, sv, v;  // hue, saturation, lightness shifts on the 0..1 scale
    bool band;
    int minHue, maxHue;
    double mn, mx, lowF, highF;  // band and feather limits on the 0..1 hue scale
};

// Four pixels `step` bytes apart from src, written to dst (count of them). Pixels outside
// band and feathers are not written: they stay exactly as they were.
IE_INLINE void ShiftHSL4(const uint8_t* src, uint8_t* dst, int step, int count, const THSLShift& k) {
    using namespace iehsl;
    const THSL4 c = RGBToHSL4(LoadRGB4(src, step));
    const v4d t = Splat(k.t), v = Splat(k.v);
    // Grays get no saturation unless the hue moves too.
    const v4d u = k.t == 0 ? (c.gray ? Splat(0) : Splat(k.sv)) : Splat(k.sv);
    if (!k.band) {
        StoreRGB4(dst, step, HSLToRGB4(c.H + t, c.S + u, c.L + v), v4l{}, count);
        return;
    }
    const v4d H = c.H, S = c.S, L = c.L;
    const v4d w = L <= 0.5 ? 2 * L : 2 * (1 - L);
    const v4d A = k.v > 0 ? S : (k.v < 0 ? 1 - S : Splat(1));
    const v4l inBand = k.minHue < k.maxHue ? (k.mn <= H) & (H <= k.mx)
                                           : (k.minHue > k.maxHue ? (H >= k.mn) | (H <= k.mx) : v4l{});
    const v4l lower = ~inBand & (k.lowF < H) & (H < k.mn);
    const v4l upper = ~inBand & ~lower & (k.mx < H) & (H < k.highF);
    const v4d f = lower ? (H - k.lowF) / (k.mn - k.lowF) : (k.highF - H) / (k.highF - k.mx);
    const TRGB4 out = HSLToRGB4(inBand ? H + t : H + t * f, inBand ? S + u : S + u * f,
                                inBand ? L + v * w * A : L + v * f * w * A);
    StoreRGB4(dst, step, out, ~(inBand | lower | upper), count);
}

IE_INLINE void HSLvarRowBody(uint8_t* p, int count, int step, const THSLShift& k) {
    int x = 0;
    for (; x + 4 <= count; x += 4, p += 4 * step) ShiftHSL4(p, p, step, 4, k);
    if (x < count) {
        // The last pixels padded to four with copies of the last one.
        uint8_t block[16];
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c) block[i * step + c] = p[std::min(i, count - x - 1) * step + c];
        ShiftHSL4(block, p, step, count - x, k);
    }
}

IE_DISPATCH_KERNEL(HSLvarRow, HSLvarRowBody, (uint8_t * p, int count, int step, const THSLShift& k),
                   (p, count, step, k))

}  // namespace

void IntensityRGBByRange(TIEBitmap& bitmap, int32_t range, int32_t red, int32_t green, int32_t blue,
                         const TIEPixelRect& rect, const TIEProgressEvent& progress) {
    if (!IsRGB(bitmap) || range < ieirShadows || range > ieirHighlights) return;
    TByteTable tr, tg, tb;
    for (int i = 0; i < 256; ++i) {
        double w;
        if (range == ieirShadows)
            w = (255 - i) / 255.0;
        else if (range == ieirMidtones)
            w = i < 128 ? i / 128.0 : (256 - i) / 128.0;
        else
            w = i / 255.0;
        tr[i] = ie::Clamp255(i + ie::Round(red * w));
        tg[i] = ie::Clamp255(i + ie::Round(green * w));
        tb[i] = ie::Clamp255(i + ie::Round(blue * w));
    }
    IEApplyRGBTables(bitmap, rect, tr.data(), tg.data(), tb.data(), progress);
}

void IntensityRGBByRange(TIEBitmap& bitmap, int32_t range, int32_t red, int32_t green, int32_t blue,
                         const TIEProgressEvent& progress) {
    if (bitmap.IsEmpty()) return;
    IEEnsureFormat(bitmap, PFSet(ie24RGB, ie32RGB));
    IntensityRGBByRange(bitmap, range, red, green, blue, IEWholeRect(bitmap), progress);
}

void IntensityRGBAll(TIEBitmap& bitmap, int32_t red, int32_t green, int32_t blue, const TIEPixelRect& rect,
                     const TIEProgressEvent& progress) {
    if (!IsRGB(bitmap)) return;
    TByteTable tr, tg, tb;
    for (int i = 0; i < 256; ++i) {
        tr[i] = ie::Clamp255(int64_t(i) + red);
        tg[i] = ie::Clamp255(int64_t(i) + green);
        tb[i] = ie::Clamp255(int64_t(i) + blue);
    }
    IEApplyRGBTables(bitmap, rect, tr.data(), tg.data(), tb.data(), progress);
}

void AdjustSaturation(TIEBitmap& bitmap, int32_t amount, const TIEProgressEvent& progress) {
    if (bitmap.IsEmpty()) return;
    IEEnsureFormat(bitmap, PFSet(ie24RGB));
    const double d = (int64_t(amount) + 100) / 100.0;
    const TSaturationProducts k;
    const int width = bitmap.Width();
    IERowPass(
        bitmap.Height(), [&](int row) { SaturationRow(bitmap.Scanline(row), width, k, d); }, progress);
}

void HSLvar(TIEBitmap& bitmap, int32_t hue, int32_t sat, int32_t lum, int32_t minHue, int32_t maxHue,
            const TIEPixelRect& rect, const TIEProgressEvent& progress) {
    if (!IsRGB(bitmap)) return;
    THSLShift k;
    k.t = hue / 360.0;
    k.sv = sat / 100.0;
    k.v = lum / 100.0;
    k.band = !(minHue == 0 && maxHue == 0);
    k.minHue = minHue;
    k.maxHue = maxHue;
    k.mn = minHue / 360.0;
    k.mx = maxHue / 360.0;
    k.lowF = std::max<int64_t>(int64_t(minHue) - 20, 0) / 360.0;
    k.highF = std::min<int64_t>(int64_t(maxHue) + 20, 359) / 360.0;
    ForEachRowRGB(bitmap, rect, progress,
                  [&](uint8_t* p, int count, auto stepTag) { HSLvarRow(p, count, decltype(stepTag)::value, k); });
}

void Colorize(TIEBitmap& bitmap, int32_t hue, int32_t saturation, double luminosity,
              const TIEProgressEvent& progress) {
    if (bitmap.IsEmpty()) return;
    IEEnsureFormat(bitmap, PFSet(ie8p, ie24RGB));
    // The result depends on the gray level 0..99 only.
    std::array<TRGB, 100> byGray;
    for (int gray = 0; gray < 100; ++gray) {
        // Trunc(gray × Luminosity), cut to the 0..99 the conversion keeps anyway.
        const double x = gray * luminosity;
        const int V = x >= 100 ? 99 : (x > 0 ? static_cast<int>(x) : 0);
        byGray[gray] = HSV99ToRGB(hue, saturation, V);
    }
    auto grayOf = [](uint8_t r, uint8_t g, uint8_t b) { return (21 * r + 71 * g + 8 * b) >> 8; };
    if (bitmap.PixelFormat() == ie8p) {
        for (TRGB& entry : bitmap.Palette()) entry = byGray[grayOf(entry.r, entry.g, entry.b)];
        if (progress) progress(100);
        return;
    }
    const int width = bitmap.Width();
    IERowPass(
        bitmap.Height(),
        [&](int row) {
            TRGB* p = bitmap.Row24(row);
            for (int x = 0; x < width; ++x) p[x] = byGray[grayOf(p[x].r, p[x].g, p[x].b)];
        },
        progress);
}

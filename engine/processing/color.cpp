/*
 * Implements the colour operations on 24-bit and 32-bit RGB rows. The offset operations build one
 * 256-entry byte table per channel and pass them to IEApplyRGBTables. AdjustSaturation and HSLvar
 * run vector kernels over groups of N pixels through ForEachPixelGroup and IE_DISPATCH_KERNEL.
 * Colorize precomputes one colour for each gray level 0..99. Engine entry points first call
 * IEEnsureFormat; direct operations return at once on formats other than 24-bit and 32-bit RGB.
 */
#include "engine/processing/color.h"

#include <algorithm>
#include <array>

#include "engine/base/rounding.h"
#include "engine/processing/colorspace.h"
#include "engine/processing/hslvector.h"
#include "engine/processing/pixelconvert.h"
#include "engine/processing/rowpass.h"
#include "engine/processing/tablepass.h"
#include "engine/processing/vectorisa.h"

namespace {

using TByteTable = std::array<uint8_t, 256>;

bool IsRGB(const TIEBitmap& bitmap) {
    return bitmap.PixelFormat() == ie24RGB || bitmap.PixelFormat() == ie32RGB;
}

// Calls body(first pixel, pixel count, bytes per pixel) for the part of each row inside
// the rectangle, rows on all threads.
template <typename Body>
void ForEachRowRGB(TIEBitmap& bitmap, const TIEPixelRect& area, const TIEProgressEvent& progress, Body&& body) {
    // The rectangle is clipped to the bitmap, and an empty result returns before any row pass
    // starts.
    const TIEPixelRect rect = IEClipRect(area, bitmap);
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
    const int count = rect.Right - rect.Left;
    // The stride is 3 bytes for 24-bit pixels and 4 for 32-bit ones; the body writes only the
    // first three bytes of each pixel.
    const int step = bitmap.PixelFormat() == ie24RGB ? 3 : 4;
    IERowPass(
        rect.Bottom - rect.Top,
        [&](int row) { body(bitmap.Scanline(rect.Top + row) + size_t(rect.Left) * step, count, step); }, progress);
}

// --- saturation -----------------------------------------------------------------------

// The products weight × channel value the luma model uses, one table per weight, so a
// pixel needs only look-ups, sums and the scaling by d; each entry is the same double as
// the product itself.
struct TSaturationProducts {
    // Each name is a weight times the channel. r07, g041 and b089 use 1 minus the luma weights
    // 0.3, 0.59 and 0.11.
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

// N 24-bit pixels from src, written to dst (count of them).
template <int N>
struct TSaturationKernel {
    const TSaturationProducts& k;
    double d;
    IE_INLINE void operator()(const uint8_t* src, uint8_t* dst, int count) const {
        using namespace iehsl;
        // The byte offsets 2, 1 and 0 read red, green and blue, because pixels are stored blue
        // first. Each byte indexes the matching table, with a stride of 3.
        const vd<N> r03 = Gather<N>(k.r03.data(), src, 3, 2), r07 = Gather<N>(k.r07.data(), src, 3, 2),
                    g059 = Gather<N>(k.g059.data(), src, 3, 1), g041 = Gather<N>(k.g041.data(), src, 3, 1),
                    b011 = Gather<N>(k.b011.data(), src, 3, 0), b089 = Gather<N>(k.b089.data(), src, 3, 0);
        // Y is the luma. Each output channel is (channel − Y) × d + Y, because, for example, r07 −
        // g059 − b011 equals R − Y. With d 0 (amount −100), R 200, G 100, B 0 gives Y 119 in all
        // three channels.
        const vd<N> Y = r03 + g059 + b011;
        TRGBn<N> out;
        out.r = RoundToByteValues<N>((r07 - g059 - b011) * d + Y);
        out.g = RoundToByteValues<N>((-r03 + g041 - b011) * d + Y);
        out.b = RoundToByteValues<N>((-r03 - g059 + b089) * d + Y);
        // An all-false mask stores every lane, and count limits the store to the real pixels of a
        // short last group.
        StoreRGB<N>(dst, 3, out, vl<N>{}, count);
    }
};

template <int N>
IE_INLINE void SaturationRowBody(uint8_t* p, int count, const TSaturationProducts& k, double d) {
    iehsl::ForEachPixelGroup<N>(p, count, 3, TSaturationKernel<N>{k, d});
}

IE_DISPATCH_KERNEL(SaturationRow, SaturationRowBody, (uint8_t * p, int count, const TSaturationProducts& k, double d),
                   (p, count, k, d))

// --- hue band -------------------------------------------------------------------------

struct THSLShift {
    // These shifts are the degree and hundredth inputs divided by 360 and 100.
    double t, sv, v;  // hue, saturation, lightness shifts on the 0..1 scale
    bool band;
    // These are kept in degrees so that the kernel can choose the plain, wrapping or empty band by
    // comparing them.
    int minHue, maxHue;
    double mn, mx, lowF, highF;  // band and feather limits on the 0..1 hue scale
};

// N pixels `step` bytes apart from src, written to dst (count of them). Pixels outside
// band and feathers are not written: they stay exactly as they were.
template <int N>
struct THSLShiftKernel {
    // The stride between pixels is 3 or 4 bytes, as given by ForEachRowRGB.
    int step;
    const THSLShift& k;
    IE_INLINE void operator()(const uint8_t* src, uint8_t* dst, int count) const {
        using namespace iehsl;
        const THSLn<N> c = RGBToHSL<N>(LoadRGB<N>(src, step));
        const vd<N> t = Splat<N>(k.t), v = Splat<N>(k.v), sv = Splat<N>(k.sv);
        // Grays get no saturation unless the hue moves too.
        const vd<N> u = k.t == 0 ? (c.gray ? Splat<N>(0) : sv) : sv;
        if (!k.band) {
            StoreRGB<N>(dst, step, HSLToRGB<N>(c.H + t, c.S + u, c.L + v), vl<N>{}, count);
            return;
        }
        const vd<N> H = c.H, S = c.S, L = c.L;
        // w weights the lightness shift: it is 1 at L = 0.5 and falls to 0 at black and white. L =
        // 0.25 gives 0.5.
        const vd<N> w = L <= 0.5 ? 2 * L : 2 * (1 - L);
        // When lightening, the shift is scaled by S; when darkening, by 1 − S; with no lightness
        // shift, A is 1.
        const vd<N> A = k.v > 0 ? S : (k.v < 0 ? 1 - S : Splat<N>(1));
        // When MinHue < MaxHue, the band is the plain range. When MinHue > MaxHue, it wraps, so
        // 340..20 takes H ≥ 340/360 or H ≤ 20/360. Equal non-zero limits leave no pixel in the
        // band.
        const vl<N> inBand = k.minHue < k.maxHue ? (k.mn <= H) & (H <= k.mx)
                                                 : (k.minHue > k.maxHue ? (H >= k.mn) | (H <= k.mx) : vl<N>{});
        // The feathers do not wrap. A pixel counts as lower feather only when it is outside the
        // band, and as upper feather only when it is also outside the lower feather.
        const vl<N> lower = ~inBand & (k.lowF < H) & (H < k.mn);
        const vl<N> upper = ~inBand & ~lower & (k.mx < H) & (H < k.highF);
        // f rises from 0 at the outer edge of a feather to 1 at the band edge. Example: MinHue 100
        // gives lowF 80/360, so H = 90/360 gives f = 0.5. Lanes in neither feather ignore f.
        const vd<N> f = lower ? (H - k.lowF) / (k.mn - k.lowF) : (k.highF - H) / (k.highF - k.mx);
        const TRGBn<N> out = HSLToRGB<N>(inBand ? H + t : H + t * f, inBand ? S + u : S + u * f,
                                         inBand ? L + v * w * A : L + v * f * w * A);
        // Lanes outside the band and both feathers are masked out of the store and keep their
        // bytes.
        StoreRGB<N>(dst, step, out, ~(inBand | lower | upper), count);
    }
};

template <int N>
IE_INLINE void HSLvarRowBody(uint8_t* p, int count, int step, const THSLShift& k) {
    iehsl::ForEachPixelGroup<N>(p, count, step, THSLShiftKernel<N>{step, k});
}

IE_DISPATCH_KERNEL(HSLvarRow, HSLvarRowBody, (uint8_t * p, int count, int step, const THSLShift& k),
                   (p, count, step, k))

}  // namespace

void IntensityRGBByRange(TIEBitmap& bitmap, int32_t range, int32_t red, int32_t green, int32_t blue,
                         const TIEPixelRect& rect, const TIEProgressEvent& progress) {
    // A range outside 1..3 returns before any table is built.
    if (!IsRGB(bitmap) || range < ieirShadows || range > ieirHighlights) return;
    TByteTable tr, tg, tb;
    for (int i = 0; i < 256; ++i) {
        double w;
        // Shadows weigh 1 at 0, falling to 0 at 255. Midtones form a triangle peaking at 1 at 128.
        // Highlights rise from 0 to 1. Example: midtones with i = 64 gives w = 0.5, so red 40 maps
        // 64 to 84.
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
    // After the conversion, the direct form runs over the whole bitmap; its own format check then
    // passes.
    IEEnsureFormat(bitmap, PFSet(ie24RGB, ie32RGB));
    IntensityRGBByRange(bitmap, range, red, green, blue, IEWholeRect(bitmap), progress);
}

void IntensityRGBAll(TIEBitmap& bitmap, int32_t red, int32_t green, int32_t blue, const TIEPixelRect& rect,
                     const TIEProgressEvent& progress) {
    if (!IsRGB(bitmap)) return;
    TByteTable tr, tg, tb;
    for (int i = 0; i < 256; ++i) {
        // The sum is widened to 64 bits so that an offset near the int32 limits cannot overflow
        // before clamping.
        tr[i] = ie::Clamp255(int64_t(i) + red);
        tg[i] = ie::Clamp255(int64_t(i) + green);
        tb[i] = ie::Clamp255(int64_t(i) + blue);
    }
    IEApplyRGBTables(bitmap, rect, tr.data(), tg.data(), tb.data(), progress);
}

void AdjustSaturation(TIEBitmap& bitmap, int32_t amount, const TIEProgressEvent& progress) {
    if (bitmap.IsEmpty()) return;
    IEEnsureFormat(bitmap, PFSet(ie24RGB));
    // The sum is widened to 64 bits so that amount + 100 cannot overflow. Amount 50 gives d = 1.5.
    const double d = (int64_t(amount) + 100) / 100.0;
    // The tables are built once per call and only read by every row.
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
    // MinHue and MaxHue both 0 select the whole image instead of a band.
    k.band = !(minHue == 0 && maxHue == 0);
    k.minHue = minHue;
    k.maxHue = maxHue;
    k.mn = minHue / 360.0;
    k.mx = maxHue / 360.0;
    // The feathers reach 20 degrees outward but are cut to 0 and 359. MinHue 10 gives lowF 0, and
    // MaxHue 350 gives highF 359/360.
    k.lowF = std::max<int64_t>(int64_t(minHue) - 20, 0) / 360.0;
    k.highF = std::min<int64_t>(int64_t(maxHue) + 20, 359) / 360.0;
    ForEachRowRGB(bitmap, rect, progress, [&](uint8_t* p, int count, int step) { HSLvarRow(p, count, step, k); });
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
        // Example: luminosity 1.5 and gray 70 give x = 105, so V is 99.
        const int V = x >= 100 ? 99 : (x > 0 ? static_cast<int>(x) : 0);
        byGray[gray] = HSV99ToRGB(hue, saturation, V);
    }
    // The weights add up to 100, so the shift by 8 keeps the result in 0..99. White gives 25500 >>
    // 8 = 99, which is a valid index of byGray.
    auto grayOf = [](uint8_t r, uint8_t g, uint8_t b) { return (21 * r + 71 * g + 8 * b) >> 8; };
    if (bitmap.PixelFormat() == ie8p) {
        // Only the palette entries are recoloured; the pixel indices stay, and progress is
        // reported once, at 100.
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

#pragma once
// The HSL conversions four pixels at a time, for the per-pixel loops of the tonal ranges
// and the hue band (the rounding and pixel load/store helpers also serve saturation). Every lane computes exactly the doubles of RGBToHSL and HSLToRGB
// (colorspace.cpp): the same IEEE operations in the same order, with each branch turned
// into a per-lane selection between values that are all computed. Two things are only
// cheaper, not different: the quotients c / 255 come from a table of the same quotients,
// and Round uses the add-and-subtract form of round-half-even, which is exact for
// |x| < 2^51 in the default rounding mode. The tests compare both forms on every 24-bit
// colour.
//
// The types are GCC vector extensions: the compiler lowers them to whatever the target
// offers (two SSE2 halves on any x86-64, one AVX2 register where available); the bytes
// are the same either way.
#include <cstdint>

#include "processing/pixels.h"

// Everything here is inlined into the row functions, which are compiled once for the
// baseline and once for AVX2 (see vectorisa.h); nothing passes vectors across a call.
// GCC warns that vectors passed by value are passed differently with and without AVX;
// no vector crosses a call here, so the warning does not apply to the files using them.
#define IE_INLINE inline __attribute__((always_inline))
#pragma GCC diagnostic ignored "-Wpsabi"

namespace iehsl {

using v4d = double __attribute__((vector_size(32)));
using v4l = int64_t __attribute__((vector_size(32)));

struct TQuotients255 {
    double v[256];
    constexpr TQuotients255() : v() {
        for (int i = 0; i < 256; ++i) v[i] = i / 255.0;
    }
};
inline constexpr TQuotients255 kDiv255{};

// Round half to even for |x| < 2^51: adding 1.5 * 2^52 leaves no fraction bits, so the
// addition itself rounds, and subtracting gives the rounded value back exactly.
inline constexpr double kRoundShift = 6755399441055744.0;
IE_INLINE v4d Splat(double x) { return v4d{x, x, x, x}; }

// Four pixels' channels as c / 255, and whether each pixel is gray.
struct TRGB4 {
    v4d r, g, b;
};
struct THSL4 {
    v4d H, S, L;
    v4l gray;  // all bits set where red = green = blue
};

// Byte values of four pixels, `step` bytes apart, stored blue, green, red.
IE_INLINE TRGB4 LoadRGB4(const uint8_t* p, int step) {
    const uint8_t* q1 = p + step;
    const uint8_t* q2 = q1 + step;
    const uint8_t* q3 = q2 + step;
    const double* k = kDiv255.v;
    return {v4d{k[p[2]], k[q1[2]], k[q2[2]], k[q3[2]]}, v4d{k[p[1]], k[q1[1]], k[q2[1]], k[q3[1]]},
            v4d{k[p[0]], k[q1[0]], k[q2[0]], k[q3[0]]}};
}

IE_INLINE THSL4 RGBToHSL4(const TRGB4& c) {
    const v4d r = c.r, g = c.g, b = c.b;
    const v4d mxrg = r < g ? g : r, mnrg = g < r ? g : r;  // std::max / std::min
    const v4d mx = mxrg < b ? b : mxrg, mn = b < mnrg ? b : mnrg;
    const v4d zero = Splat(0);
    THSL4 o;
    o.L = (mx + mn) / 2;
    o.gray = mx == mn;
    const v4d d = mx - mn;
    o.S = d / (o.L < 0.5 ? mx + mn : 2 - mx - mn);
    const v4l rMax = r == mx, gMax = g == mx;
    const v4d q = (rMax ? g - b : (gMax ? b - r : r - g)) / d;
    const v4d h = rMax ? q : q + (gMax ? Splat(2) : Splat(4));
    v4d H = h / 6;
    H = H < 0 ? H + 1 : H;
    o.H = o.gray ? zero : H;
    o.S = o.gray ? zero : o.S;
    return o;
}

IE_INLINE v4d HueToChannel4(v4d m1, v4d m2, v4d h) {
    h = h < 0 ? h + 1 : (h > 1 ? h - 1 : h);
    const v4d rising = m1 + (m2 - m1) * (6 * h);
    const v4d falling = m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return 6 * h < 1 ? rising : (2 * h < 1 ? m2 : (3 * h < 2 ? falling : m1));
}

// clamp(Round(x)) per lane, as whole numbers 0..255, for |x| < 2^51.
IE_INLINE v4d RoundToByteValues4(v4d x) {
    const v4d r = (x + kRoundShift) - kRoundShift;
    return r <= 0 ? Splat(0) : (r >= 255 ? Splat(255) : r);
}

// clamp(Round(x * 255)) per lane.
IE_INLINE v4d ToByteValues4(v4d x) { return RoundToByteValues4(x * 255); }

// Channel values 0..255 (as doubles) of HSLToRGB for four pixels.
IE_INLINE TRGB4 HSLToRGB4(v4d H, v4d S, v4d L) {
    const v4d zero = Splat(0), one = Splat(1);
    H = H < 0 ? H + 1 : (H > 1 ? H - 1 : H);
    S = S < 0 ? zero : (1 < S ? one : S);  // std::clamp
    L = L < 0 ? zero : (1 < L ? one : L);
    const v4d m2 = L <= 0.5 ? L * (1 + S) : L + S - L * S;
    const v4d m1 = 2 * L - m2;
    const v4l gray = S == 0;
    TRGB4 o;
    o.r = ToByteValues4(gray ? L : HueToChannel4(m1, m2, H + 1.0 / 3));
    o.g = ToByteValues4(gray ? L : HueToChannel4(m1, m2, H));
    o.b = ToByteValues4(gray ? L : HueToChannel4(m1, m2, H - 1.0 / 3));
    return o;
}

// Writes lanes 0 .. count - 1 back as pixels `step` bytes apart; lanes whose `keep`
// mask is set are left as they are.
IE_INLINE void StoreRGB4(uint8_t* p, int step, const TRGB4& c, v4l keep, int count) {
    const v4l r = __builtin_convertvector(c.r, v4l), g = __builtin_convertvector(c.g, v4l),
              b = __builtin_convertvector(c.b, v4l);
    for (int i = 0; i < count; ++i, p += step) {
        if (keep[i]) continue;
        p[0] = uint8_t(b[i]);
        p[1] = uint8_t(g[i]);
        p[2] = uint8_t(r[i]);
    }
}

}  // namespace iehsl

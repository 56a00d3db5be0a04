#pragma once
// The HSL conversions several pixels at a time, for the per-pixel loops of the tonal
// ranges and the hue band (the rounding and pixel load/store helpers also serve
// saturation). Every lane computes exactly the doubles of RGBToHSL and HSLToRGB
// (colorspace.cpp): the same IEEE operations in the same order, with each branch turned
// into a per-lane selection between values that are all computed. Two things are only
// cheaper, not different: the quotients c / 255 come from a table of the same quotients,
// and Round uses the add-and-subtract form of round-half-even, which is exact for
// |x| < 2^51 in the default rounding mode. The tests compare both forms on every 24-bit
// colour.
//
// The types are GCC vector extensions of N doubles: N = 2 fills an SSE2 register (any
// x86-64), N = 4 an AVX2 register. The bytes are the same for either width.
#include <cstdint>

#include "engine/processing/pixels.h"

// Everything here is inlined into the row functions, which are compiled once for the
// baseline and once for AVX2 (see vectorisa.h); no vector crosses a call, so GCC's
// warning that vector arguments are passed differently with and without AVX does not
// apply to the files using them.
#define IE_INLINE inline __attribute__((always_inline))
#pragma GCC diagnostic ignored "-Wpsabi"

namespace iehsl {

template <int N>
struct TLanes;
template <>
struct TLanes<2> {
    using d = double __attribute__((vector_size(16)));
    using l = int64_t __attribute__((vector_size(16)));
};
template <>
struct TLanes<4> {
    using d = double __attribute__((vector_size(32)));
    using l = int64_t __attribute__((vector_size(32)));
};
template <int N>
using vd = typename TLanes<N>::d;
template <int N>
using vl = typename TLanes<N>::l;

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

template <int N>
IE_INLINE vd<N> Splat(double x) {
    vd<N> v;
    for (int i = 0; i < N; ++i) v[i] = x;
    return v;
}

// Entry c (0 blue, 1 green, 2 red) of N pixels `step` bytes apart, looked up in table.
template <int N>
IE_INLINE vd<N> Gather(const double* table, const uint8_t* p, int step, int c) {
    vd<N> v;
    for (int i = 0; i < N; ++i) v[i] = table[p[i * step + c]];
    return v;
}

// N pixels' channels as c / 255, and whether each pixel is gray.
template <int N>
struct TRGBn {
    vd<N> r, g, b;
};
template <int N>
struct THSLn {
    vd<N> H, S, L;
    vl<N> gray;  // all bits set where red = green = blue
};

template <int N>
IE_INLINE TRGBn<N> LoadRGB(const uint8_t* p, int step) {
    return {Gather<N>(kDiv255.v, p, step, 2), Gather<N>(kDiv255.v, p, step, 1), Gather<N>(kDiv255.v, p, step, 0)};
}

template <int N>
IE_INLINE THSLn<N> RGBToHSL(const TRGBn<N>& c) {
    const vd<N> r = c.r, g = c.g, b = c.b;
    const vd<N> mxrg = r < g ? g : r, mnrg = g < r ? g : r;  // std::max / std::min
    const vd<N> mx = mxrg < b ? b : mxrg, mn = b < mnrg ? b : mnrg;
    const vd<N> zero = Splat<N>(0);
    THSLn<N> o;
    o.L = (mx + mn) / 2;
    o.gray = mx == mn;
    const vd<N> d = mx - mn;
    o.S = d / (o.L < 0.5 ? mx + mn : 2 - mx - mn);
    const vl<N> rMax = r == mx, gMax = g == mx;
    const vd<N> q = (rMax ? g - b : (gMax ? b - r : r - g)) / d;
    const vd<N> h = rMax ? q : q + (gMax ? Splat<N>(2) : Splat<N>(4));
    vd<N> H = h / 6;
    H = H < 0 ? H + 1 : H;
    o.H = o.gray ? zero : H;
    o.S = o.gray ? zero : o.S;
    return o;
}

template <int N>
IE_INLINE vd<N> HueToChannel(vd<N> m1, vd<N> m2, vd<N> h) {
    h = h < 0 ? h + 1 : (h > 1 ? h - 1 : h);
    const vd<N> rising = m1 + (m2 - m1) * (6 * h);
    const vd<N> falling = m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return 6 * h < 1 ? rising : (2 * h < 1 ? m2 : (3 * h < 2 ? falling : m1));
}

// clamp(Round(x)) per lane, as whole numbers 0..255, for |x| < 2^51.
template <int N>
IE_INLINE vd<N> RoundToByteValues(vd<N> x) {
    const vd<N> r = (x + kRoundShift) - kRoundShift;
    return r <= 0 ? Splat<N>(0) : (r >= 255 ? Splat<N>(255) : r);
}

// Channel values 0..255 (as doubles) of HSLToRGB for N pixels.
template <int N>
IE_INLINE TRGBn<N> HSLToRGB(vd<N> H, vd<N> S, vd<N> L) {
    const vd<N> zero = Splat<N>(0), one = Splat<N>(1);
    H = H < 0 ? H + 1 : (H > 1 ? H - 1 : H);
    S = S < 0 ? zero : (1 < S ? one : S);  // std::clamp
    L = L < 0 ? zero : (1 < L ? one : L);
    const vd<N> m2 = L <= 0.5 ? L * (1 + S) : L + S - L * S;
    const vd<N> m1 = 2 * L - m2;
    const vl<N> gray = S == 0;
    TRGBn<N> o;
    o.r = RoundToByteValues<N>((gray ? L : HueToChannel<N>(m1, m2, H + 1.0 / 3)) * 255);
    o.g = RoundToByteValues<N>((gray ? L : HueToChannel<N>(m1, m2, H)) * 255);
    o.b = RoundToByteValues<N>((gray ? L : HueToChannel<N>(m1, m2, H - 1.0 / 3)) * 255);
    return o;
}

// Writes lanes 0 .. count - 1 back as pixels `step` bytes apart; lanes whose `keep`
// mask is set are left as they are.
template <int N>
IE_INLINE void StoreRGB(uint8_t* p, int step, const TRGBn<N>& c, vl<N> keep, int count) {
    for (int i = 0; i < count; ++i, p += step) {
        if (keep[i]) continue;
        p[0] = uint8_t(c.b[i]);
        p[1] = uint8_t(c.g[i]);
        p[2] = uint8_t(c.r[i]);
    }
}

// Runs kernel(src, dst, count) over a row of `count` pixels `step` bytes apart, N at a
// time; the last few are padded to N with copies of the last pixel. The kernel is a
// function object whose call operator is IE_INLINE (a lambda would be compiled for the
// baseline only).
template <int N, typename Kernel>
IE_INLINE void ForEachPixelGroup(uint8_t* p, int count, int step, const Kernel& kernel) {
    int x = 0;
    for (; x + N <= count; x += N, p += N * step) kernel(p, p, N);
    if (x < count) {
        uint8_t block[N * 4];
        for (int i = 0; i < N; ++i)
            for (int c = 0; c < 3; ++c) block[i * step + c] = p[(i < count - x ? i : count - x - 1) * step + c];
        kernel(block, p, count - x);
    }
}

}  // namespace iehsl

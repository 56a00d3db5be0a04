#pragma once
// Inline forms of RGBToHSL and HSLToRGB for the per-pixel loops of the tonal ranges and
// the hue band. They compute the same doubles and bytes as the plain conversions in
// colorspace.cpp, only cheaper: the quotients c / 255 come from a table holding the same
// quotients, and Round uses the add-and-subtract form of round-half-even, which is exact
// for |x| < 2^51 in the default rounding mode (no call into the maths library). The
// tests compare both forms on every 24-bit colour.
#include <algorithm>
#include <cstdint>

#include "processing/pixels.h"

namespace iehsl {

struct TQuotients255 {
    double v[256];
    constexpr TQuotients255() : v() {
        for (int i = 0; i < 256; ++i) v[i] = i / 255.0;
    }
};
inline constexpr TQuotients255 kDiv255{};

// Round half to even for |x| < 2^51: adding 1.5 * 2^52 leaves no fraction bits, so the
// addition itself rounds, and subtracting gives the rounded value back exactly.
inline double RoundEven(double x) {
    constexpr double kShift = 6755399441055744.0;
    return (x + kShift) - kShift;
}

// clamp(Round(x)) to a byte, for |x| < 2^51.
inline uint8_t RoundToByte(double x) {
    const double r = RoundEven(x);
    return r <= 0 ? 0 : (r >= 255 ? 255 : static_cast<uint8_t>(r));
}

inline void RGBToHSL(uint8_t red, uint8_t green, uint8_t blue, double& H, double& S, double& L) {
    const double r = kDiv255.v[red], g = kDiv255.v[green], b = kDiv255.v[blue];
    const double mx = std::max(std::max(r, g), b);
    const double mn = std::min(std::min(r, g), b);
    L = (mx + mn) / 2;
    if (mx == mn) {
        S = 0;
        H = 0;
        return;
    }
    const double d = mx - mn;
    S = L < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    double h;
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    H = h / 6;
    if (H < 0) H = H + 1;
}

inline double HueToChannel(double m1, double m2, double h) {
    if (h < 0)
        h = h + 1;
    else if (h > 1)
        h = h - 1;
    if (6 * h < 1) return m1 + (m2 - m1) * (6 * h);
    if (2 * h < 1) return m2;
    if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return m1;
}

inline TRGB HSLToRGB(double H, double S, double L) {
    if (H < 0)
        H = H + 1;
    else if (H > 1)
        H = H - 1;
    S = std::clamp(S, 0.0, 1.0);
    L = std::clamp(L, 0.0, 1.0);
    if (S == 0) {
        const uint8_t v = RoundToByte(L * 255);
        return TRGB{v, v, v};
    }
    const double m2 = L <= 0.5 ? L * (1 + S) : L + S - L * S;
    const double m1 = 2 * L - m2;
    return TRGB{RoundToByte(HueToChannel(m1, m2, H - 1.0 / 3) * 255), RoundToByte(HueToChannel(m1, m2, H) * 255),
                RoundToByte(HueToChannel(m1, m2, H + 1.0 / 3) * 255)};
}

}  // namespace iehsl

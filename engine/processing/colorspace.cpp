/*
 * Converts between 24-bit pixels and HSL on the 0..1 scale, and from HSV with hue in degrees and
 * saturation and value on 0..99 to pixels. Both conversions to pixels build TRGB blue first, then
 * green, then red, rounding and clamping each channel to a byte.
 */
#include "engine/processing/colorspace.h"

#include <algorithm>

#include "engine/base/rounding.h"

void RGBToHSL(const TRGB& px, double& H, double& S, double& L) {
    const double r = px.r / 255.0, g = px.g / 255.0, b = px.b / 255.0;
    const double mx = std::max(std::max(r, g), b);
    const double mn = std::min(std::min(r, g), b);
    L = (mx + mn) / 2;
    // A gray pixel has no hue, so H and S are both set to 0.
    if (mx == mn) {
        S = 0;
        H = 0;
        return;
    }
    const double d = mx - mn;
    S = L < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    double h;
    // Each branch places the hue in a sector by the largest channel. Pure red gives H = 0, and
    // pure blue gives h = 5, so H = 5/6.
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    H = h / 6;
    // A negative h comes from red being largest with blue above green. R 255, G 0, B 128 gives
    // about −0.08, moved to about 0.92.
    if (H < 0) H = H + 1;
}

static double HueToChannel(double m1, double m2, double h) {
    // Only one wrap is made, so h has to lie within −1..2.
    if (h < 0)
        h = h + 1;
    else if (h > 1)
        h = h - 1;
    if (6 * h < 1) return m1 + (m2 - m1) * (6 * h);
    if (2 * h < 1) return m2;
    if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return m1;
}

TRGB HSLToRGB(double H, double S, double L) {
    if (H < 0)
        H = H + 1;
    else if (H > 1)
        H = H - 1;
    S = std::clamp(S, 0.0, 1.0);
    L = std::clamp(L, 0.0, 1.0);
    double r, g, b;
    if (S == 0) {
        r = g = b = L;
    } else {
        // m2 and m1 are the upper and lower channel levels; HueToChannel interpolates between them
        // by hue.
        const double m2 = L <= 0.5 ? L * (1 + S) : L + S - L * S;
        const double m1 = 2 * L - m2;
        r = HueToChannel(m1, m2, H + 1.0 / 3);
        g = HueToChannel(m1, m2, H);
        b = HueToChannel(m1, m2, H - 1.0 / 3);
    }
    // The channels are given blue first, as TRGB stores them.
    return TRGB{ie::Clamp255(ie::Round(b * 255)), ie::Clamp255(ie::Round(g * 255)), ie::Clamp255(ie::Round(r * 255))};
}

TRGB HSV99ToRGB(int h, int s, int v) {
    if (h < 0)
        h = h + 360;
    else if (h > 359)
        h = h - 360;
    s = std::clamp(s, 0, 99);
    v = std::clamp(v, 0, 99);
    int R, G, B;
    if (s == 0) {
        R = G = B = v;
    } else {
        const int f = h % 60, sector = h / 60;
        const int p = v - (v * s) / 99;
        // f is the offset within the 60-degree sector, and 5940 = 99 × 60 scales s × f back to the
        // 0..99 range.
        const int q = v - (v * s * f) / 5940;
        const int t = v - (v * s * (60 - f)) / 5940;
        switch (sector) {
            case 0: R = v, G = t, B = p; break;
            case 1: R = q, G = v, B = p; break;
            case 2: R = p, G = v, B = t; break;
            case 3: R = p, G = q, B = v; break;
            case 4: R = t, G = p, B = v; break;
            // Sector 5, that is 300..359 degrees, falls here.
            default: R = v, G = p, B = q; break;
        }
    }
    // This maps 0..99 onto 0..255; 99 gives 255, and 50 gives 128.79, rounded to 129.
    auto scale = [](int x) { return ie::Clamp255(ie::Round(x / 99.0 * 255)); };
    return TRGB{scale(B), scale(G), scale(R)};
}

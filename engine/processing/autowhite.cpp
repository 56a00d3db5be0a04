// WhiteBalance_AutoWhite: the bright, nearly neutral pixels (outside a few hue bands of
// skin, foliage and sky tones) are averaged, and each channel is scaled so that this
// average becomes white.
#include <algorithm>
#include <vector>

#include "engine/base/rounding.h"
#include "engine/processing/autoenhance.h"
#include "engine/processing/colorspace.h"
#include "engine/processing/parallel.h"
#include "engine/processing/pixelconvert.h"

namespace {

// Saturation and lightness depend only on a pixel's largest and smallest channel:
// brightNeutral[max][min] tells whether S < 0.3 and L > 0.7, computed exactly as the
// RGB to HSL conversion computes them.
struct BrightNeutralTable {
    std::vector<uint8_t> t = std::vector<uint8_t>(256 * 256, 0);
    BrightNeutralTable() {
        for (int hi = 0; hi < 256; ++hi)
            for (int lo = 0; lo <= hi; ++lo) {
                const double mx = hi / 255.0, mn = lo / 255.0;
                const double L = (mx + mn) / 2;
                double S = 0;
                if (mx != mn) S = L < 0.5 ? (mx - mn) / (mx + mn) : (mx - mn) / (2 - mx - mn);
                t[hi * 256 + lo] = S < 0.3 && L > 0.7;
            }
    }
};

bool InExcludedHue(double h) {
    return (h >= 0.01 && h <= 0.04) || (h >= 0.35 && h <= 0.5) || (h >= 0.57 && h <= 0.59);
}

}  // namespace

void WhiteBalance_AutoWhite(TIEBitmap& bitmap, const TIEProgressEvent& progress) {
    IEEnsureFormat(bitmap, PFSet(ie24RGB));
    if (bitmap.IsEmpty()) return;
    static const BrightNeutralTable brightNeutral;
    const int W = bitmap.Width(), H = bitmap.Height();
    TIERowProgress report(progress, 2 * H);
    std::function<void(int)> statsDone, applyDone;
    if (report.Active()) {
        statsDone = [&](int n) { report.Row(n); };
        applyDone = [&](int n) { report.Row(H + n); };
    }

    // Integer sums per row, added up afterwards: exact in any order.
    struct RowSums {
        int64_t b = 0, g = 0, r = 0, n = 0;
    };
    std::vector<RowSums> rows(H);
    IEParallelRows(
        H,
        [&](int y) {
            const TRGB* px = bitmap.Row24(y);
            RowSums s;
            for (int x = 0; x < W; ++x) {
                const TRGB& p = px[x];
                const int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
                if (!brightNeutral.t[hi * 256 + lo]) continue;
                double h, sat, l;
                RGBToHSL(p, h, sat, l);
                if (InExcludedHue(h)) continue;
                s.b += p.b;
                s.g += p.g;
                s.r += p.r;
                ++s.n;
            }
            rows[y] = s;
        },
        statsDone);
    RowSums total;
    for (const RowSums& s : rows) {
        total.b += s.b;
        total.g += s.g;
        total.r += s.r;
        total.n += s.n;
    }

    uint8_t T[3][256];  // blue, green, red
    const int64_t sums[3] = {total.b, total.g, total.r};
    for (int c = 0; c < 3; ++c) {
        const double average = total.n > 0 ? double(sums[c]) / double(total.n) : 255.0;
        const double factor = 255 / average;
        for (int i = 0; i < 256; ++i) T[c][i] = ie::Clamp255(ie::Trunc(i * factor));
    }
    IEParallelRows(
        H,
        [&](int y) {
            TRGB* px = bitmap.Row24(y);
            for (int x = 0; x < W; ++x) {
                px[x].b = T[0][px[x].b];
                px[x].g = T[1][px[x].g];
                px[x].r = T[2][px[x].r];
            }
        },
        applyDone);
}

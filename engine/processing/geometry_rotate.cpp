// Rotate: the angle is taken to a thousandth of a degree, quarter turns are exact pixel
// moves, and what is left (at most 45 degrees either way) is done by three shears
// (rows, columns, rows) with linear interpolation in 1/4096 steps.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/rounding.h"
#include "engine/processing/canvas.h"
#include "engine/processing/geometry_flip_rotate.h"
#include "engine/processing/geometry_pixelmove.h"
#include "engine/processing/parallel.h"
#include "engine/processing/pixelconvert.h"

namespace {

constexpr int kOne = 4096;  // fixed-point unit of the shear weights

// A real shift F split into whole pixels n and a weight f in 1/4096 of a pixel.
struct Shift {
    int n, f;
};
Shift ShiftOf(double F) {
    const int n = int(ie::Trunc(F));
    return {n, int(ie::Trunc((F - n) * kOne))};
}

// blend(p, c): f parts of the previous source pixel, 4096 - f of the current one,
// rounded. Every shift is of a non-negative distance, so 0 <= f < 4096 and the sum lies
// in 0..255 * 4096 + 2048: the division is a shift and no clamp is needed, which lets
// the compiler blend many bytes at once.
inline uint8_t Blend(uint32_t p, uint32_t c, uint32_t f) { return uint8_t((f * p + (kOne - f) * c + 2048) >> 12); }

// One line of a row shear, C bytes per pixel: source pixel i lands at n + i when that is
// inside the output line, blended with the previous source pixel that landed (the
// background before the first); a line shifted by a fraction gets one more pixel,
// blended with the background, after its last pixel.
template <int C>
void ShearLine(const uint8_t* src, int len, uint8_t* out, int outLen, Shift s, const uint8_t* bg) {
    const int i0 = std::max(0, -s.n), i1 = std::min(len, outLen - s.n);
    // The background where no source pixel lands (the landed run is written below).
    const int runStart = i0 < i1 ? s.n + i0 : outLen, runEnd = i0 < i1 ? s.n + i1 : outLen;
    auto fill = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int c = 0; c < C; ++c) out[x * C + c] = bg[c];
    };
    fill(0, runStart);
    fill(runEnd, outLen);
    const uint8_t* prev = bg;
    if (i0 < i1) {
        uint8_t* o = out + ptrdiff_t(s.n) * C;
        for (int c = 0; c < C; ++c) o[i0 * C + c] = Blend(bg[c], src[i0 * C + c], s.f);
        // Each landed pixel's predecessor is the source pixel just before it.
        const uint32_t f = uint32_t(s.f);
        for (int k = (i0 + 1) * C; k < i1 * C; ++k) o[k] = Blend(src[k - C], src[k], f);
        prev = src + (i1 - 1) * C;
    }
    const int tail = s.n + len;
    if (s.f > 0 && tail >= 0 && tail < outLen)
        for (int c = 0; c < C; ++c) out[tail * C + c] = Blend(prev[c], bg[c], s.f);
}

// The three shears of a W x H plane of C bytes per pixel into dst (W2 x H2 rows).
// Progress counts rows and columns done over the three passes. At most two planes are
// held at a time: releaseSource() is called once the first shear has read the source,
// and makeDst() (which gives dstRow its rows) only after the first intermediate is gone.
template <int C, typename SrcRow, typename DstRow>
void ShearRotate(SrcRow srcRow, int W, int H, const uint8_t* bg, const TIEShearGeometry& geo, bool positive,
                 const std::function<void()>& releaseSource, const std::function<void()>& makeDst, DstRow dstRow,
                 const TIEProgressEvent& progress) {
    const int W1 = geo.W1, H2 = geo.H2, W2 = geo.W2;
    const size_t line1 = size_t(W1) * C;
    TIERowProgress report(progress, H + W1 + H2);
    std::function<void(int)> done1, done2, done3;
    if (report.Active()) {
        done1 = [&](int n) { report.Row(n); };
        done2 = [&](int n) { report.Row(H + int(int64_t(n) * W1 / H2)); };
        done3 = [&](int n) { report.Row(H + W1 + n); };
    }

    // First shear: rows of the source onto W1 x H.
    // Every byte of both intermediates is written by its pass (background included).
    auto first = std::make_unique_for_overwrite<uint8_t[]>(line1 * size_t(H));
    IEParallelRows(
        H,
        [&](int y) {
            const Shift s = ShiftOf(positive ? y * geo.g : (H - y) * geo.g);
            ShearLine<C>(srcRow(y), W, first.get() + line1 * y, W1, s, bg);
        },
        done1);
    releaseSource();

    // Second shear: columns onto W1 x H2. Column x moves down by n[x] rows; computing
    // output rows instead of columns keeps memory access along rows. Source row y lands
    // at J = y + n; its predecessor is row y - 1 when that one landed (J >= 1).
    std::vector<int> colN(W1), colF(W1);
    for (int x = 0; x < W1; ++x) {
        const Shift s = ShiftOf(positive ? (W1 - x) * geo.m : x * geo.m);
        colN[x] = s.n - geo.o;
        colF[x] = s.f;
    }
    // Columns of one shift lie side by side (the shift grows by less than a row per
    // column): within such a run both source rows are the same for every column, so
    // away from the edges a run blends two rows byte by byte with each column's weight.
    struct TRun {
        int from, to, n;
    };
    std::vector<TRun> runs;
    for (int x = 0; x < W1; ++x)
        if (runs.empty() || runs.back().n != colN[x])
            runs.push_back({x, x + 1, colN[x]});
        else
            runs.back().to = x + 1;
    std::vector<uint32_t> weight(line1);
    for (int x = 0; x < W1; ++x)
        for (int c = 0; c < C; ++c) weight[size_t(x) * C + c] = uint32_t(colF[x]);
    const auto second = std::make_unique_for_overwrite<uint8_t[]>(line1 * size_t(H2));
    IEParallelRows(
        H2,
        [&](int J) {
            uint8_t* out = second.get() + line1 * J;
            for (const TRun& run : runs) {
                const int y = J - run.n;
                if (y >= 1 && y < H && J >= 1) {
                    const uint8_t* p = first.get() + line1 * (y - 1);
                    const uint8_t* cur = first.get() + line1 * y;
                    const uint32_t* f = weight.data();
                    for (size_t k = size_t(run.from) * C, end = size_t(run.to) * C; k < end; ++k)
                        out[k] = Blend(p[k], cur[k], f[k]);
                    continue;
                }
                for (int x = run.from; x < run.to; ++x) {
                    const int f = colF[x];
                    uint8_t* o = out + x * C;
                    const bool lands = y >= 0 && y < H;
                    if (!lands && !(y == H && f > 0)) {
                        for (int c = 0; c < C; ++c) o[c] = bg[c];
                        continue;
                    }
                    const uint8_t* p = (y >= 1 && J >= 1) ? first.get() + line1 * (y - 1) + x * C : bg;
                    const uint8_t* cur = lands ? first.get() + line1 * y + x * C : bg;
                    for (int c = 0; c < C; ++c) o[c] = Blend(p[c], cur[c], uint32_t(f));
                }
            }
        },
        done2);
    first.reset();
    makeDst();

    // Third shear: rows onto W2 x H2.
    IEParallelRows(
        H2,
        [&](int y) {
            Shift s = ShiftOf(positive ? y * geo.g : (H2 - y) * geo.g);
            s.n -= geo.w;
            ShearLine<C>(second.get() + line1 * y, W1, dstRow(y), W2, s, bg);
        },
        done3);
}

}  // namespace

TIEShearGeometry IEShearGeometry(int W, int H, double d) {
    TIEShearGeometry s;
    const double theta = d * M_PI / 180;
    s.g = std::fabs(std::sin(theta / 2) / std::cos(theta / 2));
    s.m = std::fabs(std::sin(theta));
    s.W1 = int(ie::Round(H * s.g + W + 1));
    s.o = int(ie::Round((s.W1 - W) * s.m));
    s.H1 = int(ie::Round(s.W1 * s.m + H + 1));
    s.w = int(ie::Round((s.H1 - H - s.o) * s.g));
    s.H2 = s.H1 - 2 * s.o;
    s.W2 = int(ie::Round(s.H2 * s.g + s.W1 + 1 - 2 * s.w));
    return s;
}

TIEAngleSplit IESplitAngle(double angle) {
    TIEAngleSplit split;
    if (!std::isfinite(angle)) return split;
    // Thousandths of a degree, remainder of a full turn with the sign of the angle
    // (fmod on the truncated value is the integer remainder, without overflow).
    double d = std::fmod(std::trunc(angle * 1000), 360000.0) / 1000;
    while (d > 45) {
        d = d - 90;
        ++split.ccwTurns;
    }
    while (d < -45) {
        d = d + 90;
        --split.ccwTurns;
    }
    split.residual = d;
    return split;
}

void Rotate(TIEBitmap& bitmap, double angle, TIEAntialiasMode antialias, TColor backgroundColor,
            const TIEProgressEvent& progress) {
    (void)antialias;  // every mode takes the fixed-point shears
    if (angle == 0.0 || bitmap.IsEmpty()) return;
    const TColor background = IEResolveBackground(backgroundColor);
    // The alpha plane turns along; a transparent background makes the new corners
    // transparent, so it needs a plane (opaque where the image is).
    if (background == clTransparentMarker) bitmap.AlphaChannel();

    const TIEAngleSplit split = IESplitAngle(angle);
    if (split.residual == 0) {
        iegeom::TurnQuarters(bitmap, split.ccwTurns, progress);
        return;
    }
    IEEnsureFormat(bitmap, PFSet(ie24RGB));
    iegeom::TurnQuarters(bitmap, split.ccwTurns);

    const int W = bitmap.Width(), H = bitmap.Height();
    const TIEShearGeometry geo = IEShearGeometry(W, H, split.residual);
    const bool positive = split.residual > 0;
    if (geo.W2 <= 0 || geo.H2 <= 0) return;
    const TRGB bg = ColorToTRGB(background);
    const uint8_t bgBytes[3] = {bg.b, bg.g, bg.r};
    // The alpha plane first, so that the colour planes' source can go as soon as their
    // first shear has read it.
    TIEBitmap outAlpha;
    const bool hasAlpha = bitmap.HasAlphaChannel();
    if (hasAlpha) {
        const TIEBitmap& alpha = *bitmap.AlphaChannelIfAny();
        const uint8_t transparent[1] = {0};
        ShearRotate<1>([&](int y) { return alpha.Scanline(y); }, W, H, transparent, geo, positive,
                       [&] { bitmap.RemoveAlphaChannel(); }, [&] { outAlpha.Allocate(geo.W2, geo.H2, ie8g); },
                       [&](int y) { return outAlpha.Scanline(y); }, {});
    }
    TIEBitmap out;
    ShearRotate<3>([&](int y) { return bitmap.Scanline(y); }, W, H, bgBytes, geo, positive,
                   [&] { bitmap.Clear(); }, [&] { out.Allocate(geo.W2, geo.H2, ie24RGB); },
                   [&](int y) { return out.Scanline(y); }, progress);
    if (hasAlpha) out.AlphaChannel().SwapImage(outAlpha);
    bitmap.SwapImage(out);
}

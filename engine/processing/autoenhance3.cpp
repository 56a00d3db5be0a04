// AutoImageEnhance3: luminance compressed twice against a blurred adaptation level
// (Naka-Rushton form (X + 1) L / (L + X)), mapped back to colour through a gamma curve,
// then a saturation change.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/ieexception.h"
#include "engine/base/rounding.h"
#include "engine/processing/autoenhance.h"
#include "engine/processing/color.h"
#include "engine/processing/parallel.h"
#include "engine/processing/pixelconvert.h"
#include "engine/processing/recursive_gaussian.h"

namespace {

// The adaptation works on the image with 8 black columns added on the left and 8 black
// rows at the bottom, so the blur sees dark margins there.
constexpr int kBorder = 8;
constexpr int kColumnBlock = 64;  // columns filtered in lockstep by one task
constexpr int kRowBlock = 8;      // rows filtered in lockstep by one task

// A W x H grid of floats, row by row; zero-filled only when asked (most grids are
// entirely overwritten).
struct Grid {
    int W, H;
    std::unique_ptr<float[]> v;
    Grid(int w, int h, bool zero)
        : W(w), H(h), v(zero ? std::make_unique<float[]>(size_t(w) * h) : std::make_unique_for_overwrite<float[]>(size_t(w) * h)) {}
    float* Row(int y) { return v.get() + size_t(y) * W; }
    const float* Row(int y) const { return v.get() + size_t(y) * W; }
    size_t Size() const { return size_t(W) * H; }
};

// Sum of every value in row order (fixed order, so the total is the same bytes on any
// thread count).
double SumInOrder(const Grid& g) {
    double sum = 0;
    for (size_t i = 0; i < g.Size(); ++i) sum = sum + g.v[i];
    return sum;
}

// out = blur(in) + offset: rows first, then columns with the offset added. Rows are
// filtered eight at a time, interleaved, so the recurrences of different rows overlap;
// each row's arithmetic is the same as alone. out may be tmp.
void Blur(const Grid& in, Grid& tmp, Grid& out, double sigma, double offset,
          const std::function<void(int)>& rowBlocksDone, const std::function<void(int)>& columnBlocksDone) {
    const TIERecursiveGaussian c = IERecursiveGaussianCoefficients(sigma);
    const int W = in.W, H = in.H;
    IEParallelRows(
        (H + kRowBlock - 1) / kRowBlock,
        [&](int b) {
            const int y0 = b * kRowBlock, lanes = std::min(kRowBlock, H - y0);
            const auto buffer = std::make_unique_for_overwrite<float[]>(size_t(W) * lanes);
            float* lines = buffer.get();
            for (int l = 0; l < lanes; ++l) {
                const float* row = in.Row(y0 + l);
                for (int i = 0; i < W; ++i) lines[size_t(i) * lanes + l] = row[i];
            }
            IERecursiveGaussianLines(c, lines, lines, W, lanes, lanes, false, 0);
            for (int l = 0; l < lanes; ++l) {
                float* row = tmp.Row(y0 + l);
                for (int i = 0; i < W; ++i) row[i] = lines[size_t(i) * lanes + l];
            }
        },
        rowBlocksDone);
    IEParallelRows(
        (W + kColumnBlock - 1) / kColumnBlock,
        [&](int b) {
            const int x0 = b * kColumnBlock, lanes = std::min(kColumnBlock, W - x0);
            IERecursiveGaussianLines(c, tmp.v.get() + x0, out.v.get() + x0, H, W, lanes, true, offset);
        },
        columnBlocksDone);
}

// Naka-Rushton compression of values against adaptation levels, in place in `adapt`:
// (X + 1) * V / (V + X) where V + X > 0, else 0.
void Compress(const Grid& values, Grid& adapt, const std::function<void(int)>& rowsDone) {
    IEParallelRows(
        values.H,
        [&](int y) {
            const float* v = values.Row(y);
            float* x = adapt.Row(y);
            for (int i = 0; i < values.W; ++i) {
                const double V = v[i], X = x[i];
                x[i] = V + X > 0 ? float((X + 1) * V / (V + X)) : 0.0f;
            }
        },
        rowsDone);
}

inline uint8_t ClampTrunc(double x) { return !(x > 0) ? 0 : (x >= 255 ? 255 : uint8_t(x)); }

}  // namespace

void AutoImageEnhance3(TIEBitmap& bitmap, double gamma, int saturation, const TIEProgressEvent& progress) {
    if (!(gamma > 0)) throw EIEException("Invalid Gamma value");
    IEEnsureFormat(bitmap, PFSet(ie24RGB));
    if (bitmap.IsEmpty()) return;
    const int W = bitmap.Width(), H = bitmap.Height();
    const int Wp = W + kBorder, Hp = H + kBorder;

    // Progress over seven passes of Hp rows each (block passes counted in proportion).
    TIERowProgress report(progress, 7 * Hp);
    const int rowBlocks = (Hp + kRowBlock - 1) / kRowBlock, columnBlocks = (Wp + kColumnBlock - 1) / kColumnBlock;
    auto stage = [&](int k, int units) -> std::function<void(int)> {
        if (!report.Active()) return {};
        return [&report, k, units, Hp](int n) { report.Row(k * Hp + int(int64_t(n) * Hp / units)); };
    };

    // Luminance as stored: L = Y / 255 with Y the truncated weighted sum.
    float levelOf[256];
    for (int y = 0; y < 256; ++y) levelOf[y] = float(y / 255.0);
    Grid L(Wp, Hp, /*zero=*/true);
    IEParallelRows(
        H,
        [&](int y) {
            const TRGB* px = bitmap.Row24(y);
            float* l = L.Row(y) + kBorder;
            for (int x = 0; x < W; ++x)
                l[x] = levelOf[ie::Clamp255(ie::Trunc(0.299 * px[x].r + 0.587 * px[x].g + 0.114 * px[x].b))];
        },
        stage(0, H));
    const double area = double(Wp - 1) * double(Hp - 1);

    // First adaptation (sigma 3) into A1, second (sigma 1.5) into the scratch grid.
    Grid tmp(Wp, Hp, false), A1(Wp, Hp, false);
    Blur(L, tmp, A1, 3.0, 0.5 * SumInOrder(L) / area, stage(1, rowBlocks), stage(2, columnBlocks));
    Compress(L, A1, stage(3, Hp));
    Blur(A1, tmp, tmp, 1.5, 0.5 * SumInOrder(A1) / area, stage(4, rowBlocks), stage(5, columnBlocks));
    Grid& A2 = tmp;
    Compress(A1, A2, {});

    // Back to colour: P is the display curve (1/2.2), Q the user's gamma.
    double P[256];
    uint8_t Q[256];
    for (int i = 0; i < 256; ++i) {
        P[i] = double(ie::Clamp255(ie::Round(std::pow(i / 255.0, 1 / 2.2) * 255)));
        Q[i] = ie::Clamp255(ie::Round(std::pow(i / 255.0, 1 / gamma) * 255));
    }
    P[0] = 1;
    IEParallelRows(
        H,
        [&](int y) {
            TRGB* px = bitmap.Row24(y);
            const float* l = L.Row(y) + kBorder;
            const float* a = A2.Row(y) + kBorder;
            for (int x = 0; x < W; ++x) {
                const int Y = int(ie::Trunc(double(l[x]) * 255));
                const double f = double(a[x]) * 255 / P[Y];
                px[x].r = Q[ClampTrunc(P[px[x].r] * f)];
                px[x].g = Q[ClampTrunc(P[px[x].g] * f)];
                px[x].b = Q[ClampTrunc(P[px[x].b] * f)];
            }
        },
        stage(6, H));
    // Saturation: each channel's distance from the luma scaled by saturation / 100, which
    // is the saturation operation with amount saturation - 100.
    const int64_t amount = std::clamp<int64_t>(int64_t(saturation) - 100, INT32_MIN, INT32_MAX);
    AdjustSaturation(bitmap, int32_t(amount));
}

// AutoImageEnhance3: luminance compressed twice against a blurred adaptation level
// (Naka-Rushton form (X + 1) L / (L + X)), mapped back to colour through a gamma curve,
// then a saturation change.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/ieexception.h"
#include "base/rounding.h"
#include "processing/autoenhance.h"
#include "processing/parallel.h"
#include "processing/pixelconvert.h"
#include "processing/recursive_gaussian.h"

namespace {

// The adaptation works on the image with 8 black columns added on the left and 8 black
// rows at the bottom, so the blur sees dark margins there.
constexpr int kBorder = 8;
constexpr int kColumnBlock = 64;  // columns filtered in lockstep by one task

// A W x H grid of floats, row by row.
struct Grid {
    int W, H;
    std::vector<float> v;
    Grid(int w, int h) : W(w), H(h), v(size_t(w) * h, 0.0f) {}
    float* Row(int y) { return v.data() + size_t(y) * W; }
};

// Sum of every value in row order (fixed order, so the total is the same bytes on any
// thread count).
double SumInOrder(const Grid& g) {
    double sum = 0;
    for (float x : g.v) sum = sum + x;
    return sum;
}

// out = blur(in) + offset: rows first, then columns with the offset added.
void Blur(const Grid& in, Grid& tmp, Grid& out, double sigma, double offset,
          const std::function<void(int)>& rowsDone, const std::function<void(int)>& columnsDone) {
    const TIERecursiveGaussian c = IERecursiveGaussianCoefficients(sigma);
    const int W = in.W, H = in.H;
    IEParallelRows(
        H, [&](int y) { IERecursiveGaussianLines(c, in.v.data() + size_t(y) * W, tmp.Row(y), W, 1, 1, false, 0); },
        rowsDone);
    const int blocks = (W + kColumnBlock - 1) / kColumnBlock;
    IEParallelRows(
        blocks,
        [&](int b) {
            const int x0 = b * kColumnBlock, lanes = std::min(kColumnBlock, W - x0);
            IERecursiveGaussianLines(c, tmp.v.data() + x0, out.v.data() + x0, H, W, lanes, true, offset);
        },
        columnsDone);
}

// Naka-Rushton compression of values against adaptation levels, in place in `adapt`:
// (X + 1) * V / (V + X) where V + X > 0, else 0.
void Compress(const Grid& values, Grid& adapt, const std::function<void(int)>& rowsDone) {
    IEParallelRows(
        values.H,
        [&](int y) {
            const float* v = values.v.data() + size_t(y) * values.W;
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

    // Progress over seven passes of Hp rows each (column passes counted in proportion).
    TIERowProgress report(progress, 7 * Hp);
    const int blocks = (Wp + kColumnBlock - 1) / kColumnBlock;
    auto stage = [&](int k, int units) -> std::function<void(int)> {
        if (!report.Active()) return {};
        return [&report, k, units, Hp](int n) { report.Row(k * Hp + int(int64_t(n) * Hp / units)); };
    };

    // Luminance as stored: L = Y / 255 with Y the truncated weighted sum.
    float levelOf[256];
    for (int y = 0; y < 256; ++y) levelOf[y] = float(y / 255.0);
    Grid L(Wp, Hp);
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

    // First adaptation (sigma 3), second adaptation (sigma 1.5).
    Grid tmp(Wp, Hp), A1(Wp, Hp);
    Blur(L, tmp, A1, 3.0, 0.5 * SumInOrder(L) / area, stage(1, Hp), stage(2, blocks));
    Compress(L, A1, stage(3, Hp));
    Grid A2(Wp, Hp);
    Blur(A1, tmp, A2, 1.5, 0.5 * SumInOrder(A1) / area, stage(4, Hp), stage(5, blocks));
    tmp = Grid(0, 0);
    Compress(A1, A2, {});

    // Back to colour: P is the display curve (1/2.2), Q the user's gamma.
    double P[256];
    uint8_t Q[256];
    for (int i = 0; i < 256; ++i) {
        P[i] = double(ie::Clamp255(ie::Round(std::pow(i / 255.0, 1 / 2.2) * 255)));
        Q[i] = ie::Clamp255(ie::Round(std::pow(i / 255.0, 1 / gamma) * 255));
    }
    P[0] = 1;
    const double d = saturation / 100.0;

    IEParallelRows(
        H,
        [&](int y) {
            TRGB* px = bitmap.Row24(y);
            const float* l = L.Row(y) + kBorder;
            const float* a = A2.Row(y) + kBorder;
            for (int x = 0; x < W; ++x) {
                const int Y = int(ie::Trunc(double(l[x]) * 255));
                const double f = double(a[x]) * 255 / P[Y];
                const int r = Q[ClampTrunc(P[px[x].r] * f)];
                const int g = Q[ClampTrunc(P[px[x].g] * f)];
                const int b = Q[ClampTrunc(P[px[x].b] * f)];
                // Saturation: scale each channel's distance from the luma Y by d.
                const double luma = 0.3 * r + 0.59 * g + 0.11 * b;
                px[x].r = ie::Clamp255(ie::Round((0.7 * r - 0.59 * g - 0.11 * b) * d + luma));
                px[x].g = ie::Clamp255(ie::Round((-0.3 * r + 0.41 * g - 0.11 * b) * d + luma));
                px[x].b = ie::Clamp255(ie::Round((-0.3 * r - 0.59 * g + 0.89 * b) * d + luma));
            }
        },
        stage(6, H));
}

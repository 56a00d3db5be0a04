// AutoImageEnhance1: local colour equalisation. Every pixel of a small copy of the image
// is compared with every other pixel of the copy through a saturating response,
// weighted by inverse distance; the normalised result is stretched to 0..255 per
// channel and carried back to full size by a local look-up.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/rounding.h"
#include "engine/processing/autoenhance.h"
#include "engine/processing/parallel.h"
#include "engine/processing/pixelconvert.h"

namespace {

// The small copy: one plane per channel (blue, green, red), w x h values.
struct Copy {
    int w = 0, h = 0;
    std::array<std::vector<uint8_t>, 3> value, enhanced;
};

// Channel byte of a 24-bit pixel in plane order blue, green, red.
inline uint8_t Channel(const TRGB& p, int c) { return c == 0 ? p.b : (c == 1 ? p.g : p.r); }

// Sums of one pixel of the copy against all pixels of the copy, for the three channels.
// Terms are added one pixel q at a time, rows top to bottom, columns left to right.
// rho[c] points at the response of (v - q) for channel c (index q's value); m[c] is the
// channel's largest |response|. Channels with the same m share one normaliser sum.
// The quotients are computed two at a time in SSE2 registers; each lane is an ordinary
// IEEE double with its own running sum, so the result is that of the scalar loop.
template <bool kSharedNorm>
void CompareWithAll(const Copy& cp, const std::vector<float>& dist, int x, int y, const double* const rho[3],
                    const double m[3], double R[3]) {
    const int w = cp.w;
#if defined(__SSE2__)
    __m128d sum01 = _mm_setzero_pd(), sum2norm0 = _mm_setzero_pd(), norm12 = _mm_setzero_pd();
    const __m128d m12 = _mm_set_pd(m[2], m[1]);
    auto term = [&](const uint8_t* qb, const uint8_t* qg, const uint8_t* qr, int j, float dj) {
        const __m128d d = _mm_set1_pd(double(dj));
        sum01 = _mm_add_pd(sum01, _mm_div_pd(_mm_set_pd(rho[1][-qg[j]], rho[0][-qb[j]]), d));
        sum2norm0 = _mm_add_pd(sum2norm0, _mm_div_pd(_mm_set_pd(m[0], rho[2][-qr[j]]), d));
        if constexpr (!kSharedNorm) norm12 = _mm_add_pd(norm12, _mm_div_pd(m12, d));
    };
#else
    double sum[3] = {0, 0, 0}, norm[3] = {0, 0, 0};
    auto term = [&](const uint8_t* qb, const uint8_t* qg, const uint8_t* qr, int j, float dj) {
        const double d = dj;
        sum[0] = sum[0] + rho[0][-qb[j]] / d;
        sum[1] = sum[1] + rho[1][-qg[j]] / d;
        sum[2] = sum[2] + rho[2][-qr[j]] / d;
        norm[0] = norm[0] + m[0] / d;
        if constexpr (!kSharedNorm) {
            norm[1] = norm[1] + m[1] / d;
            norm[2] = norm[2] + m[2] / d;
        }
    };
#endif
    for (int i = 0; i < cp.h; ++i) {
        const float* D = dist.data() + size_t(std::abs(y - i)) * w;
        const uint8_t* qb = cp.value[0].data() + size_t(i) * w;
        const uint8_t* qg = cp.value[1].data() + size_t(i) * w;
        const uint8_t* qr = cp.value[2].data() + size_t(i) * w;
        for (int j = 0; j <= x; ++j) term(qb, qg, qr, j, D[x - j]);
        for (int j = x + 1; j < w; ++j) term(qb, qg, qr, j, D[j - x]);
    }
#if defined(__SSE2__)
    double sum[3], norm[3];
    _mm_storel_pd(&sum[0], sum01);
    _mm_storeh_pd(&sum[1], sum01);
    _mm_storel_pd(&sum[2], sum2norm0);
    _mm_storeh_pd(&norm[0], sum2norm0);
    _mm_storel_pd(&norm[1], norm12);
    _mm_storeh_pd(&norm[2], norm12);
#endif
    if constexpr (kSharedNorm) norm[1] = norm[2] = norm[0];
    for (int c = 0; c < 3; ++c) R[c] = float(sum[c] / (norm[c] == 0 ? 1 : norm[c]));
}

// The carried-back value of v from a window whose nearest value at or above v is
// `upper` (enhanced upperE) and nearest at or below is `lower` (enhanced lowerE); -1
// means none.
inline uint8_t Transfer(int v, int upper, int upperE, int lower, int lowerE) {
    if (upper < 0) upper = upperE = 255;
    if (lower < 0) lower = lowerE = 0;
    const int64_t product = int64_t(v - lower) * (upperE - lowerE);
    return ie::Clamp255(ie::Round(double(product) / std::max(1, upper - lower) + lowerE));
}

// A window of the copy: rows r0..r1, columns c0..c1 (inclusive; empty when r1 < r0 or
// c1 < c0).
struct Window {
    int r0, r1, c0, c1;
};

// Full table v -> carried-back value for one window and channel. Among equal values
// the first in scan order supplies the enhanced value.
void BuildTable(const Copy& cp, const Window& win, int c, uint8_t* table) {
    int firstE[256];
    std::fill(std::begin(firstE), std::end(firstE), -1);
    for (int r = win.r0; r <= win.r1; ++r)
        for (int col = win.c0; col <= win.c1; ++col) {
            const size_t at = size_t(r) * cp.w + col;
            const uint8_t val = cp.value[c][at];
            if (firstE[val] < 0) firstE[val] = cp.enhanced[c][at];
        }
    int upper[256];
    for (int v = 255, up = -1; v >= 0; --v) {
        if (firstE[v] >= 0) up = v;
        upper[v] = up;
    }
    for (int v = 0, lo = -1; v < 256; ++v) {
        if (firstE[v] >= 0) lo = v;
        const int up = upper[v];
        table[v] = Transfer(v, up, up < 0 ? 0 : firstE[up], lo, lo < 0 ? 0 : firstE[lo]);
    }
}

// The same value for one v, searching the window directly (cheaper when the full image
// is hardly larger than the copy).
uint8_t SearchWindow(const Copy& cp, const Window& win, int c, int v) {
    int up = -1, upE = 0, upDiff = 256, lo = -1, loE = 0, loDiff = 256;
    for (int r = win.r0; r <= win.r1; ++r)
        for (int col = win.c0; col <= win.c1; ++col) {
            const size_t at = size_t(r) * cp.w + col;
            const int val = cp.value[c][at];
            if (val >= v && val - v < upDiff) {
                upDiff = val - v;
                up = val;
                upE = cp.enhanced[c][at];
            }
            if (val <= v && v - val < loDiff) {
                loDiff = v - val;
                lo = val;
                loE = cp.enhanced[c][at];
            }
        }
    return Transfer(v, up, upE, lo, loE);
}

}  // namespace

void AutoImageEnhance1(TIEBitmap& bitmap, int subsampledSize, int slope, int cut, int neighbour,
                       const TIEProgressEvent& progress) {
    IEEnsureFormat(bitmap, PFSet(ie24RGB));
    if (bitmap.IsEmpty()) return;
    const int W = bitmap.Width(), H = bitmap.Height();
    const int N = std::max(1, subsampledSize);

    // Small copy, nearest pixel. The comparison is quadratic in the copy's pixels, so a
    // very tall image (whose copy would be far taller than wide) takes a coarser step:
    // the copy holds at most 4 N^2 pixels, and never more than 65536.
    int e = std::max(1, W / N);
    const int64_t budget = std::min<int64_t>(4 * int64_t(N) * N, 65536);
    while (int64_t(W / e) * (H / e) > budget) ++e;
    Copy cp;
    cp.w = W / e;
    cp.h = H / e;
    const int w = cp.w, h = cp.h;
    if (w < 1 || h < 1) return;  // too flat for a copy: every window would be empty
    for (int c = 0; c < 3; ++c) {
        cp.value[c].resize(size_t(w) * h);
        cp.enhanced[c].resize(size_t(w) * h);
    }
    for (int y = 0; y < h; ++y) {
        const TRGB* row = bitmap.Row24(int(std::min<int64_t>(H - 1, int64_t(y) * H / h)));
        for (int x = 0; x < w; ++x) {
            const TRGB& p = row[std::min<int64_t>(W - 1, int64_t(x) * W / w)];
            for (int c = 0; c < 3; ++c) cp.value[c][size_t(y) * w + x] = Channel(p, c);
        }
    }

    // Response r(delta) = s * delta clamped to -Lm..Lm, for every delta -255..255.
    const double s = std::tan(slope * M_PI / 180);
    const double Lm = cut / 100.0 * s * 255;
    double response[511];
    for (int delta = -255; delta <= 255; ++delta) {
        double r = s * delta;
        if (r < -Lm) r = -Lm;
        else if (r > Lm) r = Lm;
        response[delta + 255] = r;
    }
    // Largest |response| of a value v against the values present in each channel.
    double maxResponse[3][256];
    for (int c = 0; c < 3; ++c) {
        bool present[256] = {};
        for (uint8_t val : cp.value[c]) present[val] = true;
        for (int v = 0; v < 256; ++v) {
            double m = 0;
            for (int q = 0; q < 256; ++q)
                if (present[q]) m = std::max(m, std::fabs(response[v - q + 255]));
            maxResponse[c][v] = m;
        }
    }

    // Distances between positions of the copy; a pixel against itself weighs almost nothing.
    std::vector<float> dist(size_t(w) * h);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) dist[size_t(i) * w + j] = float(std::sqrt(double(i) * i + double(j) * j));
    dist[0] = 1000000.0f;

    // Every pixel against every pixel: progress 0..50 over the rows of the copy.
    TIERowProgress report(progress, 2 * h);
    std::function<void(int)> copyRowsDone;
    if (report.Active()) copyRowsDone = [&](int n) { report.Row(n); };
    std::array<std::vector<float>, 3> R;
    for (auto& plane : R) plane.resize(size_t(w) * h);
    IEParallelRows(
        h,
        [&](int y) {
            for (int x = 0; x < w; ++x) {
                const size_t at = size_t(y) * w + x;
                const double* rho[3];
                double m[3];
                for (int c = 0; c < 3; ++c) {
                    const int v = cp.value[c][at];
                    rho[c] = response + v + 255;  // rho[c][-q] = response of v - q
                    m[c] = maxResponse[c][v];
                }
                double out[3];
                if (m[0] == m[1] && m[1] == m[2])
                    CompareWithAll<true>(cp, dist, x, y, rho, m, out);
                else
                    CompareWithAll<false>(cp, dist, x, y, rho, m, out);
                for (int c = 0; c < 3; ++c) R[c][at] = float(out[c]);
            }
        },
        copyRowsDone);

    // Stretch each channel of the result to 0..255.
    for (int c = 0; c < 3; ++c) {
        float mn = 100000, mx = -100000;
        for (float r : R[c]) {
            mn = std::min(mn, r);
            mx = std::max(mx, r);
        }
        const double scale = mx == mn ? 255 : 255 / (double(mx) - double(mn));
        for (size_t i = 0; i < R[c].size(); ++i)
            cp.enhanced[c][i] = ie::Clamp255(ie::Round(scale * (double(R[c][i]) - double(mn))));
    }

    // Carry back: each full-size pixel looks at the copy's window around its cell (three
    // rows, 2 * neighbour + 1 columns; rows use the width ratio too). Progress 50..100.
    const double ratio = double(W) / w;
    std::vector<int> cellX(W), cellY(H);
    for (int x = 0; x < W; ++x) cellX[x] = int(ie::Trunc(x / ratio));
    for (int y = 0; y < H; ++y) cellY[y] = int(ie::Trunc(y / ratio));
    const int k = std::clamp(neighbour, -1, w);  // wider than the copy is the whole copy; below 0, empty
    auto windowOf = [&](int ry, int rx) {
        return Window{std::max(0, ry - 1), std::min(h - 1, ry + 1), std::max(0, rx - k), std::min(w - 1, rx + k)};
    };
    const int cellsAcross = cellX[W - 1] + 1, cellsDown = cellY[H - 1] + 1;
    // With many full-size pixels per cell a 256-entry table per cell and channel is
    // cheaper than searching the window for each pixel; both give the same values.
    const bool useTables = ratio >= 4;
    std::vector<uint8_t> tables;
    if (useTables) {
        tables.resize(size_t(cellsDown) * cellsAcross * 3 * 256);
        IEParallelRows(cellsDown * cellsAcross, [&](int cell) {
            const Window win = windowOf(cell / cellsAcross, cell % cellsAcross);
            for (int c = 0; c < 3; ++c) BuildTable(cp, win, c, &tables[(size_t(cell) * 3 + c) * 256]);
        });
    }
    std::function<void(int)> fullRowsDone;
    if (report.Active()) fullRowsDone = [&](int n) { report.Row(h + int(int64_t(n) * h / H)); };
    IEParallelRows(
        H,
        [&](int y) {
            TRGB* row = bitmap.Row24(y);
            const int ry = cellY[y];
            for (int x = 0; x < W; ++x) {
                const int rx = cellX[x];
                TRGB& p = row[x];
                if (useTables) {
                    const uint8_t* t = &tables[(size_t(ry) * cellsAcross + rx) * 3 * 256];
                    p.b = t[p.b];
                    p.g = t[256 + p.g];
                    p.r = t[512 + p.r];
                } else {
                    const Window win = windowOf(ry, rx);
                    p.b = SearchWindow(cp, win, 0, p.b);
                    p.g = SearchWindow(cp, win, 1, p.g);
                    p.r = SearchWindow(cp, win, 2, p.r);
                }
            }
        },
        fullRowsDone);
}

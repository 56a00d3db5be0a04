// Separable filter-kernel resampling. For each axis the weights of every output index
// are computed once (the kernel stretched by the reduction factor, so a reduction
// averages all the pixels it covers), normalised and turned into 14-bit fixed point;
// the passes then run in integers, horizontal first into an 8-bit intermediate.
#include "engine/processing/resample_filters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/processing/parallel.h"
#include "engine/processing/pixelconvert.h"
#include "engine/processing/resample.h"

namespace {

constexpr int kShift = 14;
constexpr int32_t kOne = 1 << kShift;

struct Kernel {
    double support;
    double (*f)(double);
};

double Box(double x) { return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0; }
double Triangle(double x) {
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}
double Hermite(double x) {
    x = std::fabs(x);
    return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0;
}
double Bell(double x) {
    x = std::fabs(x);
    if (x < 0.5) return 0.75 - x * x;
    if (x < 1.5) {
        const double t = x - 1.5;
        return 0.5 * t * t;
    }
    return 0.0;
}
double BSpline(double x) {
    x = std::fabs(x);
    if (x < 1.0) return (0.5 * x * x * x) - x * x + 2.0 / 3.0;
    if (x < 2.0) {
        const double t = 2.0 - x;
        return t * t * t / 6.0;
    }
    return 0.0;
}
double Sinc(double x) {
    if (x == 0.0) return 1.0;
    x *= M_PI;
    return std::sin(x) / x;
}
double Lanczos3(double x) { return std::fabs(x) < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0; }
// Cubic family (Mitchell-Netravali with parameters b and c).
double Cubic(double x, double b, double c) {
    x = std::fabs(x);
    if (x < 1.0)
        return ((12.0 - 9.0 * b - 6.0 * c) * x * x * x + (-18.0 + 12.0 * b + 6.0 * c) * x * x + (6.0 - 2.0 * b)) / 6.0;
    if (x < 2.0)
        return ((-b - 6.0 * c) * x * x * x + (6.0 * b + 30.0 * c) * x * x + (-12.0 * b - 48.0 * c) * x +
                (8.0 * b + 24.0 * c)) / 6.0;
    return 0.0;
}
double Mitchell(double x) { return Cubic(x, 1.0 / 3.0, 1.0 / 3.0); }
double CatmullRom(double x) { return Cubic(x, 0.0, 0.5); }

Kernel KernelFor(TResampleFilter f) {
    switch (f) {
        case rfNone:
        case rfNearest:
        case rfWICNearestNeighbor: return {0.5, Box};
        case rfHermite: return {1.0, Hermite};
        case rfBell: return {1.5, Bell};
        case rfBSpline: return {2.0, BSpline};
        case rfLanczos3: return {3.0, Lanczos3};
        case rfMitchell: return {2.0, Mitchell};
        case rfBicubic:
        case rfWICCubic:
        case rfWICCubicHQ: return {2.0, CatmullRom};
        default: return {1.0, Triangle};  // triangle, linear, bilinear, the projections, WIC linear and Fant
    }
}

// Weights of one axis: for output i, taps start at first[i], count taps each.
struct Plan {
    std::vector<int> first;
    int taps = 0;
    std::vector<int32_t> weights;  // out * taps
};

Plan MakePlan(int src, int dst, const Kernel& k, bool nearest) {
    Plan p;
    const double scale = double(src) / dst;
    const double stretch = (nearest || scale <= 1.0) ? 1.0 : scale;
    const double support = k.support * stretch;
    p.taps = nearest ? 1 : std::max(1, int(std::ceil(support)) * 2 + 1);
    p.first.resize(dst);
    p.weights.assign(size_t(dst) * p.taps, 0);
    std::vector<double> w(p.taps);
    for (int i = 0; i < dst; ++i) {
        const double center = (i + 0.5) * scale;
        if (nearest) {
            p.first[i] = std::clamp(int(std::floor(center)), 0, src - 1);
            p.weights[i] = kOne;
            continue;
        }
        int lo = int(std::floor(center - support));
        int hi = int(std::ceil(center + support));
        lo = std::max(lo, 0);
        hi = std::min(hi, src);
        if (hi - lo > p.taps) hi = lo + p.taps;
        double sum = 0;
        int n = 0;
        for (int j = lo; j < hi; ++j, ++n) {
            w[n] = k.f((j + 0.5 - center) / stretch);
            sum += w[n];
        }
        if (n == 0 || sum == 0.0) {  // no tap reached: take the nearest pixel
            p.first[i] = std::clamp(int(std::floor(center)), 0, src - 1);
            p.weights[size_t(i) * p.taps] = kOne;
            continue;
        }
        // Fixed point with the rounding remainder on the largest tap, so weights sum to one.
        int32_t total = 0, *out = &p.weights[size_t(i) * p.taps];
        int largest = 0;
        for (int t = 0; t < n; ++t) {
            out[t] = int32_t(std::lround(w[t] / sum * kOne));
            total += out[t];
            if (std::abs(out[t]) > std::abs(out[largest])) largest = t;
        }
        out[largest] += kOne - total;
        p.first[i] = lo;
    }
    return p;
}

template <typename T>
inline uint8_t Clamp8(T v) {
    v = (v + (kOne >> 1)) >> kShift;
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Whether every sum of one output value fits in 32 bits: at most 255 times the
// largest sum of absolute weights, plus the rounding half. Otherwise the passes add in
// 64 bits; both give the same bytes.
bool SumsFit32(const Plan& p) {
    int64_t largest = 0;
    for (size_t i = 0; i < p.first.size(); ++i) {
        int64_t sum = 0;
        for (int t = 0; t < p.taps; ++t) sum += std::abs(int64_t(p.weights[i * size_t(p.taps) + t]));
        largest = std::max(largest, sum);
    }
    return largest * 255 + (kOne >> 1) <= INT32_MAX;
}

// One interleaved plane of `ch` bytes per pixel, sums of type Acc. Each output byte of
// the horizontal pass adds its taps for all channels of a pixel in one walk.
template <typename Acc>
void ResamplePlaneWith(const TIEBitmap& src, TIEBitmap& dst, int ch, const Plan& px, const Plan& py) {
    const int W = src.Width(), H = src.Height(), dW = dst.Width(), dH = dst.Height();
    TIEBitmap mid(dW, H, src.PixelFormat());
    IEParallelRows(H, [&](int y) {
        const uint8_t* s = src.Scanline(y);
        uint8_t* d = mid.Scanline(y);
        for (int i = 0; i < dW; ++i) {
            const int32_t* w = &px.weights[size_t(i) * px.taps];
            const int first = px.first[i];
            const int n = std::min(px.taps, W - first);
            const uint8_t* p = s + size_t(first) * ch;
            if (ch == 3) {
                Acc a0 = 0, a1 = 0, a2 = 0;
                for (int t = 0; t < n; ++t, p += 3) {
                    const Acc wt = w[t];
                    a0 += wt * p[0];
                    a1 += wt * p[1];
                    a2 += wt * p[2];
                }
                d[i * 3] = Clamp8(a0);
                d[i * 3 + 1] = Clamp8(a1);
                d[i * 3 + 2] = Clamp8(a2);
                continue;
            }
            for (int c = 0; c < ch; ++c) {
                Acc acc = 0;
                for (int t = 0; t < n; ++t) acc += Acc(w[t]) * p[t * ch + c];
                d[i * ch + c] = Clamp8(acc);
            }
        }
    });
    const size_t rowBytes = size_t(dW) * ch;
    IEParallelRows(dH, [&](int j) {
        const int32_t* w = &py.weights[size_t(j) * py.taps];
        const int first = py.first[j];
        const int n = std::min(py.taps, H - first);
        thread_local std::vector<Acc> accBuffer;
        accBuffer.assign(rowBytes, 0);
        Acc* acc = accBuffer.data();
        for (int t = 0; t < n; ++t) {
            const uint8_t* m = mid.Scanline(first + t);
            const Acc wt = w[t];
            if (wt == 0) continue;
            for (size_t k = 0; k < rowBytes; ++k) acc[k] += wt * m[k];
        }
        uint8_t* d = dst.Scanline(j);
        for (size_t k = 0; k < rowBytes; ++k) d[k] = Clamp8(acc[k]);
    });
}

void ResamplePlane(const TIEBitmap& src, TIEBitmap& dst, int ch, const Plan& px, const Plan& py) {
    if (SumsFit32(px) && SumsFit32(py))
        ResamplePlaneWith<int32_t>(src, dst, ch, px, py);
    else
        ResamplePlaneWith<int64_t>(src, dst, ch, px, py);
}

}  // namespace

void IEResampleTo(const TIEBitmap& source, TIEBitmap& dest, int width, int height, TResampleFilter filter) {
    if (width <= 0 || height <= 0 || source.IsEmpty()) {
        dest.Clear();
        return;
    }
    TIEBitmap converted;
    const TIEBitmap* src = &IEAs24RGB(source, converted);
    if (filter == rfFastLinear) {
        IEResampleFastLinear(*src, dest, width, height);
        return;
    }
    const Kernel k = KernelFor(filter);
    const bool nearest = k.f == Box;
    const Plan px = MakePlan(src->Width(), width, k, nearest);
    const Plan py = MakePlan(src->Height(), height, k, nearest);
    TIEBitmap out(width, height, ie24RGB);
    ResamplePlane(*src, out, 3, px, py);
    if (const TIEBitmap* a = src->AlphaChannelIfAny()) ResamplePlane(*a, out.AlphaChannel(), 1, px, py);
    dest.SwapImage(out);
}

void IEResizeTo(TIEBitmap& bitmap, int width, int height, TResampleFilter filter) {
    if (bitmap.Width() == width && bitmap.Height() == height) return;
    TIEBitmap out;
    IEResampleTo(bitmap, out, width, height, filter);
    bitmap.SwapImage(out);
}

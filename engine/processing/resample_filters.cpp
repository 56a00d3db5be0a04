#include <algorithm>
#include <cmath>
#include <vector>

#include "base/rounding.h"
#include "processing/parallel.h"
#include "processing/resample.h"

namespace {

enum class TKernelKind { Nearest, Convolve, Min, Max };

struct TKernel {
    TKernelKind kind = TKernelKind::Convolve;
    double support = 1.0;
    bool widen = true;  // widen the kernel when reducing
    double (*f)(double) = nullptr;
};

double Triangle(double x) { return x < 1.0 ? 1.0 - x : 0.0; }
double Hermite(double x) { return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0; }
double Bell(double x) {
    if (x < 0.5) return 0.75 - x * x;
    if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
    return 0.0;
}
double BSpline(double x) {
    if (x < 1.0) return 0.5 * x * x * x - x * x + 2.0 / 3.0;
    if (x < 2.0) return (2.0 - x) * (2.0 - x) * (2.0 - x) / 6.0;
    return 0.0;
}
double Sinc(double x) {
    if (x == 0.0) return 1.0;
    const double px = M_PI * x;
    return std::sin(px) / px;
}
double Lanczos3(double x) { return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0; }
double Mitchell(double x) {
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    if (x < 1.0) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6.0;
    if (x < 2.0)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6.0;
    return 0.0;
}
double CatmullRom(double x) {
    constexpr double a = -0.5;
    if (x < 1.0) return ((a + 2) * x - (a + 3)) * x * x + 1.0;
    if (x < 2.0) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    return 0.0;
}
double Box(double x) { return x <= 0.5 ? 1.0 : 0.0; }

TKernel KernelOf(TResampleFilter filter) {
    switch (filter) {
        case rfNone: case rfNearest: case rfWICNearestNeighbor: return {TKernelKind::Nearest, 0.5, false, nullptr};
        case rfTriangle: case rfLinear: case rfBilinear: return {TKernelKind::Convolve, 1.0, true, Triangle};
        case rfWICLinear: return {TKernelKind::Convolve, 1.0, false, Triangle};
        case rfHermite: return {TKernelKind::Convolve, 1.0, true, Hermite};
        case rfBell: return {TKernelKind::Convolve, 1.5, true, Bell};
        case rfBSpline: return {TKernelKind::Convolve, 2.0, true, BSpline};
        case rfLanczos3: return {TKernelKind::Convolve, 3.0, true, Lanczos3};
        case rfMitchell: return {TKernelKind::Convolve, 2.0, true, Mitchell};
        case rfBicubic: case rfWICCubicHQ: return {TKernelKind::Convolve, 2.0, true, CatmullRom};
        case rfWICCubic: return {TKernelKind::Convolve, 2.0, false, CatmullRom};
        case rfWICFant: return {TKernelKind::Convolve, 0.5, true, Box};
        case rfProjectBW: return {TKernelKind::Min, 0.5, true, nullptr};
        case rfProjectWB: return {TKernelKind::Max, 0.5, true, nullptr};
        case rfFastLinear: break;
    }
    return {TKernelKind::Convolve, 1.0, true, Triangle};
}

// The source pixels and weights that make one destination pixel along one axis.
struct TContrib {
    int first = 0;
    std::vector<double> weights;
};

std::vector<TContrib> Contributions(int srcLen, int dstLen, const TKernel& k) {
    std::vector<TContrib> out(static_cast<size_t>(dstLen));
    const double scale = double(dstLen) / srcLen;
    const double widen = (k.widen && scale < 1.0) ? 1.0 / scale : 1.0;
    const double support = k.support * widen;
    for (int i = 0; i < dstLen; ++i) {
        const double center = (i + 0.5) / scale;  // in source pixel units
        if (k.kind == TKernelKind::Nearest) {
            out[size_t(i)].first = std::clamp(int(std::floor(center)), 0, srcLen - 1);
            out[size_t(i)].weights = {1.0};
            continue;
        }
        int lo = int(std::floor(center - support));
        int hi = int(std::ceil(center + support));
        lo = std::max(lo, 0);
        hi = std::min(hi, srcLen - 1);
        TContrib& c = out[size_t(i)];
        c.first = lo;
        double sum = 0.0;
        for (int s = lo; s <= hi; ++s) {
            const double d = std::fabs((s + 0.5 - center) / widen);
            double w = (k.kind == TKernelKind::Convolve) ? k.f(d) : (d <= k.support ? 1.0 : 0.0);
            c.weights.push_back(w);
            sum += w;
        }
        if (sum == 0.0) {  // a footprint narrower than one pixel: take the nearest
            c.first = std::clamp(int(std::floor(center)), 0, srcLen - 1);
            c.weights = {1.0};
        } else if (k.kind == TKernelKind::Convolve) {
            for (double& w : c.weights) w /= sum;
        }
    }
    return out;
}

// Horizontal pass: each output pixel of a row from its source pixels in the same row.
void ResampleRows(const std::vector<uint8_t>& in, int inW, std::vector<uint8_t>& out, int outW, int rows,
                  const std::vector<TContrib>& contribs, TKernelKind kind) {
    IEParallelRows(rows, [&](int y) {
        const uint8_t* row = in.data() + size_t(y) * size_t(inW) * 3;
        uint8_t* dst = out.data() + size_t(y) * size_t(outW) * 3;
        for (int x = 0; x < outW; ++x) {
            const TContrib& c = contribs[size_t(x)];
            const uint8_t* p = row + size_t(c.first) * 3;
            if (kind == TKernelKind::Min || kind == TKernelKind::Max) {
                int b = kind == TKernelKind::Min ? 255 : 0, g = b, r = b;
                for (size_t j = 0; j < c.weights.size(); ++j, p += 3) {
                    if (c.weights[j] == 0.0) continue;
                    if (kind == TKernelKind::Min)
                        b = std::min<int>(b, p[0]), g = std::min<int>(g, p[1]), r = std::min<int>(r, p[2]);
                    else
                        b = std::max<int>(b, p[0]), g = std::max<int>(g, p[1]), r = std::max<int>(r, p[2]);
                }
                dst[x * 3] = uint8_t(b), dst[x * 3 + 1] = uint8_t(g), dst[x * 3 + 2] = uint8_t(r);
            } else {
                double b = 0, g = 0, r = 0;
                for (size_t j = 0; j < c.weights.size(); ++j, p += 3) {
                    const double w = c.weights[j];
                    b += w * p[0];
                    g += w * p[1];
                    r += w * p[2];
                }
                dst[x * 3] = ie::Clamp255(ie::Round(b));
                dst[x * 3 + 1] = ie::Clamp255(ie::Round(g));
                dst[x * 3 + 2] = ie::Clamp255(ie::Round(r));
            }
        }
    });
}

// Vertical pass: each output row from whole source rows, a row at a time.
void ResampleColumns(const std::vector<uint8_t>& in, int width, std::vector<uint8_t>& out, int outH,
                     const std::vector<TContrib>& contribs, TKernelKind kind) {
    const size_t rowBytes = size_t(width) * 3;
    IEParallelRows(outH, [&](int y) {
        const TContrib& c = contribs[size_t(y)];
        uint8_t* dst = out.data() + size_t(y) * rowBytes;
        if (kind == TKernelKind::Min || kind == TKernelKind::Max) {
            std::fill_n(dst, rowBytes, uint8_t(kind == TKernelKind::Min ? 255 : 0));
            for (size_t j = 0; j < c.weights.size(); ++j) {
                if (c.weights[j] == 0.0) continue;
                const uint8_t* src = in.data() + size_t(c.first + int(j)) * rowBytes;
                for (size_t k = 0; k < rowBytes; ++k)
                    dst[k] = kind == TKernelKind::Min ? std::min(dst[k], src[k]) : std::max(dst[k], src[k]);
            }
            return;
        }
        std::vector<double> acc(rowBytes, 0.0);
        for (size_t j = 0; j < c.weights.size(); ++j) {
            const double w = c.weights[j];
            const uint8_t* src = in.data() + size_t(c.first + int(j)) * rowBytes;
            for (size_t k = 0; k < rowBytes; ++k) acc[k] += w * src[k];
        }
        for (size_t k = 0; k < rowBytes; ++k) dst[k] = ie::Clamp255(ie::Round(acc[k]));
    });
}

}  // namespace

void IEResampleFiltered(const TIEBitmap& source, TIEBitmap& dest, int dW, int dH, TResampleFilter filter) {
    if (source.IsEmpty() || dW <= 0 || dH <= 0) {
        dest.Clear();
        return;
    }
    if (filter == rfFastLinear) {
        IEResampleFastLinear(source, dest, dW, dH);
        return;
    }
    TIEBitmap rgb(source);
    rgb.RemoveAlphaChannel();
    rgb.ConvertTo(ie24RGB);
    const int sW = rgb.Width(), sH = rgb.Height();
    const TKernel kernel = KernelOf(filter);

    std::vector<uint8_t> src(size_t(sW) * size_t(sH) * 3);
    for (int y = 0; y < sH; ++y) std::copy_n(rgb.Scanline(y), size_t(sW) * 3, src.begin() + ptrdiff_t(size_t(y) * sW * 3));

    std::vector<uint8_t> horiz(size_t(dW) * size_t(sH) * 3);
    ResampleRows(src, sW, horiz, dW, sH, Contributions(sW, dW, kernel), kernel.kind);
    std::vector<uint8_t> result(size_t(dW) * size_t(dH) * 3);
    ResampleColumns(horiz, dW, result, dH, Contributions(sH, dH, kernel), kernel.kind);

    dest.Allocate(dW, dH, ie24RGB);
    for (int y = 0; y < dH; ++y)
        std::copy_n(result.begin() + ptrdiff_t(size_t(y) * dW * 3), size_t(dW) * 3, dest.Scanline(y));
}

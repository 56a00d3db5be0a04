#include "engine/processing/tone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/base/ieexception.h"
#include "engine/base/rounding.h"
#include "engine/processing/hslvector.h"
#include "engine/processing/pixelconvert.h"
#include "engine/processing/pixelrect.h"
#include "engine/processing/rowpass.h"
#include "engine/processing/tablepass.h"
#include "engine/processing/vectorisa.h"

namespace {

using TByteTable = std::array<uint8_t, 256>;

// The direct tone operations read the blue, green, red bytes of 24-bit pixels and the
// first three bytes of 32-bit ones; any other format becomes 24-bit RGB first.
void EnsureRGB(TIEBitmap& bitmap) { IEEnsureFormat(bitmap, PFSet(ie24RGB, ie32RGB)); }

void ApplySharedTable(TIEBitmap& bitmap, const TByteTable& table, bool red, bool green, bool blue,
                      const TIEProgressEvent& progress) {
    IEApplyRGBTables(bitmap, IEWholeRect(bitmap), red ? table.data() : nullptr, green ? table.data() : nullptr,
                     blue ? table.data() : nullptr, progress);
}

// clamp(Round(x)) to 0..top, safe for any double (NaN gives 0).
double RoundClamped(double x, double top) {
    const double r = std::nearbyint(x);
    if (!(r > 0)) return 0;
    return r >= top ? top : r;
}

// N pixels `step` bytes apart from src, written to dst (count of them): the lightness of
// each is replaced through the curve (indexed by lightness in percent, already divided
// by 100).
template <int N>
struct TToneRangeKernel {
    int step;
    const double* curve;
    IE_INLINE void operator()(const uint8_t* src, uint8_t* dst, int count) const {
        using namespace iehsl;
        const THSLn<N> hsl = RGBToHSL<N>(LoadRGB<N>(src, step));
        const vd<N> percent = hsl.L * 100;
        vd<N> lightness;
        for (int i = 0; i < N; ++i) lightness[i] = curve[static_cast<int>(percent[i])];  // Trunc: L >= 0
        StoreRGB<N>(dst, step, HSLToRGB<N>(hsl.H, hsl.S, lightness), vl<N>{}, count);
    }
};

template <int N>
IE_INLINE void ToneRangeRowBody(uint8_t* p, int count, int step, const double* curve) {
    iehsl::ForEachPixelGroup<N>(p, count, step, TToneRangeKernel<N>{step, curve});
}

IE_DISPATCH_KERNEL(ToneRangeRow, ToneRangeRowBody, (uint8_t * p, int count, int step, const double* curve),
                   (p, count, step, curve))

}  // namespace

void AdjustExposure(TIEBitmap& bitmap, int32_t amount, const TIEProgressEvent& progress) {
    if (bitmap.IsEmpty()) return;
    EnsureRGB(bitmap);
    const double f = amount / 100.0 + 1;
    TByteTable table;
    // Below 0 only when the amount is negative, above 255 only when it is positive.
    for (int i = 0; i < 256; ++i) table[i] = ie::Clamp255(ie::Trunc(i * f));
    ApplySharedTable(bitmap, table, true, true, true, progress);
}

void Contrast3(TIEBitmap& bitmap, int32_t change, int32_t midpoint, bool doRed, bool doGreen, bool doBlue,
               const TIEProgressEvent& progress) {
    if (change == 0 || bitmap.IsEmpty()) return;
    EnsureRGB(bitmap);
    const int c = std::clamp(change, -255, 255);
    const int m = std::clamp(midpoint, -100, 100);
    const int s = c + 100;
    const double f = c > 0 ? (s - 100) / 50.0 + 1 : 1 / (5 - s / 25.0);
    const int pivot = m + 100;
    TByteTable table;
    for (int i = 0; i < 256; ++i) table[i] = ie::Clamp255(ie::Trunc((i - pivot) * f + pivot));
    ApplySharedTable(bitmap, table, doRed, doGreen, doBlue, progress);
}

void AdjustToneRange(TIEBitmap& bitmap, int32_t range, int32_t low, int32_t high, int32_t amount,
                     const TIEProgressEvent& progress) {
    const int64_t lo = low, hi = high;
    if (lo == 100 || hi == 0 || hi <= lo || amount == 0 || hi - lo < 2) return;
    // Another range leaves the curve straight, and the lightness round trip gives every
    // pixel back unchanged.
    if (range < ietrHighlights || range > ietrMidtones || bitmap.IsEmpty()) return;
    EnsureRGB(bitmap);

    const int64_t mid = ie::Trunc(lo + (hi - lo) / 2.0);
    const double D = double(range == ietrMidtones ? mid - lo : hi - lo);
    const double f = (amount / 2.0) / D;
    std::array<double, 101> L;
    for (int j = 0; j <= 100; ++j) L[j] = j;
    // A span reaching outside 0..100 % still accumulates its steps there; only the
    // entries of the curve are written.
    double sum = 0;
    auto add = [&](int64_t j, double step) {
        sum = sum + step;
        if (j >= 0 && j <= 100) L[j] = L[j] + sum;
    };
    switch (range) {
        case ietrHighlights:
            for (int64_t j = lo; j <= hi; ++j) add(j, f);
            break;
        case ietrShadows:
            for (int64_t j = hi; j >= lo; --j) add(j, f);
            break;
        case ietrMidtones:
            for (int64_t j = lo; j <= mid; ++j) add(j, f);
            for (int64_t j = mid + 1; j <= hi; ++j) add(j, -f);
            break;
    }
    std::array<double, 101> curve;
    for (int j = 0; j <= 100; ++j) {
        const double v = amount < 0 ? std::max(L[j], 0.0) : std::min(L[j], 100.0);
        curve[j] = v / 100;
    }

    const int width = bitmap.Width();
    const int step = bitmap.PixelFormat() == ie24RGB ? 3 : 4;
    IERowPass(
        bitmap.Height(), [&](int row) { ToneRangeRow(bitmap.Scanline(row), width, step, curve.data()); }, progress);
}

void GammaCorrect(TIEBitmap& bitmap, double gamma, TIEChannels channels, const TIEProgressEvent& progress) {
    if (gamma == 0) throw EIEException("Floating point division by zero");
    if (bitmap.IsEmpty()) return;
    IEEnsureFormat(bitmap, PFSet(ie24RGB, ie48RGB, ie32RGB));
    const double y = 1 / gamma;
    const bool red = channels & iecRed, green = channels & iecGreen, blue = channels & iecBlue;
    if (bitmap.PixelFormat() == ie48RGB) {
        std::vector<uint16_t> table(65536);
        IEParallelRows(256, [&](int block) {
            for (int i = block * 256; i < block * 256 + 256; ++i)
                table[i] = uint16_t(RoundClamped(std::pow(i / 65535.0, y) * 65535, 65535));
        });
        IEApplyRGB48Tables(bitmap, red ? table.data() : nullptr, green ? table.data() : nullptr,
                           blue ? table.data() : nullptr, progress);
        return;
    }
    TByteTable table;
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(RoundClamped(std::pow(i / 255.0, y) * 255, 255));
    ApplySharedTable(bitmap, table, red, green, blue, progress);
}

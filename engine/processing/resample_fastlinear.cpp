/*
 * Resamples 8-bit planes in two passes. Each source row is first scaled horizontally into a 32-bit
 * intermediate buffer, then each destination row is built from columns of that buffer. PlanAxis
 * decides once per axis, for each destination index, which source range is averaged or which two
 * neighbours are blended. Both passes run rows in parallel, and the second starts only after the
 * first has returned with every row done.
 */
#include <algorithm>
#include <vector>

#include "engine/base/rounding.h"
#include "engine/processing/parallel.h"
#include "engine/processing/pixelconvert.h"
#include "engine/processing/resample.h"

namespace {

// Window bounds (reduction) or interpolation positions (enlargement) of one axis,
// computed once per destination index.
struct AxisPlan {
    std::vector<int> lo, hi;  // reduction: inclusive window; enlargement: neighbours
    std::vector<double> frac;  // enlargement only
    bool enlarge = false;
};

// Reduction windows share their end points. Source 10 with destination 3 gives c = 0.3 and the
// windows [0, 3], [3, 7] and [7, 7]; the last end uses index dst - 1 and is clamped to be no less
// than its start.
AxisPlan PlanAxis(int src, int dst, bool horizontal) {
    AxisPlan p;
    const double c = double(dst) / double(src);
    p.lo.resize(dst);
    p.hi.resize(dst);
    if (c <= 1.0) {
        for (int i = 0; i < dst; ++i) {
            int a, b;
            if (horizontal) {
                a = int(std::min<int64_t>(ie::Round(i / c), src - 1));
                b = int(ie::Round(std::min(i + 1, dst - 1) / c + 1e-10));
            } else {
                a = int(ie::Round(i / c));
                b = int(ie::Round(std::min(i + 1, dst - 1) / c));
            }
            a = std::clamp(a, 0, src - 1);
            b = std::clamp(b, a, src - 1);
            p.lo[i] = a;
            p.hi[i] = b;
        }
    } else {
        p.enlarge = true;
        p.frac.resize(dst);
        for (int i = 0; i < dst; ++i) {
            int a;
            if (horizontal)
                a = int(std::min<int64_t>(ie::Round(i / c), src - 1));
            else
                a = int(std::min<int64_t>(ie::Trunc(i / c), src - 1));
            p.lo[i] = a;
            p.hi[i] = std::min(a + 1, src - 1);
            // Horizontally the neighbour is rounded, vertically it is truncated, so a horizontal
            // frac can be negative: i / c = 1.6 gives a = 2 and frac -0.4. At the last source
            // index hi equals lo, and frac then has no effect.
            p.frac[i] = i / c - a;
        }
    }
    return p;
}

// Resamples an image of `channels` interleaved bytes per pixel.
void ResamplePlane(const TIEBitmap& source, TIEBitmap& dest, int channels, int dW, int dH,
                   const TIEProgressEvent& progress) {
    const int W = source.Width(), H = source.Height();
    const AxisPlan px = PlanAxis(W, dW, true);
    const AxisPlan py = PlanAxis(H, dH, false);
    const size_t rowInts = size_t(dW) * channels;
    std::vector<int32_t> mid(rowInts * size_t(H));

    // The extra 0.5 keeps the final report below 100: with H = dH = 100 the last row gives 100 *
    // 200 / 200.5 = 99.75, reported as 99. Reports arrive on the calling thread in row order, so
    // lastPercent needs no lock.
    const double progressStep = 100.0 / (H + dH + 0.5);
    int lastPercent = -1;
    auto report = [&](int rowsDone) {
        int percent = int(ie::Trunc(progressStep * rowsDone));
        if (percent != lastPercent) {
            lastPercent = percent;
            progress(percent);
        }
    };
    std::function<void(int)> rowsDone1, rowsDone2;
    if (progress) {
        rowsDone1 = [&](int n) { report(n); };
        rowsDone2 = [&](int n) { report(H + n); };
    }

    IEParallelRows(
        H,
        [&](int y) {
            const uint8_t* s = source.Scanline(y);
            int32_t* m = mid.data() + rowInts * size_t(y);
            for (int i = 0; i < dW; ++i) {
                const int a = px.lo[i], b = px.hi[i];
                for (int c = 0; c < channels; ++c) {
                    if (!px.enlarge) {
                        int32_t sum = 0;
                        for (int x = a; x <= b; ++x) sum += s[x * channels + c];
                        // Integer division truncates the mean: 10, 11 and 11 give 10.
                        m[i * channels + c] = sum / (b - a + 1);
                    } else {
                        const int sa = s[a * channels + c], sb = s[b * channels + c];
                        m[i * channels + c] = int32_t(ie::Round(sa + (sb - sa) * px.frac[i]));
                    }
                }
            }
        },
        rowsDone1);

    IEParallelRows(
        dH,
        [&](int j) {
            uint8_t* d = dest.Scanline(j);
            const int a = py.lo[j], b = py.hi[j];
            if (!py.enlarge) {
                const int32_t n = b - a + 1;
                for (size_t k = 0; k < rowInts; ++k) {
                    int64_t sum = 0;
                    for (int y = a; y <= b; ++y) sum += mid[rowInts * size_t(y) + k];
                    d[k] = ie::Clamp255(sum / n);
                }
            } else {
                const int32_t* ra = mid.data() + rowInts * size_t(a);
                const int32_t* rb = mid.data() + rowInts * size_t(b);
                const double t = py.frac[j];
                for (size_t k = 0; k < rowInts; ++k) d[k] = ie::Clamp255(ie::Round(ra[k] + (rb[k] - ra[k]) * t));
            }
        },
        rowsDone2);
}

}  // namespace

// The result is built in out and assigned to dest last, so dest may be the source itself, as it is
// when IEResample calls this.
void IEResampleFastLinear(const TIEBitmap& source, TIEBitmap& dest, int dW, int dH, const TIEProgressEvent& progress) {
    TIEBitmap converted;
    const TIEBitmap* src = &IEAs24RGB(source, converted);
    TIEBitmap out(dW, dH, ie24RGB);
    if (dW > 0 && dH > 0 && !src->IsEmpty()) {
        if (dW == src->Width() && dH == src->Height()) {
            out.Assign(*src);
            // Alpha is removed here and added back below only when src has an alpha plane.
            out.RemoveAlphaChannel();
        } else {
            ResamplePlane(*src, out, 3, dW, dH, progress);
        }
        if (const TIEBitmap* alpha = src->AlphaChannelIfAny()) {
            TIEBitmap a(dW, dH, ie8g);
            if (dW == alpha->Width() && dH == alpha->Height())
                a.Assign(*alpha);
            else
                ResamplePlane(*alpha, a, 1, dW, dH, {});
            out.AlphaChannel().Assign(a);
        }
    }
    dest.Assign(out);
}

void IEResample(TIEBitmap& bitmap, double scaleBy, TResampleFilter filter, const TIEProgressEvent& progress) {
    (void)filter;  // the engine resamples bitmaps with the fast linear filter only
    if (bitmap.IsEmpty() || scaleBy == 0) return;
    const int dW = int(ie::Round(bitmap.Width() * scaleBy));
    const int dH = int(ie::Round(bitmap.Height() * scaleBy));
    if (dW == bitmap.Width() && dH == bitmap.Height()) return;
    // A negative or very small scaleBy can round a side to 0 or below, and nothing is done then.
    // Example: 1000 x 600 with scaleBy 0.25 becomes 250 x 150.
    if (dW <= 0 || dH <= 0) return;
    IEResampleFastLinear(bitmap, bitmap, dW, dH, progress);
}

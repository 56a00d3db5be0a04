// Flip: mirrors the image left-right or top-bottom, bytes moved unchanged.
#include <algorithm>
#include <vector>

#include "engine/processing/geometry_flip_rotate.h"
#include "engine/processing/geometry_pixelmove.h"
#include "engine/processing/parallel.h"

namespace {

void FlipPlane(TIEBitmap& plane, TFlipDir direction, const TIEProgressEvent& progress) {
    const int W = plane.Width(), H = plane.Height();
    // Progress counts the tasks the loop runs: H / 2 row pairs for a vertical flip, every row for
    // a horizontal one.
    TIERowProgress report(progress, direction == fdVertical ? H / 2 : H);
    std::function<void(int)> rowsDone;
    // The callback is set only when someone listens; otherwise an empty function is passed on.
    if (report.Active()) rowsDone = [&](int n) { report.Row(n); };

    if (direction == fdVertical) {
        // Rows y and H-1-y trade places; the middle row of an odd height stays.
        const size_t len = plane.RowLen();
        // Each task swaps one pair of rows, and no two tasks share a row, so the pairs can be
        // split among threads.
        IEParallelRows(
            H / 2,
            [&](int y) { std::swap_ranges(plane.Scanline(y), plane.Scanline(y) + len, plane.Scanline(H - 1 - y)); },
            rowsDone);
        return;
    }
    iegeom::WithPixelType(plane.BitCount(), [&](auto pixel) {
        using P = decltype(pixel);
        IEParallelRows(
            H,
            [&](int y) {
                uint8_t* row = plane.Scanline(y);
                if constexpr (std::is_same_v<P, bool>) {
                    // The bits are read from a copy of the row, because mirroring in place would
                    // overwrite bits not yet read.
                    std::vector<uint8_t> copy(row, row + plane.RowLen());
                    for (int x = 0; x < W; ++x) iegeom::SetBit(row, W - 1 - x, iegeom::GetBit(copy.data(), x));
                } else {
                    P* px = reinterpret_cast<P*>(row);
                    std::reverse(px, px + W);
                }
            },
            rowsDone);
    });
}

}  // namespace

void Flip(TIEBitmap& bitmap, TFlipDir direction, const TIEProgressEvent& progress) {
    // fdNone and any other value leave the bitmap unchanged.
    if (direction != fdHorizontal && direction != fdVertical) return;
    if (bitmap.IsEmpty()) return;
    FlipPlane(bitmap, direction, progress);
    // The alpha plane is mirrored the same way so that it stays aligned with the colour pixels;
    // its pass reports no progress.
    if (bitmap.HasAlphaChannel()) FlipPlane(bitmap.AlphaChannel(), direction, {});
}

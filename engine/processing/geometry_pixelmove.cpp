// Exact quarter turns and the centred canvas, in the bitmap's own pixel format.
#include <algorithm>

#include "engine/processing/geometry_pixelmove.h"
#include "engine/processing/parallel.h"

namespace iegeom {

namespace {

// Output rows are done in blocks so that each source row is read as a short run of
// neighbouring pixels while the block's output rows are written in step.
constexpr int kTurnBlock = 64;

// dst(c, r) = src(sx, sy) with, for a counter-clockwise turn, sx = W-1-r, sy = c; for a
// clockwise turn sx = r, sy = H-1-c; for a half turn sx = W-1-c, sy = H-1-r.
void TurnPlane(const TIEBitmap& src, TIEBitmap& dst, int turn, const TIEProgressEvent& progress) {
    const int W = src.Width(), H = src.Height();
    const int dW = dst.Width(), dH = dst.Height();
    const int blocks = (dH + kTurnBlock - 1) / kTurnBlock;
    TIERowProgress report(progress, blocks);
    std::function<void(int)> blocksDone;
    if (report.Active()) blocksDone = [&](int n) { report.Row(n); };
    WithPixelType(src.BitCount(), [&](auto pixel) {
        using A = Access<decltype(pixel)>;
        IEParallelRows(
            blocks,
            [&](int b) {
                const int r0 = b * kTurnBlock, r1 = std::min(dH, r0 + kTurnBlock);
                if (turn == 2) {
                    for (int r = r0; r < r1; ++r) {
                        const uint8_t* s = src.Scanline(H - 1 - r);
                        uint8_t* d = dst.Scanline(r);
                        for (int c = 0; c < dW; ++c) A::Copy(s, W - 1 - c, d, c);
                    }
                    return;
                }
                uint8_t* rows[kTurnBlock];
                for (int r = r0; r < r1; ++r) rows[r - r0] = dst.Scanline(r);
                const int n = r1 - r0;
                if (turn == 1) {
                    for (int c = 0; c < dW; ++c) {
                        const uint8_t* s = src.Scanline(c);
                        for (int i = 0; i < n; ++i) A::Copy(s, W - 1 - r0 - i, rows[i], c);
                    }
                } else {
                    for (int c = 0; c < dW; ++c) {
                        const uint8_t* s = src.Scanline(H - 1 - c);
                        for (int i = 0; i < n; ++i) A::Copy(s, r0 + i, rows[i], c);
                    }
                }
            },
            blocksDone);
    });
}

}  // namespace

void TurnQuarters(TIEBitmap& bitmap, int ccwTurns, const TIEProgressEvent& progress) {
    const int turn = ((ccwTurns % 4) + 4) % 4;  // 1 = ccw, 2 = half, 3 = cw
    if (turn == 0 || bitmap.IsEmpty()) return;
    const bool swap = turn != 2;
    const int W = bitmap.Width(), H = bitmap.Height();
    TIEBitmap out(swap ? H : W, swap ? W : H, bitmap.PixelFormat());
    out.Palette() = bitmap.Palette();
    TurnPlane(bitmap, out, turn, progress);
    if (const TIEBitmap* alpha = bitmap.AlphaChannelIfAny()) TurnPlane(*alpha, out.AlphaChannel(), turn, {});
    bitmap.SwapImage(out);
}

}  // namespace iegeom

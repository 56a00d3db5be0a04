/*
 * Remaps channel bytes through caller-supplied lookup tables, row by row on all threads via
 * IERowPass, which also reports progress. Each row touches only its own pixels, and the tables are
 * only read.
 */
#include "engine/processing/tablepass.h"

#include "engine/processing/rowpass.h"

namespace {

// One row of pixels `step` bytes apart, stored blue, green, red.
template <int step>
void MapRow(uint8_t* p, int count, const uint8_t* red, const uint8_t* green, const uint8_t* blue) {
    // With all three tables present, the loop skips the per-pixel null checks.
    if (red && green && blue) {
        for (int x = 0; x < count; ++x, p += step) {
            p[0] = blue[p[0]];
            p[1] = green[p[1]];
            p[2] = red[p[2]];
        }
        return;
    }
    for (int x = 0; x < count; ++x, p += step) {
        if (blue) p[0] = blue[p[0]];
        if (green) p[1] = green[p[1]];
        if (red) p[2] = red[p[2]];
    }
}

}  // namespace

void IEApplyRGBTables(TIEBitmap& bitmap, const TIEPixelRect& area, const uint8_t* red, const uint8_t* green,
                      const uint8_t* blue, const TIEProgressEvent& progress) {
    const TIEPixelFormat format = bitmap.PixelFormat();
    if (format != ie24RGB && format != ie32RGB) return;
    const TIEPixelRect rect = IEClipRect(area, bitmap);
    // An area wholly outside the bitmap clips to nothing and returns before any progress is
    // reported.
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
    const int step = format == ie24RGB ? 3 : 4;
    const int count = rect.Right - rect.Left;
    // Rows are counted from 0 over the clipped height, so progress covers only the rect's rows;
    // rect.Top offsets them to the scanline.
    IERowPass(
        rect.Bottom - rect.Top,
        [&](int row) {
            uint8_t* p = bitmap.Scanline(rect.Top + row) + size_t(rect.Left) * step;
            // The template fixes the stride at compile time for the inner loop.
            if (step == 3) {
                MapRow<3>(p, count, red, green, blue);
            } else {
                MapRow<4>(p, count, red, green, blue);
            }
        },
        progress);
}

void IEApplyRGB48Tables(TIEBitmap& bitmap, const uint16_t* red, const uint16_t* green, const uint16_t* blue,
                        const TIEProgressEvent& progress) {
    if (bitmap.PixelFormat() != ie48RGB || bitmap.IsEmpty()) return;
    const int width = bitmap.Width();
    IERowPass(
        bitmap.Height(),
        [&](int row) {
            // Each 16-bit value indexes its table directly, and this pass always covers the whole
            // bitmap.
            TRGB48* p = reinterpret_cast<TRGB48*>(bitmap.Scanline(row));
            for (int x = 0; x < width; ++x) {
                if (red) p[x].r = red[p[x].r];
                if (green) p[x].g = green[p[x].g];
                if (blue) p[x].b = blue[p[x].b];
            }
        },
        progress);
}

/*
 * Builds one 256-entry table from an input black, gray and white point and an output black and
 * white point, then remaps pixels through it in place. AdjustLevels clips the rectangle to the
 * bitmap, builds the table once and hands each row to IEParallelRows, which runs LevelsRow on
 * either all three colour bytes or a single one.
 */
#include "engine/processing/levels.h"

#include <algorithm>
#include <cmath>

#include "engine/base/rounding.h"
#include "engine/processing/parallel.h"

namespace {

// One row of pixels Step bytes apart: the three colour bytes, or one of them.
template <size_t Step>
void LevelsRow(uint8_t* row, int x0, int x1, const std::array<uint8_t, 256>& T, bool all, int channel) {
    // Step is bytes per pixel, 3 or 4; in 32-bit rows the fourth byte is never written.
    uint8_t* p = row + size_t(x0) * Step;
    const size_t n = size_t(x1 - x0);
    if (all) {
        for (size_t x = 0; x < n; ++x) {
            p[x * Step] = T[p[x * Step]];
            p[x * Step + 1] = T[p[x * Step + 1]];
            p[x * Step + 2] = T[p[x * Step + 2]];
        }
        return;
    }
    // channel is the byte offset within the pixel: 0 blue, 1 green, 2 red.
    for (size_t x = 0; x < n; ++x) p[x * Step + channel] = T[p[x * Step + channel]];
}

}  // namespace

std::array<uint8_t, 256> IELevelsTable(int Shadow, int MidTone, int Highlight, int OutShadow, int OutHighlight) {
    // The gray point becomes a gamma exponent: 1 at 128, up to 9.99 toward black and
    // down to 0.01 toward white.
    const double b = MidTone / 255.0;
    double m = 1.0;
    // Example: MidTone 64 gives m of about 5.48 and C of about 0.18, lifting mid-tones; MidTone
    // 192 gives m of about 0.49 and C of about 2.02, darkening them.
    if (MidTone < 128)
        m = std::min((1.0 - 2.0 * b) * 9.0 + 1.0, 9.99);
    else if (MidTone > 128)
        m = std::max(1.0 - (2.0 * b - 1.0), 0.01);
    const double C = 1.0 / m;
    std::array<uint8_t, 256> T{};
    for (int i = 0; i < 256; ++i) {
        double D = (double(i) - Shadow) / (double(Highlight) - Shadow) * 255.0;
        // Inputs below Shadow are clamped to 0 before pow. At MidTone 128 the mapping stays
        // linear, and out-of-range results are clamped only by Clamp255.
        if (MidTone != 128) D = std::pow(std::max(0.0, D) / 255.0, C) * 255.0;
        const double value = D / 255.0 * (double(OutHighlight) - OutShadow) + OutShadow;
        T[i] = ie::Clamp255(ie::Round(value));
    }
    return T;
}

void AdjustLevels(TIEBitmap& bitmap, int Shadow, int MidTone, int Highlight, int OutShadow, int OutHighlight,
                  int Channel, int left, int top, int right, int bottom, const TIEProgressEvent& progress) {
    // Equal points would make the table's divisor zero.
    if (Highlight == Shadow) return;
    const TIEPixelFormat format = bitmap.PixelFormat();
    if (format != ie24RGB && format != ie32RGB) return;
    const bool doRed = Channel == 0 || Channel == 1;
    const bool doGreen = Channel == 0 || Channel == 2;
    const bool doBlue = Channel == 0 || Channel == 3;
    if (!doRed && !doGreen && !doBlue) return;
    const int x0 = std::max(0, left), y0 = std::max(0, top);
    const int x1 = std::min(right, bitmap.Width()), y1 = std::min(bottom, bitmap.Height());
    if (x0 >= x1 || y0 >= y1) return;

    const std::array<uint8_t, 256> T = IELevelsTable(Shadow, MidTone, Highlight, OutShadow, OutHighlight);
    // Channel 0 takes the all path, so here exactly one of the three flags is set.
    const int channel = doBlue ? 0 : (doGreen ? 1 : 2);  // byte of a single channel (blue, green, red)
    const bool all = doRed && doGreen && doBlue;
    TIERowProgress rowProgress(progress, y1 - y0);
    IEParallelRows(
        y1 - y0,
        [&](int i) {
            uint8_t* row = bitmap.Scanline(y0 + i);
            if (format == ie24RGB)
                LevelsRow<3>(row, x0, x1, T, all, channel);
            else
                LevelsRow<4>(row, x0, x1, T, all, channel);
        },
        rowProgress.Active() ? std::function<void(int)>([&](int done) { rowProgress.Row(done); })
                             : std::function<void(int)>());
}

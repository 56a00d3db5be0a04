#include "processing/levels.h"

#include <algorithm>
#include <cmath>

#include "base/rounding.h"
#include "processing/parallel.h"

std::array<uint8_t, 256> IELevelsTable(int Shadow, int MidTone, int Highlight, int OutShadow, int OutHighlight) {
    // The gray point becomes a gamma exponent: 1 at 128, up to 9.99 toward black and
    // down to 0.01 toward white.
    const double b = MidTone / 255.0;
    double m = 1.0;
    if (MidTone < 128)
        m = std::min((1.0 - 2.0 * b) * 9.0 + 1.0, 9.99);
    else if (MidTone > 128)
        m = std::max(1.0 - (2.0 * b - 1.0), 0.01);
    const double C = 1.0 / m;
    std::array<uint8_t, 256> T{};
    for (int i = 0; i < 256; ++i) {
        double D = (double(i) - Shadow) / (double(Highlight) - Shadow) * 255.0;
        if (MidTone != 128) D = std::pow(std::max(0.0, D) / 255.0, C) * 255.0;
        const double value = D / 255.0 * (double(OutHighlight) - OutShadow) + OutShadow;
        T[i] = ie::Clamp255(ie::Round(value));
    }
    return T;
}

void AdjustLevels(TIEBitmap& bitmap, int Shadow, int MidTone, int Highlight, int OutShadow, int OutHighlight,
                  int Channel, int left, int top, int right, int bottom, const TIEProgressEvent& progress) {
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
    const size_t step = format == ie32RGB ? 4 : 3;
    TIERowProgress rowProgress(progress, y1 - y0);
    IEParallelRows(
        y1 - y0,
        [&](int i) {
            uint8_t* p = bitmap.Scanline(y0 + i) + size_t(x0) * step;
            uint8_t* end = p + size_t(x1 - x0) * step;
            if (doRed && doGreen && doBlue) {
                for (; p != end; p += step) {
                    p[0] = T[p[0]];
                    p[1] = T[p[1]];
                    p[2] = T[p[2]];
                }
                return;
            }
            const int c = doBlue ? 0 : (doGreen ? 1 : 2);  // byte of the one channel (blue, green, red)
            for (size_t x = 0, n = size_t(x1 - x0); x < n; ++x) p[x * step + c] = T[p[x * step + c]];
        },
        rowProgress.Active() ? std::function<void(int)>([&](int done) { rowProgress.Row(done); })
                             : std::function<void(int)>());
}

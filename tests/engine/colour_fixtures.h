#pragma once
// Small bitmaps shared by the tone and colour tests.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/effects/effect.h"
#include "engine/processing/bitmap.h"
#include "engine/processing/parallel.h"

// Every 24-bit colour once (4096 x 4096, red in the high bits of the index), or under
// the sanitizers, which make a full sweep slow, every 13th colour.
inline TIEBitmap AllColours() {
#if defined(__SANITIZE_ADDRESS__)
    constexpr uint32_t stride = 13;
#else
    constexpr uint32_t stride = 1;
#endif
    const uint32_t count = (1u << 24) / stride;
    const int width = 4096, height = int((count + width - 1) / width);
    TIEBitmap b(width, height, ie24RGB);
    TRGB* p = reinterpret_cast<TRGB*>(b.Bits());
    for (uint32_t i = 0; i < uint32_t(width) * height; ++i) {
        const uint32_t c = (i * stride) & 0xFFFFFF;
        p[i] = TRGB{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)};
    }
    return b;
}

// Deterministic noise with runs of repeated pixels and some grays, so the shortcuts for
// equal neighbours and gray pixels are exercised too.
inline TIEBitmap RandomPixels(int width, int height, uint32_t seed, TIEPixelFormat format = ie24RGB) {
    TIEBitmap b(width, height, format);
    const int step = format == ie32RGB ? 4 : 3;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int y = 0; y < height; ++y) {
        uint8_t* p = b.Scanline(y);
        for (int x = 0; x < width; ++x, p += step) {
            const uint32_t r = next();
            if (x > 0 && (r >> 29) == 0) {
                for (int c = 0; c < step; ++c) p[c] = p[c - step];  // repeat the left neighbour
                continue;
            }
            const uint32_t v = next();
            p[0] = uint8_t(v >> 8);
            const bool gray = (r & 15) == 0;
            p[1] = gray ? p[0] : uint8_t(v >> 16);
            p[2] = gray ? p[0] : uint8_t(v >> 24);
            if (step == 4) p[3] = uint8_t(r);
        }
    }
    return b;
}

// A brightness record with every control off its neutral value: exposure 12, contrast
// -30, highlights 25, shadows -40, midtones 15, gamma 1.4.
inline TIEImageEffect BrightnessRecord() {
    TIEImageEffect e(peBrightnessContrastExposure);
    e.BrightnessContrastExposure_Exposure = 12;
    e.BrightnessContrastExposure_Contrast = -30;
    e.BrightnessContrastExposure_Highlights = 25;
    e.BrightnessContrastExposure_Shadows = -40;
    e.BrightnessContrastExposure_Midtones = 15;
    e.BrightnessContrastExposure_Gamma = 1.4;
    return e;
}

// Index of the first pixel of `out` that differs from reference(pixel of `in`), or -1.
// Pixels are checked on all threads: a sweep of every colour is long otherwise.
template <typename Reference>
int64_t FirstMismatch(const TIEBitmap& in, const TIEBitmap& out, Reference&& reference) {
    const TRGB* a = reinterpret_cast<const TRGB*>(in.Bits());
    const TRGB* b = reinterpret_cast<const TRGB*>(out.Bits());
    const int64_t count = int64_t(in.Width()) * in.Height();
    std::vector<int64_t> firstOfRow(size_t(in.Height()), count);
    IEParallelRows(in.Height(), [&](int row) {
        for (int64_t i = int64_t(row) * in.Width(); i < int64_t(row + 1) * in.Width() && i < count; ++i)
            if (!(b[i] == reference(a[i]))) {
                firstOfRow[size_t(row)] = i;
                break;
            }
    });
    const int64_t first = *std::min_element(firstOfRow.begin(), firstOfRow.end());
    return first == count ? -1 : first;
}

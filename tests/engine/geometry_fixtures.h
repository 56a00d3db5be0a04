#pragma once
// Small deterministic images for the geometry and enhancement tests.
#include <cstdint>

#include "engine/processing/bitmap.h"

// Pseudo-random bytes in every pixel (and in an alpha plane when asked).
inline TIEBitmap RandomBitmap(int w, int h, TIEPixelFormat format = ie24RGB, uint32_t seed = 1, bool alpha = false) {
    TIEBitmap b(w, h, format);
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return uint8_t(seed >> 24);
    };
    for (size_t i = 0; i < b.ByteSize(); ++i) b.Bits()[i] = next();
    if (format == ie8p)
        for (TRGB& p : b.Palette()) p = TRGB{next(), next(), next()};
    if (alpha) {
        TIEBitmap& a = b.AlphaChannel();
        for (size_t i = 0; i < a.ByteSize(); ++i) a.Bits()[i] = next();
    }
    return b;
}

// A smooth picture with some structure (gradients and a bright patch), 24-bit.
inline TIEBitmap SmoothPhoto(int w, int h) {
    TIEBitmap b(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            TRGB& p = b.Pixel24(x, y);
            p.r = uint8_t(40 + 180 * x / w);
            p.g = uint8_t(30 + 150 * y / h);
            p.b = uint8_t(60 + ((x / 7 + y / 5) % 9) * 12);
            if (x > w / 3 && x < w / 2 && y > h / 4 && y < h / 2) p = TRGB{235, 240, 245};
        }
    return b;
}

// Bright, nearly neutral pixels sprinkled over a random image so the statistics have
// something to find.
inline TIEBitmap MixedPhoto(int w, int h, uint32_t seed) {
    TIEBitmap b = RandomBitmap(w, h, ie24RGB, seed);
    for (int i = 0; i < w * h; i += 3) {
        TRGB& p = b.Pixel24(i % w, i / w);
        const uint8_t base = uint8_t(200 + p.r % 40);
        p = TRGB{uint8_t(base - p.g % 12), uint8_t(base - p.b % 9), base};
    }
    return b;
}

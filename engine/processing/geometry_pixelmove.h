#pragma once
// Whole-pixel moves in any pixel format, shared by the flip and the quarter turns: a
// pixel is BitCount / 8 bytes, or one bit (most significant first) in 1-bit bitmaps.
#include <cstdint>
#include <cstring>

#include "engine/processing/bitmap.h"
#include "engine/processing/progress.h"

namespace iegeom {

inline bool GetBit(const uint8_t* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }
inline void SetBit(uint8_t* row, int x, bool on) {
    const uint8_t mask = uint8_t(0x80 >> (x & 7));
    row[x >> 3] = on ? uint8_t(row[x >> 3] | mask) : uint8_t(row[x >> 3] & ~mask);
}

// A pixel of N bytes, moved as a unit.
template <int N>
struct Bytes {
    uint8_t v[N];
};

// Calls fn(Bytes<N>{}) with N = bytes per pixel of a whole-byte format, or
// fn(bool{}) for 1-bit bitmaps. Formats of 0 bits are not handled (returns false).
template <typename Fn>
bool WithPixelType(int bitCount, Fn&& fn) {
    switch (bitCount) {
        case 1: fn(bool{}); return true;
        case 8: fn(Bytes<1>{}); return true;
        case 16: fn(Bytes<2>{}); return true;
        case 24: fn(Bytes<3>{}); return true;
        case 32: fn(Bytes<4>{}); return true;
        case 48: fn(Bytes<6>{}); return true;
        default: return false;
    }
}

// Pixel access with the pixel type chosen by WithPixelType.
template <typename P>
struct Access {
    static void Copy(const uint8_t* src, int sx, uint8_t* dst, int dx) {
        std::memcpy(dst + size_t(dx) * sizeof(P), src + size_t(sx) * sizeof(P), sizeof(P));
    }
    // Copies count pixels starting at sx to dx.
    static void Span(const uint8_t* src, int sx, uint8_t* dst, int dx, int count) {
        std::memcpy(dst + size_t(dx) * sizeof(P), src + size_t(sx) * sizeof(P), size_t(count) * sizeof(P));
    }
};
template <>
struct Access<bool> {
    static void Copy(const uint8_t* src, int sx, uint8_t* dst, int dx) { SetBit(dst, dx, GetBit(src, sx)); }
    static void Span(const uint8_t* src, int sx, uint8_t* dst, int dx, int count) {
        for (int i = 0; i < count; ++i) SetBit(dst, dx + i, GetBit(src, sx + i));
    }
};

// Turns the bitmap (and its alpha plane) by ccwTurns counter-clockwise quarter turns
// (negative = clockwise), as exact pixel moves in its own format.
void TurnQuarters(TIEBitmap& bitmap, int ccwTurns, const TIEProgressEvent& progress = {});

}  // namespace iegeom

#pragma once
// Pixel records, colours and pixel formats shared by the bitmap and the operations.
#include <cstdint>

// One 24-bit pixel as stored: blue, green, red.
struct TRGB {
    uint8_t b = 0, g = 0, r = 0;
    friend bool operator==(const TRGB&, const TRGB&) = default;
};
static_assert(sizeof(TRGB) == 3);

// One 48-bit pixel as stored: red, green, blue words.
struct TRGB48 {
    uint16_t r = 0, g = 0, b = 0;
    friend bool operator==(const TRGB48&, const TRGB48&) = default;
};
static_assert(sizeof(TRGB48) == 6);

// 0x00BBGGRR: red in the low byte.
using TColor = int32_t;
inline constexpr TColor clBackgroundDefault = -1;       // the engine's background colour
inline constexpr TColor clTransparentMarker = 0x1FFFFFFF;  // "transparent"

inline constexpr uint8_t ColorRed(TColor c) { return uint8_t(c); }
inline constexpr uint8_t ColorGreen(TColor c) { return uint8_t(c >> 8); }
inline constexpr uint8_t ColorBlue(TColor c) { return uint8_t(c >> 16); }
inline constexpr TColor MakeColor(uint8_t r, uint8_t g, uint8_t b) { return TColor(r | (g << 8) | (b << 16)); }
inline constexpr TRGB ColorToTRGB(TColor c) { return TRGB{ColorBlue(c), ColorGreen(c), ColorRed(c)}; }
inline constexpr TColor TRGBToColor(TRGB p) { return MakeColor(p.r, p.g, p.b); }

enum TIEPixelFormat : uint8_t {
    ieNull = 0,
    ie1g = 1,
    ie8p = 2,
    ie8g = 3,
    ie16g = 4,
    ie24RGB = 5,
    ie32f = 6,
    ieCMYK = 7,
    ie48RGB = 8,
    ieCIELab = 9,
    ie32RGB = 10,
};

// A set of pixel formats: bit n set for format n.
using TIEPixelFormatSet = uint16_t;
inline constexpr TIEPixelFormatSet PFSet(TIEPixelFormat f) { return TIEPixelFormatSet(1u << f); }
template <typename... F>
inline constexpr TIEPixelFormatSet PFSet(TIEPixelFormat f, F... rest) { return PFSet(f) | PFSet(rest...); }

// Bits per pixel of each format.
int IEBitsPerPixel(TIEPixelFormat f);
const char* IEPixelFormatName(TIEPixelFormat f);

#pragma once
// The numeric conventions of the processing operations: Round is to the nearest
// integer with halves to the even neighbour, Trunc drops the fraction, clamp limits
// a channel value to its range.
#include <cmath>
#include <cstdint>

namespace ie {

// Round half to even (banker's rounding), as used everywhere in the engine.
// nearbyint follows the current rounding mode, which is round-to-nearest-even.
inline int64_t Round(double x) { return static_cast<int64_t>(std::nearbyint(x)); }
inline int32_t Round32(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

// Toward zero.
inline int64_t Trunc(double x) { return static_cast<int64_t>(std::trunc(x)); }
inline int32_t Trunc32(double x) { return static_cast<int32_t>(std::trunc(x)); }

inline uint8_t Clamp255(int64_t v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<uint8_t>(v)); }
inline uint16_t Clamp65535(int64_t v) { return v < 0 ? 0 : (v > 65535 ? 65535 : static_cast<uint16_t>(v)); }

// a div b: integer division truncating toward zero (C++ already does so).
inline int64_t Div(int64_t a, int64_t b) { return a / b; }

}  // namespace ie

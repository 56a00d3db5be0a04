/*
 * Converts bitmaps between pixel formats by reading each source row into a buffer of 16-bit RGB
 * and writing that buffer out in the target's format, one row at a time on the calling thread.
 * ReadRow and WriteRow are the only places that know each format's byte layout, so any two formats
 * convert through the same intermediate. IEPreferredFormat picks a target when an operation
 * accepts only some formats. IEEnsureFormat and IEAs24RGB apply that choice through the bitmap's
 * ConvertTo, either in place or on a copy the caller owns.
 */
#include "engine/processing/pixelconvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/rounding.h"

namespace {

// The conversion goes through 16-bit RGB: an 8-bit value v becomes v * 257 and
// comes back as v * 257 >> 8 = v, so 8-bit round trips are exact.
struct Px16 {
    uint16_t r, g, b;
};

inline uint8_t To8(uint16_t v) { return uint8_t(v >> 8); }
inline uint16_t To16(uint8_t v) { return uint16_t(v * 257); }

inline uint16_t Gray16(const Px16& p) {
    // Rounded weighted sum of the three channels. Every grey target (1-bit, 8-bit, 16-bit and
    // float) goes through it, so they all agree on a pixel's brightness.
    return ie::Clamp65535(ie::Round(0.299 * p.r + 0.587 * p.g + 0.114 * p.b));
}

// sRGB <-> CIE L*a*b* (D65), stored as L 0..255 (for 0..100) and signed a, b bytes.
double SrgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double LinearToSrgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }
double LabF(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }
double LabFInv(double t) { return t * t * t > 216.0 / 24389.0 ? t * t * t : (116.0 * t - 16.0) * 27.0 / 24389.0; }
constexpr double Xn = 0.95047, Yn = 1.0, Zn = 1.08883;

// Linearises sRGB, maps it to XYZ and normalises by the D65 white. L is scaled so that 100 becomes
// 255. a and b are rounded, clamped to -128..127 and stored as two's-complement bytes, so a = -5
// is stored as 251.
void RgbToLab(const Px16& p, uint8_t out[3]) {
    double r = SrgbToLinear(p.r / 65535.0), g = SrgbToLinear(p.g / 65535.0), b = SrgbToLinear(p.b / 65535.0);
    double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    double fx = LabF(x / Xn), fy = LabF(y / Yn), fz = LabF(z / Zn);
    double L = 116.0 * fy - 16.0, A = 500.0 * (fx - fy), B = 200.0 * (fy - fz);
    out[0] = ie::Clamp255(ie::Round(L * 255.0 / 100.0));
    out[1] = uint8_t(int8_t(std::clamp<int64_t>(ie::Round(A), -128, 127)));
    out[2] = uint8_t(int8_t(std::clamp<int64_t>(ie::Round(B), -128, 127)));
}

Px16 LabToRgb(const uint8_t in[3]) {
    double L = in[0] * 100.0 / 255.0, A = int8_t(in[1]), B = int8_t(in[2]);
    double fy = (L + 16.0) / 116.0, fx = fy + A / 500.0, fz = fy - B / 200.0;
    double x = Xn * LabFInv(fx), y = Yn * LabFInv(fy), z = Zn * LabFInv(fz);
    double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    double b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    auto to16 = [](double c) { return ie::Clamp65535(ie::Round(LinearToSrgb(std::clamp(c, 0.0, 1.0)) * 65535.0)); };
    return {to16(r), to16(g), to16(b)};
}

// Fills out[0..w-1] with the row as 16-bit RGB, so out must already hold at least Width() entries.
// A format not listed here yields black (all zero).
void ReadRow(const TIEBitmap& bmp, int y, std::vector<Px16>& out) {
    const int w = bmp.Width();
    const uint8_t* s = bmp.Scanline(y);
    for (int x = 0; x < w; ++x) {
        Px16 p{};
        switch (bmp.PixelFormat()) {
            case ie1g: {
                // Bits are packed most significant first: pixel 9 is bit 0x40 of byte 1.
                uint16_t v = (s[x >> 3] & (0x80 >> (x & 7))) ? 65535 : 0;
                p = {v, v, v};
                break;
            }
            case ie8p: {
                const TRGB& c = bmp.Palette()[s[x]];
                p = {To16(c.r), To16(c.g), To16(c.b)};
                break;
            }
            case ie8g: {
                uint16_t v = To16(s[x]);
                p = {v, v, v};
                break;
            }
            case ie16g: {
                uint16_t v;
                std::memcpy(&v, s + 2 * x, 2);
                p = {v, v, v};
                break;
            }
            case ie24RGB: p = {To16(s[3 * x + 2]), To16(s[3 * x + 1]), To16(s[3 * x])}; break;
            case ie32RGB: p = {To16(s[4 * x + 2]), To16(s[4 * x + 1]), To16(s[4 * x])}; break;
            case ie32f: {
                float f;
                std::memcpy(&f, s + 4 * x, 4);
                uint16_t v = ie::Clamp65535(ie::Round(std::clamp(double(f), 0.0, 1.0) * 65535.0));
                p = {v, v, v};
                break;
            }
            case ieCMYK: {
                const uint8_t* q = s + 4 * x;
                // Each channel is 255 minus its ink plus black, floored at 0: C 100 with K 200
                // gives 0.
                int k = q[3];
                p = {To16(uint8_t(255 - std::min(255, q[0] + k))), To16(uint8_t(255 - std::min(255, q[1] + k))),
                     To16(uint8_t(255 - std::min(255, q[2] + k)))};
                break;
            }
            case ie48RGB: std::memcpy(&p, s + 6 * x, 6); break;
            case ieCIELab: p = LabToRgb(s + 3 * x); break;
            default: break;
        }
        out[x] = p;
    }
}

// Keeps the top 3 bits of red and green and the top 2 of blue: red 0xFF, green 0x40 and blue 0x80
// give 0xE0 | 0x08 | 0x02 = 0xEA.
uint8_t NearestPaletteIndex(const Px16& p) {
    // The 3-3-2 palette built by WriteRow for ie8p targets.
    return uint8_t((To8(p.r) & 0xE0) | ((To8(p.g) & 0xE0) >> 3) | (To8(p.b) >> 6));
}

// 16-bit channels are truncated to 8 bits. A format not listed here leaves the row's bytes as they
// were.
void WriteRow(TIEBitmap& bmp, int y, const std::vector<Px16>& in) {
    const int w = bmp.Width();
    uint8_t* d = bmp.Scanline(y);
    for (int x = 0; x < w; ++x) {
        const Px16& p = in[x];
        switch (bmp.PixelFormat()) {
            case ie1g:
                // Only this pixel's bit changes, so the neighbours sharing the byte keep their
                // values. A grey of 32768 or above becomes white.
                if (Gray16(p) >= 32768)
                    d[x >> 3] |= uint8_t(0x80 >> (x & 7));
                else
                    d[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
                break;
            case ie8p: d[x] = NearestPaletteIndex(p); break;
            case ie8g: d[x] = To8(Gray16(p)); break;
            case ie16g: {
                uint16_t v = Gray16(p);
                std::memcpy(d + 2 * x, &v, 2);
                break;
            }
            case ie24RGB:
                d[3 * x] = To8(p.b);
                d[3 * x + 1] = To8(p.g);
                d[3 * x + 2] = To8(p.r);
                break;
            case ie32RGB:
                d[4 * x] = To8(p.b);
                d[4 * x + 1] = To8(p.g);
                d[4 * x + 2] = To8(p.r);
                d[4 * x + 3] = 255;
                break;
            case ie32f: {
                float f = float(Gray16(p) / 65535.0);
                std::memcpy(d + 4 * x, &f, 4);
                break;
            }
            case ieCMYK: {
                int c = 255 - To8(p.r), m = 255 - To8(p.g), ye = 255 - To8(p.b);
                // Black takes the ink that all three share. Grey (100, 100, 100) gives c = m = y =
                // 0 and k 155. Orange (255, 128, 0) gives c 0, m 127, y 255 and k 0.
                int k = std::min({c, m, ye});
                d[4 * x] = uint8_t(c - k);
                d[4 * x + 1] = uint8_t(m - k);
                d[4 * x + 2] = uint8_t(ye - k);
                d[4 * x + 3] = uint8_t(k);
                break;
            }
            case ie48RGB: std::memcpy(d + 6 * x, &p, 6); break;
            case ieCIELab: RgbToLab(p, d + 3 * x); break;
            default: break;
        }
    }
}

}  // namespace

// Rows pass one at a time through a single reused buffer sized to the source width. WriteRow reads
// as many entries as target is wide, so the two bitmaps must be the same size.
void IEConvertPixels(const TIEBitmap& source, TIEBitmap& target) {
    if (target.PixelFormat() == ie8p) {
        auto& pal = target.Palette();
        for (int i = 0; i < 256; ++i) {
            uint8_t r = uint8_t(i & 0xE0), g = uint8_t((i << 3) & 0xE0), b = uint8_t((i << 6) & 0xC0);
            // Each field is widened by repeating its bits: red bits 101 become 0xB6 (10110110) and
            // blue bits 11 become 0xFF, so index 255 is white.
            pal[i] = TRGB{uint8_t(b | b >> 2 | b >> 4 | b >> 6), uint8_t(g | g >> 3 | g >> 6), uint8_t(r | r >> 3 | r >> 6)};
        }
    }
    std::vector<Px16> row(size_t(std::max(source.Width(), 0)));
    for (int y = 0; y < source.Height(); ++y) {
        ReadRow(source, y, row);
        WriteRow(target, y, row);
    }
}

TIEPixelFormat IEPreferredFormat(TIEPixelFormat current, TIEPixelFormatSet accepted) {
    if (accepted == 0 || (accepted & PFSet(current))) return current;
    static const std::vector<TIEPixelFormat> prefs[] = {
        /* ieNull  */ {},
        /* ie1g    */ {ie8g, ie16g, ie32f, ie24RGB},
        /* ie8p    */ {ie24RGB, ieCMYK, ie48RGB, ieCIELab},
        /* ie8g    */ {ie16g, ie32f, ie24RGB, ieCMYK, ie48RGB},
        /* ie16g   */ {ie32f, ie8g, ie48RGB, ie24RGB, ieCMYK},
        /* ie24RGB */ {ieCMYK, ieCIELab, ie48RGB, ie8p, ie16g, ie8g},
        /* ie32f   */ {ie16g, ie8g, ie24RGB, ie48RGB, ieCIELab},
        /* ieCMYK  */ {ie24RGB, ie48RGB, ieCIELab, ie8g},
        /* ie48RGB */ {ie24RGB, ieCMYK, ieCIELab, ie16g},
        /* ieCIELab*/ {ie24RGB, ieCMYK, ie48RGB, ie8g},
        /* ie32RGB */ {ie24RGB, ieCMYK, ie48RGB, ie8g},
    };
    // Example: current ie8p with ie8g and ie48RGB accepted walks ie24RGB, ieCMYK and ie48RGB, and
    // returns ie48RGB. Current ie1g with only ieCMYK accepted finds nothing in its list, falls
    // through to the scan below and gets ieCMYK.
    if (current <= ie32RGB)
        for (TIEPixelFormat f : prefs[current])
            if (accepted & PFSet(f)) return f;
    for (int f = ie32RGB; f >= ieNull; --f)
        if (accepted & PFSet(TIEPixelFormat(f))) return TIEPixelFormat(f);
    return current;
}

void IEEnsureFormat(TIEBitmap& bitmap, TIEPixelFormatSet accepted) {
    TIEPixelFormat target = IEPreferredFormat(bitmap.PixelFormat(), accepted);
    if (target != bitmap.PixelFormat()) bitmap.ConvertTo(target);
}

// The result refers either to bitmap or to scratch, so it stays valid only while both live.
// Whatever scratch held before is replaced.
const TIEBitmap& IEAs24RGB(const TIEBitmap& bitmap, TIEBitmap& scratch) {
    if (bitmap.PixelFormat() == ie24RGB) return bitmap;
    scratch = bitmap;
    scratch.ConvertTo(ie24RGB);
    return scratch;
}

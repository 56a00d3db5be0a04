// Netpbm images (PBM, PGM, PPM: P1 to P6) read here rather than through ImageMagick,
// whose system policy caps images far below the program's own size limit. The header
// is read and the size checked before any pixel memory is allocated.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"

namespace ieio {

namespace {

class TPNMReader {
public:
    explicit TPNMReader(const Bytes& d) : fData(d) {}

    // A decimal header number after white space and comments; beyond 2^40 it stays
    // at 2^40 (more than any limit) and Text() keeps its digits.
    int64_t Number(const char* what) {
        SkipSpace();
        int64_t v = 0;
        fText.clear();
        while (fPos < fData.size() && std::isdigit(fData[fPos])) {
            fText += char(fData[fPos]);
            v = std::min<int64_t>(int64_t(1) << 40, v * 10 + (fData[fPos++] - '0'));
        }
        if (fText.empty()) throw EIEException(std::string("PNM: the header has no ") + what);
        return v;
    }
    const std::string& Text() const { return fText; }
    // The one white-space character between the header and binary data.
    void EndOfHeader() {
        if (fPos >= fData.size() || !std::isspace(fData[fPos])) throw EIEException("PNM: the header does not end");
        ++fPos;
    }
    size_t Remaining() const { return fData.size() - fPos; }
    const uint8_t* Here() const { return fData.data() + fPos; }
    // A plain (ASCII) sample; P1 bits may touch each other.
    int64_t PlainSample(bool bit) {
        SkipSpace();
        if (fPos >= fData.size()) throw EIEException("PNM: the file ends before the image data does");
        if (bit) {
            const uint8_t c = fData[fPos++];
            if (c != '0' && c != '1') throw EIEException("PNM: a pixel is not 0 or 1");
            return c == '1';
        }
        return Number("sample");
    }

private:
    void SkipSpace() {
        while (fPos < fData.size()) {
            if (std::isspace(fData[fPos])) ++fPos;
            else if (fData[fPos] == '#') while (fPos < fData.size() && fData[fPos] != '\n') ++fPos;
            else break;
        }
    }
    const Bytes& fData;
    size_t fPos = 2;
    std::string fText;
};

uint8_t Scale(int64_t v, int64_t maxval) { return uint8_t((std::min(v, maxval) * 255 + maxval / 2) / maxval); }

}  // namespace

void LoadPNM(const Bytes& d, TIEBitmap& bitmap, TIOParams& params) {
    if (d.size() < 3 || d[0] != 'P' || d[1] < '1' || d[1] > '6') throw EIEException("PNM: not a Netpbm image");
    const int kind = d[1] - '0';
    const bool bits = kind == 1 || kind == 4, plain = kind <= 3;
    const int channels = kind == 3 || kind == 6 ? 3 : 1;
    TPNMReader r(d);
    const int64_t w = r.Number("width");
    const std::string wText = r.Text();
    const int64_t h = r.Number("height");
    if (w > kMaxImageSide || h > kMaxImageSide) throw EIEImageTooLarge(IETooLargeDetail(wText, r.Text()));
    const int64_t maxval = bits ? 1 : r.Number("maximum value");
    if (maxval <= 0 || maxval > 65535) throw EIEException("PNM: the maximum value " + std::to_string(maxval) + " is out of range");
    CheckDimensions(w, h);
    if (!plain) {
        r.EndOfHeader();
        const size_t bytes = bits ? size_t((w + 7) / 8) * size_t(h) : size_t(w) * size_t(h) * channels * (maxval > 255 ? 2 : 1);
        if (r.Remaining() < bytes) throw EIEException("PNM: the file ends before the image data does");
    }
    bitmap.Allocate(int(w), int(h), ie24RGB);
    const uint8_t* s = plain ? nullptr : r.Here();
    const bool wide = maxval > 255;
    for (int64_t y = 0; y < h; ++y) {
        uint8_t* out = bitmap.Scanline(int(y));
        for (int64_t x = 0; x < w; ++x) {
            uint8_t c[3];
            if (bits) {
                // 1 is black.
                const int64_t v = plain ? r.PlainSample(true) : (s[x / 8] >> (7 - x % 8)) & 1;
                c[0] = v ? 0 : 255;
            } else {
                for (int k = 0; k < channels; ++k) {
                    int64_t v;
                    if (plain) {
                        v = r.PlainSample(false);
                    } else {
                        v = wide ? (s[0] << 8 | s[1]) : s[0];
                        s += wide ? 2 : 1;
                    }
                    c[k] = Scale(v, maxval);
                }
            }
            if (channels == 1) c[1] = c[2] = c[0];
            out[x * 3] = c[2], out[x * 3 + 1] = c[1], out[x * 3 + 2] = c[0];
        }
        if (bits && !plain) s += (w + 7) / 8;
    }
    params.OriginalWidth = int(w);
    params.OriginalHeight = int(h);
    params.BitsPerSample = bits ? 1 : wide ? 16 : 8;
    params.SamplesPerPixel = channels;
}

}  // namespace ieio

// WebP through libwebp: a still image, or the first frame of an animation as it shows
// on the canvas, read as 8-bit BGR with the alpha plane when the file has one. The
// size is checked from the header before any pixel memory is allocated. The ICCP, EXIF
// and XMP chunks are read beside the decoder (iccio.cpp, Exiv2).
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <new>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"

namespace ieio {

namespace {

// libwebp reports a status code only; this is what each one means for the file.
std::string StatusWords(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_NOT_ENOUGH_DATA: return "the file ends before its image data does";
        case VP8_STATUS_BITSTREAM_ERROR: return "the image data is corrupt";
        case VP8_STATUS_UNSUPPORTED_FEATURE: return "it uses a feature the decoder does not support";
        case VP8_STATUS_INVALID_PARAM: return "the header is invalid";
        default: return "the image data cannot be decoded";
    }
}

[[noreturn]] void Fail(const std::string& words) { throw EIEException("WebP: " + words); }

void Check(VP8StatusCode status) {
    if (status == VP8_STATUS_OK) return;
    if (status == VP8_STATUS_OUT_OF_MEMORY) throw std::bad_alloc();
    Fail(StatusWords(status));
}

// Splits BGRA rows into the bitmap and its alpha plane.
void FromBGRA(const uint8_t* bgra, size_t stride, int w, int h, TIEBitmap& bitmap) {
    bitmap.Allocate(w, h, ie24RGB);
    TIEBitmap& a = bitmap.AlphaChannel();
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = bgra + size_t(y) * stride;
        uint8_t* d = bitmap.Scanline(y);
        uint8_t* da = a.Scanline(y);
        for (int x = 0; x < w; ++x, s += 4, d += 3) {
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
            da[x] = s[3];
        }
    }
}

struct TAnimDecoderFree {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// The first frame of an animation, composed on its canvas.
void LoadFirstFrame(const Bytes& data, TIEBitmap& bitmap) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) Fail("the decoder cannot start");
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData bytes{data.data(), data.size()};
    std::unique_ptr<WebPAnimDecoder, TAnimDecoderFree> decoder(WebPAnimDecoderNew(&bytes, &options));
    if (!decoder) Fail("the animation's chunks are damaged");
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) Fail("the animation's chunks are damaged");
    CheckDimensions(info.canvas_width, info.canvas_height);
    uint8_t* frame = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || !frame) Fail("the first frame cannot be decoded");
    FromBGRA(frame, size_t(info.canvas_width) * 4, int(info.canvas_width), int(info.canvas_height), bitmap);
}

}  // namespace

void LoadWebP(const Bytes& data, TIEBitmap& bitmap, TIOParams& params) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) Fail("the decoder cannot start");
    // The header alone: size, alpha, animation.
    Check(WebPGetFeatures(data.data(), data.size(), &config.input));
    const int w = config.input.width, h = config.input.height;
    CheckDimensions(w, h);
    const bool alpha = config.input.has_alpha;
    if (config.input.has_animation) {
        LoadFirstFrame(data, bitmap);
        if (!alpha) bitmap.RemoveAlphaChannel();
    } else if (alpha) {
        // Decoded into a BGRA buffer of our own, then split.
        Bytes bgra(size_t(w) * h * 4);
        config.output.colorspace = MODE_BGRA;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = bgra.data();
        config.output.u.RGBA.stride = w * 4;
        config.output.u.RGBA.size = bgra.size();
        Check(WebPDecode(data.data(), data.size(), &config));
        FromBGRA(bgra.data(), size_t(w) * 4, w, h, bitmap);
    } else {
        // Straight into the bitmap's rows.
        TIEBitmap decoded(w, h, ie24RGB);
        config.output.colorspace = MODE_BGR;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = decoded.Bits();
        config.output.u.RGBA.stride = int(decoded.RowLen());
        config.output.u.RGBA.size = decoded.RowLen() * size_t(h);
        Check(WebPDecode(data.data(), data.size(), &config));
        bitmap.SwapImage(decoded);
    }
    params.OriginalWidth = bitmap.Width();
    params.OriginalHeight = bitmap.Height();
    params.BitsPerSample = 8;
    params.SamplesPerPixel = alpha ? 4 : 3;
}

}  // namespace ieio

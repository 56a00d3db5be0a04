// Writing AVIF (AV1, libheif's aom encoder) and HEIC (HEVC, its x265 encoder): the
// 24-bit bitmap and its alpha plane at 8 bits a sample, or at 10 with each value v
// scaled to (v * 1023 + 127) / 255; the photo's colour profile, EXIF and XMP go in as
// the container's own items. Lossless output is coded 4:4:4 at 8 bits in RGB (the
// identity matrix, no YCbCr), so that the pixels come back exactly.
#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"
#include "engine/processing/parallel.h"

namespace ieio {

namespace {

struct TContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct TEncoderFree {
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
struct TImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct THandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct TOptionsFree {
    void operator()(heif_encoding_options* o) const { heif_encoding_options_free(o); }
};
struct TNclxFree {
    void operator()(heif_color_profile_nclx* n) const { heif_nclx_color_profile_free(n); }
};

void Check(const heif_error& e, const std::string& format, const char* doing) {
    if (e.code == heif_error_Ok) return;
    const std::string said = e.message && *e.message ? e.message : "the encoder failed";
    throw EIEException(format + ": " + doing + ": " + said);
}

// x265's presets from the fastest to the slowest; speed 9 is the first.
const char* const kX265Presets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                    "medium",    "slow",      "slower",   "veryslow", "placebo"};

// The file's bytes as libheif hands them over.
heif_error Collect(heif_context*, const void* data, size_t size, void* userdata) {
    auto* out = static_cast<std::vector<uint8_t>*>(userdata);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// The bitmap as libheif's interleaved RGB(A) plane at `depth` bits.
void FillImage(heif_image* image, const TIEBitmap& bitmap, int depth) {
    const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
    const int w = bitmap.Width(), h = bitmap.Height();
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    if (!plane) throw EIEException("Cannot make the image plane");
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bitmap.Scanline(y);
        const uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
        uint8_t* dst = plane + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x, src += 3) {
            const uint8_t v[4] = {src[2], src[1], src[0], a ? a[x] : uint8_t(255)};
            for (int c = 0; c < channels; ++c) {
                if (depth == 8) {
                    *dst++ = v[c];
                } else {
                    const unsigned deep = (unsigned(v[c]) * 1023 + 127) / 255;
                    *dst++ = uint8_t(deep >> 8);  // big-endian 16-bit samples
                    *dst++ = uint8_t(deep & 0xFF);
                }
            }
        }
    }
}

// The bitmap as planes of 4:4:4 "YCbCr" holding green, blue and red themselves (the
// identity matrix of RGB coding) at 8 bits, with the alpha plane: what a lossless
// encoder then keeps is the pixels exactly. Handed over as interleaved RGB, libheif's
// own conversion would round some samples by one.
void FillPlanesGBR(heif_image* image, const TIEBitmap& bitmap) {
    const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
    const int w = bitmap.Width(), h = bitmap.Height();
    int sy = 0, su = 0, sv = 0, sa = 0;
    uint8_t* py = heif_image_get_plane(image, heif_channel_Y, &sy);
    uint8_t* pu = heif_image_get_plane(image, heif_channel_Cb, &su);
    uint8_t* pv = heif_image_get_plane(image, heif_channel_Cr, &sv);
    uint8_t* pa = alpha ? heif_image_get_plane(image, heif_channel_Alpha, &sa) : nullptr;
    if (!py || !pu || !pv || (alpha && !pa)) throw EIEException("Cannot make the image planes");
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bitmap.Scanline(y);
        for (int x = 0; x < w; ++x) {
            py[size_t(y) * sy + x] = src[x * 3 + 1];  // G
            pu[size_t(y) * su + x] = src[x * 3];      // B
            pv[size_t(y) * sv + x] = src[x * 3 + 2];  // R
        }
        if (pa) std::copy_n(alpha->Scanline(y), w, pa + size_t(y) * sa);
    }
}

}  // namespace

void SaveHEIF(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params, bool av1) {
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
    const std::string format = av1 ? "AVIF" : "HEIC";
    const int quality = std::clamp(av1 ? params.AVIF_Quality : params.HEIC_Quality, 0, 100);
    const int speed = std::clamp(av1 ? params.AVIF_Speed : params.HEIC_Speed, 0, 9);
    const bool lossless = av1 ? params.AVIF_Lossless : params.HEIC_Lossless;
    // Lossless output keeps the bitmap's own 8 bits: 10 would only add size. An AVIF
    // with alpha is 8-bit too: libheif 1.15 has aom code the alpha plane as an image of
    // its own at the colour's depth, which aom refuses at 10 bits.
    const bool alpha = bitmap.AlphaChannelIfAny() != nullptr;
    const int depth =
        !lossless && !(av1 && alpha) && (av1 ? params.AVIF_BitDepth : params.HEIC_BitDepth) > 8 ? 10 : 8;

    std::unique_ptr<heif_context, TContextFree> context(heif_context_alloc());
    if (!context) throw EIEException("Cannot start the " + format + " codec");
    heif_encoder* found = nullptr;
    const heif_error noEncoder = heif_context_get_encoder_for_format(
        context.get(), av1 ? heif_compression_AV1 : heif_compression_HEVC, &found);
    if (noEncoder.code != heif_error_Ok || !found)
        throw EIEException(format + ": this system's libheif has no " + (av1 ? "AV1" : "HEVC") + " encoder");
    std::unique_ptr<heif_encoder, TEncoderFree> encoder(found);
    Check(heif_encoder_set_lossless(encoder.get(), lossless ? 1 : 0), format, "lossless");
    if (!lossless) Check(heif_encoder_set_lossy_quality(encoder.get(), quality), format, "quality");
    if (lossless) {
        Check(heif_encoder_set_parameter_string(encoder.get(), "chroma", "444"), format, "chroma");
    } else if (av1 && depth == 10) {
        // libheif 1.15 asks aom for AV1's professional profile at 10 bits, and aom then
        // aborts the process on anything but 4:2:2 chroma: 4:2:2 it is.
        Check(heif_encoder_set_parameter_string(encoder.get(), "chroma", "422"), format, "chroma");
    }
    const int threads = std::clamp(IEThreadCount(), 1, 16);
    if (av1) {
        Check(heif_encoder_set_parameter_integer(encoder.get(), "speed", speed), format, "speed");
        Check(heif_encoder_set_parameter_integer(encoder.get(), "threads", threads), format, "threads");
    } else {
        Check(heif_encoder_set_parameter_string(encoder.get(), "preset", kX265Presets[9 - speed]), format, "speed");
        // x265's own thread pool, as large as the engine may use (unknown names are ignored).
        heif_encoder_set_parameter_string(encoder.get(), "x265:pools", std::to_string(threads).c_str());
    }

    const int w = bitmap.Width(), h = bitmap.Height();
    heif_image* made = nullptr;
    std::unique_ptr<heif_image, TImageFree> image;
    std::unique_ptr<heif_color_profile_nclx, TNclxFree> nclx;
    if (lossless) {
        Check(heif_image_create(w, h, heif_colorspace_YCbCr, heif_chroma_444, &made), format, "image");
        image.reset(made);
        for (const heif_channel c : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr})
            Check(heif_image_add_plane(image.get(), c, w, h, 8), format, "image");
        if (alpha) Check(heif_image_add_plane(image.get(), heif_channel_Alpha, w, h, 8), format, "image");
        FillPlanesGBR(image.get(), bitmap);
        nclx.reset(heif_nclx_color_profile_alloc());
        nclx->matrix_coefficients = heif_matrix_coefficients_RGB_GBR;
        nclx->full_range_flag = 1;
        Check(heif_image_set_nclx_color_profile(image.get(), nclx.get()), format, "colour coding");
    } else {
        const heif_chroma chroma = depth == 8 ? (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB)
                                              : (alpha ? heif_chroma_interleaved_RRGGBBAA_BE : heif_chroma_interleaved_RRGGBB_BE);
        Check(heif_image_create(w, h, heif_colorspace_RGB, chroma, &made), format, "image");
        image.reset(made);
        Check(heif_image_add_plane(image.get(), heif_channel_interleaved, w, h, depth), format, "image");
        FillImage(image.get(), bitmap, depth);
    }
    if (!params.ICC_Profile.empty())
        Check(heif_image_set_raw_color_profile(image.get(), "prof", params.ICC_Profile.data(), params.ICC_Profile.size()),
              format, "colour profile");

    std::unique_ptr<heif_encoding_options, TOptionsFree> options(heif_encoding_options_alloc());
    if (lossless) {
        // The identity matrix is said beside the ICC profile, so readers take the
        // planes as green, blue and red.
        options->save_two_colr_boxes_when_ICC_and_nclx_available = 1;
    } else {
        // Lossy output is coded as full-range YCbCr with the BT.601 matrix.
        nclx.reset(heif_nclx_color_profile_alloc());
        nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
        nclx->full_range_flag = 1;
    }
    options->output_nclx_profile = nclx.get();
    heif_image_handle* encoded = nullptr;
    Check(heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), &encoded), format, "encoding");
    std::unique_ptr<heif_image_handle, THandleFree> handle(encoded);

    const std::vector<uint8_t> exif = ExportEXIFBlock(params, bitmap.Width(), bitmap.Height());
    if (!exif.empty())
        Check(heif_context_add_exif_metadata(context.get(), handle.get(), exif.data(), int(exif.size())), format, "EXIF");
    const std::string xmp = ExportXMPPacket(params);
    if (!xmp.empty())
        Check(heif_context_add_XMP_metadata(context.get(), handle.get(), xmp.data(), int(xmp.size())), format, "XMP");

    std::vector<uint8_t> file;
    heif_writer writer{1, &Collect};
    Check(heif_context_write(context.get(), &writer, &file), format, "writing");
    WriteWholeFile(path, file.data(), file.size());
}

}  // namespace ieio

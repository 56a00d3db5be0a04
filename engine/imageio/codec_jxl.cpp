// JPEG XL through libjxl: the first frame, turned upright by the image's orientation
// when the record asks for upright pixels (libjxl applies it unless told to keep it),
// read as 8-bit BGR, with the alpha plane when the image has one. The Exif and XMP
// boxes (compressed ones too) go to the record.
#include <jxl/decode.h>
#include <jxl/decode_cxx.h>

#include <cstring>
#include <vector>

#include "engine/color/iccprofile.h"
#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"

namespace ieio {

namespace {

[[noreturn]] void Fail(const std::string& words) { throw EIEException("JPEG XL: " + words); }

// A metadata box being read: libjxl fills the buffer and says when it needs more.
struct TBox {
    std::string type;
    std::vector<uint8_t> bytes;
    bool active = false;
};

void GrowBox(JxlDecoder* dec, TBox& box) {
    const size_t left = JxlDecoderReleaseBoxBuffer(dec);
    const size_t used = box.bytes.size() - left;
    if (box.bytes.size() * 2 > kMaxMetadataBytes) Fail("a metadata box is too large");
    box.bytes.resize(box.bytes.size() * 2);
    JxlDecoderSetBoxBuffer(dec, box.bytes.data() + used, box.bytes.size() - used);
}

void FinishBox(JxlDecoder* dec, TBox& box, std::vector<uint8_t>& exif, std::string& xmp) {
    if (!box.active) return;
    box.active = false;
    box.bytes.resize(box.bytes.size() - JxlDecoderReleaseBoxBuffer(dec));
    if (box.type == "Exif" && exif.empty() && box.bytes.size() > 4) {
        // The box starts with the offset of the TIFF header after its first four bytes.
        const auto& b = box.bytes;
        const size_t skip = 4 + (size_t(b[0]) << 24 | size_t(b[1]) << 16 | size_t(b[2]) << 8 | b[3]);
        if (skip < b.size()) exif.assign(b.begin() + std::ptrdiff_t(skip), b.end());
    } else if (box.type == "xml " && xmp.empty()) {
        xmp.assign(box.bytes.begin(), box.bytes.end());
    }
}

}  // namespace

namespace {

// The ICC profile the pixels come in: the one the file carries. A colour space named
// by the file's own code points is sRGB unless it says otherwise; the others are
// described by the profile libjxl makes of them.
void ReadJXLProfile(const JxlDecoder* dec, TIOParams& params) {
    JxlColorEncoding encoding{};
    if (JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) == JXL_DEC_SUCCESS &&
        encoding.color_space == JXL_COLOR_SPACE_RGB && encoding.white_point == JXL_WHITE_POINT_D65 &&
        encoding.primaries == JXL_PRIMARIES_SRGB && encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB)
        return;  // sRGB: untagged, as any photo in sRGB
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS || size == 0 ||
        size > iecolor::kMaxProfileBytes)
        return;
    std::vector<uint8_t> bytes(size);
    if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, bytes.data(), size) != JXL_DEC_SUCCESS)
        return;
    KeepProfile(params, std::move(bytes));
}

}  // namespace

void LoadJXL(const Bytes& data, TIEBitmap& bitmap, TIOParams& params) {
    JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    JxlDecoder* dec = decoder.get();
    if (!dec) throw EIEException("Cannot start the JPEG XL codec");
    if (JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE | JXL_DEC_BOX) != JXL_DEC_SUCCESS)
        throw EIEException("Cannot start the JPEG XL codec");
    JxlDecoderSetKeepOrientation(dec, params.EnableAdjustOrientation ? JXL_FALSE : JXL_TRUE);
    JxlDecoderSetDecompressBoxes(dec, JXL_TRUE);
    // The input is left open: at its end libjxl asks for more, which is how a cut file
    // shows (a closed input makes it fail with a line of its own on stderr).
    JxlDecoderSetInput(dec, data.data(), data.size());

    JxlBasicInfo info{};
    bool haveInfo = false, haveImage = false;
    JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    std::vector<uint8_t> pixels;
    TBox box;
    std::vector<uint8_t> exif;
    std::string xmp;
    for (bool done = false; !done;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
        switch (status) {
            case JXL_DEC_ERROR: Fail(haveInfo ? "the image data is invalid" : "the header is invalid");
            case JXL_DEC_NEED_MORE_INPUT:
                // Boxes after the image (metadata at the end) are no part of the picture.
                if (haveImage) {
                    done = true;
                    break;
                }
                Fail(haveInfo ? "the file ends within its image data" : "the file ends within its header");
            case JXL_DEC_BASIC_INFO: {
                if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS) Fail("the header is invalid");
                // The upright size when libjxl turns the image, the stored one otherwise.
                CheckDimensions(info.xsize, info.ysize);
                haveInfo = true;
                format.num_channels = info.alpha_bits > 0 ? 4 : 3;
                break;
            }
            case JXL_DEC_COLOR_ENCODING: ReadJXLProfile(dec, params); break;
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
                if (haveImage) {  // a later frame of an animation: the first is the picture
                    done = true;
                    break;
                }
                size_t size = 0;
                if (JxlDecoderImageOutBufferSize(dec, &format, &size) != JXL_DEC_SUCCESS)
                    Fail("the image data is invalid");
                pixels.resize(size);
                if (JxlDecoderSetImageOutBuffer(dec, &format, pixels.data(), pixels.size()) != JXL_DEC_SUCCESS)
                    Fail("the image data is invalid");
                break;
            }
            case JXL_DEC_FULL_IMAGE: haveImage = true; break;
            case JXL_DEC_BOX: {
                FinishBox(dec, box, exif, xmp);
                JxlBoxType type;
                if (JxlDecoderGetBoxType(dec, type, JXL_TRUE) != JXL_DEC_SUCCESS) break;
                box.type.assign(type, 4);
                if (box.type == "Exif" || box.type == "xml ") {
                    box.bytes.assign(4096, 0);
                    box.active = true;
                    JxlDecoderSetBoxBuffer(dec, box.bytes.data(), box.bytes.size());
                }
                break;
            }
            case JXL_DEC_BOX_NEED_MORE_OUTPUT: GrowBox(dec, box); break;
            case JXL_DEC_SUCCESS: done = true; break;
            default: break;
        }
    }
    FinishBox(dec, box, exif, xmp);
    if (!haveImage) Fail("the file holds no image");

    const int w = int(info.xsize), h = int(info.ysize);
    const size_t channels = format.num_channels;
    if (pixels.size() < size_t(w) * h * channels) Fail("the image data is invalid");
    bitmap.Allocate(w, h, ie24RGB);
    TIEBitmap* a = channels == 4 ? &bitmap.AlphaChannel() : nullptr;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = pixels.data() + size_t(y) * w * channels;
        uint8_t* dst = bitmap.Scanline(y);
        uint8_t* da = a ? a->Scanline(y) : nullptr;
        for (int x = 0; x < w; ++x, src += channels, dst += 3) {
            dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
            if (da) da[x] = src[3];
        }
    }
    ReadEmbeddedMetadata(exif, xmp, params);
    // As the image presents itself (turned when libjxl turned it), like HEIF's.
    params.OriginalWidth = w;
    params.OriginalHeight = h;
    params.BitsPerSample = int(info.bits_per_sample);
    params.SamplesPerPixel = int(channels);
}

}  // namespace ieio

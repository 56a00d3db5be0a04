// libbrisca-jxl.so: JPEG XL through libjxl, behind the C interface of jxl_module.h.
// The first frame, turned upright by the image's orientation when asked (libjxl
// applies it unless told to keep it), read as 8-bit BGR, with the alpha plane when the
// image has one. The Exif and XMP boxes (compressed ones too) and the colour profile
// go back to the engine.
//
// Written: the BGR rows and the alpha plane at 8 bits a sample, in the file container
// with the colour profile (sRGB by its code points when there is none) and the EXIF
// and XMP in "Exif" and "xml " boxes. Lossy output is coded at the distance the quality
// gives, as cjxl maps its quality. The file's bytes go to the engine, which writes the
// file.
#include "engine/modules/jxl_module.h"

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/encode.h>
#include <jxl/encode_cxx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The reasons a file fails, caught at the interface.
struct EJxlFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct EJxlTooLarge {};

[[noreturn]] void Fail(const std::string& words) { throw EJxlFailure("JPEG XL: " + words); }

// A metadata box being read: libjxl fills the buffer and says when it needs more.
struct TBox {
    std::string type;
    std::vector<uint8_t> bytes;
    bool active = false;
};

void GrowBox(JxlDecoder* dec, TBox& box, size_t most) {
    const size_t left = JxlDecoderReleaseBoxBuffer(dec);
    const size_t used = box.bytes.size() - left;
    if (box.bytes.size() * 2 > most) Fail("a metadata box is too large");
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

// The ICC profile the pixels come in: the one the file carries. A colour space named
// by the file's own code points is sRGB unless it says otherwise; the others are
// described by the profile libjxl makes of them.
void ReadJXLProfile(const JxlDecoder* dec, TBriscaJxlLoad& load) {
    JxlColorEncoding encoding{};
    if (JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) == JXL_DEC_SUCCESS &&
        encoding.color_space == JXL_COLOR_SPACE_RGB && encoding.white_point == JXL_WHITE_POINT_D65 &&
        encoding.primaries == JXL_PRIMARIES_SRGB && encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB)
        return;  // sRGB: untagged, as any photo in sRGB
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS || size == 0 ||
        size > load.maxProfileBytes)
        return;
    std::vector<uint8_t> bytes(size);
    if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, bytes.data(), size) != JXL_DEC_SUCCESS)
        return;
    load.found(load.context, BRISCA_FOUND_PROFILE, bytes.data(), bytes.size());
}

void Load(TBriscaJxlLoad& load) {
    JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    JxlDecoder* dec = decoder.get();
    if (!dec) throw EJxlFailure("Cannot start the JPEG XL codec");
    if (JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE | JXL_DEC_BOX) != JXL_DEC_SUCCESS)
        throw EJxlFailure("Cannot start the JPEG XL codec");
    JxlDecoderSetKeepOrientation(dec, load.upright ? JXL_FALSE : JXL_TRUE);
    JxlDecoderSetDecompressBoxes(dec, JXL_TRUE);
    // The input is left open: at its end libjxl asks for more, which is how a cut file
    // shows (a closed input makes it fail with a line of its own on stderr).
    JxlDecoderSetInput(dec, load.data, load.size);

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
                load.width = int(std::min<uint32_t>(info.xsize, INT32_MAX));
                load.height = int(std::min<uint32_t>(info.ysize, INT32_MAX));
                if (info.xsize == 0 || info.ysize == 0 || info.xsize > load.maxSide || info.ysize > load.maxSide ||
                    int64_t(info.xsize) * info.ysize > load.maxPixels)
                    throw EJxlTooLarge();
                haveInfo = true;
                format.num_channels = info.alpha_bits > 0 ? 4 : 3;
                break;
            }
            case JXL_DEC_COLOR_ENCODING: ReadJXLProfile(dec, load); break;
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
            case JXL_DEC_BOX_NEED_MORE_OUTPUT: GrowBox(dec, box, load.maxMetadataBytes); break;
            case JXL_DEC_SUCCESS: done = true; break;
            default: break;
        }
    }
    FinishBox(dec, box, exif, xmp);
    if (!haveImage) Fail("the file holds no image");

    const int w = int(info.xsize), h = int(info.ysize);
    const size_t channels = format.num_channels;
    if (pixels.size() < size_t(w) * h * channels) Fail("the image data is invalid");
    TBriscaPixels out{};
    if (!load.allocate(load.context, w, h, channels == 4, &out)) throw std::bad_alloc();
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = pixels.data() + size_t(y) * w * channels;
        uint8_t* dst = out.bgr + size_t(y) * out.bgrStride;
        uint8_t* da = channels == 4 ? out.alpha + size_t(y) * out.alphaStride : nullptr;
        for (int x = 0; x < w; ++x, src += channels, dst += 3) {
            dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
            if (da) da[x] = src[3];
        }
    }
    if (!exif.empty()) load.found(load.context, BRISCA_FOUND_EXIF, exif.data(), exif.size());
    if (!xmp.empty()) load.found(load.context, BRISCA_FOUND_XMP, reinterpret_cast<const uint8_t*>(xmp.data()), xmp.size());
    // As the image presents itself (turned when libjxl turned it), like HEIF's.
    load.bitsPerSample = int(info.bits_per_sample);
    load.samplesPerPixel = int(channels);
}

void Check(JxlEncoderStatus status, const char* doing) {
    if (status != JXL_ENC_SUCCESS) Fail(std::string("the encoder refused ") + doing);
}

// cjxl's mapping of a quality 1..100 to the Butteraugli distance the encoder takes.
float DistanceOfQuality(int quality) {
    const double q = std::clamp(quality, 1, 100);
    return float(q >= 30 ? 0.1 + (100 - q) * 0.09 : 6.4 + std::pow(2.5, (30 - q) / 5.0) / 6.25);
}

void Save(const TBriscaJxlSave& save) {
    JxlEncoderPtr made = JxlEncoderMake(nullptr);
    JxlEncoder* enc = made.get();
    if (!enc) throw EJxlFailure("Cannot start the JPEG XL codec");
    const bool alpha = save.alpha != nullptr;
    const int w = save.width, h = save.height;
    const bool lossless = save.lossless != 0;
    const bool profile = save.iccProfile && save.iccProfileSize;

    Check(JxlEncoderUseContainer(enc, JXL_TRUE), "the container");
    Check(JxlEncoderUseBoxes(enc), "metadata boxes");
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(w);
    info.ysize = uint32_t(h);
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.alpha_bits = alpha ? 8 : 0;
    info.num_extra_channels = alpha ? 1 : 0;
    // Lossy coding in libjxl's own XYB space suits sRGB; a photo with a profile of its
    // own is coded in that profile's colours (and the profile kept), since readers of
    // XYB with another profile get the pixels back in linear sRGB, not in the photo's.
    info.uses_original_profile = lossless || profile ? JXL_TRUE : JXL_FALSE;
    Check(JxlEncoderSetBasicInfo(enc, &info), "the image's size");
    if (alpha) {
        JxlExtraChannelInfo extra;
        JxlEncoderInitExtraChannelInfo(JXL_CHANNEL_ALPHA, &extra);
        extra.bits_per_sample = 8;
        Check(JxlEncoderSetExtraChannelInfo(enc, 0, &extra), "the alpha channel");
    }
    if (profile) {
        Check(JxlEncoderSetICCProfile(enc, save.iccProfile, save.iccProfileSize), "the colour profile");
    } else {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        Check(JxlEncoderSetColorEncoding(enc, &srgb), "the colour space");
    }

    // An Exif box starts with the offset of the TIFF header after its first four bytes.
    if (save.exif && save.exifSize) {
        std::vector<uint8_t> exif(4 + save.exifSize, 0);
        std::copy_n(save.exif, save.exifSize, exif.begin() + 4);
        Check(JxlEncoderAddBox(enc, "Exif", exif.data(), exif.size(), JXL_FALSE), "the EXIF box");
    }
    if (save.xmp && save.xmpSize) Check(JxlEncoderAddBox(enc, "xml ", save.xmp, save.xmpSize, JXL_FALSE), "the XMP box");

    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc, nullptr);
    if (!settings) Fail("the encoder refused its settings");
    Check(JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, std::clamp(save.effort, 1, 9)),
          "the effort");
    if (lossless) Check(JxlEncoderSetFrameLossless(settings, JXL_TRUE), "lossless coding");
    else Check(JxlEncoderSetFrameDistance(settings, DistanceOfQuality(save.quality)), "the quality");

    const size_t channels = alpha ? 4 : 3;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * channels);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = save.bgr + size_t(y) * save.bgrStride;
        const uint8_t* a = alpha ? save.alpha + size_t(y) * save.alphaStride : nullptr;
        uint8_t* dst = pixels.data() + size_t(y) * size_t(w) * channels;
        for (int x = 0; x < w; ++x, src += 3, dst += channels) {
            dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
            if (a) dst[3] = a[x];
        }
    }
    const JxlPixelFormat format{uint32_t(channels), JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    Check(JxlEncoderAddImageFrame(settings, &format, pixels.data(), pixels.size()), "the image");
    JxlEncoderCloseInput(enc);

    // The output in pieces of this size, each handed to the engine as it fills.
    std::vector<uint8_t> piece(std::max<size_t>(64 * 1024, pixels.size() / 4));
    for (;;) {
        uint8_t* next = piece.data();
        size_t room = piece.size();
        const JxlEncoderStatus status = JxlEncoderProcessOutput(enc, &next, &room);
        const size_t used = size_t(next - piece.data());
        if (status != JXL_ENC_SUCCESS && status != JXL_ENC_NEED_MORE_OUTPUT)
            Fail("the encoder failed (error " + std::to_string(int(JxlEncoderGetError(enc))) + ")");
        if (used && !save.write(save.context, piece.data(), used)) throw std::bad_alloc();
        if (status == JXL_ENC_SUCCESS) break;
    }
}

// A message in the interface's buffer.
void Put(char (&to)[512], const char* text) {
    const size_t n = std::min(std::strlen(text), sizeof to - 1);
    std::memcpy(to, text, n);
    to[n] = '\0';
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int brisca_jxl_interface(void) { return BRISCA_JXL_INTERFACE; }

__attribute__((visibility("default"))) int brisca_jxl_load(TBriscaJxlLoad* load) {
    try {
        Load(*load);
        return BRISCA_MODULE_OK;
    } catch (const EJxlTooLarge&) {
        return BRISCA_MODULE_TOO_LARGE;
    } catch (const std::bad_alloc&) {
        return BRISCA_MODULE_NO_MEMORY;
    } catch (const std::exception& e) {
        Put(load->message, e.what());
        return BRISCA_MODULE_FAILED;
    }
}

__attribute__((visibility("default"))) int brisca_jxl_save(TBriscaJxlSave* save) {
    try {
        Save(*save);
        return BRISCA_MODULE_OK;
    } catch (const std::bad_alloc&) {
        return BRISCA_MODULE_NO_MEMORY;
    } catch (const std::exception& e) {
        Put(save->message, e.what());
        return BRISCA_MODULE_FAILED;
    }
}

}  // extern "C"

// Writing JPEG XL through libjxl: the 24-bit bitmap and its alpha plane at 8 bits a
// sample, in the file container with the photo's colour profile (sRGB by its code
// points when it has none) and its EXIF and XMP in "Exif" and "xml " boxes. Lossy
// output is coded at the distance the quality gives, as cjxl maps its quality.
#include <jxl/encode.h>
#include <jxl/encode_cxx.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"

namespace ieio {

namespace {

[[noreturn]] void Fail(const std::string& words) { throw EIEException("JPEG XL: " + words); }

void Check(JxlEncoderStatus status, const char* doing) {
    if (status != JXL_ENC_SUCCESS) Fail(std::string("the encoder refused ") + doing);
}

// cjxl's mapping of a quality 1..100 to the Butteraugli distance the encoder takes.
float DistanceOfQuality(int quality) {
    const double q = std::clamp(quality, 1, 100);
    return float(q >= 30 ? 0.1 + (100 - q) * 0.09 : 6.4 + std::pow(2.5, (30 - q) / 5.0) / 6.25);
}

}  // namespace

void SaveJXL(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params) {
    JxlEncoderPtr made = JxlEncoderMake(nullptr);
    JxlEncoder* enc = made.get();
    if (!enc) throw EIEException("Cannot start the JPEG XL codec");
    const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
    const int w = bitmap.Width(), h = bitmap.Height();
    const bool lossless = params.JXL_Lossless;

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
    info.uses_original_profile = lossless || !params.ICC_Profile.empty() ? JXL_TRUE : JXL_FALSE;
    Check(JxlEncoderSetBasicInfo(enc, &info), "the image's size");
    if (alpha) {
        JxlExtraChannelInfo extra;
        JxlEncoderInitExtraChannelInfo(JXL_CHANNEL_ALPHA, &extra);
        extra.bits_per_sample = 8;
        Check(JxlEncoderSetExtraChannelInfo(enc, 0, &extra), "the alpha channel");
    }
    if (!params.ICC_Profile.empty()) {
        Check(JxlEncoderSetICCProfile(enc, params.ICC_Profile.data(), params.ICC_Profile.size()), "the colour profile");
    } else {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        Check(JxlEncoderSetColorEncoding(enc, &srgb), "the colour space");
    }

    // An Exif box starts with the offset of the TIFF header after its first four bytes.
    std::vector<uint8_t> exif = ExportEXIFBlock(params, w, h);
    if (!exif.empty()) {
        exif.insert(exif.begin(), 4, 0);
        Check(JxlEncoderAddBox(enc, "Exif", exif.data(), exif.size(), JXL_FALSE), "the EXIF box");
    }
    const std::string xmp = ExportXMPPacket(params);
    if (!xmp.empty())
        Check(JxlEncoderAddBox(enc, "xml ", reinterpret_cast<const uint8_t*>(xmp.data()), xmp.size(), JXL_FALSE),
              "the XMP box");

    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc, nullptr);
    if (!settings) Fail("the encoder refused its settings");
    Check(JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, std::clamp(params.JXL_Effort, 1, 9)),
          "the effort");
    if (lossless) Check(JxlEncoderSetFrameLossless(settings, JXL_TRUE), "lossless coding");
    else Check(JxlEncoderSetFrameDistance(settings, DistanceOfQuality(params.JXL_Quality)), "the quality");

    const size_t channels = alpha ? 4 : 3;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * channels);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bitmap.Scanline(y);
        const uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
        uint8_t* dst = pixels.data() + size_t(y) * size_t(w) * channels;
        for (int x = 0; x < w; ++x, src += 3, dst += channels) {
            dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
            if (a) dst[3] = a[x];
        }
    }
    const JxlPixelFormat format{uint32_t(channels), JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    Check(JxlEncoderAddImageFrame(settings, &format, pixels.data(), pixels.size()), "the image");
    JxlEncoderCloseInput(enc);

    std::vector<uint8_t> file(std::max<size_t>(64 * 1024, pixels.size() / 4));
    size_t used = 0;
    for (;;) {
        uint8_t* next = file.data() + used;
        size_t room = file.size() - used;
        const JxlEncoderStatus status = JxlEncoderProcessOutput(enc, &next, &room);
        used = size_t(next - file.data());
        if (status == JXL_ENC_SUCCESS) break;
        if (status != JXL_ENC_NEED_MORE_OUTPUT) Fail("the encoder failed (error " + std::to_string(int(JxlEncoderGetError(enc))) + ")");
        file.resize(file.size() * 2);
    }
    WriteWholeFile(path, file.data(), used);
}

}  // namespace ieio

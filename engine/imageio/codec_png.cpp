// PNG through libpng: every colour type is expanded to 8-bit BGR, with the alpha
// plane when the file has transparency.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/ieexception.h"
#include "engine/color/iccprofile.h"
#include "engine/imageio/codecs.h"
#include "engine/imageio/loadlimit.h"

namespace ieio {

namespace {

struct MemReader {
    const Bytes& data;
    size_t pos = 0;
    size_t rowsRead = 0;  // in every pass
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
    if (n > r->data.size() - r->pos) png_error(png, "truncated file");
    std::memcpy(out, r->data.data() + r->pos, n);
    r->pos += n;
}

// What libpng said: the error that stopped it, and why it dropped the file's colour
// profile (it checks the profile's header and tag table as it reads the chunk).
struct TPNGMessages {
    std::string error;
    std::string profile;
};

void OnError(png_structp png, png_const_charp message) {
    static_cast<TPNGMessages*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}
void OnWarning(png_structp png, png_const_charp message) {
    auto* said = static_cast<TPNGMessages*>(png_get_error_ptr(png));
    if (said->profile.empty() && std::strncmp(message, "iCCP", 4) == 0) said->profile = message;
}

void CountRow(png_structp png, png_uint_32, int) { ++static_cast<MemReader*>(png_get_io_ptr(png))->rowsRead; }

// Reads the rows; false when libpng stopped on missing or broken image data, the rows
// it did not reach left as they were. Its own jump point: libpng is not called again
// after it fails, but to be destroyed.
bool ReadRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_status_fn(png, CountRow);
    png_read_image(png, rows);
    return true;
}

// A file without a profile or an sRGB chunk may still say what its numbers mean with
// its gamma (gAMA) and chromaticities (cHRM): the photo gets the profile they make.
// Chunks libpng found invalid are not reported, and make no profile.
void KeepChunksProfile(png_structp png, png_infop info, TIOParams& params) {
    double gamma = 0;
    const bool hasGamma = png_get_gAMA(png, info, &gamma) != 0;
    iecolor::TChromaticities c;
    const bool hasChromaticities = png_get_cHRM(png, info, &c.whiteX, &c.whiteY, &c.redX, &c.redY, &c.greenX, &c.greenY,
                                                &c.blueX, &c.blueY) != 0;
    if (!hasGamma && !hasChromaticities) return;
    // Chromaticities alone: the usual encoding gamma of 1/2.2.
    std::vector<uint8_t> profile = iecolor::PNGChunksProfile(hasGamma ? gamma : 1 / 2.2, c);
    if (profile.empty())
        KeepProfile(params, {}, "the gamma and chromaticities make no usable profile");
    else
        params.ICC_Profile = std::move(profile);
}

}  // namespace

void LoadPNG(const Bytes& data, TIEBitmap& bitmap, TIOParams& params) {
    TPNGMessages said;
    std::string& error = said.error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &said, OnError, OnWarning);
    if (!png) throw EIEException("Cannot start the PNG codec");
    png_infop info = png_create_info_struct(png);
    MemReader reader{data};
    std::vector<png_bytep> rows;
    std::vector<uint8_t> buffer;
    // Set before png_error and read after its jump: volatile.
    volatile png_uint_32 largeW = 0, largeH = 0;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (largeW) throw EIEImageTooLarge(largeW, largeH);
        throw EIEException("PNG: " + error);
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    if (w == 0 || h == 0) png_error(png, "the image size is empty");
    if (w > kMaxImageSide || h > kMaxImageSide || int64_t(w) * h > IEPixelLimit()) {
        largeW = w;
        largeH = h;
        png_error(png, "too large");
    }
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_strip_16(png);
    png_set_packing(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t channels = png_get_channels(png, info);
    buffer.resize(size_t(w) * h * channels);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = buffer.data() + size_t(y) * w * channels;
    // A file that ends or breaks within its image data keeps what was read, marked
    // damaged; when not a row could be read there is nothing to keep.
    if (!ReadRows(png, rows.data())) {
        if (reader.rowsRead == 0) {
            png_destroy_read_struct(&png, &info, nullptr);
            throw EIEException("PNG: " + error);
        }
        MarkDamaged(params, "PNG: " + error);
    }
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
        params.DpiX = int(resX * 0.0254 + 0.5);
        params.DpiY = int(resY * 0.0254 + 0.5);
    }
    // The colour profile; the sRGB chunk names sRGB's.
    png_charp profileName = nullptr;
    int profileCompression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    int intent = 0;
    if (png_get_iCCP(png, info, &profileName, &profileCompression, &profile, &profileSize) && profile)
        KeepProfile(params, std::vector<uint8_t>(profile, profile + profileSize));
    else if (!said.profile.empty())
        KeepProfile(params, {}, said.profile);
    else if (png_get_sRGB(png, info, &intent))
        params.ICC_Profile = iecolor::SRGBProfile();
    else
        KeepChunksProfile(png, info, params);
    params.OriginalWidth = int(w);
    params.OriginalHeight = int(h);
    params.BitsPerSample = depth;
    params.SamplesPerPixel = (type & PNG_COLOR_MASK_COLOR ? 3 : 1) + (alpha ? 1 : 0);
    if (type == PNG_COLOR_TYPE_PALETTE) params.SamplesPerPixel = 1;
    png_destroy_read_struct(&png, &info, nullptr);

    bitmap.Allocate(int(w), int(h), ie24RGB);
    if (channels == 3) {
        for (png_uint_32 y = 0; y < h; ++y) std::memcpy(bitmap.Scanline(int(y)), rows[y], size_t(w) * 3);
        return;
    }
    TIEBitmap& a = bitmap.AlphaChannel();
    for (png_uint_32 y = 0; y < h; ++y) {
        const uint8_t* src = rows[y];
        uint8_t* dst = bitmap.Scanline(int(y));
        uint8_t* da = a.Scanline(int(y));
        for (png_uint_32 x = 0; x < w; ++x, src += 4, dst += 3) {
            dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
            da[x] = src[3];
        }
    }
}

void SavePNG(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) throw EIEException("Cannot create \"" + path + "\"");
    TPNGMessages said;
    std::string& error = said.error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &said, OnError, OnWarning);
    if (!png) throw EIEException("Cannot start the PNG codec");
    png_infop info = png_create_info_struct(png);
    const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
    const int w = bitmap.Width(), h = bitmap.Height();
    std::vector<uint8_t> row(size_t(w) * 4);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw EIEException("PNG: " + error);
    }
    png_init_io(png, f.get());
    png_set_compression_level(png, std::clamp(params.PNG_Compression, 0, 9));
    png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 params.PNG_Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (params.DpiX > 0 && params.DpiY > 0)
        png_set_pHYs(png, info, png_uint_32(params.DpiX / 0.0254 + 0.5), png_uint_32(params.DpiY / 0.0254 + 0.5),
                     PNG_RESOLUTION_METER);
    if (!params.ICC_Profile.empty() && params.ICC_Profile.size() <= 0x7FFFFFFF) {
        // libpng checks the profile; one it refuses is left out rather than failing the
        // write.
        png_set_benign_errors(png, 1);
        png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, params.ICC_Profile.data(),
                     png_uint_32(params.ICC_Profile.size()));
        png_set_benign_errors(png, 0);
    }
    png_write_info(png, info);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) {
            if (!alpha) {
                png_write_row(png, const_cast<png_bytep>(bitmap.Scanline(y)));
                continue;
            }
            const uint8_t* src = bitmap.Scanline(y);
            const uint8_t* a = alpha->Scanline(y);
            for (int x = 0; x < w; ++x) {
                row[size_t(x) * 4] = src[x * 3], row[size_t(x) * 4 + 1] = src[x * 3 + 1];
                row[size_t(x) * 4 + 2] = src[x * 3 + 2], row[size_t(x) * 4 + 3] = a[x];
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(f.get()) != 0) throw EIEException("Cannot write \"" + path + "\"");
}

}  // namespace ieio

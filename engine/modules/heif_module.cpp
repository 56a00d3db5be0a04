// libbrisca-heif.so: HEIC/HEIF and AVIF through libheif, behind the C interface of
// heif_module.h. The primary image, turned by the file's own rotation and mirroring
// (irot/imir) when asked, read as 8-bit BGR (deeper images rounded to 8 bits), with
// the alpha plane when the image has one. The EXIF and XMP blocks attached to the image
// and its ICC profile go back to the engine.
//
// Written: AVIF with libheif's aom encoder, HEIC with its x265 encoder; the BGR rows and
// the alpha plane at 8 bits a sample, or at 10 with each value v scaled to
// (v * 1023 + 127) / 255; the colour profile, EXIF and XMP go in as the container's own
// items. Lossless output is coded 4:4:4 at 8 bits in RGB (the identity matrix, no
// YCbCr), so that the pixels come back exactly. The file's bytes go to the engine,
// which writes the file.
#include "engine/modules/heif_module.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The reasons a file fails, caught at the interface.
struct EHeifFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct EHeifTooLarge {
    int64_t width, height;
};

struct TContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct THandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct TImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct TOptionsFree {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
struct TEncoderFree {
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
struct TEncodingOptionsFree {
    void operator()(heif_encoding_options* o) const { heif_encoding_options_free(o); }
};
struct TNclxFree {
    void operator()(heif_color_profile_nclx* n) const { heif_nclx_color_profile_free(n); }
};

void InitHeif() {
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

// libheif's words, after the format's name; a size beyond libheif's own limit is
// refused as too large.
void Check(const heif_error& e, const std::string& format) {
    if (e.code == heif_error_Ok) return;
    const std::string said = e.message && *e.message ? e.message : "the data cannot be read";
    static const std::regex size(R"(size (\d{1,18}) ?x ?(\d{1,18}))");
    std::smatch m;
    if (e.subcode == heif_suberror_Security_limit_exceeded && std::regex_search(said, m, size))
        throw EHeifTooLarge{std::atoll(m[1].str().c_str()), std::atoll(m[2].str().c_str())};
    throw EHeifFailure(format + ": " + said);
}

void CheckSize(const TBriscaHeifLoad& load, int64_t w, int64_t h) {
    if (w <= 0 || h <= 0 || w > load.maxSide || h > load.maxSide || w * h > load.maxPixels) throw EHeifTooLarge{w, h};
}

// The metadata blocks of a kind ("Exif", "mime"), with their content types.
std::vector<std::pair<std::string, std::vector<uint8_t>>> MetadataBlocks(const heif_image_handle* handle,
                                                                        const char* kind, size_t most) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> blocks;
    const int n = heif_image_handle_get_number_of_metadata_blocks(handle, kind);
    if (n <= 0) return blocks;
    std::vector<heif_item_id> ids(static_cast<size_t>(n));
    heif_image_handle_get_list_of_metadata_block_IDs(handle, kind, ids.data(), n);
    for (const heif_item_id id : ids) {
        const size_t size = heif_image_handle_get_metadata_size(handle, id);
        if (size == 0 || size > most) continue;
        std::vector<uint8_t> bytes(size);
        if (heif_image_handle_get_metadata(handle, id, bytes.data()).code != heif_error_Ok) continue;
        const char* type = heif_image_handle_get_metadata_content_type(handle, id);
        blocks.emplace_back(type ? type : "", std::move(bytes));
    }
    return blocks;
}

void ReadHEIFMetadata(const heif_image_handle* handle, TBriscaHeifLoad& load) {
    std::vector<uint8_t> exif;
    std::string xmp;
    // An Exif item starts with the offset of the TIFF header after its first four bytes.
    for (auto& [type, bytes] : MetadataBlocks(handle, "Exif", load.maxMetadataBytes)) {
        if (bytes.size() < 4) continue;
        const size_t skip = 4 + (size_t(bytes[0]) << 24 | size_t(bytes[1]) << 16 | size_t(bytes[2]) << 8 | bytes[3]);
        if (skip >= bytes.size()) continue;
        exif.assign(bytes.begin() + std::ptrdiff_t(skip), bytes.end());
        break;
    }
    for (auto& [type, bytes] : MetadataBlocks(handle, "mime", load.maxMetadataBytes)) {
        if (type != "application/rdf+xml") continue;
        xmp.assign(bytes.begin(), bytes.end());
        break;
    }
    if (!exif.empty()) load.found(load.context, BRISCA_FOUND_EXIF, exif.data(), exif.size());
    if (!xmp.empty()) load.found(load.context, BRISCA_FOUND_XMP, reinterpret_cast<const uint8_t*>(xmp.data()), xmp.size());
}

// The ICC profile the image carries (phones tag theirs, Display P3 mostly); colour
// given as code points alone (nclx) leaves the photo untagged.
void ReadHEIFProfile(const heif_image_handle* handle, TBriscaHeifLoad& load) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return;
    const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size == 0 || size > load.maxProfileBytes) return;
    std::vector<uint8_t> bytes(size);
    if (heif_image_handle_get_raw_color_profile(handle, bytes.data()).code != heif_error_Ok) return;
    load.found(load.context, BRISCA_FOUND_PROFILE, bytes.data(), bytes.size());
}

void Load(TBriscaHeifLoad& load) {
    const std::string format = load.format ? load.format : "HEIF";
    InitHeif();
    std::unique_ptr<heif_context, TContextFree> context(heif_context_alloc());
    if (!context) throw EHeifFailure("Cannot start the " + format + " codec");
    // libheif refuses a larger side while it reads the boxes, before any image data.
    heif_context_set_maximum_image_size_limit(context.get(), int(std::min<int64_t>(load.maxSide, INT32_MAX - 1)) + 1);
    Check(heif_context_read_from_memory_without_copy(context.get(), load.data, load.size, nullptr), format);
    heif_image_handle* primary = nullptr;
    Check(heif_context_get_primary_image_handle(context.get(), &primary), format);
    std::unique_ptr<heif_image_handle, THandleFree> handle(primary);

    // The coded size (ispe) bounds what the decoder allocates; the image's size is
    // that after its cropping and turning.
    CheckSize(load, heif_image_handle_get_ispe_width(handle.get()), heif_image_handle_get_ispe_height(handle.get()));
    const int imageW = heif_image_handle_get_width(handle.get()), imageH = heif_image_handle_get_height(handle.get());
    CheckSize(load, imageW, imageH);
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    ReadHEIFMetadata(handle.get(), load);
    ReadHEIFProfile(handle.get(), load);

    std::unique_ptr<heif_decoding_options, TOptionsFree> options(heif_decoding_options_alloc());
    options->ignore_transformations = load.upright ? 0 : 1;
    // A deeper image comes as 16-bit samples and is rounded to 8 bits here: libheif's
    // own reduction drops the low bits, which darkens every sample by up to one level.
    const int depth = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    const bool deep = depth > 8;
    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* decoded = nullptr;
    Check(heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, chroma, options.get()), format);
    std::unique_ptr<heif_image, TImageFree> image(decoded);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    CheckSize(load, w, h);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int range = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
    if (!pixels || (deep ? range <= 8 || range > 16 : range != 8))
        throw EHeifFailure(format + ": the decoded image has no colour plane of its depth");

    // Each deep value v of 0..max as the nearest 8-bit one, v * 255 / max rounded.
    std::vector<uint8_t> to8;
    if (deep) {
        const unsigned max = (1u << range) - 1;
        to8.resize(size_t(max) + 1);
        for (unsigned v = 0; v <= max; ++v) to8[v] = uint8_t((v * 255 + max / 2) / max);
    }
    TBriscaPixels out{};
    if (!load.allocate(load.context, w, h, alpha, &out)) throw std::bad_alloc();
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = pixels + size_t(y) * size_t(stride);
        uint8_t* dst = out.bgr + size_t(y) * out.bgrStride;
        uint8_t* da = alpha ? out.alpha + size_t(y) * out.alphaStride : nullptr;
        if (deep) {
            // Little-endian words, masked to the table (a sample is never beyond max).
            const size_t mask = to8.size() - 1;
            const auto at = [&](int x, int c) {
                const uint8_t* s = src + (size_t(x) * channels + c) * 2;
                return to8[(size_t(s[0]) | size_t(s[1]) << 8) & mask];
            };
            for (int x = 0; x < w; ++x, dst += 3) {
                dst[0] = at(x, 2), dst[1] = at(x, 1), dst[2] = at(x, 0);
                if (da) da[x] = at(x, 3);
            }
            continue;
        }
        for (int x = 0; x < w; ++x, src += channels, dst += 3) {
            dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
            if (da) da[x] = src[3];
        }
    }
    load.width = imageW;
    load.height = imageH;
    load.bitsPerSample = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    load.samplesPerPixel = 3 + (alpha ? 1 : 0);
}

// A step of the encoding that failed: libheif's words after the format's name and the
// step's.
void Check(const heif_error& e, const std::string& format, const char* doing) {
    if (e.code == heif_error_Ok) return;
    const std::string said = e.message && *e.message ? e.message : "the encoder failed";
    throw EHeifFailure(format + ": " + doing + ": " + said);
}

// x265's presets from the fastest to the slowest; speed 9 is the first.
const char* const kX265Presets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                    "medium",    "slow",      "slower",   "veryslow", "placebo"};

// The file's bytes as libheif hands them over, passed on to the engine.
struct TOutput {
    const TBriscaHeifSave* save;
    bool full = false;
};
heif_error Collect(heif_context*, const void* data, size_t size, void* userdata) {
    auto& out = *static_cast<TOutput*>(userdata);
    if (!out.save->write(out.save->context, static_cast<const uint8_t*>(data), size)) {
        out.full = true;
        return heif_error{heif_error_Memory_allocation_error, heif_suberror_Unspecified, "out of memory"};
    }
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// The pixels as libheif's interleaved RGB(A) plane at `depth` bits.
void FillImage(heif_image* image, const TBriscaHeifSave& save, int depth) {
    const int w = save.width, h = save.height;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    if (!plane) throw EHeifFailure("Cannot make the image plane");
    const int channels = save.alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = save.bgr + size_t(y) * save.bgrStride;
        const uint8_t* a = save.alpha ? save.alpha + size_t(y) * save.alphaStride : nullptr;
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

// The pixels as planes of 4:4:4 "YCbCr" holding green, blue and red themselves (the
// identity matrix of RGB coding) at 8 bits, with the alpha plane: what a lossless
// encoder then keeps is the pixels exactly. Handed over as interleaved RGB, libheif's
// own conversion would round some samples by one.
void FillPlanesGBR(heif_image* image, const TBriscaHeifSave& save) {
    const int w = save.width, h = save.height;
    int sy = 0, su = 0, sv = 0, sa = 0;
    uint8_t* py = heif_image_get_plane(image, heif_channel_Y, &sy);
    uint8_t* pu = heif_image_get_plane(image, heif_channel_Cb, &su);
    uint8_t* pv = heif_image_get_plane(image, heif_channel_Cr, &sv);
    uint8_t* pa = save.alpha ? heif_image_get_plane(image, heif_channel_Alpha, &sa) : nullptr;
    if (!py || !pu || !pv || (save.alpha && !pa)) throw EHeifFailure("Cannot make the image planes");
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = save.bgr + size_t(y) * save.bgrStride;
        for (int x = 0; x < w; ++x) {
            py[size_t(y) * sy + x] = src[x * 3 + 1];  // G
            pu[size_t(y) * su + x] = src[x * 3];      // B
            pv[size_t(y) * sv + x] = src[x * 3 + 2];  // R
        }
        if (pa) std::copy_n(save.alpha + size_t(y) * save.alphaStride, w, pa + size_t(y) * sa);
    }
}

void Save(const TBriscaHeifSave& save) {
    InitHeif();
    const bool av1 = save.av1 != 0;
    const std::string format = av1 ? "AVIF" : "HEIC";
    const int quality = std::clamp(save.quality, 0, 100);
    const int speed = std::clamp(save.speed, 0, 9);
    const bool lossless = save.lossless != 0;
    // Lossless output keeps the bitmap's own 8 bits: 10 would only add size. An AVIF
    // with alpha is 8-bit too: libheif 1.15 has aom code the alpha plane as an image of
    // its own at the colour's depth, which aom refuses at 10 bits.
    const bool alpha = save.alpha != nullptr;
    const int depth = !lossless && !(av1 && alpha) && save.bitDepth > 8 ? 10 : 8;

    std::unique_ptr<heif_context, TContextFree> context(heif_context_alloc());
    if (!context) throw EHeifFailure("Cannot start the " + format + " codec");
    heif_encoder* found = nullptr;
    const heif_error noEncoder = heif_context_get_encoder_for_format(
        context.get(), av1 ? heif_compression_AV1 : heif_compression_HEVC, &found);
    if (noEncoder.code != heif_error_Ok || !found)
        throw EHeifFailure(format + ": this system's libheif has no " + (av1 ? "AV1" : "HEVC") + " encoder");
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
    const int threads = std::clamp(save.threads, 1, 16);
    if (av1) {
        Check(heif_encoder_set_parameter_integer(encoder.get(), "speed", speed), format, "speed");
        Check(heif_encoder_set_parameter_integer(encoder.get(), "threads", threads), format, "threads");
    } else {
        Check(heif_encoder_set_parameter_string(encoder.get(), "preset", kX265Presets[9 - speed]), format, "speed");
        // x265's own thread pool, as large as the engine may use (unknown names are ignored).
        heif_encoder_set_parameter_string(encoder.get(), "x265:pools", std::to_string(threads).c_str());
    }

    const int w = save.width, h = save.height;
    heif_image* made = nullptr;
    std::unique_ptr<heif_image, TImageFree> image;
    std::unique_ptr<heif_color_profile_nclx, TNclxFree> nclx;
    if (lossless) {
        Check(heif_image_create(w, h, heif_colorspace_YCbCr, heif_chroma_444, &made), format, "image");
        image.reset(made);
        for (const heif_channel c : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr})
            Check(heif_image_add_plane(image.get(), c, w, h, 8), format, "image");
        if (alpha) Check(heif_image_add_plane(image.get(), heif_channel_Alpha, w, h, 8), format, "image");
        FillPlanesGBR(image.get(), save);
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
        FillImage(image.get(), save, depth);
    }
    if (save.iccProfile && save.iccProfileSize)
        Check(heif_image_set_raw_color_profile(image.get(), "prof", save.iccProfile, save.iccProfileSize), format,
              "colour profile");

    std::unique_ptr<heif_encoding_options, TEncodingOptionsFree> options(heif_encoding_options_alloc());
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

    if (save.exif && save.exifSize)
        Check(heif_context_add_exif_metadata(context.get(), handle.get(), save.exif, int(save.exifSize)), format, "EXIF");
    if (save.xmp && save.xmpSize)
        Check(heif_context_add_XMP_metadata(context.get(), handle.get(), save.xmp, int(save.xmpSize)), format, "XMP");

    TOutput output{&save};
    heif_writer writer{1, &Collect};
    const heif_error written = heif_context_write(context.get(), &writer, &output);
    if (output.full) throw std::bad_alloc();
    Check(written, format, "writing");
}

// A message in the interface's buffer.
void Put(char (&to)[512], const char* text) {
    const size_t n = std::min(std::strlen(text), sizeof to - 1);
    std::memcpy(to, text, n);
    to[n] = '\0';
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int brisca_heif_interface(void) { return BRISCA_HEIF_INTERFACE; }

__attribute__((visibility("default"))) int brisca_heif_load(TBriscaHeifLoad* load) {
    try {
        Load(*load);
        return BRISCA_MODULE_OK;
    } catch (const EHeifTooLarge& e) {
        load->width = e.width;
        load->height = e.height;
        return BRISCA_MODULE_TOO_LARGE;
    } catch (const std::bad_alloc&) {
        return BRISCA_MODULE_NO_MEMORY;
    } catch (const std::exception& e) {
        Put(load->message, e.what());
        return BRISCA_MODULE_FAILED;
    }
}

__attribute__((visibility("default"))) int brisca_heif_save(TBriscaHeifSave* save) {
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

// libbrisca-heif.so: HEIC/HEIF and AVIF through libheif, behind the C interface of
// heif_module.h. The primary image, turned by the file's own rotation and mirroring
// (irot/imir) when asked, read as 8-bit BGR (deeper images are reduced), with the
// alpha plane when the image has one. The EXIF and XMP blocks attached to the image
// and its ICC profile go back to the engine.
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
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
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
    heif_image* decoded = nullptr;
    Check(heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get()),
          format);
    std::unique_ptr<heif_image, TImageFree> image(decoded);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    CheckSize(load, w, h);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!pixels || heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8)
        throw EHeifFailure(format + ": the decoded image has no 8-bit colour plane");

    TBriscaPixels out{};
    if (!load.allocate(load.context, w, h, alpha, &out)) throw std::bad_alloc();
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = pixels + size_t(y) * size_t(stride);
        uint8_t* dst = out.bgr + size_t(y) * out.bgrStride;
        uint8_t* da = alpha ? out.alpha + size_t(y) * out.alphaStride : nullptr;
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
        const size_t n = std::min(std::strlen(e.what()), sizeof load->message - 1);
        std::memcpy(load->message, e.what(), n);
        load->message[n] = '\0';
        return BRISCA_MODULE_FAILED;
    }
}

}  // extern "C"

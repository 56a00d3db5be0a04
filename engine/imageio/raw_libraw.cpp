// Camera RAW development: "DLL (LibRaw)" through LibRaw, "WIC (Windows)" as the
// file's embedded preview (what a system codec shows), "Legacy (DCRaw)" through the
// dcraw program (raw_dcraw.cpp).
#include <libraw/libraw.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/base/ieexception.h"
#include "engine/color/iccprofile.h"
#include "engine/imageio/codecs.h"
#include "engine/imageio/imageio.h"

namespace ieio {

void LoadRAWWithDcraw(const std::string& path, TIEBitmap& bitmap, TIOParams& params);

namespace {

// LibRaw reports damaged data on stderr by default; the failure reaches the caller anyway.
void Silent(void*, const char*, int) {}

// The most memory LibRaw may take for one photo's raw data: 1 GiB holds a 16-bit sensor
// of 500 megapixels or a four-colour one of 130, more than any camera makes. A header
// that claims more fails at unpack ("Image too big for processing") instead of making
// the program allocate gigabytes.
constexpr unsigned kMaxRawMemoryMB = 1024;

// Every decode makes its own LibRaw object and uses it on the calling thread only,
// which is what the thread-safe build (libraw_r) asks of a program that decodes
// several photos at once: the object holds its decoder state and memory manager, and
// the tables its objects share are only read. The one table it fills on first use
// without a lock belongs to the AAHD demosaic, which is never asked for (SetOptions
// stops at DCB), so no decode needs a lock of ours.
std::unique_ptr<LibRaw> NewLibRaw() {
    auto raw = std::make_unique<LibRaw>(0);  // large: on the heap
    raw->set_dataerror_handler(Silent, nullptr);
    raw->imgdata.params.max_raw_memory_mb = kMaxRawMemoryMB;
    return raw;
}

std::unique_ptr<LibRaw> OpenRAW(const std::string& path) {
    auto raw = NewLibRaw();
    const int rc = raw->open_file(path.c_str());
    if (rc != LIBRAW_SUCCESS) throw EIEException(std::string("RAW: ") + libraw_strerror(rc));
    return raw;
}

// LibRaw's flip code as an EXIF orientation.
int FlipToOrientation(int flip) {
    switch (flip) {
        case 3: return 3;
        case 5: return 8;
        case 6: return 6;
        default: return 1;
    }
}

void CopyProcessed(const libraw_processed_image_t& img, TIEBitmap& bitmap) {
    CheckDimensions(img.width, img.height);
    bitmap.Allocate(img.width, img.height, ie24RGB);
    const size_t stride = size_t(img.width) * img.colors * (img.bits / 8);
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* s = img.data + size_t(y) * stride;
        uint8_t* d = bitmap.Scanline(y);
        if (img.colors == 3 && img.bits == 8) {
            for (int x = 0; x < img.width; ++x) d[x * 3] = s[x * 3 + 2], d[x * 3 + 1] = s[x * 3 + 1], d[x * 3 + 2] = s[x * 3];
        } else if (img.colors == 1 && img.bits == 8) {
            for (int x = 0; x < img.width; ++x) d[x * 3] = d[x * 3 + 1] = d[x * 3 + 2] = s[x];
        } else {
            throw EIEException("RAW: unexpected image layout");
        }
    }
}

void SetOptions(LibRaw& raw, const TIOParams& p) {
    libraw_output_params_t& o = raw.imgdata.params;
    o.output_bps = 8;
    o.output_color = std::min<int>(p.RAW_OutputColorSpace, iercsXYZ);
    o.highlight = std::min<int>(p.RAW_Highlight, ieRAWHighlightRebuild7);
    o.user_qual = p.RAW_QuickInterpolate ? 0 : std::min<int>(p.RAW_Interpolation, ieRAWInterpolationDCB);
    o.four_color_rgb = p.RAW_FourColorRGB;
    o.half_size = p.RAW_HalfSize;
    o.use_camera_wb = p.RAW_UseCameraWB;
    o.use_auto_wb = p.RAW_UseAutoWB;
    o.no_auto_bright = !p.RAW_AutoBright;
    if (p.RAW_Gamma > 0) o.gamm[0] = 1.0 / p.RAW_Gamma;
    o.gamm[1] = p.RAW_GammaToeSlope;
    o.bright = float(p.RAW_Bright);
    o.user_flip = p.EnableAdjustOrientation ? -1 : 0;
    // Red and blue layer scales correct lateral chromatic aberration.
    if (p.RAW_RedScale > 0 && p.RAW_RedScale != 1.0) o.aber[0] = 1.0 / p.RAW_RedScale;
    if (p.RAW_BlueScale > 0 && p.RAW_BlueScale != 1.0) o.aber[2] = 1.0 / p.RAW_BlueScale;
    if (std::any_of(p.RAW_UserWhiteBalance.begin(), p.RAW_UserWhiteBalance.end(), [](double v) { return v > 0; }))
        for (int i = 0; i < 4; ++i) o.user_mul[i] = float(p.RAW_UserWhiteBalance[i]);
}

// The embedded preview of an opened file. False when it has none.
bool DecodePreview(LibRaw& raw, TIEBitmap& bitmap, TIOParams& params, bool turn, int maxW, int maxH) {
    if (raw.unpack_thumb() != LIBRAW_SUCCESS) return false;
    const libraw_thumbnail_t& t = raw.imgdata.thumbnail;
    if (!t.thumb || t.tlength == 0) return false;
    if (t.tformat == LIBRAW_THUMBNAIL_JPEG) {
        const Bytes jpeg(t.thumb, t.thumb + t.tlength);
        TIOParams scratch;
        LoadJPEG(jpeg, bitmap, scratch, maxW > 0 ? ChooseJPEGScale(jpeg, maxW, maxH) : 1);
    } else if (t.tformat == LIBRAW_THUMBNAIL_BITMAP && t.tcolors == 3) {
        CheckDimensions(t.twidth, t.theight);
        if (size_t(t.twidth) * t.theight * 3 > t.tlength) return false;
        bitmap.Allocate(t.twidth, t.theight, ie24RGB);
        for (int y = 0; y < t.theight; ++y) {
            const uint8_t* s = reinterpret_cast<const uint8_t*>(t.thumb) + size_t(y) * t.twidth * 3;
            uint8_t* d = bitmap.Scanline(y);
            for (int x = 0; x < t.twidth; ++x) d[x * 3] = s[x * 3 + 2], d[x * 3 + 1] = s[x * 3 + 1], d[x * 3 + 2] = s[x * 3];
        }
    } else {
        return false;
    }
    if (turn) ApplyOrientation(bitmap, FlipToOrientation(raw.imgdata.sizes.flip));
    params.OriginalWidth = raw.imgdata.sizes.width;
    params.OriginalHeight = raw.imgdata.sizes.height;
    return true;
}

// The profile of the colour space the photo was developed into (none for the
// camera's own).
void TagDeveloped(TIOParams& params) {
    params.ICC_Profile = iecolor::RAWOutputProfile(std::min(params.RAW_OutputColorSpace, iercsXYZ), params.RAW_Gamma, params.RAW_GammaToeSlope);
}

bool LoadRAWPreviewSafely(const std::string& path, TIEBitmap& bitmap, TIOParams& params) {
    try {
        auto raw = OpenRAW(path);
        return DecodePreview(*raw, bitmap, params, params.EnableAdjustOrientation, 0, 0);
    } catch (const std::exception&) {
        return false;
    }
}

// The unpacked sensor data kept under TIEKeepRAWUnpacked: one LibRaw object, unpacked,
// with the file it was read from as it was then and the sizes it found there. A decode
// takes the object out (so that it is used by one thread at a time) and puts it back
// when it developed without fault; a decode of another file replaces it.
thread_local int tKeepUnpacked = 0;

struct TKeptRAW {
    std::string path;
    std::uintmax_t fileSize = 0;
    std::filesystem::file_time_type fileTime;
    libraw_image_sizes_t sizes{};
    std::unique_ptr<LibRaw> raw;
};

std::mutex& KeptLock() {
    static std::mutex lock;
    return lock;
}
TKeptRAW& Kept() {
    static TKeptRAW kept;
    return kept;
}

// The file's size and time, so that a file changed since it was kept is read again.
bool FileStamp(const std::string& path, std::uintmax_t& size, std::filesystem::file_time_type& time) {
    std::error_code ec;
    size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    time = std::filesystem::last_write_time(path, ec);
    return !ec;
}

// The kept object of this file unchanged, taken out of the store; null otherwise.
std::unique_ptr<LibRaw> TakeKept(const std::string& path, libraw_image_sizes_t& sizes) {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    if (!FileStamp(path, size, time)) return nullptr;
    std::lock_guard<std::mutex> lock(KeptLock());
    TKeptRAW& kept = Kept();
    if (!kept.raw || kept.path != path || kept.fileSize != size || kept.fileTime != time) return nullptr;
    sizes = kept.sizes;
    return std::move(kept.raw);
}

void PutKept(const std::string& path, const libraw_image_sizes_t& sizes, std::unique_ptr<LibRaw> raw) {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    if (!FileStamp(path, size, time)) return;
    raw->free_image();  // the developed picture is not needed again, the sensor data is
    std::lock_guard<std::mutex> lock(KeptLock());
    TKeptRAW& kept = Kept();
    kept.path = path;
    kept.fileSize = size;
    kept.fileTime = time;
    kept.sizes = sizes;
    kept.raw = std::move(raw);
}

void Develop(const std::string& path, TIEBitmap& bitmap, TIOParams& params, const TIENeededSize& needed) {
    // Kept sensor data serves a development at the size asked for, not a reduced one.
    const bool keep = tKeepUnpacked > 0 && !needed && !params.RAW_GetEmbeddedJpeg;
    libraw_image_sizes_t keptSizes{};
    std::unique_ptr<LibRaw> raw = keep ? TakeKept(path, keptSizes) : nullptr;
    const bool unpacked = raw != nullptr;
    if (!raw) raw = OpenRAW(path);
    // LibRaw's sizes as the file gives them (a development may have changed them since).
    const libraw_image_sizes_t sizes = unpacked ? keptSizes : raw->imgdata.sizes;
    params.OriginalWidth = sizes.width;
    params.OriginalHeight = sizes.height;
    params.BitsPerSample = 16;
    params.SamplesPerPixel = 3;
    // The embedded JPEG when asked for and large enough; the full decode otherwise.
    if (params.RAW_GetEmbeddedJpeg) {
        TIEBitmap preview;
        if (DecodePreview(*raw, preview, params, params.EnableAdjustOrientation, 0, 0) &&
            preview.Width() >= params.RAW_EmbeddedJpegMinWidth && preview.Height() >= params.RAW_EmbeddedJpegMinHeight) {
            bitmap.Assign(preview);
            params.BitsPerSample = 8;
            return;
        }
    }
    // The limit before LibRaw allocates the raw data and the developed image.
    CheckDimensions(sizes.raw_width, sizes.raw_height);
    CheckDimensions(sizes.width, sizes.height);
    // Half size: each 2 x 2 block of the sensor makes one pixel, with no interpolation.
    TIESize need;
    if (needed && !params.RAW_HalfSize) {
        int w = sizes.width, h = sizes.height;
        const bool turned = params.EnableAdjustOrientation && (sizes.flip & 4);
        if (turned) std::swap(w, h);
        need = needed(w, h);
        if (need.width <= 0 || need.height <= 0 || (w + 1) / 2 < need.width || (h + 1) / 2 < need.height) need = {};
    }
    const bool half = need.width > 0;
    SetOptions(*raw, params);
    if (half) raw->imgdata.params.half_size = 1;
    int rc = unpacked ? LIBRAW_SUCCESS : raw->unpack();
    if (rc == LIBRAW_SUCCESS) rc = raw->dcraw_process();
    if (rc != LIBRAW_SUCCESS) {
        // The embedded preview is not the photo: the load fails, and carries the
        // preview for a window that shows it marked as such.
        const std::string detail = std::string("The camera RAW data is damaged (LibRaw: ") +
                                   (rc == LIBRAW_IO_ERROR ? "the data ends or cannot be decoded" : libraw_strerror(rc)) + ")";
        auto preview = std::make_shared<TIEBitmap>();
        // A failed unpack leaves LibRaw's reader unusable: the preview comes from a fresh one.
        raw.reset();
        if (params.RAW_FallbackToEmbeddedJpeg && LoadRAWPreviewSafely(path, *preview, params))
            throw EIELoadError("", TIELoadFailure::PreviewOnly, detail + "; only its embedded preview could be read.",
                               std::move(preview));
        throw EIELoadError("", TIELoadFailure::Damaged, detail + ".");
    }
    int err = 0;
    libraw_processed_image_t* img = raw->dcraw_make_mem_image(&err);
    if (!img) throw EIEException(std::string("RAW: ") + libraw_strerror(err));
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> guard(
        img, [](libraw_processed_image_t* p) { LibRaw::dcraw_clear_mem(p); });
    CopyProcessed(*img, bitmap);
    TagDeveloped(params);
    // A camera whose pixels are not square or whose sensor is turned develops to
    // another size; when half of it falls short, the photo develops at full size, with
    // this decode's memory given back first.
    if (half && (bitmap.Width() < need.width || bitmap.Height() < need.height)) {
        guard.reset();
        raw.reset();
        Develop(path, bitmap, params, {});
        return;
    }
    if (keep) {
        guard.reset();
        PutKept(path, sizes, std::move(raw));
    }
}

}  // namespace

bool IsRAWContent(const std::string& path) {
    try {
        auto raw = NewLibRaw();
        return raw->open_file(path.c_str()) == LIBRAW_SUCCESS;
    } catch (const std::exception&) {
        return false;
    }
}

bool LoadRAWPreview(const std::string& path, TIEBitmap& bitmap, TIOParams& params, int maxW, int maxH) {
    auto raw = OpenRAW(path);
    return DecodePreview(*raw, bitmap, params, params.EnableAdjustOrientation, maxW, maxH);
}

void LoadRAW(const std::string& path, TIEBitmap& bitmap, TIOParams& params, const TIENeededSize& needed) {
    const TIEImagingEngine engine = IEActiveCameraRawEngine();
    TIEBitmap image;
    if (params.GetThumbnail) {
        // The file's small EXIF thumbnail, else its preview.
        Bytes jpeg;
        if (ReadEXIFThumbnail(path, jpeg) && !jpeg.empty()) {
            TIOParams scratch;
            LoadJPEG(jpeg, image, scratch);
            if (params.EnableAdjustOrientation) ApplyOrientation(image, params.EXIF.Orientation);
        } else if (!LoadRAWPreview(path, image, params)) {
            throw EIEException("RAW: the file has no thumbnail");
        }
    } else if (engine == ieenWIC) {
        if (!LoadRAWPreview(path, image, params)) throw EIEException("RAW: no embedded preview");
    } else if (engine == ieenLegacy) {
        LoadRAWWithDcraw(path, image, params);
        if (!params.RAW_GetEmbeddedJpeg) TagDeveloped(params);
    } else {
        Develop(path, image, params, needed);
    }
    params.Width = image.Width();
    params.Height = image.Height();
    bitmap.SwapImage(image);
}

}  // namespace ieio

TIEKeepRAWUnpacked::TIEKeepRAWUnpacked() { ++ieio::tKeepUnpacked; }
TIEKeepRAWUnpacked::~TIEKeepRAWUnpacked() { --ieio::tKeepUnpacked; }

void IEDropKeptRAW() {
    std::unique_ptr<LibRaw> raw;
    {
        std::lock_guard<std::mutex> lock(ieio::KeptLock());
        raw = std::move(ieio::Kept().raw);
        ieio::Kept().path.clear();
    }
}

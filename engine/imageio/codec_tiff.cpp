// TIFF through libtiff. Reading goes through libtiff's RGBA interface, which handles
// every photometric, bit depth (16-bit samples keep their high byte) and orientation.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <memory>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"

namespace ieio {

namespace {

// The first error libtiff reported since it was cleared: the cause, where later ones
// are its consequences.
thread_local std::string tTIFFError;

// The message is formatted into 512 bytes, so longer ones are cut. It is kept only when nothing
// has been recorded since the last clear. The variable is thread_local, so each thread reads only
// the errors from its own calls.
void OnTIFFError(const char*, const char* fmt, va_list ap) {
    if (!tTIFFError.empty()) return;
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    tTIFFError = buf;
}

// These handlers are libtiff's global ones, so they apply to every libtiff call in the process;
// the null warning handler silences warnings.
struct Handlers {
    Handlers() {
        TIFFSetErrorHandler(OnTIFFError);
        TIFFSetWarningHandler(nullptr);
    }
};

// The function static installs the handlers on the first load or save, once per process.
void InstallHandlers() { static Handlers once; }

// The error libtiff reported, or a plain reason when it gave none.
std::string ReportedError() { return tTIFFError.empty() ? "the image data cannot be read" : tTIFFError; }

// The DPI is set only when both resolutions are present, positive and below 1e6. Centimetre values
// are converted, so 118.11 pixels per cm × 2.54 gives 300 dpi; any other unit is taken as inches.
void ReadResolution(TIFF* tif, TIOParams& params) {
    float xres = 0, yres = 0;
    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres)) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        const double k = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        if (xres > 0 && yres > 0 && xres < 1e6 && yres < 1e6) {
            params.DpiX = int(xres * k + 0.5);
            params.DpiY = int(yres * k + 0.5);
        }
    }
}

struct TIFFCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

}  // namespace

void LoadTIFF(const std::string& path, TIEBitmap& bitmap, TIOParams& params) {
    InstallHandlers();
    tTIFFError.clear();
    // Open errors arrive through OnTIFFError, so ReportedError can name the cause.
    std::unique_ptr<TIFF, TIFFCloser> tif(TIFFOpen(path.c_str(), "r"));
    if (!tif) throw EIEException("TIFF: " + ReportedError());
    uint32_t w = 0, h = 0;
    uint16_t bps = 8, spp = 1, extra = 0;
    uint16_t* extraTypes = nullptr;
    // Missing size tags leave 0 in w and h, and CheckDimensions judges them before any pixel
    // memory is allocated.
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    // The count of extra samples comes with libtiff's own array of their types, which is only read
    // here.
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    CheckDimensions(w, h);
    uint16_t photometric = 0, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    // These record the file's own depth and sample count, not the 8-bit BGR it becomes.
    params.OriginalWidth = int(w);
    params.OriginalHeight = int(h);
    params.BitsPerSample = bps;
    params.SamplesPerPixel = spp;
    uint32_t profileSize = 0;
    const uint8_t* profile = nullptr;
    if (TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile)
        KeepProfile(params, std::vector<uint8_t>(profile, profile + profileSize));
    // Any extra sample, whatever its type, gives the bitmap an alpha plane on the RGBA path below.
    const bool alpha = extra > 0;
    // Plain 8-bit RGB strips read row by row: exact samples, unassociated alpha kept as is.
    if (bps == 8 && photometric == PHOTOMETRIC_RGB && planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(tif.get()) &&
        orientation == ORIENTATION_TOPLEFT && (spp == 3 || (spp == 4 && extra == 1 && extraTypes &&
                                                            extraTypes[0] != EXTRASAMPLE_ASSOCALPHA))) {
        bitmap.Allocate(int(w), int(h), ie24RGB);
        TIEBitmap* a = spp == 4 ? &bitmap.AlphaChannel() : nullptr;
        // The buffer is at least w×spp bytes, so the pixel loop stays inside it even if libtiff's
        // scanline size were smaller.
        std::vector<uint8_t> row(std::max<tmsize_t>(TIFFScanlineSize(tif.get()), tmsize_t(w) * spp));
        uint32_t read = 0;
        std::string firstError;
        for (uint32_t y = 0; y < h; ++y) {
            // A row whose data is missing or broken stays black and marks the image
            // damaged; an image of which no row reads fails.
            tTIFFError.clear();
            if (TIFFReadScanline(tif.get(), row.data(), y, 0) < 0) {
                if (firstError.empty()) firstError = "TIFF: " + ReportedError();
                continue;
            }
            ++read;
            uint8_t* dst = bitmap.Scanline(int(y));
            uint8_t* da = a ? a->Scanline(int(y)) : nullptr;
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* p = row.data() + size_t(x) * spp;
                // File order R,G,B becomes the bitmap's B,G,R, and a fourth sample goes to the
                // alpha plane untouched.
                dst[x * 3] = p[2], dst[x * 3 + 1] = p[1], dst[x * 3 + 2] = p[0];
                if (da) da[x] = p[3];
            }
        }
        // This throws only when every row failed, in which case firstError is set.
        if (read == 0) throw EIEException(firstError);
        if (!firstError.empty()) MarkDamaged(params, firstError);
        ReadResolution(tif.get(), params);
        return;
    }
    // One packed 32-bit pixel per sample position, unpacked by the TIFFGet macros below.
    std::vector<uint32_t> raster(size_t(w) * h);
    // Rows as stored: turning by the orientation tag is the loader's business.
    const int stored = orientation >= ORIENTATION_TOPLEFT && orientation <= ORIENTATION_BOTLEFT ? orientation
                                                                                                 : ORIENTATION_TOPLEFT;
    // Not stopping on errors, libtiff reads every strip or tile it can and reports the
    // others: the image is then damaged.
    tTIFFError.clear();
    // A false return is a complete failure. Errors recorded on a true return mean some strips or
    // tiles could not be read.
    if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), stored, 0))
        throw EIEException("TIFF: " + ReportedError());
    if (!tTIFFError.empty()) MarkDamaged(params, "TIFF: " + tTIFFError);
    ReadResolution(tif.get(), params);
    bitmap.Allocate(int(w), int(h), ie24RGB);
    TIEBitmap* a = alpha ? &bitmap.AlphaChannel() : nullptr;
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t* src = raster.data() + size_t(y) * w;
        uint8_t* dst = bitmap.Scanline(int(y));
        uint8_t* da = a ? a->Scanline(int(y)) : nullptr;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = src[x];
            dst[x * 3] = uint8_t(TIFFGetB(p));
            dst[x * 3 + 1] = uint8_t(TIFFGetG(p));
            dst[x * 3 + 2] = uint8_t(TIFFGetR(p));
            if (da) da[x] = uint8_t(TIFFGetA(p));
        }
    }
}

// Always writes 8-bit contiguous RGB, top-left, with one unassociated alpha sample when the bitmap
// has alpha; every tag is set before the first scanline is written.
void SaveTIFF(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params) {
    InstallHandlers();
    tTIFFError.clear();
    std::unique_ptr<TIFF, TIFFCloser> tif(TIFFOpen(path.c_str(), "w"));
    if (!tif) throw EIEException("TIFF: " + ReportedError());
    const int w = bitmap.Width(), h = bitmap.Height();
    const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
    const int spp = alpha ? 4 : 3;
    TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (alpha) {
        const uint16_t types[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, types);
    }
    switch (params.TIFF_Compression) {
        case ioTIFF_LZW:
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
            // The horizontal predictor stores differences between neighbouring samples, which LZW
            // and Deflate compress better.
            TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
            break;
        case ioTIFF_ZIP:
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
            TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
            break;
        case ioTIFF_PACKBITS: TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS); break;
        case ioTIFF_JPEG:
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
            TIFFSetField(t, TIFFTAG_JPEGQUALITY, std::clamp(params.TIFF_JPEGQuality, 1, 100));
            break;
        default: TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE); break;
    }
    if (params.DpiX > 0 && params.DpiY > 0) {
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(params.DpiX));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(params.DpiY));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    // The profile's length must fit the tag's 32-bit count; a longer profile is left out.
    if (!params.ICC_Profile.empty() && params.ICC_Profile.size() <= 0xFFFFFFFFu)
        TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(params.ICC_Profile.size()), params.ICC_Profile.data());
    uint32_t rowsPerStrip = TIFFDefaultStripSize(t, 0);
    // Strip heights for JPEG are rounded up to whole 16-row blocks, with at least 16, to suit
    // libtiff's JPEG codec: a default of 37 becomes (37+15)/16×16 = 48.
    if (params.TIFF_Compression == ioTIFF_JPEG) rowsPerStrip = std::max<uint32_t>(16, (rowsPerStrip + 15) / 16 * 16);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    std::vector<uint8_t> row(size_t(w) * spp);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bitmap.Scanline(y);
        const uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            uint8_t* d = row.data() + size_t(x) * spp;
            // BGR becomes the file's R,G,B, with alpha as the fourth sample.
            d[0] = src[x * 3 + 2], d[1] = src[x * 3 + 1], d[2] = src[x * 3];
            if (a) d[3] = a[x];
        }
        if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0) throw EIEException("TIFF: " + ReportedError());
    }
    // The flush writes any data still held and the directory. The file is closed when the owning
    // pointer goes out of scope.
    if (!TIFFFlush(t)) throw EIEException("TIFF: cannot write \"" + path + "\"");
}

}  // namespace ieio

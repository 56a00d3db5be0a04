// JPEG XL, through the module libbrisca-jxl.so (libjxl), which is opened the first time
// a JPEG XL file is read or written: libjxl's libraries cost every run time as they
// load, which a run that meets no JPEG XL file does not pay.
#include <new>
#include <string>
#include <vector>

#include "engine/base/ieexception.h"
#include "engine/color/iccprofile.h"
#include "engine/imageio/codecmodule.h"
#include "engine/imageio/codecs.h"
#include "engine/imageio/loadlimit.h"
#include "engine/modules/jxl_module.h"

namespace ieio {

namespace {

using TJxl = TCodecFunctions<TBriscaJxlLoad, TBriscaJxlSave>;

// Function-local static, so the module is opened on the first JPEG XL load or save and every later
// call reuses it; if opening fails, jxl.load and jxl.save stay null and each caller checks them.
const TJxl& Jxl() {
    static const TJxl jxl("libbrisca-jxl.so", "libjxl", "brisca_jxl", BRISCA_JXL_INTERFACE);
    return jxl;
}

}  // namespace

// The module is handed the bytes and every limit, and reports its results back through KeepFinding
// into found: the image, the ICC profile, EXIF and XMP. They are moved into params and bitmap only
// after a BRISCA_MODULE_OK result.
void LoadJXL(const Bytes& data, TIEBitmap& bitmap, TIOParams& params) {
    const TJxl& jxl = Jxl();
    if (!jxl.load)
        throw EIELoadError("", TIELoadFailure::Unreadable, "The file cannot be read: " + jxl.Unavailable("JPEG XL") + ".");
    TModuleFindings found;
    TBriscaJxlLoad load{};
    load.data = data.data();
    load.size = data.size();
    load.upright = params.EnableAdjustOrientation;
    load.maxSide = kMaxImageSide;
    load.maxPixels = IEPixelLimit();
    load.maxMetadataBytes = kMaxMetadataBytes;
    load.maxProfileBytes = iecolor::kMaxProfileBytes;
    load.context = &found;
    load.allocate = &AllocateFindings;
    load.found = &KeepFinding;
    // TOO_LARGE first lets CheckDimensions report the size the module found; if that size passes
    // the check, the case falls through and is treated as running out of memory.
    switch (jxl.load(&load)) {
        case BRISCA_MODULE_OK: break;
        case BRISCA_MODULE_TOO_LARGE: CheckDimensions(load.width, load.height); [[fallthrough]];
        case BRISCA_MODULE_NO_MEMORY: throw std::bad_alloc();
        default: throw EIEException(load.message);
    }
    // An empty profile means the file carried none, so no profile is passed on.
    if (!found.profile.empty()) KeepProfile(params, std::move(found.profile));
    ReadEmbeddedMetadata(found.exif, found.xmp, params);
    bitmap.SwapImage(found.image);
    // As the image presents itself (turned when libjxl turned it), like HEIF's.
    params.OriginalWidth = bitmap.Width();
    params.OriginalHeight = bitmap.Height();
    params.BitsPerSample = load.bitsPerSample;
    params.SamplesPerPixel = load.samplesPerPixel;
}

// The module writes through KeepBytes into file, and the path is written only after the module
// returns OK, so a failed encode writes nothing to disk.
void SaveJXL(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params) {
    const TJxl& jxl = Jxl();
    if (!jxl.save) throw EIEException(jxl.Unavailable("JPEG XL"));
    // Without an alpha channel, the null pointer and zero stride tell the module there is none.
    const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
    const std::vector<uint8_t> exif = ExportEXIFBlock(params, bitmap.Width(), bitmap.Height());
    const std::string xmp = ExportXMPPacket(params);
    std::vector<uint8_t> file;
    TBriscaJxlSave save{};
    save.width = bitmap.Width();
    save.height = bitmap.Height();
    save.bgr = bitmap.Bits();
    save.bgrStride = bitmap.RowLen();
    save.alpha = alpha ? alpha->Bits() : nullptr;
    save.alphaStride = alpha ? alpha->RowLen() : 0;
    save.quality = params.JXL_Quality;
    save.effort = params.JXL_Effort;
    save.lossless = params.JXL_Lossless;
    // Empty profile, EXIF and XMP blocks are passed as null pointers, so the module sees them as
    // absent.
    save.iccProfile = params.ICC_Profile.empty() ? nullptr : params.ICC_Profile.data();
    save.iccProfileSize = params.ICC_Profile.size();
    save.exif = exif.empty() ? nullptr : exif.data();
    save.exifSize = exif.size();
    save.xmp = xmp.empty() ? nullptr : reinterpret_cast<const uint8_t*>(xmp.data());
    save.xmpSize = xmp.size();
    save.context = &file;
    save.write = &KeepBytes;
    switch (jxl.save(&save)) {
        case BRISCA_MODULE_OK: break;
        case BRISCA_MODULE_NO_MEMORY: throw std::bad_alloc();
        default: throw EIEException(save.message);
    }
    WriteWholeFile(path, file.data(), file.size());
}

}  // namespace ieio

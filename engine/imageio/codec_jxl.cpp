// JPEG XL, through the module libbrisca-jxl.so (libjxl), which is opened the first time
// a JPEG XL file is read: libjxl's libraries cost every run time as they load, which a
// run that meets no JPEG XL file does not pay.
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

constexpr const char* kModuleName = "libbrisca-jxl.so";

struct TJxl {
    TCodecModule module{kModuleName, "brisca_jxl_interface", BRISCA_JXL_INTERFACE};
    int (*load)(TBriscaJxlLoad*) = reinterpret_cast<int (*)(TBriscaJxlLoad*)>(module.Function("brisca_jxl_load"));
};

const TJxl& Jxl() {
    static const TJxl jxl;
    return jxl;
}

}  // namespace

void LoadJXL(const Bytes& data, TIEBitmap& bitmap, TIOParams& params) {
    const TJxl& jxl = Jxl();
    if (!jxl.load) {
        const std::string problem = jxl.module.IsOpen() ? "it lacks its functions" : jxl.module.Problem();
        throw EIELoadError("", TIELoadFailure::Unreadable,
                           std::string("The file cannot be read: Brisca handles JPEG XL files through libjxl, whose module ") +
                               kModuleName + " cannot be loaded (" + problem + ").");
    }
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
    switch (jxl.load(&load)) {
        case BRISCA_MODULE_OK: break;
        case BRISCA_MODULE_TOO_LARGE: CheckDimensions(load.width, load.height); [[fallthrough]];
        case BRISCA_MODULE_NO_MEMORY: throw std::bad_alloc();
        default: throw EIEException(load.message);
    }
    if (!found.profile.empty()) KeepProfile(params, std::move(found.profile));
    ReadEmbeddedMetadata(found.exif, found.xmp, params);
    bitmap.SwapImage(found.image);
    // As the image presents itself (turned when libjxl turned it), like HEIF's.
    params.OriginalWidth = bitmap.Width();
    params.OriginalHeight = bitmap.Height();
    params.BitsPerSample = load.bitsPerSample;
    params.SamplesPerPixel = load.samplesPerPixel;
}

}  // namespace ieio

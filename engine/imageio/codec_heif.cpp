// HEIC/HEIF and AVIF, through the module libbrisca-heif.so (libheif), which is opened
// the first time such a file is read: libheif's HEVC and AV1 codecs cost every run time
// as they load, which a run that meets no such file does not pay.
#include <new>
#include <string>

#include "engine/base/ieexception.h"
#include "engine/color/iccprofile.h"
#include "engine/imageio/codecmodule.h"
#include "engine/imageio/codecs.h"
#include "engine/imageio/loadlimit.h"
#include "engine/modules/heif_module.h"

namespace ieio {

namespace {

constexpr const char* kModuleName = "libbrisca-heif.so";

struct THeif {
    TCodecModule module{kModuleName, "brisca_heif_interface", BRISCA_HEIF_INTERFACE};
    int (*load)(TBriscaHeifLoad*) = reinterpret_cast<int (*)(TBriscaHeifLoad*)>(module.Function("brisca_heif_load"));
};

const THeif& Heif() {
    static const THeif heif;
    return heif;
}

}  // namespace

void LoadHEIF(const Bytes& data, const std::string& format, TIEBitmap& bitmap, TIOParams& params) {
    const THeif& heif = Heif();
    if (!heif.load) {
        const std::string problem = heif.module.IsOpen() ? "it lacks its functions" : heif.module.Problem();
        throw EIELoadError("", TIELoadFailure::Unreadable,
                           "The file cannot be read: Brisca handles " + format + " files through libheif, whose module " +
                               kModuleName + " cannot be loaded (" + problem + ").");
    }
    TModuleFindings found;
    TBriscaHeifLoad load{};
    load.data = data.data();
    load.size = data.size();
    load.format = format.c_str();
    load.upright = params.EnableAdjustOrientation;
    load.maxSide = kMaxImageSide;
    load.maxPixels = IEPixelLimit();
    load.maxMetadataBytes = kMaxMetadataBytes;
    load.maxProfileBytes = iecolor::kMaxProfileBytes;
    load.context = &found;
    load.allocate = &AllocateFindings;
    load.found = &KeepFinding;
    switch (heif.load(&load)) {
        case BRISCA_MODULE_OK: break;
        case BRISCA_MODULE_TOO_LARGE: CheckDimensions(load.width, load.height); [[fallthrough]];
        case BRISCA_MODULE_NO_MEMORY: throw std::bad_alloc();
        default: throw EIEException(load.message);
    }
    ReadEmbeddedMetadata(found.exif, found.xmp, params);
    if (!found.profile.empty()) KeepProfile(params, std::move(found.profile));
    bitmap.SwapImage(found.image);
    params.OriginalWidth = int(load.width);
    params.OriginalHeight = int(load.height);
    params.BitsPerSample = load.bitsPerSample;
    params.SamplesPerPixel = load.samplesPerPixel;
}

}  // namespace ieio

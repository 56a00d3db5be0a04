// HEIC/HEIF and AVIF, through the module libbrisca-heif.so (libheif), which is opened
// the first time such a file is read or written: libheif's HEVC and AV1 codecs cost
// every run time as they load, which a run that meets no such file does not pay.
#include <new>
#include <string>
#include <vector>

#include "engine/base/ieexception.h"
#include "engine/color/iccprofile.h"
#include "engine/imageio/codecmodule.h"
#include "engine/imageio/codecs.h"
#include "engine/imageio/loadlimit.h"
#include "engine/modules/heif_module.h"
#include "engine/processing/parallel.h"

namespace ieio {

namespace {

using THeif = TCodecFunctions<TBriscaHeifLoad, TBriscaHeifSave>;

// The function-local static is built once, on the first call, and C++ makes that first
// construction thread-safe, so a run that never reads or writes such a file never builds it.
const THeif& Heif() {
    static const THeif heif("libbrisca-heif.so", "libheif", "brisca_heif", BRISCA_HEIF_INTERFACE);
    return heif;
}

}  // namespace

void LoadHEIF(const Bytes& data, const std::string& format, TIEBitmap& bitmap, TIOParams& params) {
    const THeif& heif = Heif();
    // A null load entry means the module could not be used; the read fails as unreadable, with a
    // reason naming the format.
    if (!heif.load)
        throw EIELoadError("", TIELoadFailure::Unreadable, "The file cannot be read: " + heif.Unavailable(format) + ".");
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
    // The image, EXIF, XMP and profile the module finds come back into `found` through this
    // context pointer and the two callbacks below.
    load.context = &found;
    load.allocate = &AllocateFindings;
    load.found = &KeepFinding;
    switch (heif.load(&load)) {
        case BRISCA_MODULE_OK: break;
        // CheckDimensions gets the first chance to report the size in the engine's own words; if
        // it returns, the case falls through and is reported as out of memory.
        case BRISCA_MODULE_TOO_LARGE: CheckDimensions(load.width, load.height); [[fallthrough]];
        case BRISCA_MODULE_NO_MEMORY: throw std::bad_alloc();
        // Any other code carries the module's own message.
        default: throw EIEException(load.message);
    }
    ReadEmbeddedMetadata(found.exif, found.xmp, params);
    if (!found.profile.empty()) KeepProfile(params, std::move(found.profile));
    // The decoded image is swapped in only after the metadata has been taken, so a throw above
    // leaves `bitmap` as it was.
    bitmap.SwapImage(found.image);
    params.OriginalWidth = int(load.width);
    params.OriginalHeight = int(load.height);
    params.BitsPerSample = load.bitsPerSample;
    params.SamplesPerPixel = load.samplesPerPixel;
}

void SaveHEIF(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params, bool av1) {
    const THeif& heif = Heif();
    if (!heif.save) throw EIEException(heif.Unavailable(av1 ? "AVIF" : "HEIC"));
    // With no alpha plane the module gets a null pointer and a stride of 0.
    const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
    const std::vector<uint8_t> exif = ExportEXIFBlock(params, bitmap.Width(), bitmap.Height());
    const std::string xmp = ExportXMPPacket(params);
    std::vector<uint8_t> file;
    TBriscaHeifSave save{};
    save.av1 = av1;
    save.width = bitmap.Width();
    save.height = bitmap.Height();
    // These pointers borrow the bitmap's rows and the local EXIF and XMP buffers, which all
    // outlive the save call.
    save.bgr = bitmap.Bits();
    save.bgrStride = bitmap.RowLen();
    save.alpha = alpha ? alpha->Bits() : nullptr;
    save.alphaStride = alpha ? alpha->RowLen() : 0;
    save.quality = av1 ? params.AVIF_Quality : params.HEIC_Quality;
    save.speed = av1 ? params.AVIF_Speed : params.HEIC_Speed;
    save.lossless = av1 ? params.AVIF_Lossless : params.HEIC_Lossless;
    save.bitDepth = av1 ? params.AVIF_BitDepth : params.HEIC_BitDepth;
    save.threads = IEThreadCount();
    // Empty buffers go over as null with a size of 0.
    save.iccProfile = params.ICC_Profile.empty() ? nullptr : params.ICC_Profile.data();
    save.iccProfileSize = params.ICC_Profile.size();
    save.exif = exif.empty() ? nullptr : exif.data();
    save.exifSize = exif.size();
    save.xmp = xmp.empty() ? nullptr : reinterpret_cast<const uint8_t*>(xmp.data());
    save.xmpSize = xmp.size();
    // The module hands the encoded file back in pieces through KeepBytes, which gathers them in
    // `file`.
    save.context = &file;
    save.write = &KeepBytes;
    switch (heif.save(&save)) {
        case BRISCA_MODULE_OK: break;
        case BRISCA_MODULE_NO_MEMORY: throw std::bad_alloc();
        default: throw EIEException(save.message);
    }
    // The file is written only after the module succeeds, so a failed encode writes nothing to
    // `path`.
    WriteWholeFile(path, file.data(), file.size());
}

}  // namespace ieio

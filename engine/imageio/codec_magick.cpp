// The formats that go through ImageMagick, in the module libbrisca-magick.so, which is
// opened the first time such a file is read or written: a run that meets none of them
// never loads ImageMagick and the many libraries it brings.
#include <new>
#include <set>
#include <string>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecmodule.h"
#include "engine/imageio/codecs.h"
#include "engine/imageio/loadlimit.h"
#include "engine/modules/magick_module.h"

namespace ieio {

namespace {

using TMagick = TCodecFunctions<TBriscaMagickLoad, TBriscaMagickSave>;

// A function-local static, so the module is opened on the first call only and the same handle
// serves every later load and save; C++ runs this initialisation once even when several threads
// get here together.
const TMagick& Magick() {
    static const TMagick magick("libbrisca-magick.so", "ImageMagick", "brisca_magick", BRISCA_MAGICK_INTERFACE);
    return magick;
}

}  // namespace

// The pixels are decoded into a local bitmap and swapped into the caller's only once the module
// has succeeded. On any failure, the caller's bitmap and params are left as they were.
void LoadMagick(const Bytes& data, const std::string& format, TIEBitmap& bitmap, TIOParams& params) {
    // Any other name is refused before the module is opened for it.
    static const std::set<std::string> kFormats = {"BMP", "PSD", "ICO", "PCX", "TGA"};
    if (!kFormats.count(format)) throw EIELoadError("", TIELoadFailure::NotAnImage, kNotAnImageFormat);
    const TMagick& module = Magick();
    // A null load entry means the module could not be opened, and Unavailable(format) supplies the
    // reason.
    if (!module.load)
        throw EIELoadError("", TIELoadFailure::Unreadable, "The file cannot be read: " + module.Unavailable(format) + ".");
    TIEBitmap loaded;
    TBriscaMagickLoad load{};
    load.data = data.data();
    load.size = data.size();
    load.format = format.c_str();
    // The limits go to the module so that it can refuse an oversized image itself. It then gets
    // pixel memory through AllocateBitmap, with the local bitmap as its context.
    load.maxSide = kMaxImageSide;
    load.maxPixels = IEPixelLimit();
    load.context = &loaded;
    load.allocate = &AllocateBitmap;
    switch (module.load(&load)) {
        case BRISCA_MODULE_OK: break;
        case BRISCA_MODULE_NO_FORMAT: throw EIELoadError("", TIELoadFailure::NotAnImage, kNotAnImageFormat);
        // CheckDimensions throws the program's own too-large error when the reported size breaks
        // its limits. If it returns, the case falls through and is reported as lack of memory.
        case BRISCA_MODULE_TOO_LARGE: CheckDimensions(load.width, load.height); [[fallthrough]];
        case BRISCA_MODULE_NO_MEMORY: throw std::bad_alloc();
        case BRISCA_MODULE_POLICY: throw EIEImageTooLarge(std::string(load.message));
        default: throw EIEException(load.message);
    }
    bitmap.SwapImage(loaded);
    params.OriginalWidth = load.width;
    params.OriginalHeight = load.height;
    params.BitsPerSample = load.bitsPerSample;
    params.SamplesPerPixel = load.samplesPerPixel;
    // Resolution is taken only when both values are positive; otherwise the params keep whatever
    // DPI they already held.
    if (load.dpiX > 0 && load.dpiY > 0) {
        params.DpiX = load.dpiX;
        params.DpiY = load.dpiY;
    }
}

// Returns the module's note on success.
std::string SaveMagick(const std::string& path, const std::string& format, const TIEBitmap& bitmap,
                       const TIOParams& params) {
    const TMagick& module = Magick();
    if (!module.save) throw EIEException(module.Unavailable(format));
    const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
    TBriscaMagickSave save{};
    save.path = path.c_str();
    save.format = format.c_str();
    save.width = bitmap.Width();
    save.height = bitmap.Height();
    // The bitmap's rows and alpha rows are handed over by pointer with their strides, so nothing
    // is copied on this side before the module call.
    save.bgr = bitmap.Bits();
    save.bgrStride = bitmap.RowLen();
    save.alpha = alpha ? alpha->Bits() : nullptr;
    save.alphaStride = alpha ? alpha->RowLen() : 0;
    save.dpiX = params.DpiX;
    save.dpiY = params.DpiY;
    save.bmpRunLength = params.BMP_Compression == ioBMP_RLE;
    save.tgaCompressed = params.TGA_Compressed;
    save.pcxCompressed = params.PCX_Compression;
    // An empty profile is passed as a null pointer with size 0.
    save.iccProfile = params.ICC_Profile.empty() ? nullptr : params.ICC_Profile.data();
    save.iccProfileSize = params.ICC_Profile.size();
    switch (module.save(&save)) {
        case BRISCA_MODULE_OK: return save.note;
        case BRISCA_MODULE_NO_MEMORY: throw std::bad_alloc();
        case BRISCA_MODULE_NO_FORMAT: throw EIEException("Unknown output format \"" + format + "\"");
        default: throw EIEException(save.message);
    }
}

}  // namespace ieio

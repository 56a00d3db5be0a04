// DICOM, through the module libbrisca-dicom.so (DCMTK), which is opened the first time
// a DICOM file is read or written: a run that meets none never loads DCMTK and the
// libraries it brings.
#include <new>
#include <string>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecmodule.h"
#include "engine/imageio/codecs.h"
#include "engine/imageio/loadlimit.h"
#include "engine/modules/dicom_module.h"

namespace ieio {

namespace {

using TDicom = TCodecFunctions<TBriscaDicomLoad, TBriscaDicomSave>;

// The module is opened on the first call from either LoadDICOM or SaveDICOM and is shared after
// that. The checks below treat a null load or save function as the module being unavailable.
const TDicom& Dicom() {
    static const TDicom dicom("libbrisca-dicom.so", "DCMTK", "brisca_dicom", BRISCA_DICOM_INTERFACE);
    return dicom;
}

}  // namespace

void LoadDICOM(const std::string& path, TIEBitmap& bitmap, TIOParams& params) {
    const TDicom& dicom = Dicom();
    if (!dicom.load)
        throw EIELoadError("", TIELoadFailure::Unreadable, "The file cannot be read: " + dicom.Unavailable("DICOM") + ".");
    // Decoding goes into a separate bitmap, which is swapped in only on success, so a failed read
    // leaves the caller's bitmap untouched.
    TIEBitmap loaded;
    TBriscaDicomLoad load{};
    load.path = path.c_str();
    // The side and pixel limits go to the module so it can refuse an oversized image before
    // allocating; its pixels arrive through AllocateBitmap into `loaded`.
    load.maxSide = kMaxImageSide;
    load.maxPixels = IEPixelLimit();
    load.context = &loaded;
    load.allocate = &AllocateBitmap;
    switch (dicom.load(&load)) {
        case BRISCA_MODULE_OK: break;
        // CheckDimensions gets the first chance to throw its message about the reported size; when
        // it does not throw, the failure is reported as out of memory.
        case BRISCA_MODULE_TOO_LARGE: CheckDimensions(load.width, load.height); [[fallthrough]];
        case BRISCA_MODULE_NO_MEMORY: throw std::bad_alloc();
        // Every other failure carries the module's own message.
        default: throw EIEException(load.message);
    }
    bitmap.SwapImage(loaded);
    // The sizes and sample layout are set only after a successful read.
    params.OriginalWidth = load.width;
    params.OriginalHeight = load.height;
    params.BitsPerSample = load.bitsPerSample;
    params.SamplesPerPixel = load.samplesPerPixel;
}

void SaveDICOM(const std::string& path, const TIEBitmap& bitmap, const TIOParams& /*params*/) {
    const TDicom& dicom = Dicom();
    if (!dicom.save) throw EIEException(dicom.Unavailable("DICOM"));
    TBriscaDicomSave save{};
    save.path = path.c_str();
    save.width = bitmap.Width();
    save.height = bitmap.Height();
    // The bitmap's rows go out as they are stored, with RowLen as the stride, so any padding at
    // the end of a row is passed along.
    save.bgr = bitmap.Bits();
    save.bgrStride = bitmap.RowLen();
    switch (dicom.save(&save)) {
        case BRISCA_MODULE_OK: return;
        case BRISCA_MODULE_NO_MEMORY: throw std::bad_alloc();
        case BRISCA_MODULE_POLICY: throw EIEException(save.message);  // beyond what the format holds
        // Other failures name the path, while a POLICY refusal carries the module's message alone.
        default: throw EIEException("Cannot write \"" + path + "\": " + save.message);
    }
}

}  // namespace ieio

// DICOM through DCMTK: reading with its own pixel access (every transfer syntax it
// has codecs for: uncompressed, RLE, JPEG, JPEG-LS), writing a secondary-capture RGB
// image.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/oflog/oflog.h>

#include <mutex>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"

namespace ieio {

namespace {

void InitDCMTK() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Failures reach the caller as exceptions; DCMTK's own log stays quiet.
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
        DcmRLEDecoderRegistration::registerCodecs();
    });
}

}  // namespace

void LoadDICOM(const std::string& path, TIEBitmap& bitmap, TIOParams& params) {
    InitDCMTK();
    DcmFileFormat file;
    OFCondition status = file.loadFile(path.c_str());
    if (status.bad()) throw EIEException(std::string("DICOM: ") + status.text());
    DcmDataset* ds = file.getDataset();
    Uint16 rows = 0, columns = 0;
    ds->findAndGetUint16(DCM_Rows, rows);
    ds->findAndGetUint16(DCM_Columns, columns);
    // The header's size, before DCMTK decodes and allocates the pixels.
    CheckDimensions(columns, rows);
    // The first frame only.
    DicomImage image(&file, ds->getOriginalXfer(), CIF_MayDetachPixelData, 0, 1);
    if (image.getStatus() != EIS_Normal)
        throw EIEException(std::string("DICOM: ") + DicomImage::getString(image.getStatus()));
    const unsigned long w = image.getWidth(), h = image.getHeight();
    if (w != columns || h != rows) throw EIEException("DICOM: the pixel data does not match the header's size");
    const bool gray = image.isMonochrome() != 0;
    Uint16 bits = 8;
    ds->findAndGetUint16(DCM_BitsStored, bits);
    if (gray) {
        // The file's own window when it gives one; else 8-bit values as they are, and
        // deeper ones stretched from their lowest to their highest.
        if (image.getWindowCount() > 0) image.setWindow(0);
        else if (bits <= 8) image.setNoVoiTransformation();
        else image.setMinMaxWindow();
    }
    const Uint8* pixels = static_cast<const Uint8*>(image.getOutputData(8));
    if (!pixels) throw EIEException(std::string("DICOM: ") + DicomImage::getString(image.getStatus()));
    bitmap.Allocate(int(w), int(h), ie24RGB);
    for (unsigned long y = 0; y < h; ++y) {
        uint8_t* d = bitmap.Scanline(int(y));
        if (gray) {
            const Uint8* s = pixels + y * w;
            for (unsigned long x = 0; x < w; ++x) d[x * 3] = d[x * 3 + 1] = d[x * 3 + 2] = s[x];
        } else {
            const Uint8* s = pixels + y * w * 3;
            for (unsigned long x = 0; x < w; ++x) d[x * 3] = s[x * 3 + 2], d[x * 3 + 1] = s[x * 3 + 1], d[x * 3 + 2] = s[x * 3];
        }
    }
    params.OriginalWidth = int(w);
    params.OriginalHeight = int(h);
    params.BitsPerSample = bits;
    params.SamplesPerPixel = gray ? 1 : 3;
}

void SaveDICOM(const std::string& path, const TIEBitmap& bitmap, const TIOParams& /*params*/) {
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w > 65535 || h > 65535) throw EIEException("DICOM holds at most 65535 pixels a side");
    DcmFileFormat file;
    DcmDataset* ds = file.getDataset();
    char uid[100];
    ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds->putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
    ds->putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
    ds->putAndInsertString(DCM_Modality, "OT");
    ds->putAndInsertString(DCM_ConversionType, "WSD");
    ds->putAndInsertString(DCM_PatientName, "");
    ds->putAndInsertString(DCM_PatientID, "");
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 3);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "RGB");
    ds->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    ds->putAndInsertUint16(DCM_Rows, Uint16(h));
    ds->putAndInsertUint16(DCM_Columns, Uint16(w));
    ds->putAndInsertUint16(DCM_BitsAllocated, 8);
    ds->putAndInsertUint16(DCM_BitsStored, 8);
    ds->putAndInsertUint16(DCM_HighBit, 7);
    ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
    std::vector<Uint8> rgb(size_t(w) * h * 3 + ((size_t(w) * h * 3) & 1));
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = bitmap.Scanline(y);
        Uint8* d = rgb.data() + size_t(y) * w * 3;
        for (int x = 0; x < w; ++x) d[x * 3] = s[x * 3 + 2], d[x * 3 + 1] = s[x * 3 + 1], d[x * 3 + 2] = s[x * 3];
    }
    ds->putAndInsertUint8Array(DCM_PixelData, rgb.data(), static_cast<unsigned long>(rgb.size()));
    const OFCondition status = file.saveFile(path.c_str(), EXS_LittleEndianExplicit);
    if (status.bad()) throw EIEException("Cannot write \"" + path + "\": " + status.text());
}

}  // namespace ieio

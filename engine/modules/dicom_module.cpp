// libbrisca-dicom.so: DICOM through DCMTK, behind the C interface of dicom_module.h.
// Reading with DCMTK's own pixel access (every transfer syntax it has codecs for:
// uncompressed, RLE, JPEG, JPEG-LS), the first frame; writing a secondary-capture RGB
// image.
#include "engine/modules/dicom_module.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/oflog/oflog.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// DCMTK's decoders, registered on first use. They are taken out again when the
// process ends, before DCMTK's own globals go: its registry frees its list but not the
// entries, which would be lost.
struct TDecoders {
    // Runs once, from InitDCMTK; the JPEG, JPEG-LS and RLE decoders let DicomImage read compressed
    // pixel data.
    TDecoders() {
        // Failures reach the caller as messages; DCMTK's own log stays quiet.
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
        DcmRLEDecoderRegistration::registerCodecs();
    }
    ~TDecoders() {
        DJDecoderRegistration::cleanup();
        DJLSDecoderRegistration::cleanup();
        DcmRLEDecoderRegistration::cleanup();
    }
};

// A function-local static, so the codecs are registered on the first Load only, and only once even
// under concurrent calls; Save writes uncompressed pixels and needs none.
void InitDCMTK() { static TDecoders decoders; }

// Copies at most 511 bytes and always ends with a NUL, so a 600-character text keeps only its
// first 511.
void Put(char (&to)[512], const std::string& text) {
    const size_t n = std::min(text.size(), sizeof to - 1);
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

int Fail(TBriscaDicomLoad& load, const std::string& words) {
    Put(load.message, "DICOM: " + words);
    return BRISCA_MODULE_FAILED;
}

// Checks the header's size against the limits before decoding, then converts the first frame to
// 8-bit BGR in the buffer the engine allocates.
int Load(TBriscaDicomLoad& load) {
    InitDCMTK();
    DcmFileFormat file;
    OFCondition status = file.loadFile(load.path);
    if (status.bad()) return Fail(load, status.text());
    DcmDataset* ds = file.getDataset();
    Uint16 rows = 0, columns = 0;
    // A missing or unreadable Rows or Columns leaves 0, which the check below refuses as too
    // large.
    ds->findAndGetUint16(DCM_Rows, rows);
    ds->findAndGetUint16(DCM_Columns, columns);
    // The header's size, before DCMTK decodes and allocates the pixels.
    load.width = columns;
    // Set before the check so that a refused file still reports its size to the engine.
    load.height = rows;
    if (columns == 0 || rows == 0 || columns > load.maxSide || rows > load.maxSide ||
        int64_t(columns) * rows > load.maxPixels)
        return BRISCA_MODULE_TOO_LARGE;
    // The first frame only.
    DicomImage image(&file, ds->getOriginalXfer(), CIF_MayDetachPixelData, 0, 1);
    if (image.getStatus() != EIS_Normal) return Fail(load, DicomImage::getString(image.getStatus()));
    const unsigned long w = image.getWidth(), h = image.getHeight();
    // The copy below is sized from w and h, so pixels of any size other than the header's checked
    // one are refused.
    if (w != columns || h != rows) return Fail(load, "the pixel data does not match the header's size");
    const bool gray = image.isMonochrome() != 0;
    Uint16 bits = 8;
    // Reported back as the file's depth; the pixels handed over are always 8 bits.
    ds->findAndGetUint16(DCM_BitsStored, bits);
    if (gray) {
        // The file's own window when it gives one; else 8-bit values as they are, and
        // deeper ones stretched from their lowest to their highest.
        if (image.getWindowCount() > 0) image.setWindow(0);
        else if (bits <= 8) image.setNoVoiTransformation();
        else image.setMinMaxWindow();
    }
    // Eight bits a sample after windowing: one byte a pixel for monochrome, three interleaved R,
    // G, B bytes for colour, with rows w or w * 3 bytes apart.
    const Uint8* pixels = static_cast<const Uint8*>(image.getOutputData(8));
    if (!pixels) return Fail(load, DicomImage::getString(image.getStatus()));
    TBriscaPixels out{};
    // No alpha plane is asked for, and a false return is taken as lack of memory.
    if (!load.allocate(load.context, int(w), int(h), 0, &out)) return BRISCA_MODULE_NO_MEMORY;
    for (unsigned long y = 0; y < h; ++y) {
        uint8_t* d = out.bgr + y * out.bgrStride;
        if (gray) {
            const Uint8* s = pixels + y * w;
            for (unsigned long x = 0; x < w; ++x) d[x * 3] = d[x * 3 + 1] = d[x * 3 + 2] = s[x];
        } else {
            const Uint8* s = pixels + y * w * 3;
            // RGB to the engine's BGR, so red and blue swap places.
            for (unsigned long x = 0; x < w; ++x) d[x * 3] = s[x * 3 + 2], d[x * 3 + 1] = s[x * 3 + 1], d[x * 3 + 2] = s[x * 3];
        }
    }
    load.bitsPerSample = bits;
    load.samplesPerPixel = gray ? 1 : 3;
    return BRISCA_MODULE_OK;
}

// Writes the BGR bitmap as an uncompressed 8-bit RGB secondary-capture dataset with new UIDs and
// empty patient fields.
int Save(TBriscaDicomSave& save) {
    const int w = save.width, h = save.height;
    // Rows and Columns are 16-bit fields, so a larger side cannot be stored.
    if (w > 65535 || h > 65535) {
        Put(save.message, "DICOM holds at most 65535 pixels a side");
        return BRISCA_MODULE_POLICY;
    }
    DcmFileFormat file;
    DcmDataset* ds = file.getDataset();
    char uid[100];
    ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    // Every save gets fresh instance, study and series UIDs; uid is scratch space for each
    // generator call.
    ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds->putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
    ds->putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
    ds->putAndInsertString(DCM_Modality, "OT");
    ds->putAndInsertString(DCM_ConversionType, "WSD");
    ds->putAndInsertString(DCM_PatientName, "");
    ds->putAndInsertString(DCM_PatientID, "");
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 3);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "RGB");
    // 0 means the R, G and B of each pixel stand together, not in three planes.
    ds->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    ds->putAndInsertUint16(DCM_Rows, Uint16(h));
    ds->putAndInsertUint16(DCM_Columns, Uint16(w));
    ds->putAndInsertUint16(DCM_BitsAllocated, 8);
    ds->putAndInsertUint16(DCM_BitsStored, 8);
    ds->putAndInsertUint16(DCM_HighBit, 7);
    ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
    // Padded by one byte when the pixel count times three is odd, because DICOM values have even
    // length: 3 x 1 pixels give 9 bytes, stored as 10.
    std::vector<Uint8> rgb(size_t(w) * h * 3 + ((size_t(w) * h * 3) & 1));
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = save.bgr + size_t(y) * save.bgrStride;
        Uint8* d = rgb.data() + size_t(y) * w * 3;
        for (int x = 0; x < w; ++x) d[x * 3] = s[x * 3 + 2], d[x * 3 + 1] = s[x * 3 + 1], d[x * 3 + 2] = s[x * 3];
    }
    ds->putAndInsertUint8Array(DCM_PixelData, rgb.data(), static_cast<unsigned long>(rgb.size()));
    // Explicit VR little endian, the uncompressed transfer syntax, so no codec is needed.
    const OFCondition status = file.saveFile(save.path, EXS_LittleEndianExplicit);
    if (status.bad()) {
        Put(save.message, status.text());
        return BRISCA_MODULE_FAILED;
    }
    return BRISCA_MODULE_OK;
}

}  // namespace

extern "C" {

// Lets the engine check that the module was built with the same structures before it calls the
// other two.
__attribute__((visibility("default"))) int brisca_dicom_interface(void) { return BRISCA_DICOM_INTERFACE; }

// Exceptions never cross the C boundary: running out of memory becomes NO_MEMORY, and any other
// standard exception becomes a FAILED result carrying its text.
__attribute__((visibility("default"))) int brisca_dicom_load(TBriscaDicomLoad* load) {
    try {
        return Load(*load);
    } catch (const std::bad_alloc&) {
        return BRISCA_MODULE_NO_MEMORY;
    } catch (const std::exception& e) {
        return Fail(*load, e.what());
    }
}

__attribute__((visibility("default"))) int brisca_dicom_save(TBriscaDicomSave* save) {
    try {
        return Save(*save);
    } catch (const std::bad_alloc&) {
        return BRISCA_MODULE_NO_MEMORY;
    } catch (const std::exception& e) {
        Put(save->message, e.what());
        return BRISCA_MODULE_FAILED;
    }
}

}  // extern "C"

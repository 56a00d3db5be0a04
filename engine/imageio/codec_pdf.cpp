// PDF export through libharu: one page holding the image, Flate- or JPEG-compressed.
#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_image.h>
#include <turbojpeg.h>

#include <algorithm>
#include <memory>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"

namespace ieio {

namespace {

// This handler records into the pair given as user data, keeping only the first error and its
// detail, because later errors follow from it. Every thrown message then reports that first one.
void OnHaruError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
    auto* code = static_cast<std::pair<HPDF_STATUS, HPDF_STATUS>*>(user);
    if (code->first == 0) *code = {error, detail};
}

// Frees the whole document, with all its images and pages, whenever the owning pointer goes out of
// scope, including when an exception is thrown.
struct DocCloser {
    void operator()(HPDF_Doc d) const { HPDF_Free(d); }
};

// Gives the image the colour space of an ICC profile (ICCBased, three components,
// DeviceRGB for readers that cannot use it). False when libharu refused.
bool SetICCColourSpace(HPDF_Doc pdf, HPDF_Image image, const std::vector<uint8_t>& profile) {
    // The profile is copied into a libharu memory stream and loaded from there as a
    // three-component ICC object. The stream is freed whether or not the load worked.
    HPDF_Stream bytes = HPDF_MemStream_New(pdf->mmgr, 4096);
    if (!bytes) return false;
    const bool written = HPDF_Stream_Write(bytes, profile.data(), HPDF_UINT(profile.size())) == HPDF_OK;
    HPDF_OutputIntent icc = written ? HPDF_ICC_LoadIccFromMem(pdf, pdf->mmgr, bytes, pdf->xref, 3) : nullptr;
    HPDF_Stream_Free(bytes);
    if (!icc) return false;
    HPDF_Array space = HPDF_Array_New(pdf->mmgr);
    if (!space) return false;
    // The colour space is the two-element array [/ICCBased profile].
    if (HPDF_Array_AddName(space, "ICCBased") != HPDF_OK || HPDF_Array_Add(space, icc) != HPDF_OK) {
        HPDF_Array_Free(space);
        return false;
    }
    return HPDF_Image_SetColorSpace(image, space) == HPDF_OK;
}

}  // namespace

void SavePDF(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params) {
    // Starts at zero; the handler writes into it only while the first value is still zero.
    std::pair<HPDF_STATUS, HPDF_STATUS> err{0, 0};
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocCloser> doc(HPDF_New(OnHaruError, &err));
    if (!doc) throw EIEException("Cannot start the PDF writer");
    HPDF_Doc pdf = doc.get();
    const int w = bitmap.Width(), h = bitmap.Height();
    // Formats the first recorded error in hex with its detail in decimal: error 5 with detail 2
    // reads "PDF: error 0x0005/2 writing …".
    auto failed = [&] {
        return EIEException("PDF: error 0x" + [&] {
            char b[32];
            std::snprintf(b, sizeof b, "%04X/%u", unsigned(err.first), unsigned(err.second));
            return std::string(b);
        }() + " writing \"" + path + "\"");
    };

    HPDF_Image image = nullptr;
    // turbojpeg compresses the BGR rows straight from the bitmap, using its row stride, with 4:2:0
    // subsampling and the quality clamped to 1..100. The compressed buffer is freed once libharu
    // has loaded it.
    if (params.PDF_Compression == ioPDF_JPEG) {
        tjhandle tj = tjInitCompress();
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        const int rc = tjCompress2(tj, bitmap.Bits(), w, int(bitmap.RowLen()), h, TJPF_BGR, &jpeg, &size, TJSAMP_420,
                                   std::clamp(params.JPEG_Quality, 1, 100), TJFLAG_ACCURATEDCT);
        tjDestroy(tj);
        if (rc != 0) {
            tjFree(jpeg);
            throw EIEException("PDF: cannot compress the image");
        }
        image = HPDF_LoadJpegImageFromMem(pdf, jpeg, HPDF_UINT(size));
        tjFree(jpeg);
    } else {
        // The raw path needs tightly packed R,G,B rows, so each BGR row is reordered into a buffer
        // with no padding.
        std::vector<uint8_t> rgb(size_t(w) * h * 3);
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = bitmap.Scanline(y);
            uint8_t* d = rgb.data() + size_t(y) * w * 3;
            for (int x = 0; x < w; ++x) d[x * 3] = s[x * 3 + 2], d[x * 3 + 1] = s[x * 3 + 1], d[x * 3 + 2] = s[x * 3];
        }
        // Only Flate switches on stream compression, before the image is loaded; any other value
        // leaves libharu's default mode.
        if (params.PDF_Compression == ioPDF_FLATE) HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
        image = HPDF_LoadRawImageFromMem(pdf, rgb.data(), HPDF_UINT(w), HPDF_UINT(h), HPDF_CS_DEVICE_RGB, 8);
    }
    if (!image) throw failed();
    // A profile of 0x7FFFFFFF bytes or more is left out rather than having its length cut by the
    // HPDF_UINT cast.
    if (!params.ICC_Profile.empty() && params.ICC_Profile.size() < 0x7FFFFFFF &&
        !SetICCColourSpace(pdf, image, params.ICC_Profile))
        throw failed();

    // The page: the paper size when one is set (image fitted and centred), else the
    // image's own size at its resolution.
    const double dpiX = params.DpiX > 0 ? params.DpiX : 72, dpiY = params.DpiY > 0 ? params.DpiY : 72;
    // PDF units are 1/72 inch, so 3000 pixels at 300 dpi make 720 points (10 inches). A missing
    // resolution counts as 72, one point per pixel.
    const double imgW = w * 72.0 / dpiX, imgH = h * 72.0 / dpiY;
    double pageW = imgW, pageH = imgH, drawW = imgW, drawH = imgH;
    if (params.PDF_PaperWidth > 0 && params.PDF_PaperHeight > 0) {
        pageW = params.PDF_PaperWidth;
        pageH = params.PDF_PaperHeight;
        // The scale never exceeds 1, so the image shrinks to fit but never grows. For example, a
        // 720×1080 pt image on 595×842 paper gives s = min(1, 0.826, 0.780) = 0.780. It is drawn
        // at 561.6×842 and offset (595−561.6)/2 ≈ 16.7 pt from the left.
        const double s = std::min({1.0, pageW / imgW, pageH / imgH});
        drawW = imgW * s;
        drawH = imgH * s;
    }
    HPDF_Page page = HPDF_AddPage(pdf);
    if (!page) throw failed();
    HPDF_Page_SetWidth(page, HPDF_REAL(pageW));
    HPDF_Page_SetHeight(page, HPDF_REAL(pageH));
    HPDF_Page_DrawImage(page, image, HPDF_REAL((pageW - drawW) / 2), HPDF_REAL((pageH - drawH) / 2), HPDF_REAL(drawW),
                        HPDF_REAL(drawH));
    // Empty strings set no attribute.
    auto info = [&](HPDF_InfoType type, const std::string& value) {
        if (!value.empty()) HPDF_SetInfoAttr(pdf, type, value.c_str());
    };
    info(HPDF_INFO_TITLE, params.PDF_Title);
    info(HPDF_INFO_AUTHOR, params.PDF_Author);
    info(HPDF_INFO_SUBJECT, params.PDF_Subject);
    info(HPDF_INFO_KEYWORDS, params.PDF_Keywords);
    info(HPDF_INFO_CREATOR, params.PDF_Creator);
    // The recorded error is checked as well as the save's result, since the handler also catches
    // failures from the page, drawing and info calls whose results are not tested.
    if (HPDF_SaveToFile(pdf, path.c_str()) != HPDF_OK || err.first != 0) throw failed();
}

}  // namespace ieio

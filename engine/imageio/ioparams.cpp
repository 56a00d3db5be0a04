/*
 * Keeps the process-wide RAW engine choice in an atomic and implements the parts of TIOParams that
 * are not the stream: resetting RAW development fields, copying the per-format output options,
 * clearing what a load found, and copying or comparing the RAW decode options.
 * SetDefaultRAWParameters resets both the engine and the record's fields, while
 * SetDefaultRAWFields touches the record only. CopyRAWOptions and SameRAWOptions read one shared
 * field list, so a field added to it is both copied and compared.
 */
#include "engine/imageio/ioparams.h"

#include <atomic>
#include <tuple>

namespace {
// Atomic so a thread preparing a decode can read the engine while another sets it, without a data
// race.
std::atomic<TIEImagingEngine> gCameraRawEngine{ieenAuto};
}

void IESetCameraRawEngine(TIEImagingEngine engine) { gCameraRawEngine = engine; }
TIEImagingEngine IECameraRawEngine() { return gCameraRawEngine; }
TIEImagingEngine IEActiveCameraRawEngine() {
    // Read once so the test and the result use the same value even if another thread changes the
    // engine in between.
    const TIEImagingEngine e = gCameraRawEngine;
    // Auto and Native map to DLL, and DLL stays DLL; only WIC and Legacy pass through unchanged.
    return (e == ieenWIC || e == ieenLegacy) ? e : ieenDLL;
}

TIOParams::TIOParams() = default;

void TIOParams::SetDefaultRAWParameters() {
    IESetCameraRawEngine(ieenAuto);
    SetDefaultRAWFields();
}

// Only these twelve fields change; RAW_RedScale, RAW_BlueScale, RAW_UserWhiteBalance, the
// embedded-JPEG fields, RAW_Camera and RAW_ExtraParams keep their values.
void TIOParams::SetDefaultRAWFields() {
    RAW_Gamma = 2.222;
    RAW_GammaToeSlope = 4.5;
    RAW_Bright = 1.0;
    RAW_AutoBright = false;
    RAW_Highlight = ieRAWHighlightClip;
    RAW_Interpolation = ieRAWInterpolationLinear;
    RAW_QuickInterpolate = false;
    RAW_UseAutoWB = true;
    RAW_UseCameraWB = true;
    RAW_FourColorRGB = false;
    RAW_OutputColorSpace = iercsSRGB;
    RAW_AutoAdjustColors = false;
}

void SetDefaultRAWParameters(TIOParams& params) { params.SetDefaultRAWParameters(); }

namespace {
// Every field that steers a RAW decode, as one tuple of references.
template <typename P>
auto RAWOptions(P& p) {
    // A tuple of references, templated so one list serves both a const and a mutable record.
    return std::tie(p.GetThumbnail, p.RAW_HalfSize, p.RAW_Gamma, p.RAW_GammaToeSlope, p.RAW_Bright, p.RAW_AutoBright,
                    p.RAW_Highlight, p.RAW_RedScale, p.RAW_BlueScale, p.RAW_Interpolation, p.RAW_QuickInterpolate,
                    p.RAW_UseAutoWB, p.RAW_UseCameraWB, p.RAW_FourColorRGB, p.RAW_OutputColorSpace,
                    p.RAW_GetEmbeddedJpeg, p.RAW_UserWhiteBalance, p.RAW_EmbeddedJpegMinWidth,
                    p.RAW_EmbeddedJpegMinHeight, p.RAW_EmbeddedJpegLoading, p.RAW_Camera, p.RAW_GetExifThumbnail,
                    p.RAW_AutoAdjustColors, p.RAW_ExtraParams, p.RAW_FallbackToEmbeddedJpeg);
}
}  // namespace

// Tuple assignment copies member by member; the rest of `to` is untouched.
void CopyRAWOptions(TIOParams& to, const TIOParams& from) { RAWOptions(to) = RAWOptions(from); }
// Compares member by member, stopping at the first difference; doubles must match exactly.
bool SameRAWOptions(const TIOParams& a, const TIOParams& b) { return RAWOptions(a) == RAWOptions(b); }

void TIOParams::AssignFormatOptions(const TIOParams& s) {
    JPEG_Quality = s.JPEG_Quality;
    JPEG_Progressive = s.JPEG_Progressive;
    PNG_Compression = s.PNG_Compression;
    PNG_Interlaced = s.PNG_Interlaced;
    TIFF_Compression = s.TIFF_Compression;
    TIFF_JPEGQuality = s.TIFF_JPEGQuality;
    GIF_Interlaced = s.GIF_Interlaced;
    GIF_Dither = s.GIF_Dither;
    BMP_Compression = s.BMP_Compression;
    PCX_Compression = s.PCX_Compression;
    TGA_Compressed = s.TGA_Compressed;
    J2000_Rate = s.J2000_Rate;
    PDF_Compression = s.PDF_Compression;
    PDF_PaperWidth = s.PDF_PaperWidth;
    PDF_PaperHeight = s.PDF_PaperHeight;
    PDF_Title = s.PDF_Title;
    PDF_Author = s.PDF_Author;
    PDF_Subject = s.PDF_Subject;
    PDF_Keywords = s.PDF_Keywords;
    PDF_Creator = s.PDF_Creator;
    AVIF_Quality = s.AVIF_Quality;
    AVIF_Speed = s.AVIF_Speed;
    AVIF_Lossless = s.AVIF_Lossless;
    AVIF_BitDepth = s.AVIF_BitDepth;
    HEIC_Quality = s.HEIC_Quality;
    HEIC_Speed = s.HEIC_Speed;
    HEIC_Lossless = s.HEIC_Lossless;
    HEIC_BitDepth = s.HEIC_BitDepth;
    JXL_Quality = s.JXL_Quality;
    JXL_Effort = s.JXL_Effort;
    JXL_Lossless = s.JXL_Lossless;
    Output_Profile = s.Output_Profile;
}

// The values match the member initialisers. FileName, the flags, the format options and the RAW
// fields are kept.
void TIOParams::ResetLoadInfo() {
    FileType = ioUnknown;
    Width = Height = OriginalWidth = OriginalHeight = 0;
    DpiX = DpiY = 72;
    BitsPerSample = 8;
    SamplesPerPixel = 3;
    JPEG_EstimatedQuality = 0;
    DamageReason.clear();
    ICC_Profile.clear();
    ICC_Ignored.clear();
    EXIF = TIOEXIF{};
    IPTC.clear();
    EXIFBlock.clear();
    XMPPacket.clear();
}

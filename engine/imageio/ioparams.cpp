#include "imageio/ioparams.h"

#include <atomic>

namespace {
std::atomic<TIEImagingEngine> gCameraRawEngine{ieenAuto};
}

void IESetCameraRawEngine(TIEImagingEngine engine) { gCameraRawEngine = engine; }
TIEImagingEngine IECameraRawEngine() { return gCameraRawEngine; }
TIEImagingEngine IEActiveCameraRawEngine() {
    const TIEImagingEngine e = gCameraRawEngine;
    return (e == ieenWIC || e == ieenLegacy) ? e : ieenDLL;
}

TIOParams::TIOParams() = default;

void TIOParams::SetDefaultRAWParameters() {
    IESetCameraRawEngine(ieenAuto);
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
}

void TIOParams::ResetLoadInfo() {
    FileType = ioUnknown;
    Width = Height = OriginalWidth = OriginalHeight = 0;
    DpiX = DpiY = 72;
    BitsPerSample = 8;
    SamplesPerPixel = 3;
    JPEG_EstimatedQuality = 0;
    EXIF = TIOEXIF{};
    IPTC.clear();
    EXIFBlock.clear();
    XMPPacket.clear();
}

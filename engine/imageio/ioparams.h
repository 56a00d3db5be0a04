#pragma once
// TIOParams: the per-image input/output parameter record. It holds what a load found
// out about a file (name, sizes, resolution, EXIF and IPTC), how RAW files are
// developed, and the per-format options a save uses. The same record, written by one
// writer and read by one reader, is a photo's RAW sidecar (".nder") and the export's
// "formatparams.dt".
//
// Threading: a record is plain data; each thread uses its own copy.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TIEStream;

// RAW decoding engines; process-wide setting (see IESetCameraRawEngine).
enum TIEImagingEngine : uint8_t { ieenAuto = 0, ieenNative = 1, ieenDLL = 2, ieenWIC = 3, ieenLegacy = 4 };

enum TIERAWHighlight : uint8_t {
    ieRAWHighlightClip, ieRAWHighlightUnclip, ieRAWHighlightBlend, ieRAWHighlightRebuild1,
    ieRAWHighlightRebuild2, ieRAWHighlightRebuild3, ieRAWHighlightRebuild4, ieRAWHighlightRebuild5,
    ieRAWHighlightRebuild6, ieRAWHighlightRebuild7,
};
enum TIERAWInterpolation : uint8_t {
    ieRAWInterpolationLinear, ieRAWInterpolationVNG, ieRAWInterpolationPPG, ieRAWInterpolationAHD,
    ieRAWInterpolationDCB,
};
enum TIERAWOutputColorSpace : uint8_t { iercsRAW, iercsSRGB, iercsADOBE, iercsWIDE, iercsPROPHOTO, iercsXYZ };
// What a RAW load does with the file's embedded JPEG preview when it is asked for.
enum TIERAWEmbeddedJpegLoading : uint8_t { iejlLargest = 0, iejlFirst = 1 };

enum TIOTIFFCompression : uint8_t { ioTIFF_UNCOMPRESSED, ioTIFF_LZW, ioTIFF_ZIP, ioTIFF_PACKBITS, ioTIFF_JPEG };
enum TIOBMPCompression : uint8_t { ioBMP_UNCOMPRESSED, ioBMP_RLE };
enum TIOPDFCompression : uint8_t { ioPDF_FLATE, ioPDF_JPEG, ioPDF_UNCOMPRESSED };
// The colours a written photo is in: those of its own profile, or converted to sRGB.
enum TIOOutputProfile : uint8_t { ioProfile_KEEP, ioProfile_SRGB };

// The file kinds the loader recognises by content.
enum TIOFileType : uint8_t {
    ioUnknown, ioJPEG, ioPNG, ioTIFF, ioBMP, ioGIF, ioWEBP, ioTGA, ioPSD, ioPNM, ioJP2, ioJ2K, ioICO,
    ioPCX, ioPDF, ioHDP, ioDICOM, ioRAW, ioHEIF, ioAVIF, ioJXL,
};

// One IPTC dataset as found in the file.
struct TIOIPTCItem {
    int32_t Record = 2;
    int32_t Dataset = 0;
    std::string Data;
    friend bool operator==(const TIOIPTCItem&, const TIOIPTCItem&) = default;
};

// The EXIF values the information window shows, as read from the file.
struct TIOEXIF {
    bool HasEXIFData = false;
    std::string ImageDescription, Make, Model;
    int32_t Orientation = 0;
    double XResolution = 0, YResolution = 0;
    std::string Software, DateTime, Copyright;
    double ExposureTime = 0, FNumber = 0;
    int32_t ExposureProgram = 0;
    std::string ExifVersion, DateTimeOriginal, DateTimeDigitized;
    double CompressedBitsPerPixel = 0, ShutterSpeedValue = 0, ApertureValue = 0, BrightnessValue = 0,
           ExposureBiasValue = 0, MaxApertureValue = 0, SubjectDistance = 0;
    int32_t MeteringMode = 0, LightSource = 0, Flash = 0;
    double FocalLength = 0;
    std::string SubsecTime, SubsecTimeOriginal, SubsecTimeDigitized, FlashPixVersion;
    int32_t ColorSpace = 0, ExifImageWidth = 0, ExifImageHeight = 0;
    std::string RelatedSoundFile;
    double FocalPlaneXResolution = 0, FocalPlaneYResolution = 0;
    int32_t FocalPlaneResolutionUnit = 0;
    double ExposureIndex = 0;
    int32_t SensingMethod = 0, FileSource = 0, SceneType = 0;
    std::string UserComment, CameraOwnerName, BodySerialNumber, LensMake, LensModel, LensSerialNumber;
    double Gamma = 0;
    std::array<int32_t, 4> SubjectArea{};
    int32_t SubjectLocationX = 0, SubjectLocationY = 0;
    std::string XPTitle, XPComment, XPAuthor, XPKeywords, XPSubject;
    std::string GPSVersionID, GPSDateStamp;
    double GPSAltitude = 0;
    double GPSLatitudeDegrees = 0, GPSLatitudeMinutes = 0, GPSLatitudeSeconds = 0;
    std::string GPSLatitudeRef;
    double GPSLongitudeDegrees = 0, GPSLongitudeMinutes = 0, GPSLongitudeSeconds = 0;
    std::string GPSLongitudeRef;
    friend bool operator==(const TIOEXIF&, const TIOEXIF&) = default;
};

class TIOParams {
public:
    TIOParams();

    // ---- general load parameters and what the last load found out
    std::string FileName;
    TIOFileType FileType = ioUnknown;
    int32_t Width = 0, Height = 0;                  // of the loaded image
    int32_t OriginalWidth = 0, OriginalHeight = 0;  // in the file, before scaling or turning
    int32_t DpiX = 72, DpiY = 72;
    int32_t BitsPerSample = 8, SamplesPerPixel = 3;
    int32_t JPEG_EstimatedQuality = 0;  // 0 = unknown
    // Empty when the file decoded whole. Otherwise the decoder found image data
    // missing or wrong, the image holds what could be read, and this says why ("The
    // file is damaged: JPEG: Premature end of JPEG file."). Not part of the stream.
    std::string DamageReason;
    bool GetThumbnail = false;
    // Turn the pixels upright by the file's EXIF orientation when loading.
    bool EnableAdjustOrientation = false;

    // ---- output options per format
    int32_t JPEG_Quality = 90;  // 1..100
    bool JPEG_Progressive = false;
    int32_t PNG_Compression = 6;  // zlib level 0..9
    bool PNG_Interlaced = false;
    TIOTIFFCompression TIFF_Compression = ioTIFF_LZW;
    int32_t TIFF_JPEGQuality = 90;
    bool GIF_Interlaced = false;
    bool GIF_Dither = true;  // when reducing to the 256-colour palette
    TIOBMPCompression BMP_Compression = ioBMP_UNCOMPRESSED;
    bool PCX_Compression = true;  // run-length
    bool TGA_Compressed = true;   // run-length
    double J2000_Rate = 1.0;      // fraction of the uncompressed size; 1 = lossless
    TIOPDFCompression PDF_Compression = ioPDF_FLATE;
    int32_t PDF_PaperWidth = 0, PDF_PaperHeight = 0;  // points; 0 = the image's own size at its DPI
    std::string PDF_Title, PDF_Author, PDF_Subject, PDF_Keywords, PDF_Creator;
    // AVIF (AV1) and HEIC (HEVC) through libheif: quality 0..100 (ignored when
    // lossless), speed 0 (slowest, smallest file) .. 9 (fastest), 8 or 10 bits a sample.
    int32_t AVIF_Quality = 75;
    int32_t AVIF_Speed = 6;
    bool AVIF_Lossless = false;
    int32_t AVIF_BitDepth = 8;
    int32_t HEIC_Quality = 75;
    int32_t HEIC_Speed = 4;
    bool HEIC_Lossless = false;
    int32_t HEIC_BitDepth = 8;
    // JPEG XL through libjxl: quality 1..100 (ignored when lossless), effort 1 (fastest)
    // .. 9 (smallest file).
    int32_t JXL_Quality = 90;
    int32_t JXL_Effort = 7;
    bool JXL_Lossless = false;
    // Whether written photos keep their own colour profile or are converted to sRGB.
    TIOOutputProfile Output_Profile = ioProfile_KEEP;

    // ---- colour
    // The ICC profile the photo's pixels are in: the one its file carries, or the
    // one RAW development wrote into; empty for an untagged photo (taken as sRGB).
    // Loads set it and writers embed it; no stream holds it.
    std::vector<uint8_t> ICC_Profile;
    // Why a profile the file carries was not kept ("" when none was dropped): a
    // damaged or unusable profile leaves the photo untagged. No stream holds it.
    std::string ICC_Ignored;

    // ---- metadata
    TIOEXIF EXIF;
    std::vector<TIOIPTCItem> IPTC;
    // The file's metadata in transportable form, copied into saved files:
    // EXIF as a TIFF stream without image data, XMP as its packet.
    std::vector<uint8_t> EXIFBlock;
    std::string XMPPacket;

    // ---- RAW development
    bool RAW_HalfSize = false;
    double RAW_Gamma = 2.222;
    double RAW_GammaToeSlope = 4.5;
    double RAW_Bright = 1.0;
    bool RAW_AutoBright = false;
    TIERAWHighlight RAW_Highlight = ieRAWHighlightClip;
    double RAW_RedScale = 1.0, RAW_BlueScale = 1.0;
    TIERAWInterpolation RAW_Interpolation = ieRAWInterpolationLinear;
    bool RAW_QuickInterpolate = false;
    bool RAW_UseAutoWB = true;
    bool RAW_UseCameraWB = true;
    bool RAW_FourColorRGB = false;
    TIERAWOutputColorSpace RAW_OutputColorSpace = iercsSRGB;
    bool RAW_GetEmbeddedJpeg = false;
    std::array<double, 4> RAW_UserWhiteBalance{};
    int32_t RAW_EmbeddedJpegMinWidth = 0, RAW_EmbeddedJpegMinHeight = 0;
    TIERAWEmbeddedJpegLoading RAW_EmbeddedJpegLoading = iejlLargest;
    std::string RAW_Camera;
    bool RAW_GetExifThumbnail = false;
    bool RAW_AutoAdjustColors = false;
    std::string RAW_ExtraParams;
    bool RAW_FallbackToEmbeddedJpeg = true;

    // Sets the engine to automatic and the RAW development fields to the program's
    // defaults; leaves GetThumbnail, RAW_GetEmbeddedJpeg and RAW_HalfSize alone.
    void SetDefaultRAWParameters();
    // The same for the record's fields only, leaving the process-wide engine alone
    // (for work off the GUI thread that prepares a decode ahead).
    void SetDefaultRAWFields();
    // Copies the output options of every format (what the export dialog edits), and
    // nothing else: not the photo's file name, sizes, metadata or RAW fields.
    void AssignFormatOptions(const TIOParams& source);
    // Forgets what a load found out (sizes, metadata), before a new load fills them.
    void ResetLoadInfo();

    // The record stream. Reading keeps this record's FileName and changes nothing when
    // the stream is invalid (it raises instead).
    void SaveToStream(TIEStream& stream) const;
    void LoadFromStream(TIEStream& stream);
    void SaveToFile(const std::string& fileName) const;
    void LoadFromFile(const std::string& fileName);

    friend bool operator==(const TIOParams&, const TIOParams&) = default;
};

inline constexpr int32_t kIOParamsStreamVersion = 115;
inline constexpr const char* kIOParamsMagic = "IEIOPARAMSMAGIC";
inline constexpr const char* kInvalidIOParamsStream =
    "Invalid TIOParams stream. Do not use TIOParams.LoadFromStream or LoadFromFile to load parameters from image files";

// The process-wide RAW engine. The active engine is the one a decode uses: automatic
// picks LibRaw, and the native engine (which Brisca has not) also falls to LibRaw.
void IESetCameraRawEngine(TIEImagingEngine engine);
TIEImagingEngine IECameraRawEngine();
TIEImagingEngine IEActiveCameraRawEngine();

// Sets the process-wide engine to automatic and the record's RAW fields to the defaults.
void SetDefaultRAWParameters(TIOParams& params);

// The options that decide how a RAW file develops: the RAW group and GetThumbnail.
// Copying them moves one photo's development choices onto a record that holds
// another load's findings; comparing them tells whether a decode can be reused.
void CopyRAWOptions(TIOParams& to, const TIOParams& from);
bool SameRAWOptions(const TIOParams& a, const TIOParams& b);

#pragma once
// The codecs behind imageio.h, one file per library. Every loader fills a 24-bit
// bitmap (plus the alpha plane when the file has one) and the record's sizes; every
// writer takes a 24-bit bitmap and throws EIEException with a clear message.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/imageio/imageio.h"
#include "engine/imageio/ioparams.h"
#include "engine/imageio/loaderror.h"
#include "engine/processing/bitmap.h"

namespace ieio {

// Allocates like bitmaps (large blocks on huge pages) but leaves new bytes as they
// are: file contents and encoder output are written over at once, so clearing them
// first would be wasted work on every photo read.
template <typename T>
struct TIEUnclearedAllocator : TIEPixelAllocator<T> {
    template <typename U>
    struct rebind {
        using other = TIEUnclearedAllocator<U>;
    };
    TIEUnclearedAllocator() = default;
    template <typename U>
    TIEUnclearedAllocator(const TIEUnclearedAllocator<U>&) {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// File contents, read or to be written.
using Bytes = std::vector<uint8_t, TIEUnclearedAllocator<uint8_t>>;

// A header's size beyond the limit of loaderror.h (or beyond a library's own cap);
// the message is the reason sentence.
class EIEImageTooLarge : public EIEException {
public:
    EIEImageTooLarge(int64_t width, int64_t height) : EIEException(IETooLargeDetail(width, height)) {}
    explicit EIEImageTooLarge(const std::string& detail) : EIEException(detail) {}
};
// Throws EIEImageTooLarge when a claimed size is beyond the limit and EIEException
// when it is empty. Every loader calls it before it allocates pixels.
void CheckDimensions(int64_t width, int64_t height);

Bytes ReadWholeFile(const std::string& path);
// A whole file read into its thread's kept buffer, which it hands back when it goes
// while an IEReadBufferScope lives on the thread: photo after photo, each is read into
// memory already mapped instead of fresh pages that fault in one by one. Files too
// large to be worth keeping get their own.
class TFileBytes {
public:
    explicit TFileBytes(const std::string& path);
    ~TFileBytes();
    TFileBytes(const TFileBytes&) = delete;
    TFileBytes& operator=(const TFileBytes&) = delete;
    const Bytes& operator*() const { return fData; }

private:
    Bytes fData;
};
Bytes ReadFileHead(const std::string& path, size_t bytes);  // fewer when the file is shorter
std::string LowerExtension(const std::string& path);  // with the dot, "" when none

// The format a file's first bytes name (kHeadBytes of them suffice); ioUnknown when
// they name none. Targa, which has no mark, is never told from content alone.
TIOFileType DetectByContent(const Bytes& data);
constexpr size_t kHeadBytes = 256;  // DICOM's mark sits at 128
// Whether a Targa header (the first 18 bytes) describes an image ImageMagick's Targa
// reader takes: a known image type, a size and a pixel depth.
bool LooksLikeTGAHeader(const Bytes& head);

// The format of a file Brisca may read, told by its first bytes alone: a camera RAW
// file by LibRaw's look at its header, Targa (which has no mark) by its name and
// header. Raises EIELoadError, with an empty headline, for a file that is missing, not
// a regular file, unreadable or empty, and for content that names no format Brisca
// reads; nothing beyond the head is read. The file is opened without blocking, so the
// name of a pipe is refused rather than waited on.
TIOFileType ReadableFormat(const std::string& path);

// Records on a load's record that the decoder found image data missing or wrong, in
// its own words; the first such finding is kept.
void MarkDamaged(TIOParams& params, const std::string& decoderWords);
// Whether a libjpeg warning (its message code) means image data is missing or wrong,
// not only something odd around it (an unknown JFIF revision, stray bytes between
// segments, a bad ICC marker).
bool IsJPEGDataDamage(int messageCode);

// libjpeg-turbo. scaleDenom is 1, 2, 4 or 8.
void LoadJPEG(const Bytes& data, TIEBitmap& bitmap, TIOParams& params, int scaleDenom = 1);
// A JPEG file in TurboJPEG's memory.
struct TJPEGBuffer {
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> data;
    size_t size = 0;
};
// The JPEG file of the bitmap with the record's JPEG options, without metadata.
TJPEGBuffer EncodeJPEG(const TIEBitmap& bitmap, const TIOParams& params);
// The record fields a JPEG load fills besides the pixels: sizes, resolution, samples.
void ReadJPEGInfo(const Bytes& data, TIOParams& params);
// Encodes a JPEG again as JPEG with the record's JPEG options, a band of rows at a time,
// without holding the whole image: the bytes of LoadJPEG followed by EncodeJPEG. Data
// that does not decode raises kImageNotLoaded.
Bytes RecodeJPEG(const Bytes& data, const TIOParams& params);
// The stored size of a JPEG (before any orientation), from its header.
void ReadJPEGSize(const Bytes& data, int& width, int& height);
// The stored size of a JPEG file from its frame header, reading only the markers up
// to it; false when the file is no JPEG or gives no size there.
bool ReadJPEGFrameSize(const std::string& path, int& width, int& height);
// The largest reduction (1, 2, 4 or 8) whose result still covers maxW x maxH.
int ChooseJPEGScale(const Bytes& data, int maxW, int maxH);
// The quality (1..100) a JPEG's luminance table suggests, 0 when unknown.
int EstimateJPEGQuality(const Bytes& data);

void LoadPNG(const Bytes& data, TIEBitmap& bitmap, TIOParams& params);
void SavePNG(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params);

void LoadTIFF(const std::string& path, TIEBitmap& bitmap, TIOParams& params);
void SaveTIFF(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params);

// Netpbm P1 to P6.
void LoadPNM(const Bytes& data, TIEBitmap& bitmap, TIOParams& params);

// WebP through libwebp (the first frame of an animation); read only.
void LoadWebP(const Bytes& data, TIEBitmap& bitmap, TIOParams& params);
// GIF through giflib: the first image, its transparent colour as alpha. Written with a
// palette of at most 256 colours, dithered and interlaced as the record says.
void LoadGIF(const Bytes& data, TIEBitmap& bitmap, TIOParams& params);
void SaveGIF(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params);
// JPEG 2000 through OpenJPEG: a JP2 file, or with `codestream` a bare J2K codestream.
// Written lossless unless the record's J2000_Rate is below 1.
void LoadJPEG2000(const Bytes& data, bool codestream, TIEBitmap& bitmap, TIOParams& params);
void SaveJPEG2000(const std::string& path, bool codestream, const TIEBitmap& bitmap, const TIOParams& params);

// ImageMagick for the other raster formats, through its module, which is opened on
// first use; always read as the format named (BMP, PSD, ICO, PCX or TGA), never as what
// ImageMagick makes of the content; any other name is refused as no format Brisca
// reads. Without the module these formats fail and say why.
void LoadMagick(const Bytes& data, const std::string& format, TIEBitmap& bitmap, TIOParams& params);
// Returns a note when the image had to be changed to fit the format (ICO).
std::string SaveMagick(const std::string& path, const std::string& format, const TIEBitmap& bitmap,
                       const TIOParams& params);

// HEIC/HEIF and AVIF through libheif; `format` ("HEIF", "AVIF") begins its messages.
// With the record's EnableAdjustOrientation the file's rotation and mirroring are
// applied (the pixels come upright), otherwise the image is as stored.
void LoadHEIF(const Bytes& data, const std::string& format, TIEBitmap& bitmap, TIOParams& params);
// JPEG XL (a bare codestream or the container) through libjxl, the first frame; with
// the record's EnableAdjustOrientation the image's orientation is applied.
void LoadJXL(const Bytes& data, TIEBitmap& bitmap, TIOParams& params);
// Write AVIF (`av1` true) or HEIC with the record's AVIF_ or HEIC_ options, and JPEG XL
// with its JXL_ options: the pixels (and alpha plane), the colour profile, EXIF and XMP.
void SaveHEIF(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params, bool av1);
void SaveJXL(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params);
// Writes the bytes as the file's whole content; a failure raises with the system's reason.
void WriteWholeFile(const std::string& path, const void* data, size_t size);

void SavePDF(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params);
void SaveHDP(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params);
void LoadDICOM(const std::string& path, TIEBitmap& bitmap, TIOParams& params);
void SaveDICOM(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params);

// Whether LibRaw recognises the file as a camera RAW file.
bool IsRAWContent(const std::string& path);
// Develops a RAW file with the record's RAW group and the active engine; with
// `needed`, LibRaw develops at half size when that still covers the needed size.
void LoadRAW(const std::string& path, TIEBitmap& bitmap, TIOParams& params, const TIENeededSize& needed = {});
// The embedded preview of a RAW file, decoded; a JPEG preview is reduced as far as
// it still covers maxW x maxH (0 x 0 = full size). False when the file has none.
bool LoadRAWPreview(const std::string& path, TIEBitmap& bitmap, TIOParams& params, int maxW = 0, int maxH = 0);

// Metadata (Exiv2).
void ReadMetadata(const Bytes& data, TIOParams& params);
void ReadMetadataFromFile(const std::string& path, TIOParams& params);
// The metadata a container keeps beside the image (HEIF items, JPEG XL boxes): EXIF as
// a TIFF structure (empty when none) and an XMP packet; the record gets no IPTC.
void ReadEmbeddedMetadata(const std::vector<uint8_t>& exifTIFF, const std::string& xmpPacket, TIOParams& params);
// Metadata blocks larger than this are hostile or broken, and left out.
constexpr size_t kMaxMetadataBytes = size_t(64) << 20;
// The file's small EXIF thumbnail, if it has one.
bool ReadEXIFThumbnail(const std::string& path, Bytes& jpeg);
// Copies the record's EXIF, IPTC and XMP into a written file, orientation 1 and the
// written size. Formats without metadata are left alone. The format is that of the
// path's extension, or `extension` for a path that has none (a file under /proc).
void WriteMetadata(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params,
                   const std::string& extension = {});
void WriteMetadata(const std::string& path, int width, int height, const TIOParams& params,
                   const std::string& extension = {});
// The record's EXIF as a written file carries it (orientation 1, the written size, no
// thumbnail) in a TIFF structure, for containers that hold it as a block of their own
// (HEIF items, JPEG XL boxes); empty when the record has none or it cannot be encoded.
std::vector<uint8_t> ExportEXIFBlock(const TIOParams& params, int width, int height);
// The record's XMP packet with orientation 1; empty when it has none that parses.
std::string ExportXMPPacket(const TIOParams& params);
// The same for a JPEG held in memory, which is replaced by the JPEG with its metadata.
void WriteJPEGMetadata(Bytes& jpeg, int width, int height, const TIOParams& params);

// ICC profiles (iccio.cpp). KeepProfile puts a profile a file carries on the record
// when it is sound; otherwise the photo stays untagged and ICC_Ignored says why (a
// non-empty `problem` is such a reason found by the caller).
void KeepProfile(TIOParams& params, std::vector<uint8_t> bytes, const std::string& problem = {});
// The profile of a JPEG's APP2 ICC_PROFILE chunks, joined in their numbered order.
void ReadJPEGProfile(const uint8_t* data, size_t size, TIOParams& params);
// Inserts the profile as APP2 chunks into a JPEG (whole or its markers before the
// scan), after the JFIF and EXIF segments that open it.
void InsertJPEGProfile(Bytes& jpeg, const std::vector<uint8_t>& profile);
// The profile of a WebP's ICCP chunk, a JPEG 2000 file's colour box, a Photoshop
// file's image resource 1039.
void ReadWebPProfile(const Bytes& data, TIOParams& params);
void ReadJP2Profile(const Bytes& data, TIOParams& params);
void ReadPSDProfile(const Bytes& data, TIOParams& params);
// Gives a JPEG 2000 file (JP2) the profile in its header's colour box.
void InsertJP2Profile(Bytes& jp2, const std::vector<uint8_t>& profile);

// Turns the pixels (and alpha) by an EXIF orientation 2..8.
void ApplyOrientation(TIEBitmap& bitmap, int orientation);

}  // namespace ieio

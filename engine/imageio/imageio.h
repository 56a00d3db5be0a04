#pragma once
// Loading and saving images. Loading recognises the format by the file's content, not
// its name; saving picks the format by the path's extension. Images arrive as the
// 24-bit bitmap the effect chain works in, with the alpha plane when the file has one.
// Errors raise EIEException with fixed messages; hostile or truncated files raise,
// never crash.
//
// Threading: every function may run on any thread (the export decodes photos in
// parallel); the process-wide RAW engine is read once per load.
#include <functional>
#include <optional>
#include <string>

#include "engine/imageio/ioparams.h"
#include "engine/imageio/loaderror.h"
#include "engine/processing/bitmap.h"

// Loads by content into bitmap (its chain and view link stay) and fills params: file
// name, type, sizes, resolution, EXIF and IPTC. RAW files develop with params' RAW
// group and the active engine. With params.EnableAdjustOrientation the pixels are
// turned upright by the EXIF orientation (RAW: the decoder's flip). The format is told
// by the file's first bytes alone; content they do not name as a format Brisca reads
// is refused without reading further. A file that cannot be loaded raises
// EIELoadError: the headline kImageNotLoaded (kImageNotLoadedWIC for a RAW file with
// the WIC engine) and the reason; bitmap and params stay unchanged.
// A file whose image data the decoder found missing or wrong (a truncated JPEG, PNG
// or TIFF) loads with what could be read and params.DamageReason saying why.
void IELoadFromFile(const std::string& path, TIEBitmap& bitmap, TIOParams& params);

// While one lives on the calling thread, a RAW photo this thread develops with LibRaw
// at full or half size keeps its unpacked sensor data (of one photo, the last), so that
// developing the same unchanged file again with other options skips reading and
// unpacking it; the pixels are the same either way. A photo editor's re-decodes after
// an option change use it; every other decode reads the file afresh.
class TIEKeepRAWUnpacked {
public:
    TIEKeepRAWUnpacked();
    ~TIEKeepRAWUnpacked();
    TIEKeepRAWUnpacked(const TIEKeepRAWUnpacked&) = delete;
    TIEKeepRAWUnpacked& operator=(const TIEKeepRAWUnpacked&) = delete;
};
// Gives back the memory of the kept sensor data (its photo is no longer edited).
void IEDropKeptRAW();

// Refuses a photo that loaded damaged (params.DamageReason set) by raising EIELoadError
// with kImageNotLoaded, TIELoadFailure::Damaged and that reason: a writer of photos
// (export, render) never passes off part of a photo as the photo.
void IERequireWholeImage(const TIOParams& loaded);

struct TIESize {
    int width = 0, height = 0;
};
// Told the upright size a file decodes to at full size, answers the size the caller
// needs at least.
using TIENeededSize = std::function<TIESize(int width, int height)>;

// As IELoadFromFile, but the file may decode reduced when that still gives at least
// the needed size: a JPEG at 1/2, 1/4 or 1/8 (the largest reduction that covers it),
// a camera RAW file developed by LibRaw at half size. Other files, and files whose
// reduction would not cover it, load at full size. `needed` is called at most once,
// before the pixels are decoded. params.Width and Height give the decoded size;
// OriginalWidth and OriginalHeight stay those of the file.
void IELoadFromFileReduced(const std::string& path, TIEBitmap& bitmap, TIOParams& params, const TIENeededSize& needed);

// Saves by the path's extension (.jpg .jpeg .png .bmp .tif .tiff .gif .tga .psd .ico .pdf
// .jp2 .j2k .hdp .pcx .ppm .pgm .dicom .dcm .avif .heic .jxl) with params' options for that
// format, and copies params' EXIF, IPTC and XMP into formats that carry them (AVIF, HEIC
// and JPEG XL: EXIF and XMP), orientation 1.
// An image a format cannot hold as it is (ICO above 256 x 256) is adapted, and `note`,
// when given, says how; otherwise it is emptied.
void IESaveToFile(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params,
                  std::string* note = nullptr);

// The record a photo is written with, made from the record it was loaded with; none
// when the photo needs more than a decode and a write (a size change, adjustments).
using TIEOutputRecord = std::function<std::optional<TIOParams>(const TIOParams& loaded)>;

// A JPEG photo written to a JPEG file with nothing done in between: the file that
// IELoadFromFile followed by IESaveToFile(target, ..., *output(loaded record)) gives,
// but decoded and encoded a band of rows at a time (on two threads when the engine
// has them), so the whole image is never held. Fills params as IELoadFromFile does.
// False, with nothing written and params unchanged, when the photo needs the general
// way: the source is not a JPEG or cannot be read, the target is not a JPEG file,
// the pixels are to be turned upright, or `output` answers none. A file that fails
// once writing has begun raises as IELoadFromFile or IESaveToFile would; damaged image
// data raises as IERequireWholeImage does, with nothing written.
bool IERecodeJPEG(const std::string& source, const std::string& target, TIOParams& params,
                  const TIEOutputRecord& output);

// The stored size of a JPEG file (before any orientation), the size IERecodeJPEG
// tells `output`, from the markers before the first frame only: a look costing a few
// small reads. False when the file is not a JPEG or its header gives no size.
bool IEReadJPEGSize(const std::string& path, int& width, int& height);

// While one lives on a thread, the loads on that thread keep the buffer they read the
// file into for the next load (files up to 16 MB): a thread that decodes photo after
// photo then reads each into memory that is already mapped, not into fresh pages that
// fault in one by one. Without one, the buffer goes with its load, so a single photo
// holds no memory for it beyond the load. Scopes nest; the last one frees the buffer.
class IEReadBufferScope {
public:
    IEReadBufferScope();
    ~IEReadBufferScope();
    IEReadBufferScope(const IEReadBufferScope&) = delete;
    IEReadBufferScope& operator=(const IEReadBufferScope&) = delete;
};

// A small image, no larger than maxW x maxH, aspect kept: JPEG files decode reduced,
// RAW files give their embedded preview. False when the file cannot be read. With
// profile given, it receives the colour profile the thumbnail's pixels are in (empty:
// sRGB), so that the strip can show them in the screen's colours.
bool IELoadThumbnail(const std::string& path, int maxW, int maxH, TIEBitmap& out,
                     std::vector<uint8_t>* profile = nullptr);

// Whether a file name's extension is one of the camera RAW extensions (any case).
bool IEIsRAWFileName(const std::string& path);
// The RAW extensions as one text: "*.crw;*.cr2;...;".
const char* IERAWExtensions();

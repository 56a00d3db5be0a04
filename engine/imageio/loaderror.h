#pragma once
// Why an image could not be loaded. The program shows the headline ("This image could
// not be loaded.") followed by the reason, which names what went wrong in the user's
// terms: no such file, not an image format the program reads, damaged (with the
// decoder's own words), too large for the size limit.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/ieexception.h"

inline constexpr const char* kImageNotLoaded = "This image could not be loaded.";
inline constexpr const char* kImageNotLoadedWIC =
    "This image could not be loaded via WIC. Use the LibRaw option for wider Camera support.";
// The reason for content whose first bytes name no format the program reads.
inline constexpr const char* kNotAnImageFormat = "It is not an image format Brisca reads.";

// The size limit of every reader, checked from the file's header before any pixel
// memory is allocated: each side at most 65535 pixels, and at most 300 megapixels in
// all, which a machine with 8 GB of memory still develops and exports (the decoded
// photo, the adjusted copy, the resized copy and the writer's buffers together).
inline constexpr int64_t kMaxImageSide = 65535;
inline constexpr int64_t kMaxImagePixels = 300'000'000;

enum class TIELoadFailure {
    NotFound,     // no such file
    NotAFile,     // a folder or another kind of entry
    Unreadable,   // the system refused to read it
    NotAnImage,   // no format the program reads (an empty file too)
    Damaged,      // a readable format whose content is broken
    TooLarge,     // beyond the size limit, or beyond the memory it needs
    PreviewOnly,  // a camera RAW file whose raw data is damaged; only its preview reads
};

class TIEBitmap;

class EIELoadError : public EIEException {
public:
    EIELoadError(std::string headline, TIELoadFailure reason, std::string detail,
                 std::shared_ptr<const TIEBitmap> preview = nullptr)
        : EIEException(headline + " " + detail),
          fHeadline(std::move(headline)),
          fReason(reason),
          fDetail(std::move(detail)),
          fPreview(std::move(preview)) {}
    const std::string& Headline() const { return fHeadline; }
    TIELoadFailure Reason() const { return fReason; }
    const std::string& Detail() const { return fDetail; }
    // PreviewOnly: the file's embedded preview (upright), which a window may show
    // marked as a preview; never to be exported in the photo's place.
    const std::shared_ptr<const TIEBitmap>& Preview() const { return fPreview; }

private:
    std::string fHeadline;
    TIELoadFailure fReason;
    std::string fDetail;
    std::shared_ptr<const TIEBitmap> fPreview;
};

// A decoder's message as the user reads it: without the library's source file,
// function and line ("@ error/constitute.c/ReadImage/412"), without the file names it
// quotes, and with its own spacing tidied.
std::string IECleanDecoderMessage(const std::string& message);

// The reason sentence of a damaged file, from the decoder's words:
// "The file is damaged: JPEG: Premature end of JPEG file."
std::string IEDamagedDetail(const std::string& decoderWords);

// The reason sentence of a size beyond the limit.
std::string IETooLargeDetail(int64_t width, int64_t height);
std::string IETooLargeDetail(const std::string& width, const std::string& height);  // as the header wrote them

#include "engine/imageio/loadcheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/imageio/codecs.h"

namespace {

[[noreturn]] void Refuse(TIELoadFailure reason, const std::string& detail) { throw EIELoadError("", reason, detail); }

bool IsTGAName(const std::string& path) {
    const std::string ext = ieio::LowerExtension(path);
    return ext == ".tga" || ext == ".vda" || ext == ".icb" || ext == ".vst";
}

}  // namespace

namespace ieio {

TIOFileType ReadableFormat(const std::string& path) {
    // One open and one read of the head: planning an export looks at thousands of files.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) Refuse(TIELoadFailure::NotFound, "The file does not exist.");
        const std::string reason = std::strerror(errno);
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Refuse(TIELoadFailure::NotAFile, "It is a folder, not a file.");
        Refuse(TIELoadFailure::Unreadable, "The file cannot be read: " + reason + ".");
    }
    struct stat st {};
    Bytes head(kHeadBytes);
    ssize_t got = -1;
    const int statted = ::fstat(fd, &st);
    if (statted == 0 && S_ISREG(st.st_mode)) got = ::pread(fd, head.data(), head.size(), 0);
    const int readError = errno;
    ::close(fd);
    if (statted == 0 && S_ISDIR(st.st_mode)) Refuse(TIELoadFailure::NotAFile, "It is a folder, not a file.");
    if (statted == 0 && !S_ISREG(st.st_mode)) Refuse(TIELoadFailure::NotAFile, "It is not a regular file.");
    if (got < 0) Refuse(TIELoadFailure::Unreadable, std::string("The file cannot be read: ") + std::strerror(readError) + ".");
    if (got == 0) Refuse(TIELoadFailure::NotAnImage, "The file is empty.");
    head.resize(size_t(got));

    TIOFileType type = DetectByContent(head);
    // TIFF-shaped files and unknown content may be camera RAW files: LibRaw tells them
    // by their headers (some by their size), reading a few small blocks.
    if ((type == ioTIFF || type == ioUnknown) && IsRAWContent(path)) type = ioRAW;
    if (type == ioUnknown && IsTGAName(path) && LooksLikeTGAHeader(head)) type = ioTGA;
    // Nothing more is read of a file whose first bytes name no format Brisca reads, so
    // a large file of anything else costs no memory, and no other reader guesses at it.
    if (type == ioUnknown || type == ioPDF || type == ioHDP) Refuse(TIELoadFailure::NotAnImage, kNotAnImageFormat);
    return type;
}

}  // namespace ieio

void IECheckLoadable(const std::string& path) {
    try {
        const TIOFileType type = ieio::ReadableFormat(path);
        // A TIFF-shaped file named as a camera RAW file is read by the RAW decoder, which
        // refuses a damaged one (the embedded-preview engine shows its preview all the same).
        if (type == ioTIFF && IEIsRAWFileName(path) && IEActiveCameraRawEngine() != ieenWIC)
            Refuse(TIELoadFailure::Damaged, "The camera RAW data is damaged (LibRaw cannot open the file).");
    } catch (const EIELoadError& e) {
        throw EIELoadError(kImageNotLoaded, e.Reason(), e.Detail());
    }
}

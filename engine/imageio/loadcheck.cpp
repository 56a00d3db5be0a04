#include "engine/imageio/loadcheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/imageio/codecs.h"

namespace {

// Enough of a file to recognise its format (DICOM's mark sits at 128).
constexpr size_t kHeadBytes = 256;

[[noreturn]] void Refuse(TIELoadFailure reason, const std::string& detail) {
    throw EIELoadError(kImageNotLoaded, reason, detail);
}

}  // namespace

void IECheckLoadable(const std::string& path) {
    using namespace ieio;
    // One open and one read of the head: planning looks at thousands of files. Not
    // blocking, so a pipe's name is refused rather than waited on.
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

    const TIOFileType type = DetectByContent(head);
    const std::string notAnImage = "It is not an image format Brisca reads.";
    if (type == ioPDF || type == ioHDP) Refuse(TIELoadFailure::NotAnImage, notAnImage);
    if (type == ioUnknown) {
        // Targa has no mark of its own: a file named as one is left to its reader.
        const std::string ext = LowerExtension(path);
        if (ext == ".tga" || ext == ".vda" || ext == ".icb" || ext == ".vst" || IsRAWContent(path)) return;
        Refuse(TIELoadFailure::NotAnImage, notAnImage);
    }
    // A TIFF-shaped file named as a camera RAW file is read by the RAW decoder, which
    // refuses a damaged one (the embedded-preview engine shows its preview all the same).
    if (type == ioTIFF && IEIsRAWFileName(path) && IEActiveCameraRawEngine() != ieenWIC && !IsRAWContent(path))
        Refuse(TIELoadFailure::Damaged, "The camera RAW data is damaged (LibRaw cannot open the file).");
}

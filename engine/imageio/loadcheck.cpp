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
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) Refuse(TIELoadFailure::NotFound, "The file does not exist.");
        Refuse(TIELoadFailure::Unreadable, std::string("The file cannot be read: ") + std::strerror(errno) + ".");
    }
    if (S_ISDIR(st.st_mode)) Refuse(TIELoadFailure::NotAFile, "It is a folder, not a file.");
    if (!S_ISREG(st.st_mode)) Refuse(TIELoadFailure::NotAFile, "It is not a regular file.");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Refuse(TIELoadFailure::Unreadable, std::string("The file cannot be read: ") + std::strerror(errno) + ".");
    ::close(fd);
    if (st.st_size == 0) Refuse(TIELoadFailure::NotAnImage, "The file is empty.");

    const TIOFileType type = DetectByContent(ReadFileHead(path, kHeadBytes));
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

/*
 * Implements the two stream kinds and the little-endian field codecs the binary formats share. A
 * memory stream is a byte vector plus a position: reads stop at the end, and writes past the end
 * grow the vector. A file stream opens a POSIX descriptor without blocking, refuses anything but a
 * regular file, truncates only then, and wraps the descriptor in a stdio FILE; in read mode it
 * caches the size once. Every field reader goes through ReadExact, so a short stream becomes
 * EIEException rather than a partly filled value.
 */
#include "engine/base/stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "engine/base/ieexception.h"

TIEMemoryStream::TIEMemoryStream(const void* data, size_t size)
    : fData(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

size_t TIEMemoryStream::Read(void* buffer, size_t n) {
    // A position at or past the end, which Seek allows, reads nothing instead of underflowing
    // avail.
    if (fPos >= Size()) return 0;
    size_t avail = static_cast<size_t>(Size() - fPos);
    if (n > avail) n = avail;
    std::memcpy(buffer, fData.data() + fPos, n);
    fPos += static_cast<int64_t>(n);
    return n;
}

void TIEMemoryStream::Write(const void* buffer, size_t n) {
    size_t end = static_cast<size_t>(fPos) + n;
    // Writing past the end resizes with zero bytes in between: at position 10 in a 4-byte stream,
    // writing 2 bytes gives 12 bytes with 4..9 zero.
    if (end > fData.size()) fData.resize(end);
    std::memcpy(fData.data() + fPos, buffer, n);
    fPos = static_cast<int64_t>(end);
}

void TIEMemoryStream::Seek(int64_t position) {
    fPos = position < 0 ? 0 : position;
}

static std::runtime_error FileError(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " \"" + path + "\": " + std::strerror(errno));
}

TIEFileStream::TIEFileStream(const std::string& path, Mode mode) : fPath(path), fMode(mode) {
    // Opened without waiting, so a FIFO or a device named like a settings file is
    // refused at once instead of holding the program until someone writes to it.
    const int flags = mode == Mode::Read ? O_RDONLY : O_WRONLY | O_CREAT;
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A FIFO that nobody reads refuses a writer with ENXIO.
        if (errno == ENXIO) throw std::runtime_error(std::string(mode == Mode::Read ? "Cannot open file" : "Cannot create file") +
                                                     " \"" + path + "\": It is not a regular file");
        throw FileError(mode == Mode::Read ? "Cannot open file" : "Cannot create file", path);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        throw std::runtime_error(std::string(mode == Mode::Read ? "Cannot open file" : "Cannot create file") + " \"" +
                                 path + "\": " + (folder ? "It is a folder" : "It is not a regular file"));
    }
    // Truncation happens here, after the regular-file check, rather than through O_TRUNC at open,
    // so only a confirmed regular file is emptied.
    if (mode == Mode::Create && ::ftruncate(fd, 0) != 0) {
        // close may overwrite errno, and FileError reads errno for its reason, so the open
        // failure's code is saved and restored.
        const int err = errno;
        ::close(fd);
        errno = err;
        throw FileError("Cannot create file", path);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fFile = ::fdopen(fd, mode == Mode::Read ? "rb" : "wb");
    if (!fFile) {
        const int err = errno;
        ::close(fd);
        errno = err;
        throw FileError(mode == Mode::Read ? "Cannot open file" : "Cannot create file", path);
    }
    if (mode == Mode::Read) {
        // Readers share the file; a writer that also takes the lock has to wait.
        flock(fileno(fFile), LOCK_SH | LOCK_NB);
        if (std::fseek(fFile, 0, SEEK_END) == 0) {
            // If the seek fails, fSize stays 0 and a read-mode Size reports an empty file.
            fSize = std::ftell(fFile);
            std::fseek(fFile, 0, SEEK_SET);
        }
    }
}

TIEFileStream::~TIEFileStream() {
    if (fFile) std::fclose(fFile);
}

size_t TIEFileStream::Read(void* buffer, size_t n) {
    return std::fread(buffer, 1, n, fFile);
}

void TIEFileStream::Write(const void* buffer, size_t n) {
    if (fMode != Mode::Create) throw std::runtime_error("File \"" + fPath + "\" is open for reading");
    if (n && std::fwrite(buffer, 1, n, fFile) != n) throw FileError("Cannot write file", fPath);
}

int64_t TIEFileStream::Position() const { return std::ftell(fFile); }

void TIEFileStream::Seek(int64_t position) { std::fseek(fFile, static_cast<long>(position), SEEK_SET); }

int64_t TIEFileStream::Size() const {
    // A file being written grows, so its size is measured by seeking to the end and back, not
    // cached.
    if (fMode == Mode::Read) return fSize;
    long pos = std::ftell(fFile);
    std::fseek(fFile, 0, SEEK_END);
    long size = std::ftell(fFile);
    std::fseek(fFile, pos, SEEK_SET);
    return size;
}

void TIEFileStream::Close() {
    if (!fFile) return;
    std::FILE* f = fFile;
    // fFile is cleared before anything can throw, so the destructor never closes the same FILE a
    // second time.
    fFile = nullptr;
    bool failed = std::fflush(f) != 0 || std::ferror(f);
    // fclose sits left of || so it runs even when the flush already failed.
    failed = (std::fclose(f) != 0) || failed;
    if (failed) throw FileError("Cannot write file", fPath);
}

namespace iestream {

void WriteInt32(TIEStream& s, int32_t v) {
    // Lowest byte first: -2 (0xFFFFFFFE) is written as FE FF FF FF.
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(uint32_t(v) >> 24)};
    s.Write(b, 4);
}

void WriteByte(TIEStream& s, uint8_t v) { s.Write(&v, 1); }

void WriteDouble(TIEStream& s, double v) {
    uint64_t bits;
    // The IEEE bit pattern is copied, then sent lowest byte first: 1.0 (0x3FF0000000000000)
    // becomes 00 00 00 00 00 00 F0 3F.
    std::memcpy(&bits, &v, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(bits >> (8 * i));
    s.Write(b, 8);
}

void WriteText(TIEStream& s, const std::string& text) {
    WriteInt32(s, static_cast<int32_t>(text.size()));
    if (!text.empty()) s.Write(text.data(), text.size());
}

void ReadExact(TIEStream& s, void* buffer, size_t n) {
    if (s.Read(buffer, n) != n) throw EIEException(ieMsg::FileStreamCorrupt);
}

int32_t ReadInt32(TIEStream& s) {
    uint8_t b[4];
    ReadExact(s, b, 4);
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

uint8_t ReadByte(TIEStream& s) {
    uint8_t b;
    ReadExact(s, &b, 1);
    return b;
}

double ReadDouble(TIEStream& s) {
    uint8_t b[8];
    ReadExact(s, b, 8);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(b[i]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

std::string ReadText(TIEStream& s) {
    int32_t n = ReadInt32(s);
    // The length is checked against what remains before allocating: a length of 1000 with 10 bytes
    // left throws at once. A zero length yields an empty text without reading.
    if (n < 0 || n > s.Remaining()) throw EIEException(ieMsg::FileStreamCorrupt);
    std::string text(static_cast<size_t>(n), '\0');
    if (n) ReadExact(s, text.data(), static_cast<size_t>(n));
    return text;
}

}  // namespace iestream

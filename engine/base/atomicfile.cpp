#include "engine/base/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "engine/base/stream.h"
#include "engine/base/tempfiles.h"

namespace {

// A stream over a file descriptor that reports every failed write.
class TFdStream : public TIEStream {
public:
    TFdStream(int fd, std::string path) : fFd(fd), fPath(std::move(path)) {}
    size_t Read(void*, size_t) override { return 0; }
    void Write(const void* buffer, size_t n) override {
        const char* p = static_cast<const char*>(buffer);
        while (n > 0) {
            ssize_t w = ::write(fFd, p, n);
            if (w < 0) {
                if (errno == EINTR) continue;
                throw std::runtime_error("Cannot write file \"" + fPath + "\": " + std::strerror(errno));
            }
            p += w;
            n -= size_t(w);
            fPos += w;
        }
    }
    int64_t Position() const override { return fPos; }
    void Seek(int64_t) override { throw std::logic_error("seek on an atomic file"); }
    int64_t Size() const override { return fPos; }

private:
    int fFd;
    std::string fPath;
    int64_t fPos = 0;
};

}  // namespace

void IEWriteFileAtomically(const std::string& path, const std::function<void(TIEStream&)>& write) {
    std::string tmp = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) throw std::runtime_error("Cannot create file \"" + path + "\": " + std::strerror(errno));
    TIETemporaryFile removeOnSignal(tmp);
    auto fail = [&](const std::string& message) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw std::runtime_error(message);
    };
    try {
        TFdStream s(fd, path);
        write(s);
    } catch (const std::exception& e) {
        fail(e.what());
    }
    if (::fsync(fd) != 0) fail("Cannot write file \"" + path + "\": " + std::strerror(errno));
    // mkstemp creates the file readable by its owner only; sidecars are ordinary files.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        throw std::runtime_error("Cannot write file \"" + path + "\": " + std::strerror(errno));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw std::runtime_error("Cannot write file \"" + path + "\": " + std::strerror(err));
    }
}

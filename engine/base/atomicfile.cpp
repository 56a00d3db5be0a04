/*
 * Writes a file atomically through a pending file and a write-only stream over its descriptor. The
 * callback writes all the content, and Commit gives the file its name. An exception from the
 * callback or the stream skips Commit.
 */
#include "engine/base/atomicfile.h"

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
                // A write interrupted by a signal is retried, and short writes loop until every
                // byte is out.
                if (errno == EINTR) continue;
                throw std::runtime_error("Cannot write file \"" + fPath + "\": " + std::strerror(errno));
            }
            p += w;
            n -= size_t(w);
            fPos += w;
        }
    }
    int64_t Position() const override { return fPos; }
    // The stream only appends, so Seek throws, and Size always equals Position.
    void Seek(int64_t) override { throw std::logic_error("seek on an atomic file"); }
    int64_t Size() const override { return fPos; }

private:
    int fFd;
    std::string fPath;
    int64_t fPos = 0;
};

}  // namespace

void IEWriteFileAtomically(const std::string& path, const std::function<void(TIEStream&)>& write) {
    TIEPendingFile file(path);
    TFdStream s(file.Fd(), path);
    write(s);
    file.Commit();
}

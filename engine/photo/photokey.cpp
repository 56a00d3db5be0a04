#include "engine/photo/photokey.h"

#include <openssl/evp.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using TFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::runtime_error Failure(const char* what, const std::string& path) {
    return std::runtime_error(std::string(what) + " \"" + path + "\": " + std::strerror(errno));
}

// The open file, or none when no such file exists or it is a folder. Anything else
// that is not a regular file (a pipe, a device) is refused: reading it could wait for
// ever. It is opened without blocking, so that a pipe is not waited on while opening.
TFile OpenPhoto(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return TFile(nullptr, &std::fclose);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw Failure("Cannot open file", path);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("Cannot open file \"" + path + "\": It is not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    TFile file(::fdopen(fd, "rb"), &std::fclose);
    if (!file) {
        ::close(fd);
        throw Failure("Cannot open file", path);
    }
    return file;
}

}  // namespace

bool PhotoFileOpens(const std::string& path) { return OpenPhoto(path) != nullptr; }

std::string GetFileMD5Hash(const std::string& path) {
    TFile file = OpenPhoto(path);
    if (!file) return "";
    // Others may read the photo while it is hashed, not write it.
    flock(fileno(file.get()), LOCK_SH | LOCK_NB);

    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
    std::vector<unsigned char> buffer(1 << 20);
    for (;;) {
        size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (n > 0) EVP_DigestUpdate(ctx.get(), buffer.data(), n);
        if (n < buffer.size()) {
            if (std::ferror(file.get())) throw Failure("Cannot read file", path);
            break;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &len);
    static const char hex[] = "0123456789ABCDEF";
    std::string key;
    for (unsigned int i = 0; i < len; ++i) {
        key += hex[digest[i] >> 4];
        key += hex[digest[i] & 15];
    }
    return key;
}

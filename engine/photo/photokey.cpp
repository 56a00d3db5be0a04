#include "engine/photo/photokey.h"

#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>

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

// The open file, or none when no such file exists or it is a folder.
TFile OpenPhoto(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return TFile(nullptr, &std::fclose);
    TFile file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw Failure("Cannot open file", path);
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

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

std::string GetFileMD5Hash(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return "";

    auto fail = [&](const char* what) {
        return std::runtime_error(std::string(what) + " \"" + path + "\": " + std::strerror(errno));
    };
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw fail("Cannot open file");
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
            if (std::ferror(file.get())) throw fail("Cannot read file");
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

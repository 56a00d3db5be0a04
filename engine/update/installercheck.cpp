/*
 * Decides whether a downloaded installer may run. The file is mapped read-only once, then its
 * size, optional SHA-256 checksum and Ed25519 signature are checked in that order against the
 * published values. The first failure comes back as a translated message, and an empty string
 * means every check passed. A signature made with any one of the given public keys is accepted.
 */
#include "engine/update/installercheck.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/i18n/textformat.h"
#include "engine/i18n/translation.h"

namespace {

// The whole file mapped read-only, so that the signature (which Ed25519 computes over
// the whole message at once) and the checksum see exactly the bytes on disk.
class TMappedFile {
public:
    explicit TMappedFile(const std::string& path) {
        // O_NOFOLLOW refuses a symbolic link as the last component, and O_NONBLOCK keeps the open
        // from waiting on a FIFO before fstat can reject it.
        fFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fFd >= 0)
            Map();
        else
            Fail();
    }
    ~TMappedFile() {
        if (fData) ::munmap(const_cast<unsigned char*>(fData), fSize);
        if (fFd >= 0) ::close(fFd);
    }
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    bool Ok() const { return fError.empty(); }
    const std::string& Error() const { return fError; }
    // An empty file is never mapped, so a non-null address of an empty literal goes to the digest
    // and verify calls with size 0.
    const unsigned char* Data() const { return fData ? fData : reinterpret_cast<const unsigned char*>(""); }
    size_t Size() const { return fSize; }

private:
    // Only a regular file: a FIFO or a device under the name would block or never end.
    void Map() {
        struct stat st;
        if (::fstat(fFd, &st) != 0) return Fail();
        if (!S_ISREG(st.st_mode)) {
            fError = std::strerror(EINVAL);
            return;
        }
        fSize = size_t(st.st_size);
        // mmap rejects a zero length, so an empty file keeps fData null and still counts as read.
        if (fSize == 0) return;
        void* data = ::mmap(nullptr, fSize, PROT_READ, MAP_PRIVATE, fFd, 0);
        if (data == MAP_FAILED) return Fail();
        fData = static_cast<const unsigned char*>(data);
    }
    void Fail() { fError = std::strerror(errno); }

    int fFd = -1;
    const unsigned char* fData = nullptr;
    size_t fSize = 0;
    std::string fError;
};

std::string Sha256Hex(const unsigned char* data, size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // On failure the empty string is returned, which differs from any non-empty published
    // checksum.
    if (EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

bool SignedBy(const std::string& derKey, const std::string& signature, const unsigned char* data, size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(derKey.data());
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(d2i_PUBKEY(nullptr, &p, long(derKey.size())), &EVP_PKEY_free);
    // A key that fails to parse or is not Ed25519 simply does not count.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) return false;
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, hence the null digest type and one verify call over the
    // whole file.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(), data,
                            size) == 1;
}

}  // namespace

std::string CheckInstallerFile(const std::string& path, const TInstallerExpectation& expected,
                               const std::vector<std::string>& publicKeys) {
    const TMappedFile file(path);
    if (!file.Ok()) return FormatText(Translate("Cannot read the downloaded file %s: %s"), {path, file.Error()});
    // The cheap size check runs before the file is hashed.
    if (expected.Size && *expected.Size != file.Size())
        return FormatText(Translate("The downloaded file has %s bytes instead of the published %s."),
                          {std::to_string(file.Size()), std::to_string(*expected.Size)});
    if (!expected.Sha256.empty() && Sha256Hex(file.Data(), file.Size()) != expected.Sha256)
        return Translate("The downloaded file does not match the published SHA-256 checksum.");
    // Without a signature of the right length nothing is accepted, however well size and checksum
    // match.
    if (expected.Signature.size() != kSignatureBytes)
        return Translate("The update server published no signature for the installer, so it was not run.");
    for (const std::string& key : publicKeys)
        if (SignedBy(key, expected.Signature, file.Data(), file.Size())) return {};
    return Translate("The installer is not signed by the maker of Brisca, so it was not run.");
}

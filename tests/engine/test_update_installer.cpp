// The gate before a downloaded installer runs: size, checksum and Ed25519 signature of
// the file on disk, against keys the test makes itself.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/update/base64.h"
#include "engine/update/installercheck.h"
#include "engine/update/releasekeys.h"
#include "engine/update/versionpage.h"

namespace fs = std::filesystem;

namespace {

// An Ed25519 key pair made fresh for each test. The shared_ptr frees the OpenSSL key through
// EVP_PKEY_free.
struct TKeyPair {
    std::shared_ptr<EVP_PKEY> key;
    TKeyPair() : key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {}
    std::string PublicDer() const {
        unsigned char* der = nullptr;
        // Given a pointer to null, i2d_PUBKEY allocates the DER buffer itself. It is copied into
        // the string and then released with OPENSSL_free.
        const int length = i2d_PUBKEY(key.get(), &der);
        std::string out(reinterpret_cast<char*>(der), size_t(length));
        OPENSSL_free(der);
        return out;
    }
    std::string Sign(const std::string& message) const {
        std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        // Ed25519 signs the whole message in one step with no separate digest, hence the null
        // digest argument. Its signatures are always 64 bytes.
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get());
        std::string signature(64, '\0');
        size_t length = signature.size();
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size());
        return signature;
    }
};

std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    // Each byte becomes two lower-case hex digits, high nibble first, so the 32-byte digest gives
    // 64 characters.
    for (unsigned char b : digest) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
    return hex;
}

std::string Base64(const std::string& bytes) {
    // Four characters are produced for every three bytes, rounded up, plus one for the NUL that
    // EVP_EncodeBlock writes. Resizing to the returned length drops that NUL: 10 bytes give room
    // for 17 and keep 16.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

}  // namespace

TEST(InstallerCheck, RunsOnlyTheSignedPublishedFileAsItLiesOnDisk) {
    // The process id keeps parallel runs apart, and anything left from an earlier run is removed
    // first.
    const fs::path dir = fs::temp_directory_path() / ("brisca-installercheck-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The 10-byte prefix plus 100000 bytes gives the 100010 that the truncation refusal quotes.
    const std::string installer = std::string("installer ") + std::string(100000, 'x');
    const std::string path = (dir / "brisca_update.exe").string();
    const TKeyPair release, stranger;
    // The list holds the built-in key plus the test's release key, as PublicKeyTexts shows with
    // its count of 2.
    const std::vector<std::string> keys = ReleasePublicKeys(Base64(release.PublicDer()));
    const TInstallerExpectation good{installer.size(), Sha256Hex(installer), release.Sign(installer)};

    struct TCase {
        const char* what;
        std::string onDisk;
        TInstallerExpectation expected;
        const char* refusal;  // the start of the reason, or "" when the file may run
    };
    std::string flipped = installer;
    // Flipping one bit keeps the size, so only the checksum or the signature can catch the change.
    flipped[5000] ^= 1;
    // A bad size is refused before the checksum, and a bad checksum before the signature. When no
    // size or checksum is published, those checks are skipped, but a matching signature from a
    // known key is still required.
    const std::vector<TCase> cases = {
        {"signed and published", installer, good, ""},
        {"signed, no size or checksum published", installer, {std::nullopt, "", good.Signature}, ""},
        {"truncated on disk", installer.substr(0, 30000), good,
         "The downloaded file has 30000 bytes instead of the published 100010."},
        {"one byte changed on disk", flipped, good,
         "The downloaded file does not match the published SHA-256 checksum."},
        {"changed, checksum not published",
         flipped,
         {std::nullopt, "", good.Signature},
         "The installer is not signed by the maker of Brisca"},
        {"checksum matches, no signature",
         installer,
         {installer.size(), good.Sha256, ""},
         "The update server published no signature"},
        {"signed by another key",
         installer,
         {installer.size(), good.Sha256, stranger.Sign(installer)},
         "The installer is not signed by the maker of Brisca"},
        {"a signature of other bytes",
         installer,
         {std::nullopt, "", release.Sign("other")},
         "The installer is not signed by the maker of Brisca"},
    };
    for (const TCase& c : cases) {
        // The temporary stream is flushed and closed at the end of the statement, before
        // CheckInstallerFile reads the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.onDisk;
        const std::string reason = CheckInstallerFile(path, c.expected, keys);
        EXPECT_EQ(reason.substr(0, std::string(c.refusal).size()), c.refusal) << c.what << ": " << reason;
        if (!*c.refusal) {
            EXPECT_EQ(reason, "") << c.what;
        }
    }
    // The built-in release key alone does not accept a test key's signature.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << installer;
    // With only the built-in key, a signature by the test's release key must be refused.
    EXPECT_NE(CheckInstallerFile(path, good, ReleasePublicKeys("")), "");

    // A missing file, a folder and a FIFO are refused with the path and the reason, without blocking.
    const std::string fifo = (dir / "fifo.exe").string();
    // Opening a FIFO for reading would wait for a writer. The check must return a reason instead.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& bad : {(dir / "missing.exe").string(), dir.string(), fifo}) {
        const std::string reason = CheckInstallerFile(bad, good, keys);
        // An rfind at position 0 that returns 0 means the reason starts with this text.
        EXPECT_EQ(reason.rfind("Cannot read the downloaded file " + bad + ": ", 0), 0u) << reason;
    }
    fs::remove_all(dir);
}

TEST(InstallerCheck, PublicKeyTexts) {
    const TKeyPair pair;
    const std::string der = pair.PublicDer();
    const std::string pem = "-----BEGIN PUBLIC KEY-----\n" + Base64(der) + "\n-----END PUBLIC KEY-----\n";
    // PEM armour and bare base64 of the same key must both give back the same DER bytes.
    EXPECT_EQ(ParsePublicKeyText(pem), der);
    EXPECT_EQ(ParsePublicKeyText(Base64(der)), der);
    EXPECT_EQ(ParsePublicKeyText(""), std::nullopt);
    EXPECT_EQ(ParsePublicKeyText("not base64!"), std::nullopt);
    EXPECT_EQ(ReleasePublicKeys("").size(), 1u);  // the built-in key parses
    // Text that is not a key adds nothing, so only the built-in key is left.
    EXPECT_EQ(ReleasePublicKeys("garbage%").size(), 1u);
    EXPECT_EQ(ReleasePublicKeys(pem).size(), 2u);
}

TEST(VersionPage, InstallerLines) {
    const std::string signature(64, '\x5a');
    const std::string hex(64, 'b');
    // Any order; sha256 keeps working on the second line; the first good line of a name counts.
    auto page = ParseVersionPage("25/20\r\nsig " + Base64(signature) + "\r\nsize 123456\r\nsha256 " + hex +
                                 "\r\nsize 9\r\nnote whatever\r\n");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Signature, signature);
    EXPECT_EQ(page->Size, 123456u);
    EXPECT_EQ(page->Sha256, hex);
    // ComposeUpdateOffer carries the checksum, size and signature from the page over to the offer.
    const auto offer = ComposeUpdateOffer("25/20\nsha256 " + hex + "\nsize 77\nsig " + Base64(signature), "");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->Sha256, hex);
    EXPECT_EQ(offer->Size, 77u);
    EXPECT_EQ(offer->Signature, signature);
    // Malformed values are ignored, never half taken.
    for (const std::string& bad :
         {"sig " + Base64(signature.substr(1)), "sig " + Base64(signature) + "!", std::string("sig"),
          std::string("size -5"), std::string("size 12kB"), std::string("size 99999999999999999999999")}) {
        page = ParseVersionPage("25/20\n" + bad);
        ASSERT_TRUE(page) << bad;
        EXPECT_EQ(page->Signature, "") << bad;
        EXPECT_FALSE(page->Size) << bad;
    }
}

TEST(Base64, DecodesStandardTextOnly) {
    EXPECT_EQ(DecodeBase64("aGVsbG8="), "hello");
    EXPECT_EQ(DecodeBase64("aGVs\r\nbG8h"), "hello!");
    EXPECT_EQ(DecodeBase64(""), "");
    // The rejected forms are missing padding, a character outside the alphabet, too much padding
    // and data after padding.
    for (const char* bad : {"aGVsbG8", "aGV*bG8=", "a===", "aGVsbG8=aGVs"})
        EXPECT_EQ(DecodeBase64(bad), std::nullopt) << bad;
}

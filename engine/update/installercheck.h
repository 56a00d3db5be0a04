#pragma once
// The last gate before a downloaded installer runs: the file as it lies on disk must
// have the published size and checksum and carry a good Ed25519 signature by one of
// the release keys. The signature is what makes the file trustworthy: the checksum
// and the size come from the same server as the file and only tell a damaged download
// apart from a forged one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr size_t kSignatureBytes = 64;

struct TInstallerExpectation {
    std::optional<uint64_t> Size;  // checked when given
    std::string Sha256;            // lower-case hex; checked when given
    std::string Signature;         // required
};

// Reads the file at `path` and checks it against the expectation and the public keys
// (DER SubjectPublicKeyInfo; keys that are not Ed25519 are ignored). Returns an empty
// text when the file may run, else the translated reason it may not.
std::string CheckInstallerFile(const std::string& path, const TInstallerExpectation& expected,
                               const std::vector<std::string>& publicKeys);

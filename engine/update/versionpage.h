#pragma once
// The maker's version page and changes page, and the message offered to the user.
// No network code here: the caller fetches the pages and passes their text.
//
// Version page: first line "L/M" (latest version, lowest version still allowed),
// both decimal integers. Further lines describe the installer, one "name value" each,
// in any order (unknown or malformed lines are ignored):
//   sha256 <64 hex digits>   its checksum
//   size <bytes>             its exact size in bytes
//   sig <base64>             its detached Ed25519 signature by a release key
// A download is run only when it carries a good signature (engine/update/installercheck.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The running program's version number (shown as 2.4).
inline constexpr int kProgramVersion = 24;
inline constexpr const char* kProgramVersionText = "2.4";

struct TVersionPage {
    int Latest = 0;
    int Minimum = 0;
    std::string Sha256;            // lower-case hex, empty when the page gives none
    std::optional<uint64_t> Size;  // the installer's size in bytes, when given
    std::string Signature;         // the signature's 64 bytes, empty when none is given
};

// Parses the page; std::nullopt when its first line is not "L/M".
std::optional<TVersionPage> ParseVersionPage(const std::string& page);

// A version number as shown to users: a dot before its last digit (25 -> "2.5").
std::string DisplayVersion(int version);

// The non-empty lines of the changes page, in order.
std::vector<std::string> ParseChangesPage(const std::string& page);

struct TUpdateOffer {
    bool Required = false;  // the running version is too old to go on
    std::string Message;    // translated, with the list of changes
    std::string Sha256;     // checksum the installer must match, when given
    std::optional<uint64_t> Size;
    std::string Signature;  // detached Ed25519 signature of the installer
};

// The offer for the running version, or std::nullopt when there is nothing newer
// (or the version page does not parse).
std::optional<TUpdateOffer> ComposeUpdateOffer(const std::string& versionPage, const std::string& changesPage,
                                               int runningVersion = kProgramVersion);

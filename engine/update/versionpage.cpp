/*
 * Parses the maker's version page and changes page and builds the update offer from them.
 * ComposeUpdateOffer parses the version page and compares its two numbers with the running
 * version. It then builds the translated message, appends the change lines, and copies the
 * installer's checksum, size and signature into the offer for the later installer check. A
 * malformed installer line leaves its field empty instead of failing the page.
 */
#include "engine/update/versionpage.h"

#include <charconv>

#include "engine/base/textlines.h"
#include "engine/i18n/textformat.h"
#include "engine/i18n/translation.h"
#include "engine/update/base64.h"
#include "engine/update/installercheck.h"

namespace {

// The page's lines, without a leading UTF-8 byte order mark.
std::vector<std::string> Lines(const std::string& text) {
    std::string_view s = text;
    // A page saved with a byte order mark would otherwise start its first line with three extra
    // bytes and fail the "L/M" parse.
    if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    return IESplitLines(s);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::optional<int> ParseInt(std::string_view s) {
    s = Trim(s);
    // A leading '+' is accepted here because from_chars rejects it. The whole trimmed text must be
    // consumed, so "24x" gives no value.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

std::string ParseChecksum(std::string_view hex) {
    // Exactly 64 hex digits are required, and upper-case digits are lowered so the text compares
    // with a lower-case digest. Any other length or character gives an empty string, the same as
    // no checksum.
    if (hex.size() != 64) return {};
    std::string out;
    for (char c : hex) {
        if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
        out += c;
    }
    return out;
}

std::optional<uint64_t> ParseSize(std::string_view s) {
    uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

// One "name value" line describing the installer; the first good line of each name wins.
void ParseInstallerLine(std::string_view line, TVersionPage& page) {
    line = Trim(line);
    const size_t space = line.find_first_of(" \t");
    if (space == std::string_view::npos) return;
    const std::string_view name = line.substr(0, space);
    const std::string_view value = Trim(line.substr(space));
    // A field is filled only while it is empty. A line whose value fails to parse leaves the field
    // open for a later line of the same name, and once it is filled, later lines are ignored.
    if (name == "sha256" && page.Sha256.empty()) {
        page.Sha256 = ParseChecksum(value);
    } else if (name == "size" && !page.Size) {
        page.Size = ParseSize(value);
    } else if (name == "sig" && page.Signature.empty()) {
        const std::optional<std::string> signature = DecodeBase64(value);
        // A signature that is not base64, or is not exactly kSignatureBytes long, is dropped.
        if (signature && signature->size() == kSignatureBytes) page.Signature = *signature;
    }
}

}  // namespace

std::optional<TVersionPage> ParseVersionPage(const std::string& page) {
    const std::vector<std::string> lines = Lines(page);
    if (lines.empty()) return std::nullopt;
    const std::string& first = lines[0];
    const size_t slash = first.find('/');
    if (slash == std::string::npos) return std::nullopt;
    // Example: "30/24" gives latest 30 and minimum 24, while "30" alone or "30/x" rejects the
    // whole page.
    const std::optional<int> latest = ParseInt(std::string_view(first).substr(0, slash));
    const std::optional<int> minimum = ParseInt(std::string_view(first).substr(slash + 1));
    if (!latest || !minimum) return std::nullopt;
    TVersionPage result{*latest, *minimum, {}, {}, {}};
    for (size_t i = 1; i < lines.size(); ++i) ParseInstallerLine(lines[i], result);
    return result;
}

std::string DisplayVersion(int version) {
    // The last digit is repeated and the one before it becomes the dot.
    std::string s = std::to_string(version);
    // Example: 24 becomes "244", then its middle 4 is replaced, giving "2.4".
    s += s.back();
    s[s.size() - 2] = '.';
    return s;
}

std::vector<std::string> ParseChangesPage(const std::string& page) {
    std::vector<std::string> lines = Lines(page);
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
    return lines;
}

std::optional<TUpdateOffer> ComposeUpdateOffer(const std::string& versionPage, const std::string& changesPage,
                                               int runningVersion) {
    const std::optional<TVersionPage> page = ParseVersionPage(versionPage);
    if (!page) return std::nullopt;
    TUpdateOffer offer;
    const std::string shown = DisplayVersion(page->Latest);
    // The minimum is checked first. With running 24, "30/25" makes the offer required, "30/20"
    // only offers it, and "24/20" offers nothing.
    if (page->Minimum > runningVersion) {
        offer.Required = true;
        offer.Message = FormatText(Translate("This version of the software is out of date. You must download the "
                                             "current version %s to continue using the software."),
                                   {shown});
    } else if (page->Latest > runningVersion) {
        offer.Message = FormatText(Translate("The new version %s is available"), {shown});
    } else {
        return std::nullopt;
    }
    offer.Message += "\r\n\r\n" + Translate("What's new:") + "\r\n";
    for (const std::string& line : ParseChangesPage(changesPage)) offer.Message += line + "\r\n";
    offer.Sha256 = page->Sha256;
    offer.Size = page->Size;
    offer.Signature = page->Signature;
    return offer;
}

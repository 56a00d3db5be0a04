/*
 * Turns key text into DER bytes and lists the keys an installer's signature is checked against,
 * with the built-in key first.
 */
#include "engine/update/releasekeys.h"

#include "engine/base/textlines.h"
#include "engine/update/base64.h"

std::optional<std::string> ParsePublicKeyText(std::string_view text) {
    std::string body;
    for (const std::string& line : IESplitLines(text))
        if (line.find("-----") == std::string::npos) body += line;
    // A blank or empty text, such as an unset setting, yields no key rather than an empty one.
    if (body.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
    return DecodeBase64(body);
}

std::vector<std::string> ReleasePublicKeys(std::string_view extraKeyText) {
    std::vector<std::string> keys;
    if (std::optional<std::string> key = ParsePublicKeyText(kReleasePublicKey)) keys.push_back(*key);
    if (std::optional<std::string> key = ParsePublicKeyText(extraKeyText)) keys.push_back(*key);
    return keys;
}

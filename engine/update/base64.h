#pragma once
// Standard base64 (RFC 4648, with padding) as published on the version page and in
// public key texts.
#include <optional>
#include <string>
#include <string_view>

// The decoded bytes; std::nullopt for anything that is not well-formed base64.
// Line breaks and blanks between the characters are allowed.
std::optional<std::string> DecodeBase64(std::string_view text);

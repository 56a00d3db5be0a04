#pragma once
// The public keys whose signature an installer must carry. The program carries the
// maker's release key; a setting may add one more (a test's key, or a rotated release
// key announced before it is used). The private half of the release key is never in
// the source tree; docs/release-signing.md tells how a release is signed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The built-in release key: the base64 text of its DER public key, as between the
// armour lines of `openssl pkey -pubout`.
inline constexpr const char* kReleasePublicKey = "MCowBQYDK2VwAyEALNyRWlP2hQogLaOauJJwXiP3D68Jh5VlgWozRXnfp0E=";

// The DER bytes of a public key given as PEM text or as the base64 text alone;
// std::nullopt when the text is not base64.
std::optional<std::string> ParsePublicKeyText(std::string_view text);

// The built-in key, then the extra key when its text parses.
std::vector<std::string> ReleasePublicKeys(std::string_view extraKeyText);

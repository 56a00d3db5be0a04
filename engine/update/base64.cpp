/*
 * Decodes base64 through OpenSSL's EVP decoder after removing blanks and line breaks.
 */
#include "engine/update/base64.h"

#include <openssl/evp.h>

#include <memory>

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string compact;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += c;
    // A stripped length that is not a multiple of four fails before OpenSSL is called.
    if (compact.size() % 4 != 0) return std::nullopt;
    std::unique_ptr<EVP_ENCODE_CTX, void (*)(EVP_ENCODE_CTX*)> ctx(EVP_ENCODE_CTX_new(), &EVP_ENCODE_CTX_free);
    if (!ctx) return std::nullopt;
    EVP_DecodeInit(ctx.get());
    // Four characters give at most three bytes, and the buffer is then trimmed to what the decoder
    // reports.
    std::string out(compact.size() / 4 * 3 + 3, '\0');
    int written = 0, tail = 0;
    auto* data = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_DecodeUpdate(ctx.get(), data, &written, reinterpret_cast<const unsigned char*>(compact.data()),
                         int(compact.size())) < 0)
        return std::nullopt;
    if (EVP_DecodeFinal(ctx.get(), data + written, &tail) != 1) return std::nullopt;
    out.resize(size_t(written + tail));
    return out;
}

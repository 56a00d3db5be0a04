/*
 * Turns decoder failures into the reason sentences of a load error. Decoder messages lose their
 * source locations, quoted file names and program-name prefixes, and their spacing is collapsed
 * before they are wrapped as a damaged-file sentence. Size failures are phrased against
 * kMaxImageSide and kMaxImagePixels.
 */
#include "engine/imageio/loaderror.h"

#include <cctype>
#include <regex>

std::string IECleanDecoderMessage(const std::string& message) {
    std::string m = message;
    // ImageMagick: "... `name' @ error/bmp.c/ReadBMPImage/789"; libraries name files in
    // `...', '...' or "..." quotes.
    static const std::regex where(R"(\s*@\s*(error|warning|fatal)/[^\s]*)");
    // Double- or single-quoted text is removed only when it holds a slash, so a quoted path goes
    // but a quoted plain word stays; backquoted text is removed whatever it holds.
    static const std::regex quoted(R"(\s*(`[^']*'|"[^"]*/[^"]*"|'[^']*/[^']*'))");
    // Removes a source position such as "(jdmarker.c:123)" or "decode.cpp:45".
    static const std::regex sourceLine(R"(\s*\(?[\w./-]+\.(c|cc|cpp|h):\d+\)?)");
    m = std::regex_replace(m, where, "");
    m = std::regex_replace(m, quoted, "");
    m = std::regex_replace(m, sourceLine, "");
    // Magick++ puts the program's name in front.
    for (const char* prefix : {"brisca-cli: ", "brisca: ", "engine_tests: "})
        if (m.rfind(prefix, 0) == 0) m.erase(0, std::string(prefix).size());
    std::string out;
    for (char c : m) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.' || out.back() == ':')) out.pop_back();
    return out;
}

std::string IEDamagedDetail(const std::string& decoderWords) {
    return "The file is damaged: " + IECleanDecoderMessage(decoderWords) + ".";
}

std::string IETooLargeDetail(int64_t width, int64_t height) {
    return IETooLargeDetail(std::to_string(width), std::to_string(height));
}

std::string IETooLargeDetail(const std::string& width, const std::string& height) {
    // The megapixel figure uses integer division, so 300'000'000 prints as 300.
    return "It is too large: " + width + " x " + height +
           " pixels; Brisca reads images of at most " + std::to_string(kMaxImageSide) + " pixels a side and " +
           std::to_string(kMaxImagePixels / 1'000'000) + " megapixels.";
}

/*
 * Answers, from the output path's extension alone, how long a side the output format can hold. It
 * also reads a JPEG or PNG's stored size from its header, so the two can be compared before any
 * decoding. SideLimit is the one table that both IEOutputSideLimit and IECheckOutputFits read, so
 * a limit added there reaches both.
 */
#include "engine/export/outputlimits.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "engine/base/ieexception.h"
#include "engine/imageio/imageio.h"

namespace {

std::string LowerExtension(const std::string& path) {
    const size_t slash = path.rfind('/'), dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "dir.v2/file" has no extension, and
    // "a.tar.gz" gives ".gz".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// The width and height of a PNG's IHDR chunk, which the format puts first.
bool ReadPNGSize(const std::string& path, int64_t& width, int64_t& height) {
    unsigned char head[24] = {};
    std::ifstream f(path, std::ios::binary);
    // Files shorter than the signature and the IHDR width and height fail here.
    if (!f.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Bytes 8 to 11, the chunk's length, are not compared; only the chunk type at 12 to 15 is.
    if (!std::equal(kSignature, kSignature + 8, head) || !std::equal(head + 12, head + 16, "IHDR")) return false;
    // The sides are big-endian; widening the top byte to int64_t keeps a side of 2^31 or more
    // positive.
    auto be32 = [&](int at) { return int64_t(head[at]) << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    width = be32(16);
    height = be32(20);
    return width > 0 && height > 0;
}

}  // namespace

namespace {

struct TSideLimit {
    int64_t side = 0;
    const char* format = "";
};

TSideLimit SideLimit(const std::string& outputPath) {
    const std::string ext = LowerExtension(outputPath);
    // libjpeg's limit: its 16-bit sizes less a margin for its block arithmetic.
    if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe") return {65500, "JPEG"};
    // Every other extension gets side 0, which callers read as no limit.
    return {};
}

}  // namespace

int64_t IEOutputSideLimit(const std::string& outputPath) { return SideLimit(outputPath).side; }

void IECheckOutputFits(const std::string& outputPath, int64_t width, int64_t height) {
    const TSideLimit limit = SideLimit(outputPath);
    // A side equal to the limit passes: 65500 x 65500 is accepted for a JPEG path.
    if (limit.side == 0 || (width <= limit.side && height <= limit.side)) return;
    throw EIEException("The image is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; a " +
                       limit.format + " file holds at most " + std::to_string(limit.side) + " pixels a side");
}

bool IEReadStoredSize(const std::string& path, int64_t& width, int64_t& height) {
    int w = 0, h = 0;
    // JPEG is tried first, and its int sides are widened into the int64_t outputs.
    if (IEReadJPEGSize(path, w, h)) {
        width = w;
        height = h;
        return true;
    }
    return ReadPNGSize(path, width, height);
}

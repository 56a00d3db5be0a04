// ICC profiles inside image files: finding the profile a file carries where no
// library hands it over (JPEG APP2 chunks, WebP's ICCP chunk, JPEG 2000's colour
// box, Photoshop's image resource), and writing the chunks of a JPEG.
#include <algorithm>
#include <cstring>

#include "engine/color/iccprofile.h"
#include "engine/imageio/codecs.h"

namespace ieio {

namespace {

constexpr char kICCMark[] = "ICC_PROFILE";  // with its terminating zero: 12 bytes
constexpr size_t kICCMarkSize = sizeof kICCMark;
// What one APP2 segment holds of a profile: its length field counts itself (2), the
// mark (12), the chunk's number and the count (2).
constexpr size_t kJPEGChunkBytes = 65535 - 2 - kICCMarkSize - 2;

uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t LittleEndian32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

}  // namespace

void KeepProfile(TIOParams& params, std::vector<uint8_t> bytes, const std::string& problem) {
    if (!problem.empty()) {
        params.ICC_Profile.clear();
        params.ICC_Ignored = problem;
        return;
    }
    if (bytes.empty()) return;
    // Padding after the size the header gives is no part of the profile (and makes
    // writers that check the size, PNG's, leave it out).
    if (bytes.size() >= 132) {
        const size_t declared = BigEndian32(bytes.data());
        if (declared >= 132 && declared < bytes.size()) bytes.resize(declared);
    }
    const std::string why = iecolor::ProfileProblem(bytes);
    if (!why.empty()) {
        params.ICC_Profile.clear();
        params.ICC_Ignored = why;
        return;
    }
    params.ICC_Profile = std::move(bytes);
    params.ICC_Ignored.clear();
}

void ReadJPEGProfile(const uint8_t* data, size_t size, TIOParams& params) {
    // The chunks by their number (1..count), from the markers before the first scan.
    std::vector<std::vector<uint8_t>> chunks;
    int count = 0;
    std::string problem;
    size_t total = 0;
    size_t at = 2;
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return;
    while (at + 4 <= size && data[at] == 0xFF) {
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || at + 2 + length > size) break;
        const uint8_t* body = data + at + 4;
        const size_t bodySize = length - 2;
        if (marker == 0xE2 && bodySize >= kICCMarkSize + 2 && std::memcmp(body, kICCMark, kICCMarkSize) == 0) {
            const int number = body[kICCMarkSize], of = body[kICCMarkSize + 1];
            if (of == 0 || number == 0 || number > of || (count && of != count)) {
                problem = "the profile's chunks are numbered wrongly";
            } else {
                count = of;
                chunks.resize(size_t(of));
                auto& chunk = chunks[size_t(number - 1)];
                if (!chunk.empty()) problem = "the profile's chunks are numbered wrongly";
                chunk.assign(body + kICCMarkSize + 2, body + bodySize);
                total += chunk.size();
                if (total > iecolor::kMaxProfileBytes) problem = "the profile is too large";
            }
        }
        at += 2 + length;
    }
    if (count == 0 && problem.empty()) return;
    if (problem.empty() &&
        std::any_of(chunks.begin(), chunks.end(), [](const std::vector<uint8_t>& c) { return c.empty(); }))
        problem = "parts of the profile are missing";
    if (!problem.empty()) return KeepProfile(params, {}, problem);
    std::vector<uint8_t> profile;
    profile.reserve(total);
    for (const auto& c : chunks) profile.insert(profile.end(), c.begin(), c.end());
    KeepProfile(params, std::move(profile));
}

void InsertJPEGProfile(Bytes& jpeg, const std::vector<uint8_t>& profile) {
    if (profile.empty() || jpeg.size() < 2) return;
    const size_t chunks = (profile.size() + kJPEGChunkBytes - 1) / kJPEGChunkBytes;
    if (chunks > 255) return;  // more than the chunk numbers can count
    // After the JFIF and EXIF segments that open the file, where readers look first.
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && (jpeg[at + 1] == 0xE0 || jpeg[at + 1] == 0xE1)) {
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (at + 2 + length > jpeg.size()) break;
        at += 2 + length;
    }
    Bytes segments;
    segments.reserve(profile.size() + chunks * (4 + kICCMarkSize + 2));
    for (size_t i = 0; i < chunks; ++i) {
        const size_t from = i * kJPEGChunkBytes, n = std::min(kJPEGChunkBytes, profile.size() - from);
        const size_t length = 2 + kICCMarkSize + 2 + n;
        const uint8_t head[4] = {0xFF, 0xE2, uint8_t(length >> 8), uint8_t(length)};
        segments.insert(segments.end(), head, head + 4);
        segments.insert(segments.end(), kICCMark, kICCMark + kICCMarkSize);
        segments.push_back(uint8_t(i + 1));
        segments.push_back(uint8_t(chunks));
        segments.insert(segments.end(), profile.begin() + long(from), profile.begin() + long(from + n));
    }
    jpeg.insert(jpeg.begin() + long(at), segments.begin(), segments.end());
}

void ReadWebPProfile(const Bytes& data, TIOParams& params) {
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WEBP", 4) != 0)
        return;
    const size_t end = std::min<size_t>(data.size(), size_t(LittleEndian32(data.data() + 4)) + 8);
    for (size_t at = 12; at + 8 <= end;) {
        const size_t n = LittleEndian32(data.data() + at + 4);
        if (std::memcmp(data.data() + at, "ICCP", 4) == 0) {
            if (n > end - at - 8) return KeepProfile(params, {}, "the profile's chunk is cut short");
            return KeepProfile(params, std::vector<uint8_t>(data.begin() + long(at + 8), data.begin() + long(at + 8 + n)));
        }
        if (n > end - at - 8) return;
        at += 8 + n + (n & 1);
    }
}

namespace {

// Finds the boxes of a JPEG 2000 file: calls `found` with each box's type, body and
// body size, within [from, to).
template <typename F>
void JP2Boxes(const uint8_t* data, size_t from, size_t to, F&& found) {
    for (size_t at = from; at + 8 <= to;) {
        uint64_t length = BigEndian32(data + at);
        size_t header = 8;
        if (length == 1) {
            if (at + 16 > to) return;
            length = uint64_t(BigEndian32(data + at + 8)) << 32 | BigEndian32(data + at + 12);
            header = 16;
        } else if (length == 0) {
            length = to - at;
        }
        if (length < header || length > to - at) return;
        if (!found(data + at + 4, data + at + header, size_t(length - header))) return;
        at += size_t(length);
    }
}

}  // namespace

void ReadJP2Profile(const Bytes& data, TIOParams& params) {
    JP2Boxes(data.data(), 0, data.size(), [&](const uint8_t* type, const uint8_t* body, size_t n) {
        if (std::memcmp(type, "jp2h", 4) != 0) return true;
        JP2Boxes(body, 0, n, [&](const uint8_t* t, const uint8_t* b, size_t m) {
            // The colour box: method 2 (restricted ICC) or 3 (any ICC)
            // followed by the profile, after the precedence and approximation bytes.
            if (std::memcmp(t, "colr", 4) != 0 || m < 3) return true;
            if (b[0] != 2 && b[0] != 3) return true;
            KeepProfile(params, std::vector<uint8_t>(b + 3, b + m));
            return false;
        });
        return false;
    });
}

void InsertJP2Profile(Bytes& jp2, const std::vector<uint8_t>& profile) {
    if (profile.empty() || profile.size() > 0x7FFFFFF0u) return;
    // The header box, and its colour box (the one the writer made, enumerated).
    size_t header = 0, headerSize = 0;
    JP2Boxes(jp2.data(), 0, jp2.size(), [&](const uint8_t* type, const uint8_t* body, size_t n) {
        if (std::memcmp(type, "jp2h", 4) != 0) return true;
        header = size_t(type - 4 - jp2.data());
        headerSize = size_t(body - type) + 4 + n;
        return false;
    });
    if (headerSize == 0 || BigEndian32(jp2.data() + header) != headerSize) return;  // none, or a long one
    size_t colour = 0, colourSize = 0;
    JP2Boxes(jp2.data(), header + 8, header + headerSize, [&](const uint8_t* type, const uint8_t* body, size_t n) {
        if (std::memcmp(type, "colr", 4) != 0) return true;
        colour = size_t(type - 4 - jp2.data());
        colourSize = size_t(body - type) + 4 + n;
        return false;
    });
    // Method 2: the profile follows the method, precedence and approximation bytes.
    const size_t boxSize = 8 + 3 + profile.size();
    Bytes box(boxSize);
    const uint32_t n32 = uint32_t(boxSize);
    const uint8_t head[11] = {uint8_t(n32 >> 24), uint8_t(n32 >> 16), uint8_t(n32 >> 8), uint8_t(n32), 'c', 'o', 'l', 'r', 2, 0, 0};
    std::memcpy(box.data(), head, sizeof head);
    std::memcpy(box.data() + sizeof head, profile.data(), profile.size());
    if (colourSize == 0) colour = header + headerSize;  // none: at the header's end
    const size_t newHeaderSize = headerSize - colourSize + boxSize;
    if (newHeaderSize > 0xFFFFFFFFu) return;
    jp2.erase(jp2.begin() + long(colour), jp2.begin() + long(colour + colourSize));
    jp2.insert(jp2.begin() + long(colour), box.begin(), box.end());
    const uint32_t h32 = uint32_t(newHeaderSize);
    const uint8_t length[4] = {uint8_t(h32 >> 24), uint8_t(h32 >> 16), uint8_t(h32 >> 8), uint8_t(h32)};
    std::memcpy(jp2.data() + header, length, 4);
}

void ReadPSDProfile(const Bytes& data, TIOParams& params) {
    // Header (26 bytes), the colour mode data, then the image resources.
    if (data.size() < 34 || std::memcmp(data.data(), "8BPS", 4) != 0) return;
    size_t at = 26;
    const size_t modeData = BigEndian32(data.data() + at);
    if (modeData > data.size() - at - 4) return;
    at += 4 + modeData;
    if (at + 4 > data.size()) return;
    const size_t resources = BigEndian32(data.data() + at);
    at += 4;
    if (resources > data.size() - at) return;
    const size_t end = at + resources;
    while (at + 12 <= end && std::memcmp(data.data() + at, "8BIM", 4) == 0) {
        const unsigned id = unsigned(data[at + 4]) << 8 | data[at + 5];
        size_t name = 1 + data[at + 6];  // a Pascal string, padded to an even size
        name += name & 1;
        at += 6 + name;
        if (at + 4 > end) return;
        const size_t n = BigEndian32(data.data() + at);
        at += 4;
        if (n > end - at) return;
        if (id == 1039) return KeepProfile(params, std::vector<uint8_t>(data.begin() + long(at), data.begin() + long(at + n)));
        at += n + (n & 1);
    }
}

}  // namespace ieio

// Helpers shared by the codecs: reading a file, recognising content, turning pixels.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"
#include "engine/imageio/loadlimit.h"

namespace ieio {

namespace {
// The process-wide pixel cap that CheckDimensions enforces. It starts at kMaxImagePixels and can
// only be lowered, through IELowerPixelLimit. It is atomic because loads may run on any thread.
std::atomic<int64_t> gPixelLimit{kMaxImagePixels};
}  // namespace

// A zero or negative side raises with both sizes in the message, so 0 x 100 gives "its size is 0 x
// 100". Other sizes are checked against the side cap first. The || stops at the first failed test,
// so width * height is only computed once both sides are within kMaxImageSide.
void CheckDimensions(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0)
        throw EIEException("there is no image data (its size is " + std::to_string(width) + " x " +
                           std::to_string(height) + ")");
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > IEPixelLimit())
        throw EIEImageTooLarge(width, height);
}

namespace {

// Read into `data`, which is resized to the file.
void ReadInto(const std::string& path, Bytes& data) {
    // The size is found by seeking to the end; ftell answers -1 when it cannot tell, and that is
    // refused.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) throw EIEException("Cannot open \"" + path + "\"");
    if (std::fseek(f.get(), 0, SEEK_END) != 0) throw EIEException("Cannot read \"" + path + "\"");
    const long size = std::ftell(f.get());
    if (size < 0) throw EIEException("Cannot read \"" + path + "\"");
    std::fseek(f.get(), 0, SEEK_SET);
    // resize keeps the vector's capacity, so a buffer taken from tKeptBuffer is refilled without a
    // new allocation. An empty file gives an empty buffer and skips fread.
    data.resize(static_cast<size_t>(size));
    if (size && std::fread(data.data(), 1, data.size(), f.get()) != data.size())
        throw EIEException("Cannot read \"" + path + "\"");
}

// The buffer a thread keeps between reads while a reuse scope lives on it, up to a
// camera JPEG's size; a larger one is given back at once.
constexpr size_t kKeptBuffer = size_t(16) << 20;
// This holds the spare buffer between TFileBytes loads on this thread, but only while tReuseScopes
// is above zero.
thread_local Bytes tKeptBuffer;
thread_local int tReuseScopes = 0;

}  // namespace

// errno is cleared first, so a failed fopen that sets no errno reports EIO, not a stale error.
void WriteWholeFile(const std::string& path, const void* data, size_t size) {
    errno = 0;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw EIEException("Cannot write \"" + path + "\": " + std::strerror(errno ? errno : EIO));
    // The fflush makes buffered write errors show up here rather than only at fclose. errno is
    // captured before fclose can overwrite it.
    const bool written = std::fwrite(data, 1, size, f) == size && std::fflush(f) == 0;
    const int err = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        // A write or flush error is preferred over a close error as the reported reason.
        const int reason = !written ? err : errno;
        errno = reason;  // for the caller, which asks the folder and the system why
        throw EIEException("Cannot write \"" + path + "\": " + std::strerror(reason ? reason : EIO));
    }
}

Bytes ReadWholeFile(const std::string& path) {
    Bytes data;
    ReadInto(path, data);
    return data;
}

// The constructor swaps the kept buffer in, so its capacity is reused for this read; tKeptBuffer
// is left holding fData's previous contents.
TFileBytes::TFileBytes(const std::string& path) {
    fData.swap(tKeptBuffer);
    ReadInto(path, fData);
}

TFileBytes::~TFileBytes() {
    // The buffer goes back for the next load only when a scope is live, the buffer is at most 16
    // MB, and it is larger than what is already kept. For example, the inner of two overlapping
    // loads does not replace a bigger buffer. Otherwise it is freed with fData.
    if (tReuseScopes > 0 && fData.capacity() <= kKeptBuffer && fData.capacity() > tKeptBuffer.capacity())
        fData.swap(tKeptBuffer);
}

}  // namespace ieio

IEReadBufferScope::IEReadBufferScope() { ++ieio::tReuseScopes; }

IEReadBufferScope::~IEReadBufferScope() {
    // Swapping with an empty vector releases the capacity, which clear() would keep.
    if (--ieio::tReuseScopes == 0) ieio::Bytes().swap(ieio::tKeptBuffer);
}

namespace ieio {

// The answer holds up to `bytes` bytes; a shorter file gives a shorter buffer, not an error.
Bytes ReadFileHead(const std::string& path, size_t bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) throw EIEException("Cannot open \"" + path + "\"");
    Bytes data(bytes);
    data.resize(std::fread(data.data(), 1, bytes, f.get()));
    return data;
}

// The extension includes its dot and must come after the last '/'. So "a/B.JPG" gives ".jpg",
// "dir.x/file" gives "", and "file." gives ".".
std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

TIOFileType DetectByContent(const Bytes& d) {
    auto starts = [&](const char* magic, size_t n, size_t at = 0) {
        // The size test comes before memcmp, so a short head never reads past its end and simply
        // matches nothing.
        return d.size() >= at + n && std::memcmp(d.data() + at, magic, n) == 0;
    };
    if (starts("\xFF\xD8\xFF", 3)) return ioJPEG;
    if (starts("\x89PNG\r\n\x1A\n", 8)) return ioPNG;
    if (starts("II\xBC", 3)) return ioHDP;
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4)) return ioTIFF;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return ioGIF;
    if (starts("BM", 2) && d.size() >= 26) return ioBMP;
    if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return ioWEBP;
    if (starts("8BPS", 4)) return ioPSD;
    if (starts("\0\0\0\x0CjP  \r\n\x87\n", 12)) return ioJP2;
    if (starts("\xFF\x4F\xFF\x51", 4)) return ioJ2K;
    if (starts("DICM", 4, 128)) return ioDICOM;
    if (starts("%PDF", 4)) return ioPDF;
    // The box size in the first four bytes is big-endian and bounds the brand scan, which is
    // further capped at the data read.
    if (starts("ftyp", 4, 4) && d.size() >= 12) {
        // An ISO base media file: its major brand names it, else its compatible brands
        // (after the minor version) do.
        const size_t boxSize = size_t(d[0]) << 24 | size_t(d[1]) << 16 | size_t(d[2]) << 8 | d[3];
        const size_t end = std::min(d.size(), boxSize);
        auto kindAt = [&](size_t at, bool major) {
            auto is = [&](const char* brand) { return std::memcmp(d.data() + at, brand, 4) == 0; };
            if (is("avif") || is("avis")) return ioAVIF;
            for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "hevx"})
                if (is(brand)) return ioHEIF;
            // The general image brands also open AVIF files: they name HEIF only when
            // no brand names AVIF.
            if (!major && (is("mif1") || is("msf1"))) return ioHEIF;
            return ioUnknown;
        };
        // A recognised major brand decides outright. Otherwise the compatible brands are scanned
        // from offset 16, after the major brand and the minor version. A later match replaces an
        // earlier one, and an AVIF match stops the scan. So major "mif1" with compatible "mif1",
        // "avif" gives AVIF.
        TIOFileType kind = kindAt(8, true);
        const bool byMajor = kind != ioUnknown;
        for (size_t at = 16; !byMajor && kind != ioAVIF && at + 4 <= end; at += 4) {
            const TIOFileType k = kindAt(at, false);
            if (k != ioUnknown) kind = k;
        }
        if (kind != ioUnknown) return kind;
    }
    if (starts("\xFF\x0A", 2)) return ioJXL;
    if (starts("\0\0\0\x0CJXL \r\n\x87\n", 12)) return ioJXL;
    // These are the PNM magic numbers P1 to P6, followed by whitespace.
    if (d.size() >= 3 && d[0] == 'P' && d[1] >= '1' && d[1] <= '6' && std::isspace(d[2])) return ioPNM;
    // The ICO test needs reserved 0, type 1, and a nonzero image count.
    if (starts("\0\0\1\0", 4) && d.size() >= 6 && (d[4] | d[5]) != 0) return ioICO;
    // The PCX test needs a 0x0A first byte, version at most 5, encoding at most 1, and the full
    // 128-byte header.
    if (d.size() >= 128 && d[0] == 0x0A && d[1] <= 5 && d[2] <= 1) return ioPCX;
    return ioUnknown;
}

// TGA has no magic, so its 18-byte header is judged for plausibility. The image types are 1 to 3
// and their RLE forms 9 to 11. Colour-mapped types need map type 1 with a valid entry size; map
// type 0 allows only unmapped types. Width and height are little-endian and must be nonzero.
bool LooksLikeTGAHeader(const Bytes& h) {
    if (h.size() < 18) return false;
    const int colourMapType = h[1], imageType = h[2], mapEntryBits = h[7];
    const int width = h[12] | h[13] << 8, height = h[14] | h[15] << 8, depth = h[16];
    const bool knownType = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                           imageType == 10 || imageType == 11;
    const bool mapped = imageType == 1 || imageType == 9;
    const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    const bool mapOk = colourMapType == 0 ? !mapped
                                          : colourMapType == 1 && (mapEntryBits == 15 || mapEntryBits == 16 ||
                                                                   mapEntryBits == 24 || mapEntryBits == 32);
    return knownType && mapOk && knownDepth && width > 0 && height > 0;
}

void MarkDamaged(TIOParams& params, const std::string& decoderWords) {
    // Only the first reason is kept; later decoder complaints are ignored.
    if (params.DamageReason.empty()) params.DamageReason = IEDamagedDetail(decoderWords);
}

void ApplyOrientation(TIEBitmap& bitmap, int orientation) {
    // Only EXIF orientations 2 to 8 change the pixels; 1, anything out of range, or an empty
    // bitmap leaves it as it is.
    if (orientation < 2 || orientation > 8 || bitmap.IsEmpty()) return;
    auto turnPlane = [orientation](const TIEBitmap& src, int bpp) {
        const int W = src.Width(), H = src.Height();
        // Orientations 5 to 8 swap width and height. With orientation 6 and a 4 x 3 source, the
        // destination is 3 x 4, and its pixel (0,0) takes source (0,2). The bottom-left pixel goes
        // to the top-left, which turns the image a quarter turn clockwise.
        const bool swap = orientation >= 5;
        const int dW = swap ? H : W, dH = swap ? W : H;
        TIEBitmap dst(dW, dH, src.PixelFormat());
        // For each destination pixel, the source pixel it shows.
        for (int y = 0; y < dH; ++y) {
            uint8_t* out = dst.Scanline(y);
            for (int x = 0; x < dW; ++x) {
                int sx, sy;
                switch (orientation) {
                    case 2: sx = W - 1 - x, sy = y; break;
                    case 3: sx = W - 1 - x, sy = H - 1 - y; break;
                    case 4: sx = x, sy = H - 1 - y; break;
                    case 5: sx = y, sy = x; break;
                    case 6: sx = y, sy = H - 1 - x; break;
                    case 7: sx = W - 1 - y, sy = H - 1 - x; break;
                    default: sx = W - 1 - y, sy = x; break;  // 8
                }
                std::memcpy(out + size_t(x) * bpp, src.Scanline(sy) + size_t(sx) * bpp, bpp);
            }
        }
        return dst;
    };
    // Bytes per pixel come from the bit count, with 1 as the minimum.
    const int bpp = std::max(1, bitmap.BitCount() / 8);
    TIEBitmap turned = turnPlane(bitmap, bpp);
    // The alpha plane is turned by the same mapping, at one byte per pixel, so it stays aligned
    // with the colour pixels.
    if (const TIEBitmap* alpha = bitmap.AlphaChannelIfAny()) {
        TIEBitmap a = turnPlane(*alpha, 1);
        turned.AlphaChannel().Assign(a);
    }
    bitmap.SwapImage(turned);
}

}  // namespace ieio

void IELowerPixelLimit(int64_t pixels) {
    // A value that is zero, negative, or not below the current cap is ignored, so the cap never
    // rises.
    if (pixels > 0 && pixels < ieio::gPixelLimit.load()) ieio::gPixelLimit = pixels;
}

int64_t IEPixelLimit() { return ieio::gPixelLimit.load(); }

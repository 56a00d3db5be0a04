// The other raster formats through ImageMagick's Magick++.
#include <Magick++.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"

namespace ieio {

namespace {

// The formats Brisca hands to ImageMagick: read as the loader names them, written by
// extension. PNG is among them for the PNG images inside icons.
const std::set<std::string> kReadFormats = {"BMP", "GIF", "WEBP", "PSD", "JP2", "J2K", "ICO", "PCX", "TGA"};
constexpr const char* kPolicy =
    "<policymap>"
    // No outside programs, no file lists ("@names"), and of the coders only these.
    "<policy domain=\"delegate\" rights=\"none\" pattern=\"*\"/>"
    "<policy domain=\"path\" rights=\"none\" pattern=\"@*\"/>"
    "<policy domain=\"coder\" rights=\"none\" pattern=\"*\"/>"
    "<policy domain=\"coder\" rights=\"read|write\" "
    "pattern=\"{BMP,GIF,WEBP,PSD,JP2,J2K,ICO,PCX,TGA,PNG,PPM,PGM}\"/>"
    "</policymap>";

void InitMagick() {
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        // ImageMagick can do far more than read images: run programs, read other files
        // named in the content, draw vector formats. The process allows it none of that.
        MagickCore::ExceptionInfo* e = MagickCore::AcquireExceptionInfo();
        MagickCore::SetMagickSecurityPolicy(kPolicy, e);
        MagickCore::DestroyExceptionInfo(e);
    });
}

// Magick++'s messages start with the program's name.
std::string WithoutClientName(const std::string& what) {
    const size_t colon = what.find(": ");
    if (colon == std::string::npos || what.find(' ') < colon) return what;
    return what.substr(colon + 2);
}

std::string MagickLimits() {
    return std::to_string(Magick::ResourceLimits::width()) + " x " + std::to_string(Magick::ResourceLimits::height()) +
           " pixels and " + std::to_string(Magick::ResourceLimits::area() / 1'000'000) + " megapixels";
}

// The largest side an icon holds.
constexpr int kMaxIconSide = 256;

// Writes a file ImageMagick wrote again, changed.
void WriteWholeFile(const std::string& path, const Bytes& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() || std::fflush(f.get()) != 0)
        throw EIEException("Cannot write \"" + path + "\"");
}

}  // namespace

void LoadMagick(const Bytes& data, const std::string& format, TIEBitmap& bitmap, TIOParams& params) {
    if (!kReadFormats.count(format)) throw EIELoadError("", TIELoadFailure::NotAnImage, kNotAnImageFormat);
    InitMagick();
    Magick::Image image;
    std::string warning;
    try {
        Magick::Blob blob(data.data(), data.size());
        // Named explicitly ("BMP:"), so ImageMagick reads this format and never another
        // that it recognises in the content.
        image.magick(format);
        image.quiet(true);
        image.ping(blob);
        // The limit before ImageMagick allocates pixels; a size it cannot tell from the
        // header is checked after the read.
        if (image.columns() && image.rows()) CheckDimensions(image.columns(), image.rows());
        image.read(blob);
    } catch (const Magick::Warning& e) {
        // A warning may still leave a usable image.
        warning = WithoutClientName(e.what());
    } catch (const Magick::Exception& e) {
        const std::string said = WithoutClientName(e.what());
        // The system's ImageMagick policy caps the size of what it reads, below the
        // program's own limit; it cannot be raised from here.
        if (said.find("exceeds limit") != std::string::npos)
            throw EIEImageTooLarge("It is too large for the system's ImageMagick policy, which reads this format up to " +
                                   MagickLimits() + ".");
        // Reading from memory involves no file: a system error it appends is stale.
        std::string words = said;
        const std::string stale = ": No such file or directory";
        if (const size_t at = words.find(stale); at != std::string::npos) words.erase(at, stale.size());
        throw EIEException(format + ": " + words);
    }
    const int w = int(image.columns()), h = int(image.rows());
    if (w == 0 || h == 0)
        throw EIEException(format + ": " + (warning.empty() ? std::string("no image data") : warning));
    CheckDimensions(w, h);
    params.OriginalWidth = w;
    params.OriginalHeight = h;
    params.BitsPerSample = std::min<int>(16, int(image.depth()));
    const bool alpha = image.matte();
    const bool gray = image.type() == Magick::GrayscaleType || image.type() == Magick::BilevelType;
    params.SamplesPerPixel = (gray ? 1 : 3) + (alpha ? 1 : 0);
    const Magick::Geometry density = image.density();
    if (density.width() > 0 && density.height() > 0) {
        const double k = image.resolutionUnits() == Magick::PixelsPerCentimeterResolution ? 2.54 : 1.0;
        params.DpiX = int(density.width() * k + 0.5);
        params.DpiY = int(density.height() * k + 0.5);
    }
    bitmap.Allocate(w, h, ie24RGB);
    image.write(0, 0, w, h, "BGR", Magick::CharPixel, bitmap.Bits());
    if (alpha) {
        TIEBitmap& a = bitmap.AlphaChannel();
        image.write(0, 0, w, h, "A", Magick::CharPixel, a.Bits());
    }
}

std::string SaveMagick(const std::string& path, const std::string& format, const TIEBitmap& bitmap,
                       const TIOParams& params) {
    InitMagick();
    std::string note;
    const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
    const int w = bitmap.Width(), h = bitmap.Height();
    try {
        Magick::Image image;
        if (alpha) {
            std::vector<uint8_t> bgra(size_t(w) * h * 4);
            for (int y = 0; y < h; ++y) {
                const uint8_t* s = bitmap.Scanline(y);
                const uint8_t* a = alpha->Scanline(y);
                uint8_t* d = bgra.data() + size_t(y) * w * 4;
                for (int x = 0; x < w; ++x) {
                    d[x * 4] = s[x * 3], d[x * 4 + 1] = s[x * 3 + 1], d[x * 4 + 2] = s[x * 3 + 2];
                    d[x * 4 + 3] = a[x];
                }
            }
            image.read(w, h, "BGRA", Magick::CharPixel, bgra.data());
        } else {
            image.read(w, h, "BGR", Magick::CharPixel, bitmap.Bits());
        }
        image.magick(format);
        image.depth(8);
        if (params.DpiX > 0 && params.DpiY > 0) {
            image.resolutionUnits(Magick::PixelsPerInchResolution);
            image.density(Magick::Geometry(params.DpiX, params.DpiY));
        }
        if (format == "GIF") {
            // 256 colours at most: quantise, dithered when asked.
            image.quantizeDither(params.GIF_Dither);
            image.quantizeColors(alpha ? 255 : 256);
            image.quantize();
            image.interlaceType(params.GIF_Interlaced ? Magick::LineInterlace : Magick::NoInterlace);
        } else if (format == "ICO") {
            if (w > kMaxIconSide || h > kMaxIconSide) {
                const double s = std::min(double(kMaxIconSide) / w, double(kMaxIconSide) / h);
                const size_t nw = std::max<size_t>(1, size_t(std::lround(w * s)));
                const size_t nh = std::max<size_t>(1, size_t(std::lround(h * s)));
                Magick::Geometry g(nw, nh);
                g.aspect(true);
                image.resize(g);
                note = "The image was reduced from " + std::to_string(w) + " x " + std::to_string(h) + " to " +
                       std::to_string(nw) + " x " + std::to_string(nh) + " pixels: an icon holds at most " +
                       std::to_string(kMaxIconSide) + " x " + std::to_string(kMaxIconSide) + ".";
            }
        } else if (format == "BMP") {
            if (params.BMP_Compression == ioBMP_RLE) {
                // Run-length BMP holds 8-bit palette images only.
                image.quantizeColors(256);
                image.quantize();
                image.type(Magick::PaletteType);
                image.compressType(Magick::RLECompression);
            } else {
                image.compressType(Magick::NoCompression);
                image.type(alpha ? Magick::TrueColorMatteType : Magick::TrueColorType);
            }
        } else if (format == "TGA") {
            image.compressType(params.TGA_Compressed ? Magick::RLECompression : Magick::NoCompression);
        } else if (format == "PCX") {
            image.compressType(params.PCX_Compression ? Magick::RLECompression : Magick::NoCompression);
        } else if (format == "PGM") {
            image.type(Magick::GrayscaleType);
        } else if (format == "JP2" || format == "J2K") {
            const double rate = params.J2000_Rate;
            if (rate > 0 && rate < 1) {
                image.defineValue("jp2", "rate", std::to_string(rate));
                image.quality(size_t(std::clamp(rate * 100.0, 1.0, 99.0)));
            } else {
                image.quality(100);  // reversible wavelet: lossless
            }
        } else if (format == "PSD") {
            image.compressType(Magick::NoCompression);
        }
        // The colour profile, in the formats whose files hold one (a JPEG 2000
        // codestream has no place for it; ImageMagick's JP2 writer leaves it out).
        if (format == "PSD" && !params.ICC_Profile.empty())
            image.profile("ICC", Magick::Blob(params.ICC_Profile.data(), params.ICC_Profile.size()));
        // PPM and PGM: ImageMagick writes the binary forms (P6, P5) unless told
        // "no compression", which gives the plain-text P3 and P2.
        image.write(path);
        if (format == "JP2" && !params.ICC_Profile.empty()) {
            Bytes jp2 = ReadWholeFile(path);
            InsertJP2Profile(jp2, params.ICC_Profile);
            WriteWholeFile(path, jp2);
        }
    } catch (const Magick::Warning&) {
    } catch (const Magick::Exception& e) {
        throw EIEException(format + ": " + WithoutClientName(e.what()));
    }
    return note;
}

}  // namespace ieio

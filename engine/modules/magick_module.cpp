// libbrisca-magick.so: the formats no better library handles, through ImageMagick's
// Magick++, behind the C interface of magick_plugin.h. Every image is read as the
// format named and never as what ImageMagick makes of the content.
#include "engine/modules/magick_module.h"

#include <Magick++.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

const std::set<std::string> kReadFormats = {"BMP", "PSD", "ICO", "PCX", "TGA"};
const std::set<std::string> kWriteFormats = {"BMP", "TGA", "PSD", "ICO", "PCX", "PPM", "PGM"};
// PNG is among the coders for the PNG images inside icons.
constexpr const char* kPolicy =
    "<policymap>"
    // No outside programs, no file lists ("@names"), and of the coders only these.
    "<policy domain=\"delegate\" rights=\"none\" pattern=\"*\"/>"
    "<policy domain=\"path\" rights=\"none\" pattern=\"@*\"/>"
    "<policy domain=\"coder\" rights=\"none\" pattern=\"*\"/>"
    "<policy domain=\"coder\" rights=\"read|write\" pattern=\"{BMP,PSD,ICO,PCX,TGA,PNG,PPM,PGM}\"/>"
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

void Put(char (&to)[512], const std::string& text) {
    const size_t n = std::min(text.size(), sizeof to - 1);
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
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

bool WithinLimit(const TBriscaMagickLoad& load, int64_t w, int64_t h) {
    return w > 0 && h > 0 && w <= load.maxSide && h <= load.maxSide && w * h <= load.maxPixels;
}

// The largest side an icon holds.
constexpr int kMaxIconSide = 256;

int Load(TBriscaMagickLoad& load) {
    const std::string format = load.format ? load.format : "";
    if (!kReadFormats.count(format)) return BRISCA_MODULE_NO_FORMAT;
    InitMagick();
    Magick::Image image;
    std::string warning;
    try {
        Magick::Blob blob(load.data, load.size);
        // Named explicitly ("BMP:"), so ImageMagick reads this format and never another
        // that it recognises in the content.
        image.magick(format);
        image.quiet(true);
        image.ping(blob);
        // The limit before ImageMagick allocates pixels; a size it cannot tell from the
        // header is checked after the read.
        if (image.columns() && image.rows() && !WithinLimit(load, image.columns(), image.rows())) {
            load.width = int(std::min<size_t>(image.columns(), INT32_MAX));
            load.height = int(std::min<size_t>(image.rows(), INT32_MAX));
            return BRISCA_MODULE_TOO_LARGE;
        }
        image.read(blob);
    } catch (const Magick::Warning& e) {
        // A warning may still leave a usable image.
        warning = WithoutClientName(e.what());
    } catch (const Magick::Exception& e) {
        const std::string said = WithoutClientName(e.what());
        // The system's ImageMagick policy caps the size of what it reads, below the
        // program's own limit; it cannot be raised from here.
        if (said.find("exceeds limit") != std::string::npos) {
            Put(load.message, "It is too large for the system's ImageMagick policy, which reads this format up to " +
                                  MagickLimits() + ".");
            return BRISCA_MODULE_POLICY;
        }
        // Reading from memory involves no file: a system error it appends is stale.
        std::string words = said;
        const std::string stale = ": No such file or directory";
        if (const size_t at = words.find(stale); at != std::string::npos) words.erase(at, stale.size());
        Put(load.message, format + ": " + words);
        return BRISCA_MODULE_FAILED;
    }
    const size_t w = image.columns(), h = image.rows();
    load.width = int(std::min<size_t>(w, INT32_MAX));
    load.height = int(std::min<size_t>(h, INT32_MAX));
    if (w == 0 || h == 0) {
        Put(load.message, format + ": " + (warning.empty() ? std::string("no image data") : warning));
        return BRISCA_MODULE_FAILED;
    }
    if (!WithinLimit(load, int64_t(w), int64_t(h))) return BRISCA_MODULE_TOO_LARGE;
    load.bitsPerSample = std::min<int>(16, int(image.depth()));
    const bool alpha = image.matte();
    const bool gray = image.type() == Magick::GrayscaleType || image.type() == Magick::BilevelType;
    load.samplesPerPixel = (gray ? 1 : 3) + (alpha ? 1 : 0);
    const Magick::Geometry density = image.density();
    if (density.width() > 0 && density.height() > 0) {
        const double k = image.resolutionUnits() == Magick::PixelsPerCentimeterResolution ? 2.54 : 1.0;
        load.dpiX = int(density.width() * k + 0.5);
        load.dpiY = int(density.height() * k + 0.5);
    }
    TBriscaPixels pixels{};
    if (!load.allocate(load.context, int(w), int(h), alpha ? 1 : 0, &pixels)) return BRISCA_MODULE_NO_MEMORY;
    // Whole planes when their rows follow each other, else row by row.
    auto copy = [&](const char* map, uint8_t* to, size_t stride, size_t bytes) {
        if (stride == w * bytes) {
            image.write(0, 0, w, h, map, Magick::CharPixel, to);
            return;
        }
        for (size_t y = 0; y < h; ++y) image.write(0, ssize_t(y), w, 1, map, Magick::CharPixel, to + y * stride);
    };
    try {
        copy("BGR", pixels.bgr, pixels.bgrStride, 3);
        if (alpha) copy("A", pixels.alpha, pixels.alphaStride, 1);
    } catch (const Magick::Exception& e) {
        Put(load.message, format + ": " + WithoutClientName(e.what()));
        return BRISCA_MODULE_FAILED;
    }
    return BRISCA_MODULE_OK;
}

int Save(TBriscaMagickSave& save) {
    const std::string format = save.format ? save.format : "";
    if (!kWriteFormats.count(format)) return BRISCA_MODULE_NO_FORMAT;
    InitMagick();
    const int w = save.width, h = save.height;
    try {
        Magick::Image image;
        // The pixels as one block of BGR (or BGRA) rows.
        const size_t channels = save.alpha ? 4 : 3;
        std::vector<uint8_t> packed(size_t(w) * h * channels);
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = save.bgr + size_t(y) * save.bgrStride;
            const uint8_t* a = save.alpha ? save.alpha + size_t(y) * save.alphaStride : nullptr;
            uint8_t* d = packed.data() + size_t(y) * w * channels;
            for (int x = 0; x < w; ++x, d += channels, s += 3) {
                d[0] = s[0], d[1] = s[1], d[2] = s[2];
                if (a) d[3] = a[x];
            }
        }
        image.read(w, h, save.alpha ? "BGRA" : "BGR", Magick::CharPixel, packed.data());
        packed = {};
        image.magick(format);
        image.depth(8);
        if (save.dpiX > 0 && save.dpiY > 0) {
            image.resolutionUnits(Magick::PixelsPerInchResolution);
            image.density(Magick::Geometry(save.dpiX, save.dpiY));
        }
        if (format == "ICO") {
            if (w > kMaxIconSide || h > kMaxIconSide) {
                const double s = std::min(double(kMaxIconSide) / w, double(kMaxIconSide) / h);
                const size_t nw = std::max<size_t>(1, size_t(std::lround(w * s)));
                const size_t nh = std::max<size_t>(1, size_t(std::lround(h * s)));
                Magick::Geometry g(nw, nh);
                g.aspect(true);
                image.resize(g);
                Put(save.note, "The image was reduced from " + std::to_string(w) + " x " + std::to_string(h) + " to " +
                                   std::to_string(nw) + " x " + std::to_string(nh) + " pixels: an icon holds at most " +
                                   std::to_string(kMaxIconSide) + " x " + std::to_string(kMaxIconSide) + ".");
            }
        } else if (format == "BMP") {
            if (save.bmpRunLength) {
                // Run-length BMP holds 8-bit palette images only.
                image.quantizeColors(256);
                image.quantize();
                image.type(Magick::PaletteType);
                image.compressType(Magick::RLECompression);
            } else {
                image.compressType(Magick::NoCompression);
                image.type(save.alpha ? Magick::TrueColorMatteType : Magick::TrueColorType);
            }
        } else if (format == "TGA") {
            image.compressType(save.tgaCompressed ? Magick::RLECompression : Magick::NoCompression);
        } else if (format == "PCX") {
            image.compressType(save.pcxCompressed ? Magick::RLECompression : Magick::NoCompression);
        } else if (format == "PGM") {
            image.type(Magick::GrayscaleType);
        } else if (format == "PSD") {
            image.compressType(Magick::NoCompression);
            // The colour profile, in the one format of these whose files hold one.
            if (save.iccProfile && save.iccProfileSize)
                image.profile("ICC", Magick::Blob(save.iccProfile, save.iccProfileSize));
        }
        // PPM and PGM: ImageMagick writes the binary forms (P6, P5) unless told
        // "no compression", which gives the plain-text P3 and P2.
        image.write(save.path);
    } catch (const Magick::Warning&) {
    } catch (const Magick::Exception& e) {
        Put(save.message, format + ": " + WithoutClientName(e.what()));
        return BRISCA_MODULE_FAILED;
    } catch (const std::bad_alloc&) {
        return BRISCA_MODULE_NO_MEMORY;
    }
    return BRISCA_MODULE_OK;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int brisca_magick_interface(void) { return BRISCA_MAGICK_INTERFACE; }

__attribute__((visibility("default"))) int brisca_magick_load(TBriscaMagickLoad* load) {
    try {
        return Load(*load);
    } catch (const std::bad_alloc&) {
        return BRISCA_MODULE_NO_MEMORY;
    } catch (const std::exception& e) {
        Put(load->message, std::string(load->format ? load->format : "") + ": " + WithoutClientName(e.what()));
        return BRISCA_MODULE_FAILED;
    }
}

__attribute__((visibility("default"))) int brisca_magick_save(TBriscaMagickSave* save) {
    try {
        return Save(*save);
    } catch (const std::bad_alloc&) {
        return BRISCA_MODULE_NO_MEMORY;
    } catch (const std::exception& e) {
        Put(save->message, std::string(save->format ? save->format : "") + ": " + WithoutClientName(e.what()));
        return BRISCA_MODULE_FAILED;
    }
}

}  // extern "C"

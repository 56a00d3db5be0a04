/*
 * Builds the label-and-value rows of the image information window and the text helpers they use.
 * The General rows combine the file system's size and times, facts from the loaded record and, for
 * JPEG files, an estimated quality. The EXIF rows walk the shared field table and format each
 * value by its kind, while the IPTC rows are either a fixed list of record-2 datasets or every
 * item raw. Numbers pass through the display format's decimal separator, and nothing is kept
 * between calls except constant tables.
 */
#include "engine/imageio/imageinfo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include "engine/imageio/codecs.h"
#include "engine/imageio/exiffields.h"
#include "engine/imageio/imageio.h"
#include "engine/color/iccprofile.h"

namespace {

// A number in fixed notation with two decimals, whatever the C locale says.
std::string FixedTwo(double value) {
    // Fixed notation of the largest double needs a little over 310 characters, so 400 always fits;
    // if to_chars still fails, the text falls back to "0.00".
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.00");
}

}  // namespace

std::string IEFileSizeText(uint64_t size, const TIEDisplayFormat& format) {
    static const char* kUnits[] = {"Bytes", "KB", "MB", "GB", "TB", "PB", "EB", "ZB"};
    // Starting at KB makes small files fractional: 500 bytes gives 500/1024 = 0.488, shown as
    // "0.49 KB". The unit only grows while the size strictly exceeds the next unit, so 1048576
    // stays "1024 KB" and 1048577 becomes "1 MB"; the cap at index 7 stops at ZB.
    int e = 1;
    long double unit = 1024.0L;
    while (e < 7 && (long double)size > unit * 1024.0L) {
        ++e;
        unit *= 1024.0L;
    }
    // "###0.##": at most two decimals, trailing zeros dropped.
    std::string s = FixedTwo(double((long double)size / unit));
    while (s.back() == '0') s.pop_back();
    // FixedTwo always yields a '.', so zero-stripping stops there at the latest: "1024.00" becomes
    // "1024." and then "1024", while "100.00" keeps its integer zeros.
    if (s.back() == '.') s.pop_back();
    return IEWithDecimalSeparator(s, format) + " " + kUnits[e];
}

std::string IEExposureFraction(double t) {
    // Scales to millionths and cancels common factors from 10 down to 2 until a full pass changes
    // nothing. For 0.004, the first pass takes 4000/1000000 through 400/100000, 50/12500, 10/2500
    // and 5/1250, and the second pass divides by 5 to give "1/250".
    int64_t d = 1000000;
    // Values no camera writes (NaN, beyond 64 bits) would make the conversion undefined.
    const double scaled = std::trunc(t * double(d));
    // A NaN or out-of-range product gives n = 0, and 0 divides by every k, so the denominator
    // shrinks to 1 and the text is "0/1"; an exposure of 0 ends the same way.
    int64_t n = std::fabs(scaled) < 9e18 ? static_cast<int64_t>(scaled) : 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (int k = 10; k >= 2; --k) {
            if (n % k == 0 && d % k == 0) {
                n /= k;
                d /= k;
                changed = true;
            }
        }
    }
    return std::to_string(n) + "/" + std::to_string(d);
}

std::string IEGPSText(double degrees, double minutes, double seconds, const std::string& ref,
                      const TIEDisplayFormat& format) {
    auto part = [&](double v) { return IEWithDecimalSeparator(FixedTwo(v), format); };
    // "\xC2\xB0" is the degree sign in UTF-8, and each of the three parts gets two decimals.
    return part(degrees) + "\xC2\xB0 " + part(minutes) + "' " + part(seconds) + "'' " + ref;
}

std::string IERealText(double v, const TIEDisplayFormat& format) {
    char buf[64];
    // Without a format argument, to_chars writes the shortest text that reads back to the same
    // double, so 72.0 gives "72" and 2.8 gives "2.8".
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return IEWithDecimalSeparator(std::string(buf, r.ptr), format);
}

std::string IEColorDepthText(int bitsPerSample, int samplesPerPixel) {
    // The label depends on the total bits per pixel, with the per-sample split choosing between
    // variants: eight 1-bit samples give plain "8 bit (256 Colors)", while a single 8-bit sample
    // adds "or Gray Levels".
    const int bits = bitsPerSample * samplesPerPixel;
    switch (bits) {
        case 1: return "1 bit (Black and White)";
        case 4: return "4 bit (16 Colors)";
        case 8: return samplesPerPixel == 1 && bitsPerSample == 8 ? "8 bit (256 Colors or Gray Levels)" : "8 bit (256 Colors)";
        case 16: return samplesPerPixel == 1 ? "16 bit (Gray Scale)" : "16 bit (High Color)";
        case 24: return "24 bit (True Color)";
        case 32: return samplesPerPixel == 4 ? "32 bit (True Color with Alpha)" : "32 bit";
        case 48: return "48 bit (Deep Color)";
        case 64: return "64 bit (Deep Color with Alpha)";
        default: return std::to_string(bits) + " bit";
    }
}

namespace {

std::string Ext(const std::string& path) { return ieio::LowerExtension(path); }

bool OneOf(const std::string& ext, std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(), [&](const char* e) { return ext == e; });
}

}  // namespace

bool IEIsReadableFileName(const std::string& path) {
    const std::string ext = Ext(path);
    // Video extensions are rejected before the image lists are checked.
    if (OneOf(ext, {".avi", ".mpeg", ".mpg", ".mp4", ".wmv"})) return false;
    return IEIsRAWFileName(path) ||
           OneOf(ext, {".jpg", ".jpeg", ".jpe", ".jif", ".png", ".tif", ".tiff", ".bmp", ".dib", ".gif", ".webp",
                       ".tga", ".vda", ".icb", ".vst", ".psd", ".psb", ".ppm", ".pgm", ".pbm", ".pnm", ".jp2", ".j2k",
                       ".jpc", ".j2c", ".ico", ".cur", ".pcx", ".dcm", ".dicom", ".heic", ".heif", ".hif", ".avif", ".jxl"});
}

bool IECarriesIPTC(const std::string& path) {
    return OneOf(Ext(path), {".jpg", ".jpeg", ".jpe", ".jif", ".tif", ".tiff", ".psd"});
}

std::vector<TInfoRow> IEGeneralRows(const std::string& path, const TIEBitmap& image, const TIOParams& params,
                                    const TIEDisplayFormat& format) {
    // Counts the unique colours on the calling thread before building the rows.
    return IEGeneralRows(path, params, std::to_string(IEUniqueColors(image)), format);
}

std::vector<TInfoRow> IEGeneralRows(const std::string& path, const TIOParams& params, const std::string& uniqueColors,
                                    const TIEDisplayFormat& format) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p = fs::absolute(path, ec);
    std::string folder = p.parent_path().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string size, created, modified;
    struct statx sx {};
    // If statx fails, the size and both time rows stay as empty strings.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_SIZE | STATX_BTIME | STATX_MTIME, &sx) == 0) {
        size = IEFileSizeText(sx.stx_size, format);
        modified = IEDateTimeText(sx.stx_mtime.tv_sec, format);
        // Not every file system records a creation time; the change time stands in.
        created = IEDateTimeText((sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec, format);
    }
    std::string quality;
    const bool jpeg = OneOf(Ext(path), {".jpg", ".jpeg"});
    if (jpeg) {
        // A quality the loader already stored is reused; only when it is not positive is the whole
        // file read again to estimate it, and a read or estimate failure leaves the row empty.
        int q = params.JPEG_EstimatedQuality;
        if (q <= 0) {
            try {
                q = ieio::EstimateJPEGQuality(ieio::ReadWholeFile(path));
            } catch (const std::exception&) {
                q = 0;
            }
        }
        if (q > 0) quality = std::to_string(q) + "%";
    }
    std::vector<TInfoRow> rows{
        {"File Name:", p.filename().string()},
        {"Directory:", folder},
        {"Full Path:", p.string()},
        {"File Size:", size},
        {"Creation Time:", created},
        {"Last Modification Time:", modified},
        {"Resolution:", std::to_string(params.DpiX) + " x " + std::to_string(params.DpiY) + " DPI"},
        {"Original Size:", std::to_string(params.OriginalWidth) + " x " + std::to_string(params.OriginalHeight) + " pixels"},
        {"Current Size:", std::to_string(params.Width) + " x " + std::to_string(params.Height) + " pixels"},
        {"Color Depth:", IEColorDepthText(params.BitsPerSample, params.SamplesPerPixel)},
        {"Number of Unique Colors:", uniqueColors},
    };
    // Only JPEG files have a quality to estimate; the row stays empty when it fails.
    if (jpeg) rows.push_back({"Estimated Quality:", quality});
    return rows;
}

std::vector<TInfoRow> IEEXIFRows(const std::string& path, const TIOParams& params, const TIEDisplayFormat& format) {
    std::vector<TInfoRow> rows;
    // Every field in the table yields exactly one row, so the row count equals the table's length
    // whatever the record holds.
    if (!IEIsReadableFileName(path)) return rows;
    const TIOEXIF& e = params.EXIF;
    for (const TEXIFField& f : EXIFFields()) {
        std::string v;
        switch (f.Kind) {
            // Each kind dereferences only its own member pointer, so a table entry must set the
            // pointer that matches its kind.
            case TEXIFKind::Text: v = e.*f.Text; break;
            case TEXIFKind::Integer: v = std::to_string(e.*f.Integer); break;
            case TEXIFKind::Real: v = IERealText(e.*f.Real, format); break;
            case TEXIFKind::ExposureTime: v = IEExposureFraction(e.ExposureTime) + " sec"; break;
            case TEXIFKind::SubjectArea:
                v = std::to_string(e.SubjectArea[0]) + ", " + std::to_string(e.SubjectArea[1]) + ", " +
                    std::to_string(e.SubjectArea[2]) + ", " + std::to_string(e.SubjectArea[3]);
                break;
            case TEXIFKind::Latitude:
                v = IEGPSText(e.GPSLatitudeDegrees, e.GPSLatitudeMinutes, e.GPSLatitudeSeconds, e.GPSLatitudeRef, format);
                break;
            case TEXIFKind::Longitude:
                v = IEGPSText(e.GPSLongitudeDegrees, e.GPSLongitudeMinutes, e.GPSLongitudeSeconds, e.GPSLongitudeRef,
                              format);
                break;
        }
        // When the record has no EXIF data, the label is kept with an empty value, which holds
        // every row in place.
        rows.push_back({f.Label, e.HasEXIFData ? v : std::string()});
    }
    return rows;
}

std::vector<TInfoRow> IEIPTCRows(const std::string& path, const TIOParams& params, bool rawFields) {
    struct Dataset {
        int number;
        const char* label;
    };
    static const Dataset kPhotoshopFields[] = {
        {5, "Object Name"}, {120, "Caption/Abstract"}, {25, "Keywords"}, {40, "Special Instructions"},
        {55, "Date Created"}, {60, "Time Created"}, {80, "By-line"}, {85, "By-line Title"}, {90, "City"},
        {95, "Province/State"}, {100, "Country Code"}, {101, "Country Name"},
        {103, "Original Transmission Reference"}, {110, "Credit"}, {115, "Source"}, {122, "Writer/Editor"},
        {7, "Edit Status"}, {10, "Urgency"}, {15, "Category"}, {20, "Supplemental Category"},
        {22, "Fixture Identifier"}, {30, "Release Date"}, {35, "Release Time"}, {45, "Reference Service"},
        {47, "Reference Date"}, {50, "Reference Number"}, {65, "Originating Program"}, {70, "Program Version"},
        {75, "Object Cycle"}, {116, "Copyright Notice"}, {130, "Image Type"},
    };
    std::vector<TInfoRow> rows;
    if (!IECarriesIPTC(path)) return rows;
    if (rawFields) {
        for (const TIOIPTCItem& item : params.IPTC) {
            std::string data = item.Data;
            while (!data.empty() && data.back() == '\0') data.pop_back();
            std::string label = "(";  // appended piece by piece: GCC 12 misreports "(" + ...
            label += std::to_string(item.Record);
            label += ", ";
            label += std::to_string(item.Dataset);
            label += ")";
            rows.push_back({label, data});
        }
        return rows;
    }
    // Rows follow the table's order rather than dataset numbers, and only record 2 items match. A
    // dataset the file lacks still gets a row with an empty value, while repeated items join, so
    // two keywords "a" and "b" give "a; b".
    for (const Dataset& d : kPhotoshopFields) {
        // Repeatable datasets (keywords, supplemental categories) join their values.
        std::string value;
        for (const TIOIPTCItem& item : params.IPTC) {
            if (item.Record != 2 || item.Dataset != d.number) continue;
            if (!value.empty()) value += "; ";
            value += item.Data;
        }
        rows.push_back({d.label, value});
    }
    return rows;
}

std::vector<TInfoRow> IEColourProfileRows(const TIOParams& params) {
    // A stored profile takes precedence over an ignored reason.
    if (!params.ICC_Profile.empty()) {
        const std::string name = iecolor::ProfileDescription(params.ICC_Profile);
        return {{"Color Profile:", name.empty() ? "(no description)" : name}};
    }
    if (!params.ICC_Ignored.empty()) return {{"Color Profile:", "ignored (" + params.ICC_Ignored + ")"}};
    // A photo with neither a profile nor an ignored reason gets no row at all.
    return {};
}

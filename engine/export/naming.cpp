/*
 * Builds the batch export's output names and target sizes. The format list supplies each extension
 * through FormatEntryExtension. ExportOutputPath joins folder, stem and extension, KeepBothPath
 * appends " New" until the `exists` callback reports a free path, and ExportTargetSize turns the
 * dialog's fields into pixels. The functions share no state; the format list is a function-local
 * static built on the first call.
 */
#include "engine/export/naming.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "engine/base/rounding.h"

namespace fs = std::filesystem;

const std::vector<std::string>& ExportFormatEntries() {
    static const std::vector<std::string> entries = {
        "JPG - JPG/JPEG Format(*.jpg)",
        "PNG - Portable Network Graphics (*.png)",
        "BMP - Windows Bitmap (*.bmp)",
        "TIF - Tagged Image File (*.tif)",
        "GIF - Compuserve GIF (*.gif)",
        "TGA - Targa Image (*.tga)",
        "PSD - Photoshop (*.psd)",
        "ICO - Windows Icon (*.ico)",
        "PDF - Adobe PDF (*.pdf)",
        "JP2 - JPEG2000 (*.jp2)",
        "J2K - JPEG2000 Code Stream (*.j2k)",
        "HDP - Microsoft HD Photo (*.hdp)",
        "PCX - PaintBrush (*.pcx)",
        "PPM - Portable PixelMap (*.ppm)",
        "PGM - Portable Graymap (*.pgm)",
        "DICOM - Medical Image (*.dicom)",
        "AVIF - AV1 Image File (*.avif)",
        "HEIC - High Efficiency Image File (*.heic)",
        "JXL - JPEG XL (*.jxl)",
    };
    return entries;
}

std::string FormatEntryExtension(const std::string& entry) {
    // Only the first "*" counts, and the ")" is searched after it: "PDF - Adobe PDF (*.pdf)" gives
    // ".pdf"; an entry with no ")" after its "*" gives "".
    const size_t star = entry.find('*');
    if (star == std::string::npos) return "";
    const size_t close = entry.find(')', star);
    if (close == std::string::npos) return "";
    std::string ext = entry.substr(star + 1, close - star - 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string ExportOutputPath(const std::string& folder, const std::string& sourcePath, const std::string& extension) {
    // filename() drops the directories, and rfind removes only the last extension; a name such as
    // ".profile" loses all of its text, so the result is the folder plus the extension alone.
    std::string name = fs::path(sourcePath).filename().string();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    // Gives "" only when both the stem and the extension are empty.
    if (name.empty() && extension.empty()) return "";
    name += extension;
    if (folder.empty()) return name;
    // A folder that already ends in "/" is not given a second one: "out/" and "a.jpg" give
    // "out/a.jpg".
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string KeepBothPath(std::string path, const std::string& extension,
                         const std::function<bool(const std::string&)>& exists) {
    // Each round removes the last extension.size() characters without checking that they are the
    // extension, so the caller passes a path that ends with it. The size test keeps erase in
    // range, and the loop ends only once `exists` returns false.
    while (exists(path) && path.size() >= extension.size()) {
        path.erase(path.size() - extension.size());
        path += " New" + extension;
    }
    return path;
}

TExportSize ExportTargetSize(TExportSizeMode mode, int fieldWidth, int fieldHeight, int w, int h) {
    switch (mode) {
        case TExportSizeMode::Pixels: return {fieldWidth, fieldHeight};
        case TExportSizeMode::Percent:
            // Each field is a percentage of its own side: a 3000 x 2000 photo at 50 x 25 gives
            // 1500 x 500.
            return {int(ie::Round(w * (fieldWidth / 100.0))), int(ie::Round(h * (fieldHeight / 100.0)))};
        case TExportSizeMode::Fit: {
            // Without a usable photo size or box, Fit falls back to the fields as pixel mode does.
            if (w <= 0 || h <= 0 || fieldWidth <= 0 || fieldHeight <= 0) return {fieldWidth, fieldHeight};
            // The comparison in whole numbers, so a photo of the box's own shape meets it
            // exactly; the other side rounded, which keeps it within the box.
            if (int64_t(w) * fieldHeight >= int64_t(h) * fieldWidth)
                return {fieldWidth, std::clamp(int(ie::Round(double(h) * fieldWidth / w)), 1, fieldHeight)};
            // Here the photo is taller in proportion than the box: 4000 x 3000 into 1920 x 1080
            // compares 4000*1080 = 4320000 with 3000*1920 = 5760000, so the height takes 1080 and
            // the width Round(4000*1080/3000) = 1440.
            return {std::clamp(int(ie::Round(double(w) * fieldHeight / h)), 1, fieldWidth), fieldHeight};
        }
        // NoChange, and any value outside the enum's named cases, keeps the photo's own size.
        default: return {w, h};
    }
}

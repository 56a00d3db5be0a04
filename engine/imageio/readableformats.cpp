/*
 * Builds the browser's file-type groups: a fixed list of named pattern masks, with the camera RAW
 * patterns taken from IERAWExtensions, and an "All images" group that joins every mask and is put
 * first.
 */
#include "engine/imageio/readableformats.h"

#include "engine/imageio/imageio.h"

std::vector<TIEReadableFormat> IEReadableFormats() {
    std::string raw = IERAWExtensions();
    // A trailing ';' is dropped so that joining the masks below leaves no empty pattern after the
    // RAW ones.
    if (!raw.empty() && raw.back() == ';') raw.pop_back();
    std::vector<TIEReadableFormat> groups = {
        {"JPEG", "*.jpg;*.jpeg;*.jpe;*.jfif"},
        {"PNG", "*.png"},
        {"TIFF", "*.tif;*.tiff"},
        {"Camera RAW", raw},
        {"BMP", "*.bmp;*.dib"},
        {"GIF", "*.gif"},
        {"WebP", "*.webp"},
        {"Targa", "*.tga"},
        {"Photoshop", "*.psd"},
        {"Portable anymap", "*.pbm;*.pgm;*.ppm;*.pnm"},
        {"JPEG 2000", "*.jp2;*.j2k;*.jpc;*.j2c"},
        {"Icon", "*.ico"},
        {"PaintBrush", "*.pcx"},
        {"DICOM", "*.dcm;*.dicom"},
        {"HEIF", "*.heic;*.heif;*.hif"},
        {"AVIF", "*.avif"},
        {"JPEG XL", "*.jxl"},
    };
    std::string all;
    for (const auto& g : groups) all += (all.empty() ? "" : ";") + g.mask;
    groups.insert(groups.begin(), {"All images", all});
    return groups;
}

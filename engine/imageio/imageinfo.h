#pragma once
// The values of the image information window: the General rows (file and image
// facts), the EXIF rows and the IPTC rows, each a label and a text value.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/i18n/displayformat.h"
#include "engine/imageio/ioparams.h"
#include "engine/processing/bitmap.h"
#include "engine/processing/histogram.h"  // IEUniqueColors

struct TInfoRow {
    std::string Label;
    std::string Value;
};

// Numbers are written with the format's decimal separator and times in its
// date-time form (the default: "." and "YYYY-MM-DD hh:mm:ss").

// "0.49 KB", "1024 KB", "1 MB": the smallest unit is KB, at most two decimals.
std::string IEFileSizeText(uint64_t bytes, const TIEDisplayFormat& format = {});
// The exposure time as a reduced fraction of a millionth: 0.004 -> "1/250".
std::string IEExposureFraction(double seconds);
// "%f° %f' %f'' %s" with two decimals: "48.00° 51.00' 29.88'' N".
std::string IEGPSText(double degrees, double minutes, double seconds, const std::string& ref,
                      const TIEDisplayFormat& format = {});
// A real in its shortest decimal form ("2.8", "0.004", "72").
std::string IERealText(double value, const TIEDisplayFormat& format = {});
// A description of a colour depth, e.g. "24 bit (True Color)".
std::string IEColorDepthText(int bitsPerSample, int samplesPerPixel);

// Whether Brisca reads files with this name's extension (the EXIF rows are filled only
// for those), and whether the format carries IPTC data.
bool IEIsReadableFileName(const std::string& path);
bool IECarriesIPTC(const std::string& path);

// The colour profile the photo's pixels are in ("Color Profile:" and its description),
// or why the file's was ignored; no row for an untagged photo. It follows the General
// rows.
std::vector<TInfoRow> IEColourProfileRows(const TIOParams& params);

// The rows of the General tab for the file, the loaded image and its record: 12 rows
// for a ".jpg" or ".jpeg" file, the last being "Estimated Quality:", 11 for any other.
std::vector<TInfoRow> IEGeneralRows(const std::string& path, const TIEBitmap& image, const TIOParams& params,
                                    const TIEDisplayFormat& format = {});
// The same with the "Number of Unique Colors:" value given, for a caller that counts
// the colours elsewhere (the window counts on a worker and fills the value in later).
std::vector<TInfoRow> IEGeneralRows(const std::string& path, const TIOParams& params, const std::string& uniqueColors,
                                    const TIEDisplayFormat& format = {});
// Rows 1..61 of the EXIF tab; empty when the file type is not readable; labels with
// empty values when the record has no EXIF data.
std::vector<TInfoRow> IEEXIFRows(const std::string& path, const TIOParams& params, const TIEDisplayFormat& format = {});
// The IPTC rows: the 31 Photoshop fields in their order, or every item as
// "(record, dataset)"; empty when the file type carries no IPTC.
std::vector<TInfoRow> IEIPTCRows(const std::string& path, const TIOParams& params, bool rawFields);

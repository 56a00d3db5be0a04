#pragma once
// ICC colour profiles through Little CMS: checking a profile a file carries before it
// is kept, its description, the profiles of RAW development's output colour spaces,
// and the conversion of an image to sRGB.
//
// A profile travels as its bytes. Pixels are never converted on their way from a
// loader to a writer; only ConvertToSRGB changes them, when asked.
//
// Threading: every function may run on any thread; each call uses its own Little CMS
// context.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/imageio/ioparams.h"
#include "engine/processing/bitmap.h"

namespace iecolor {

using TICCBytes = std::vector<uint8_t>;

// The largest profile a file may carry that is kept (a generous bound: real ones are
// a few kilobytes, large lookup-table profiles a few megabytes).
inline constexpr size_t kMaxProfileBytes = 32u << 20;

// Why the bytes cannot describe the pixels of a loaded photo, or "" when they can: a
// profile Little CMS reads in full, of RGB colour space, usable as the source of a
// transform. The photo's pixels are 24-bit RGB after any load, so a grey or CMYK
// profile no longer describes them either.
std::string ProfileProblem(const TICCBytes& bytes);

// The profile's description tag in English, "" when it has none or cannot be read.
std::string ProfileDescription(const TICCBytes& bytes);

// The sRGB profile Brisca writes (IEC 61966-2.1 primaries, white point and tone
// curve). The same bytes on every call and every run.
const TICCBytes& SRGBProfile();

// The Adobe RGB (1998) profile (its primaries, D65 white and a power of 563/256), for
// photos whose EXIF alone says they are in Adobe RGB.
const TICCBytes& AdobeRGBProfile();

// The profile of pixels that RAW development wrote in `space` with a tone curve of
// power `gamma` and toe slope `toeSlope` (RAW_Gamma, RAW_GammaToeSlope): the output
// space's primaries and white point adapted to the D50 connection space, and the
// development's own curve. Empty for iercsRAW, whose pixels are the camera's own.
TICCBytes RAWOutputProfile(TIERAWOutputColorSpace space, double gamma, double toeSlope);

// The white point and primaries as CIE xy chromaticities (a PNG's cHRM chunk).
struct TChromaticities {
    double whiteX = 0.3127, whiteY = 0.3290;
    double redX = 0.64, redY = 0.33, greenX = 0.30, greenY = 0.60, blueX = 0.15, blueY = 0.06;  // sRGB's
};

// The profile a PNG's gAMA and cHRM chunks describe where it has no iCCP or sRGB chunk:
// the chromaticities' primaries and white point (sRGB's when the file gives none) and
// the tone curve of the file's gamma (the encoding exponent, 1/2.2 = 0.45455: the
// pixels are linear light raised to it). Empty when they describe no usable profile
// (a gamma beyond 0.01 to 100, primaries that span no colours).
TICCBytes PNGChunksProfile(double fileGamma, const TChromaticities& chromaticities);

// Converts the pixels (24-bit or 48-bit RGB) from `profile` to sRGB in place,
// relative colorimetric with black point compensation. An empty profile means sRGB
// already: nothing changes. A profile Little CMS cannot use raises EIEException.
void ConvertToSRGB(TIEBitmap& bitmap, const TICCBytes& profile);

// A photo about to be written in sRGB: its pixels converted from the record's
// profile (none: they are sRGB already, and stay as they are) and the record tagged
// with SRGBProfile. Pixels of other formats become 24-bit RGB first.
void ConvertPhotoToSRGB(TIEBitmap& bitmap, TIOParams& params);

}  // namespace iecolor

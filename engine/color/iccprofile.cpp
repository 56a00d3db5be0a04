#include "engine/color/iccprofile.h"

#include <lcms2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/ieexception.h"
#include "engine/color/lcmshandles.h"

namespace iecolor {

namespace {

// The profile's bytes, with a fixed creation date so that the same profile gives the
// same file on every run.
TICCBytes Save(cmsHPROFILE h) {
    // The first call, with no buffer, only asks for the size; a result under 128 bytes is treated
    // as a failed build before the second call fills the buffer.
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(h, nullptr, &size) || size < 128) throw EIEException("Cannot build a colour profile");
    TICCBytes bytes(size);
    if (!cmsSaveProfileToMem(h, bytes.data(), &size)) throw EIEException("Cannot build a colour profile");
    static const uint8_t kDate[12] = {0x07, 0xE8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};  // 2024-01-01 00:00:00
    // Offset 24 is where the ICC header keeps its creation date and time, which Little CMS fills
    // from the clock; overwriting it after saving keeps the bytes equal from run to run.
    std::memcpy(bytes.data() + 24, kDate, sizeof kDate);
    return bytes;
}

// One text object is reused for both tags, reset between writes; the tag writes store their own
// copies, so it can be freed at the end.
void Describe(cmsContext ctx, cmsHPROFILE h, const char* text) {
    cmsMLU* mlu = cmsMLUalloc(ctx, 1);
    cmsMLUsetASCII(mlu, "en", "US", text);
    cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
    cmsMLUsetASCII(mlu, "en", "US", "No copyright, use freely");
    cmsWriteTag(h, cmsSigCopyrightTag, mlu);
    cmsMLUfree(mlu);
}

constexpr cmsCIExyY kD65{0.3127, 0.3290, 1.0};
constexpr cmsCIExyY kD50{0.3457, 0.3585, 1.0};

// The tone curve of RAW development as a curve from the pixel value to linear light:
// a power of `gamma` with a straight toe of slope `toeSlope` near black, the two
// meeting with the same value and slope (the curve LibRaw and dcraw apply).
TCurve RAWToneCurve(cmsContext ctx, double gamma, double toeSlope) {
    const double power = gamma > 0 ? 1.0 / gamma : 0.45;  // encoding exponent
    const double ts = toeSlope;
    double bound[2] = {0, 0};
    // bound[1] is replaced when the test holds and bound[0] when it does not; which end starts at
    // 1 depends on whether the toe is steeper than 1, so that each step replaces the correct end
    // of [0, 1].
    bound[ts >= 1] = 1;
    double v0 = 0;  // the encoded value where the toe ends
    // A toe is built only for a nonzero slope where ts - 1 and power - 1 differ in sign or one is
    // zero; 48 halvings pin v0 closely. For gamma 2.222 (power 0.45) and slope 4.5, v0 comes out
    // near 0.081 and the offset below near 0.099, the BT.709 curve.
    if (ts != 0 && (ts - 1) * (power - 1) <= 0) {
        for (int i = 0; i < 48; ++i) {
            v0 = (bound[0] + bound[1]) / 2;
            bound[(std::pow(v0 / ts, -power) - 1) / power - 1 / v0 > -1] = v0;
        }
    } else {
        const double p[1] = {1.0 / power};
        return TCurve(cmsBuildParametricToneCurve(ctx, 1, p));
    }
    // The offset lets the power segment meet the toe at v0; a and b then sum to 1, so X = 1 still
    // gives Y = 1, and below v0 linear light is X / ts.
    const double offset = v0 * (1 / power - 1);
    // Y = (aX + b)^g for X >= d, Y = cX below.
    const double p[5] = {1.0 / power, 1.0 / (1 + offset), offset / (1 + offset), 1.0 / ts, v0};
    return TCurve(cmsBuildParametricToneCurve(ctx, 4, p));
}

// Little CMS's own sRGB, under the name of the standard.
TICCBytes BuildSRGB() {
    TContext ctx;
    TProfile h(cmsCreate_sRGBProfileTHR(ctx.Get()));
    if (!h) throw EIEException("Cannot build a colour profile");
    Describe(ctx.Get(), h.get(), "sRGB IEC61966-2.1");
    return Save(h.get());
}

TICCBytes BuildAdobeRGB() {
    TContext ctx;
    TCurve curve(cmsBuildGamma(ctx.Get(), 563.0 / 256.0));
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    TProfile h(cmsCreateRGBProfileTHR(ctx.Get(), &kD65, &primaries, curves));
    if (!h) throw EIEException("Cannot build a colour profile");
    Describe(ctx.Get(), h.get(), "Adobe RGB (1998)");
    return Save(h.get());
}

}  // namespace

std::string ProfileProblem(const TICCBytes& bytes) {
    if (bytes.size() < 132) return "the profile is too short";
    if (bytes.size() > kMaxProfileBytes) return "the profile is too large";
    try {
        TContext ctx;
        TProfile h = Open(ctx, bytes);
        // A null handle means Little CMS refused the bytes; its first logged error, kept by
        // TContext, is preferred to the generic text.
        if (!h) return ctx.Complaint().empty() ? "the profile cannot be read" : ctx.Complaint();
        if (cmsGetColorSpace(h.get()) != cmsSigRgbData) return "the profile is not of RGB colour space";
        const cmsProfileClassSignature kind = cmsGetDeviceClass(h.get());
        if (kind == cmsSigLinkClass || kind == cmsSigAbstractClass || kind == cmsSigNamedColorClass)
            return "the profile does not describe an image's colours";
        // Reading every tag a transform needs finds what the header alone hides.
        TProfile srgb(cmsCreate_sRGBProfileTHR(ctx.Get()));
        // The same intent ConvertToSRGB uses, with 8-bit RGB at both ends; any failure shows as a
        // null transform.
        TTransform t(cmsCreateTransformTHR(ctx.Get(), h.get(), TYPE_RGB_8, srgb.get(), TYPE_RGB_8,
                                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE));
        if (!t) return ctx.Complaint().empty() ? "the profile cannot be used" : ctx.Complaint();
        return "";
    } catch (const std::exception& e) {
        // TContext's constructor throws when no context can be made, and that message becomes the
        // problem returned.
        return e.what();
    }
}

std::string ProfileDescription(const TICCBytes& bytes) {
    try {
        TContext ctx;
        TProfile h = Open(ctx, bytes);
        if (!h) return "";
        // With no buffer the call returns the size needed, terminator included; zero means no
        // description.
        const cmsUInt32Number n = cmsGetProfileInfoASCII(h.get(), cmsInfoDescription, "en", "US", nullptr, 0);
        if (n == 0) return "";
        std::string text(n, '\0');
        cmsGetProfileInfoASCII(h.get(), cmsInfoDescription, "en", "US", text.data(), n);
        text.resize(std::strlen(text.c_str()));
        while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    } catch (const std::exception&) {
        return "";
    }
}

const TICCBytes& SRGBProfile() {
    // Built on the first call only; C++ initialises a function's static once even when threads
    // race, and every call returns the same vector.
    static const TICCBytes profile = BuildSRGB();
    return profile;
}

const TICCBytes& AdobeRGBProfile() {
    static const TICCBytes profile = BuildAdobeRGB();
    return profile;
}

TICCBytes PNGChunksProfile(double fileGamma, const TChromaticities& c) {
    // Written as a negated range test so that a NaN gamma also returns empty.
    if (!(fileGamma >= 0.01 && fileGamma <= 100)) return {};
    TContext ctx;
    // The file's gamma is the encoding exponent, so the curve from pixel to linear light uses its
    // inverse: 0.45455 gives 2.2.
    const double exponent[1] = {1.0 / fileGamma};
    TCurve curve(cmsBuildParametricToneCurve(ctx.Get(), 1, exponent));
    if (!curve) return {};
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    const cmsCIExyY white{c.whiteX, c.whiteY, 1};
    const cmsCIExyYTRIPLE primaries{{c.redX, c.redY, 1}, {c.greenX, c.greenY, 1}, {c.blueX, c.blueY, 1}};
    TProfile h(cmsCreateRGBProfileTHR(ctx.Get(), &white, &primaries, curves));
    if (!h) return {};
    char description[96];
    std::snprintf(description, sizeof description, "PNG gamma %.5g", fileGamma);
    Describe(ctx.Get(), h.get(), description);
    TICCBytes bytes = Save(h.get());
    // Chromaticities that span no colours give a matrix Little CMS cannot invert.
    return ProfileProblem(bytes).empty() ? bytes : TICCBytes{};
}

TICCBytes RAWOutputProfile(TIERAWOutputColorSpace space, double gamma, double toeSlope) {
    struct TSpace {
        const char* name;
        cmsCIExyY white;
        cmsCIExyYTRIPLE primaries;
    };
    TSpace s;
    switch (space) {
        case iercsSRGB: s = {"sRGB primaries", kD65, {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}}}; break;
        case iercsADOBE: s = {"Adobe RGB (1998) primaries", kD65, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}}; break;
        case iercsWIDE:
            s = {"Wide Gamut RGB primaries", kD50, {{0.7347, 0.2653, 1}, {0.1152, 0.8264, 1}, {0.1566, 0.0177, 1}}};
            break;
        case iercsPROPHOTO:
            s = {"ProPhoto RGB primaries", kD50, {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}}};
            break;
        // XYZ under D65: built on sRGB's primaries, its colorants replaced below.
        case iercsXYZ: s = {"CIE XYZ (D65)", kD65, {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}}}; break;
        default: return {};
    }
    TContext ctx;
    TCurve curve = RAWToneCurve(ctx.Get(), gamma, toeSlope);
    if (!curve) throw EIEException("Cannot build a colour profile");
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    TProfile h(cmsCreateRGBProfileTHR(ctx.Get(), &s.white, &s.primaries, curves));
    if (!h) throw EIEException("Cannot build a colour profile");
    // cmsCreateRGBProfileTHR wrote colorants from sRGB's primaries; replacing all three makes the
    // matrix the identity before adaptation.
    if (space == iercsXYZ) {
        // The pixels are X, Y and Z themselves: each colorant is a unit vector, adapted
        // from D65 to the connection space's D50 as the matrix profiles' are.
        cmsCIEXYZ d65, unit[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        cmsxyY2XYZ(&d65, &kD65);
        const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
        for (int i = 0; i < 3; ++i) {
            cmsCIEXYZ adapted;
            cmsAdaptToIlluminant(&adapted, &d65, cmsD50_XYZ(), &unit[i]);
            cmsWriteTag(h.get(), tags[i], &adapted);
        }
    }
    char gammaText[96];
    std::snprintf(gammaText, sizeof gammaText, "%s, RAW tone curve %.3g/%.3g", s.name, gamma, toeSlope);
    Describe(ctx.Get(), h.get(), gammaText);
    return Save(h.get());
}

void ConvertToSRGB(TIEBitmap& bitmap, const TICCBytes& profile) {
    if (profile.empty() || bitmap.IsEmpty()) return;
    cmsUInt32Number format = 0;
    switch (bitmap.PixelFormat()) {
        // The 8-bit case is read blue first, the 16-bit case red first, matching how the two
        // bitmap formats hold their bytes.
        case ie24RGB: format = TYPE_BGR_8; break;
        case ie48RGB: format = TYPE_RGB_16; break;
        default: throw EIEException(std::string("Cannot convert ") + IEPixelFormatName(bitmap.PixelFormat()) + " pixels to sRGB");
    }
    TContext ctx;
    TProfile source = Open(ctx, profile);
    if (!source) throw EIEException("The photo's colour profile cannot be read");
    TProfile target = Open(ctx, SRGBProfile());
    TTransform t(cmsCreateTransformTHR(ctx.Get(), source.get(), format, target.get(), format,
                                       INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION));
    if (!t) throw EIEException("The photo's colour profile cannot be used: " + ctx.Complaint());
    // Source and destination are the same buffer, so the conversion is in place; both strides are
    // the bitmap's row length in bytes, and the zero plane strides suit interleaved pixels.
    cmsDoTransformLineStride(t.get(), bitmap.Bits(), bitmap.Bits(), cmsUInt32Number(bitmap.Width()),
                             cmsUInt32Number(bitmap.Height()), cmsUInt32Number(bitmap.RowLen()),
                             cmsUInt32Number(bitmap.RowLen()), 0, 0);
}

void ConvertPhotoToSRGB(TIEBitmap& bitmap, TIOParams& params) {
    // A profile whose bytes equal SRGBProfile's, or none, needs no conversion; otherwise pixels
    // are first brought to a format ConvertToSRGB accepts.
    if (!params.ICC_Profile.empty() && params.ICC_Profile != SRGBProfile()) {
        if (bitmap.PixelFormat() != ie24RGB && bitmap.PixelFormat() != ie48RGB) bitmap.ConvertTo(ie24RGB);
        ConvertToSRGB(bitmap, params.ICC_Profile);
    }
    // Set whether or not pixels changed, so the record always leaves tagged with sRGB and with no
    // ignored profile noted.
    params.ICC_Profile = SRGBProfile();
    params.ICC_Ignored.clear();
}

}  // namespace iecolor

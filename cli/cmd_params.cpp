// Writes a parameter record (a RAW sidecar or a format parameters file) from
// NAME=VALUE pairs over the defaults: for tests and scripts that need one.
#include <functional>
#include <map>
#include <stdexcept>

#include "commands.h"
#include "engine/imageio/ioparams.h"

namespace {

using Setter = std::function<void(TIOParams&, const std::string&)>;

// Only "1", "true", "0" and "false" are accepted; "yes" throws.
bool ToBool(const std::string& v) {
    if (v == "1" || v == "true") return true;
    if (v == "0" || v == "false") return false;
    throw std::invalid_argument("expected 0, 1, true or false, not \"" + v + "\"");
}
// stoi failures are swallowed, so non-numbers and out-of-range values both leave used at 0 and
// give the same message. The used check refuses trailing text: "12ab" has used 2 of 4.
int ToInt(const std::string& v) {
    size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(v, &used);
    } catch (const std::exception&) {
    }
    if (used == 0 || used != v.size()) throw std::invalid_argument("expected an integer, not \"" + v + "\"");
    return n;
}
// Works like ToInt: "1.5" is accepted, while "1.5x" and "" are refused.
double ToDouble(const std::string& v) {
    size_t used = 0;
    double d = 0;
    try {
        d = std::stod(v, &used);
    } catch (const std::exception&) {
    }
    if (used == 0 || used != v.size()) throw std::invalid_argument("expected a number, not \"" + v + "\"");
    return d;
}
// Both bounds are inclusive: with 0..100, both 0 and 100 pass.
int ToIntIn(const std::string& v, int low, int high) {
    const int n = ToInt(v);
    if (n < low || n > high) throw std::invalid_argument("expected " + std::to_string(low) + ".." + std::to_string(high));
    return n;
}
int ToBitDepth(const std::string& v) {
    const int n = ToInt(v);
    if (n != 8 && n != 10) throw std::invalid_argument("expected 8 or 10");
    return n;
}
// last is the highest accepted enumerator, so with ioBMP_RLE as last, values 0..ioBMP_RLE are
// accepted.
uint8_t ToEnum(const std::string& v, int last) {
    const int n = ToInt(v);
    if (n < 0 || n > last) throw std::invalid_argument("expected 0.." + std::to_string(last));
    return uint8_t(n);
}

// Each macro makes a map entry keyed by the field's name as written, so the NAME in NAME=VALUE
// must match exactly, as in JPEG_Quality=90.
#define B(f) {#f, [](TIOParams& p, const std::string& v) { p.f = ToBool(v); }}
#define I(f) {#f, [](TIOParams& p, const std::string& v) { p.f = ToInt(v); }}
#define D(f) {#f, [](TIOParams& p, const std::string& v) { p.f = ToDouble(v); }}
#define S(f) {#f, [](TIOParams& p, const std::string& v) { p.f = v; }}
#define R(f, low, high) {#f, [](TIOParams& p, const std::string& v) { p.f = ToIntIn(v, low, high); }}
#define BITS(f) {#f, [](TIOParams& p, const std::string& v) { p.f = ToBitDepth(v); }}
// E checks the range first and then converts the number to the field's enum type.
#define E(f, T, last) {#f, [](TIOParams& p, const std::string& v) { p.f = T(ToEnum(v, last)); }}

const std::map<std::string, Setter>& Setters() {
    // Built once, on the first call.
    static const std::map<std::string, Setter> setters = {
        B(GetThumbnail), I(JPEG_Quality), B(JPEG_Progressive), I(PNG_Compression), B(PNG_Interlaced),
        E(TIFF_Compression, TIOTIFFCompression, ioTIFF_JPEG), I(TIFF_JPEGQuality), B(GIF_Interlaced),
        B(GIF_Dither), E(BMP_Compression, TIOBMPCompression, ioBMP_RLE), B(PCX_Compression), B(TGA_Compressed),
        D(J2000_Rate), E(PDF_Compression, TIOPDFCompression, ioPDF_UNCOMPRESSED), I(PDF_PaperWidth),
        I(PDF_PaperHeight), S(PDF_Title), S(PDF_Author), S(PDF_Subject), S(PDF_Keywords), S(PDF_Creator),
        B(RAW_HalfSize), D(RAW_Gamma), D(RAW_GammaToeSlope), D(RAW_Bright), B(RAW_AutoBright),
        E(RAW_Highlight, TIERAWHighlight, ieRAWHighlightRebuild7), D(RAW_RedScale), D(RAW_BlueScale),
        E(RAW_Interpolation, TIERAWInterpolation, ieRAWInterpolationDCB), B(RAW_QuickInterpolate),
        B(RAW_UseAutoWB), B(RAW_UseCameraWB), B(RAW_FourColorRGB),
        E(RAW_OutputColorSpace, TIERAWOutputColorSpace, iercsXYZ), B(RAW_GetEmbeddedJpeg),
        I(RAW_EmbeddedJpegMinWidth), I(RAW_EmbeddedJpegMinHeight), B(RAW_AutoAdjustColors),
        B(RAW_FallbackToEmbeddedJpeg), R(AVIF_Quality, 0, 100), R(AVIF_Speed, 0, 9), B(AVIF_Lossless),
        BITS(AVIF_BitDepth), R(HEIC_Quality, 0, 100), R(HEIC_Speed, 0, 9), B(HEIC_Lossless), BITS(HEIC_BitDepth),
        R(JXL_Quality, 1, 100), R(JXL_Effort, 1, 9),
        B(JXL_Lossless), E(Output_Profile, TIOOutputProfile, ioProfile_SRGB),
    };
    return setters;
}

}  // namespace


// args[0] is the output file. The pairs are applied in order over the defaults, so a later pair
// for the same name wins, and the first bad pair ends the command without writing anything.
int RunParams(const Args& args) {
    const CliCommand& cmd = FindCommand("params");
    if (args.empty()) return UsageError(cmd, "expected OUT");
    TIOParams params;
    params.SetDefaultRAWParameters();
    for (size_t i = 1; i < args.size(); ++i) {
        // Splitting at the first '=' lets a value contain '=': "PDF_Title=a=b" sets the title to
        // "a=b".
        const size_t eq = args[i].find('=');
        if (eq == std::string::npos) return UsageError(cmd, "expected NAME=VALUE, not \"" + args[i] + "\"");
        const auto it = Setters().find(args[i].substr(0, eq));
        if (it == Setters().end()) return UsageError(cmd, "unknown field \"" + args[i].substr(0, eq) + "\"");
        try {
            it->second(params, args[i].substr(eq + 1));
        } catch (const std::exception& e) {
            // The field name is put before the parser's message, as in "JXL_Effort: expected
            // 1..9".
            return UsageError(cmd, it->first + ": " + e.what());
        }
    }
    params.SaveToFile(args[0]);
    return 0;
}

/*
 * Parses the options of render and preview and runs the load and save steps they share.
 * ParseRenderOptions fills a RenderOptions; LoadInput and then ResizeAndSave carry the image from
 * input file to output file. RecodeWithoutChanges is tried first by render and answers false
 * whenever the pixels must change. Both save paths build the output record and make the sRGB
 * decision through the same two helpers.
 */
#include "render_options.h"

#include <iostream>

#include "engine/base/rounding.h"
#include "engine/color/iccprofile.h"
#include "engine/export/naming.h"
#include "engine/imageio/imageio.h"
#include "engine/photo/sidecarstore.h"
#include "engine/processing/resample_filters.h"

bool ParseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    try {
        size_t used = 0;
        // std::stoi skips leading blanks and stops at the first non-digit, so the used count
        // rejects junk. For "12ax5", x is at index 3, stoi reads "12" (used 2), and the parse
        // fails.
        w = std::stoi(text.substr(0, x), &used);
        if (used != x) return false;
        const std::string hs = text.substr(x + 1);
        h = std::stoi(hs, &used);
        if (used != hs.size()) return false;
    } catch (const std::exception&) {
        return false;
    }
    // No digits ("x5") or overflow make stoi throw, which the catch turns into false. Zero or
    // negative sides are rejected here, for example "0x5".
    return w > 0 && h > 0;
}

bool ParseColour(const std::string& text, bool& toSRGB) {
    if (text != "keep" && text != "srgb") return false;
    toSRGB = text == "srgb";
    return true;
}

std::string ParseRenderOptions(const Args& args, bool allowSize, RenderOptions& o) {
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) -> bool {
            // Consumes the next argument whatever it is, so "--chain --size" takes "--size" as the
            // chain file.
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        if (a == "--chain") {
            if (!value(o.chain)) return "--chain needs a file";
        } else if (a == "--raw-params") {
            if (!value(o.rawParams)) return "--raw-params needs a file";
        } else if (a == "--format-params" && allowSize) {
            if (!value(o.formatParams)) return "--format-params needs a file";
        } else if ((a == "--size" || a == "--percent" || a == "--fit") && allowSize) {
            std::string text;
            int w = 0, h = 0;
            if (!value(text) || !ParseSize(text, w, h)) return a + " needs WxH with two positive integers";
            // A second size option is refused even when it repeats the first one.
            if (o.size) return "give one of --size, --percent and --fit, once";
            o.size = std::make_pair(w, h);
            o.percent = a == "--percent";
            o.fit = a == "--fit";
        } else if (a == "--colour" && allowSize) {
            std::string text;
            if (!value(text) || !ParseColour(text, o.toSRGB)) return "--colour needs keep or srgb";
            o.colourGiven = true;
        } else if (a == "--") {
            positional.insert(positional.end(), args.begin() + long(i) + 1, args.end());
            break;
        } else if (!IsFileOperand(a)) {
            return "unknown option " + a;
        } else {
            positional.push_back(a);
        }
    }
    // Exactly two files are needed; one or three are a usage error.
    if (positional.size() != 2) return "expected INPUT and OUTPUT";
    o.input = positional[0];
    o.output = positional[1];
    return "";
}

namespace {

// The loaded record with the format options, orientation 1.
TIOParams OutputRecord(const RenderOptions& o, const TIOParams& params) {
    TIOParams out = params;
    if (!o.formatParams.empty()) {
        TIOParams format;
        IEReadSettingsFile(kFormatParametersFile, o.formatParams, [&] { format.LoadFromFile(o.formatParams); });
        out.AssignFormatOptions(format);
    }
    // LoadInput turned EnableAdjustOrientation on, so the pixels are already upright. A tag other
    // than 1 would turn them again.
    out.EXIF.Orientation = 1;
    return out;
}

// Written in sRGB: as --colour says, else as the format parameters file says.
bool WritesSRGB(const RenderOptions& o, const TIOParams& out) {
    return o.colourGiven ? o.toSRGB : out.Output_Profile == ioProfile_SRGB;
}

}  // namespace

void LoadInput(const RenderOptions& o, TIEBitmap& bitmap, TIOParams& params) {
    params.SetDefaultRAWParameters();
    if (!o.rawParams.empty()) IEReadSettingsFile(kRAWSidecar, o.rawParams, [&] { params.LoadFromFile(o.rawParams); });
    params.EnableAdjustOrientation = true;
    IELoadFromFile(o.input, bitmap, params);
}

void ResizeAndSave(const RenderOptions& o, TIEBitmap& bitmap, const TIOParams& params) {
    if (o.size) {
        const TExportSizeMode mode = o.percent ? TExportSizeMode::Percent : o.fit ? TExportSizeMode::Fit : TExportSizeMode::Pixels;
        const TExportSize t = ExportTargetSize(mode, o.size->first, o.size->second, bitmap.Width(), bitmap.Height());
        const int w = t.width, h = t.height;
        // Throws when the computed target has a zero or negative side; main turns this into exit
        // status 1.
        if (w <= 0 || h <= 0) throw std::runtime_error("the target size is empty");
        IEResizeTo(bitmap, w, h, kHighQualityBicubic);
    }
    TIOParams out = OutputRecord(o, params);
    // The conversion happens after the resize and before the save, on the output record that will
    // be written.
    if (WritesSRGB(o, out)) iecolor::ConvertPhotoToSRGB(bitmap, out);
    std::string note;
    IESaveToFile(o.output, bitmap, out, &note);
    if (!note.empty()) std::cerr << note << "\n";
}

bool RecodeWithoutChanges(const RenderOptions& o) {
    // OutputRecord is built on an empty record only to learn the format parameters file's
    // Output_Profile. Any chain, size change or sRGB conversion needs the full decode instead.
    if (!o.chain.empty() || o.size || WritesSRGB(o, OutputRecord(o, TIOParams{}))) return false;
    TIOParams params;
    params.SetDefaultRAWParameters();
    // Uses the same RAW and orientation setup as LoadInput, so both paths read the input alike.
    // IERecodeJPEG builds the output record from the record it loads, through the callback.
    if (!o.rawParams.empty()) IEReadSettingsFile(kRAWSidecar, o.rawParams, [&] { params.LoadFromFile(o.rawParams); });
    params.EnableAdjustOrientation = true;
    return IERecodeJPEG(o.input, o.output, params, [&](const TIOParams& loaded) { return OutputRecord(o, loaded); });
}

#pragma once
// Options shared by `render` and `preview`: the input and output, the adjustment
// sidecar, the RAW sidecar, the size change and the output options.
#include <optional>
#include <string>

#include "commands.h"
#include "engine/imageio/ioparams.h"
#include "engine/processing/bitmap.h"

struct RenderOptions {
    std::string input, output;
    std::string chain, rawParams, formatParams;
    bool percent = false;
    bool fit = false;                         // WxH is a box the image fits in, its proportions kept
    std::optional<std::pair<int, int>> size;  // pixels, or percent when `percent`
    bool toSRGB = false;                      // --colour srgb: written converted to sRGB
    bool colourGiven = false;                 // --colour given: it decides, not the format parameters file
};

// Reads --colour's value: "keep" or "srgb"; false for anything else.
bool ParseColour(const std::string& text, bool& toSRGB);

// Reads "WxH" with two positive integers.
bool ParseSize(const std::string& text, int& w, int& h);

// Parses the arguments; returns an error text, empty on success.
std::string ParseRenderOptions(const Args& args, bool allowSize, RenderOptions& out);

// Reads the input with the RAW sidecar (or the default RAW parameters), orientation on.
void LoadInput(const RenderOptions& o, TIEBitmap& bitmap, TIOParams& params);
// Resizes (exactly to the target) and writes the output with the format options and
// the photo's metadata, orientation 1.
void ResizeAndSave(const RenderOptions& o, TIEBitmap& bitmap, const TIOParams& params);
// Without adjustments or a size change: a JPEG written as JPEG a band of rows at a
// time (the same file as LoadInput and ResizeAndSave). False when the input needs
// the general way.
bool RecodeWithoutChanges(const RenderOptions& o);

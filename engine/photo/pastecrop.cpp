#include "engine/photo/pastecrop.h"

#include <cmath>

#include "engine/base/rounding.h"
#include "engine/effects/programslots.h"
#include "engine/imageio/ioparams.h"

namespace {

// Stops a load once the loader has told the size, before the pixels are decoded.
struct TSizeKnown {};

// The size as the crop sees it: after the chain's quarter turn, if it is on.
TIESize AtTheCrop(const TIEImageEffectsList& chain, TIESize upright) {
    if (chain.Count() > slotQuarterTurn) {
        const TIEImageEffect& turn = chain.Item(slotQuarterTurn);
        const long quarter = std::lround(turn.Rotate_Angle / 90.0);
        if (turn.Enabled && std::abs(turn.Rotate_Angle - 90.0 * quarter) < 1e-9 && quarter % 2 != 0)
            return {upright.height, upright.width};
    }
    return upright;
}

}  // namespace

std::optional<TIESize> IEReadUprightSize(const std::string& path) {
    TIOParams params;
    params.SetDefaultRAWParameters();
    params.EnableAdjustOrientation = true;
    std::optional<TIESize> size;
    TIEBitmap bitmap;
    try {
        IELoadFromFileReduced(path, bitmap, params, [&](int w, int h) -> TIESize {
            size = TIESize{w, h};
            throw TSizeKnown{};
        });
        size = TIESize{bitmap.Width(), bitmap.Height()};
    } catch (...) {
        // Either the size is known (the load was stopped) or the file cannot be read.
    }
    return size;
}

void ScalePastedCrop(TIEImageEffectsList& target, const TIEImageEffectsList& source, TIESize sourceUpright,
                     TIESize targetUpright) {
    if (target.Count() <= slotCrop) return;
    const TIESize from = AtTheCrop(source, sourceUpright), to = AtTheCrop(target, targetUpright);
    if (from.width <= 0 || from.height <= 0 || to.width <= 0 || to.height <= 0) return;
    const double sx = double(to.width) / from.width, sy = double(to.height) / from.height;
    TIEImageEffect& crop = target.Items(slotCrop);
    crop.Crop_Left = ie::Round32(crop.Crop_Left * sx);
    crop.Crop_Right = ie::Round32(crop.Crop_Right * sx);
    crop.Crop_Top = ie::Round32(crop.Crop_Top * sy);
    crop.Crop_Bottom = ie::Round32(crop.Crop_Bottom * sy);
}

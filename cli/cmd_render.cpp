#include "commands.h"
#include "engine/effects/effectslist.h"
#include "engine/imageio/imageio.h"
#include "engine/photo/sidecarstore.h"
#include "render_options.h"

// Decodes, applies the adjustment sidecar at full resolution, resizes, writes: what
// the export does for one photo.
int RunRender(const Args& args) {
    const CliCommand& cmd = FindCommand("render");
    RenderOptions o;
    const std::string problem = ParseRenderOptions(args, true, o);
    if (!problem.empty()) return UsageError(cmd, problem);
    if (RecodeWithoutChanges(o)) return 0;
    TIEBitmap bitmap;
    TIOParams params;
    LoadInput(o, bitmap, params);
    IERequireWholeImage(params);  // part of a damaged photo is not rendered as the photo
    if (!o.chain.empty()) {
        TIEImageEffectsList chain;
        IEReadSettingsFile(kAdjustmentSidecar, o.chain, [&] { chain.LoadFromFile(o.chain, false); });
        IEApplyAdjustmentsInPlace(bitmap, chain);
    }
    ResizeAndSave(o, bitmap, params);
    return 0;
}

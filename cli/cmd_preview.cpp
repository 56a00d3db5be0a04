#include "commands.h"
#include "engine/effects/effectslist.h"
#include "engine/photo/sidecarstore.h"
#include "render_options.h"

// The image as the main view shows it: rendered on the preview proxy.
int RunPreview(const Args& args) {
    const CliCommand& cmd = FindCommand("preview");
    RenderOptions o;
    const std::string problem = ParseRenderOptions(args, false, o);
    if (!problem.empty()) return UsageError(cmd, problem);
    TIEBitmap bitmap;
    TIOParams params;
    LoadInput(o, bitmap, params);
    SetEffectsChain_Enabled(bitmap, true);
    if (!o.chain.empty()) IEReadSettingsFile(kAdjustmentSidecar, o.chain, [&] { EffectsChain(bitmap).LoadFromFile(o.chain, false); });
    EffectsChain(bitmap).Update(true, true);  // interactive: on the proxy, as the window shows it
    ResizeAndSave(o, bitmap, params);
    return 0;
}

#include "commands.h"
#include "engine/effects/effectslist.h"
#include "engine/processing/bitmapview.h"
#include "engine/photo/sidecarstore.h"
#include "render_options.h"

namespace {

// Stands in for the main window's image view: its tag admits the preview proxy.
class MainViewDouble : public TIEBitmapView {
public:
    int32_t Tag() const override { return kPreviewProxyViewTag; }
    void ImageChanged() override {}
};

}  // namespace

// The image as the main view shows it: rendered on the preview proxy.
int RunPreview(const Args& args) {
    const CliCommand& cmd = FindCommand("preview");
    RenderOptions o;
    const std::string problem = ParseRenderOptions(args, false, o);
    if (!problem.empty()) return UsageError(cmd, problem);
    TIEBitmap bitmap;
    TIOParams params;
    LoadInput(o, bitmap, params);
    MainViewDouble view;
    bitmap.SetDisplayView(&view);
    SetEffectsChain_Enabled(bitmap, true);
    if (!o.chain.empty()) IEReadSettingsFile(kAdjustmentSidecar, o.chain, [&] { EffectsChain(bitmap).LoadFromFile(o.chain, false); });
    EffectsChain(bitmap).Update(true);
    bitmap.SetDisplayView(nullptr);
    ResizeAndSave(o, bitmap, params);
    return 0;
}

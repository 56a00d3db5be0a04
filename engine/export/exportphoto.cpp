#include "export/exportphoto.h"

#include <filesystem>

#include "base/ieexception.h"
#include "base/stream.h"
#include "effects/effectslist.h"
#include "imageio/imageio.h"
#include "photo/photokey.h"
#include "photo/sidecarstore.h"
#include "processing/resample_filters.h"

namespace fs = std::filesystem;

bool TExportPlanner::IsTaken(const std::string& path) const {
    std::error_code ec;
    return fClaimed.count(path) > 0 || fs::exists(path, ec);
}

TExportPlan TExportPlanner::Plan(const std::string& sourcePath) {
    TExportPlan plan;
    plan.sourcePath = sourcePath;
    plan.outputPath = ExportOutputPath(fOptions.outputFolder, sourcePath, fOptions.outputExtension);
    if (plan.outputPath.empty()) return plan;
    if (fOptions.keepBoth)
        plan.outputPath = KeepBothPath(plan.outputPath, fOptions.outputExtension,
                                       [this](const std::string& p) { return IsTaken(p); });
    plan.write = !IsTaken(plan.outputPath) || fPolicy.ShouldWrite([&] {
        return fAsk ? fAsk(fs::path(plan.outputPath).filename().string()) : TOverwriteAnswer::No;
    });
    if (plan.write) fClaimed.insert(plan.outputPath);
    return plan;
}

namespace {

// Decodes the photo with its RAW sidecar and renders its adjustment sidecar at full
// size. Returns the adjusted pixels in a bitmap without a chain, so the chain's copy of
// the original is gone before the resize needs memory, and the size the export is to
// have. A photo without adjustments that is to shrink to half its size or less in both
// directions decodes reduced (shrink-on-load), as far as it still covers that size;
// with adjustments it develops at full size, so its crop margins and automatic
// enhancement act on the photo as it is.
TIEBitmap DevelopPhoto(const TExportOptions& options, const TIOParams& baseParams, const std::string& sourcePath,
                       TIOParams& params, TExportSize& target) {
    const std::string key = GetFileMD5Hash(sourcePath);
    const TSidecarStore store(options.sidecarFolder);
    params = baseParams;
    params.EnableAdjustOrientation = true;
    // A file that does not exist has no key and so no sidecars; its load fails below.
    if (!key.empty() && IEIsRAWFileName(sourcePath)) {
        store.LoadRAWParameters(key, [&](TIEStream& s) { params.LoadFromStream(s); });
        params.EnableAdjustOrientation = true;
    }
    TIEBitmap image;
    std::error_code ec;
    const bool adjusted = !key.empty() && fs::exists(store.AdjustmentPath(key), ec);
    bool targetKnown = false;
    if (options.sizeMode != TExportSizeMode::NoChange && !adjusted) {
        IELoadFromFileReduced(sourcePath, image, params, [&](int w, int h) {
            target = ExportTargetSize(options.sizeMode, options.sizeWidth, options.sizeHeight, w, h);
            targetKnown = true;
            const bool shrink = target.width > 0 && target.height > 0 && 2 * int64_t(target.width) <= w &&
                                2 * int64_t(target.height) <= h;
            return shrink ? TIESize{target.width, target.height} : TIESize{w, h};
        });
    } else {
        IELoadFromFile(sourcePath, image, params);
    }
    if (!key.empty() && store.LoadAdjustments(key, image.EffectsChain())) image.EffectsChain().Apply(false);
    if (!targetKnown)
        target = ExportTargetSize(options.sizeMode, options.sizeWidth, options.sizeHeight, image.Width(), image.Height());
    TIEBitmap result;
    result.SwapImage(image);
    return result;
}

}  // namespace

TExportResult WriteExportPhoto(const TExportOptions& options, const TIOParams& baseParams,
                               const std::string& sourcePath, const std::string& outputPath) {
    TExportResult result;
    result.outputPath = outputPath;
    try {
        TIOParams params;
        TExportSize target;
        TIEBitmap image = DevelopPhoto(options, baseParams, sourcePath, params, target);
        if (target.width <= 0 || target.height <= 0)
            throw EIEException("The output size " + std::to_string(target.width) + " x " +
                               std::to_string(target.height) + " is empty");
        IEResizeTo(image, target.width, target.height, kHighQualityBicubic);
        // Only the output options: the photo's own EXIF, IPTC and XMP stay in its record.
        params.AssignFormatOptions(options.outputParams);
        params.EXIF.Orientation = 1;
        params.EnableAdjustOrientation = true;
        IESaveToFile(outputPath, image, params, &result.message);
        result.status = TExportStatus::Written;
    } catch (const std::exception& e) {
        result.status = TExportStatus::Failed;
        result.message = e.what();
    } catch (...) {
        result.status = TExportStatus::Failed;
        result.message = "unknown error";
    }
    return result;
}

TExportResult ExportPhoto(TExportPlanner& planner, const TIOParams& baseParams, const std::string& sourcePath) {
    const TExportPlan plan = planner.Plan(sourcePath);
    if (!plan.write) {
        TExportResult skipped;
        skipped.outputPath = plan.outputPath;
        return skipped;
    }
    return WriteExportPhoto(planner.Options(), baseParams, sourcePath, plan.outputPath);
}

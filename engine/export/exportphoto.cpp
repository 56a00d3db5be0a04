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

bool TExportPlanner::IsTaken(const std::string& path, const TSettle& settle) const {
    if (const auto claim = fClaimed.find(path); claim != fClaimed.end()) {
        if (!settle) return true;
        settle(claim->second);  // the file is there now exactly when that photo wrote it
    }
    std::error_code ec;
    return fs::exists(path, ec);
}

TExportPlan TExportPlanner::Plan(const std::string& sourcePath, const TSettle& settle) {
    const size_t index = fPlanned++;
    TExportPlan plan;
    plan.sourcePath = sourcePath;
    plan.outputPath = ExportOutputPath(fOptions.outputFolder, sourcePath, fOptions.outputExtension);
    if (plan.outputPath.empty()) return plan;
    auto taken = [&](const std::string& p) { return IsTaken(p, settle); };
    if (fOptions.keepBoth) plan.outputPath = KeepBothPath(plan.outputPath, fOptions.outputExtension, taken);
    plan.write = !taken(plan.outputPath) || fPolicy.ShouldWrite([&] {
        return fAsk ? fAsk(fs::path(plan.outputPath).filename().string()) : TOverwriteAnswer::No;
    });
    if (plan.write) fClaimed[plan.outputPath] = index;
    return plan;
}

namespace {

// Decodes the photo with its RAW sidecar and renders its adjustment sidecar at full
// size. Returns the adjusted pixels in a bitmap without a chain, so the chain's copy of
// the original is gone before the resize needs memory.
TIEBitmap DevelopPhoto(const TExportOptions& options, const TIOParams& baseParams, const std::string& sourcePath,
                       TIOParams& params) {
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
    IELoadFromFile(sourcePath, image, params);
    if (!key.empty() && store.LoadAdjustments(key, image.EffectsChain())) image.EffectsChain().Apply();
    TIEBitmap adjusted;
    adjusted.SwapImage(image);
    return adjusted;
}

}  // namespace

TExportResult WriteExportPhoto(const TExportOptions& options, const TIOParams& baseParams,
                               const std::string& sourcePath, const std::string& outputPath) {
    TExportResult result;
    result.outputPath = outputPath;
    try {
        TIOParams params;
        TIEBitmap image = DevelopPhoto(options, baseParams, sourcePath, params);
        const TExportSize target =
            ExportTargetSize(options.sizeMode, options.sizeWidth, options.sizeHeight, image.Width(), image.Height());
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

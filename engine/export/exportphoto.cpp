#include "engine/export/exportphoto.h"

#include <cstdint>
#include <filesystem>

#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/color/iccprofile.h"
#include "engine/effects/effectslist.h"
#include "engine/export/outputlimits.h"
#include "engine/imageio/imageio.h"
#include "engine/photo/photokey.h"
#include "engine/photo/sidecarstore.h"
#include "engine/processing/resample_filters.h"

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
    fLastClaim.reset();
    TExportPlan plan;
    plan.sourcePath = sourcePath;
    plan.outputPath = ExportOutputPath(fOptions.outputFolder, sourcePath, fOptions.outputExtension);
    if (plan.outputPath.empty()) return plan;
    auto taken = [&](const std::string& p) { return IsTaken(p, settle); };
    if (fOptions.keepBoth) plan.outputPath = KeepBothPath(plan.outputPath, fOptions.outputExtension, taken);
    plan.write = !taken(plan.outputPath) || fPolicy.ShouldWrite([&] {
        return fAsk ? fAsk(fs::path(plan.outputPath).filename().string()) : TOverwriteAnswer::No;
    });
    if (plan.write) {
        const auto held = fClaimed.find(plan.outputPath);
        fLastClaim = TClaim{plan.outputPath, held == fClaimed.end() ? std::nullopt : std::optional(held->second)};
        fClaimed[plan.outputPath] = index;
    }
    return plan;
}

void TExportPlanner::Withdraw() {
    if (!fLastClaim) return;
    if (fLastClaim->replaced)
        fClaimed[fLastClaim->path] = *fLastClaim->replaced;
    else
        fClaimed.erase(fLastClaim->path);
    fLastClaim.reset();
}

namespace {

// What the sidecars say of a photo: the record to decode it with (its RAW sidecar's
// development, orientation turned upright) and whether it has adjustments.
struct TPhotoSetup {
    std::string key;
    TIOParams params;
    bool adjusted = false;
};

TPhotoSetup SetUpPhoto(const TExportOptions& options, const TIOParams& baseParams, const std::string& sourcePath,
                       const std::string& plannedKey) {
    TPhotoSetup setup;
    const TSidecarStore store(options.sidecarFolder);
    setup.params = baseParams;
    setup.params.EnableAdjustOrientation = true;
    // With no sidecar in the folder no photo has one, and the key, which costs a read
    // of the whole file, is not needed. The file is opened all the same, so a photo
    // that cannot be opened fails with the same words either way.
    if (plannedKey.empty() && !store.HoldsAnySidecar()) {
        PhotoFileOpens(sourcePath);
        return setup;
    }
    setup.key = GetFileMD5Hash(sourcePath);
    // A file that does not exist has no key and so no sidecars; its load fails later.
    if (setup.key.empty()) return setup;
    if (!plannedKey.empty() && setup.key != plannedKey)
        throw EIEException("The file has changed since the export was planned (its key was " + plannedKey +
                           ", it is now " + setup.key + "), so the sidecars planned for it are not its own.");
    if (IEIsRAWFileName(sourcePath)) {
        store.LoadRAWParameters(setup.key, [&](TIEStream& s) { setup.params.LoadFromStream(s); });
        setup.params.EnableAdjustOrientation = true;
    }
    std::error_code ec;
    setup.adjusted = fs::exists(store.AdjustmentPath(setup.key), ec);
    return setup;
}

// Decodes the photo and renders its adjustment sidecar at full size, in place: no copy
// of the original is kept. Returns the adjusted pixels and the size the export is to
// have. A photo
// without adjustments that is to shrink to half its size or less in both directions
// decodes reduced (shrink-on-load), as far as it still covers that size; with
// adjustments it develops at full size, so its crop margins and automatic enhancement
// act on the photo as it is.
TIEBitmap DevelopPhoto(const TExportOptions& options, const std::string& sourcePath, const TPhotoSetup& setup,
                       TIOParams& params, TExportSize& target) {
    params = setup.params;
    TIEBitmap image;
    bool targetKnown = false;
    if (options.sizeMode != TExportSizeMode::NoChange && !setup.adjusted) {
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
    IERequireWholeImage(params);  // a damaged photo fails with its reason
    if (setup.adjusted) {
        TIEImageEffectsList chain;
        if (TSidecarStore(options.sidecarFolder).LoadAdjustments(setup.key, chain)) IEApplyAdjustmentsInPlace(image, chain);
    }
    if (!targetKnown)
        target = ExportTargetSize(options.sizeMode, options.sizeWidth, options.sizeHeight, image.Width(), image.Height());
    return image;
}

// Whether the photo may keep its size in the export, from its JPEG header alone, so
// the streaming recode is tried only where it can apply. Without a size there the
// recode decides for itself.
bool MayKeepSize(const TExportOptions& options, const std::string& sourcePath) {
    if (options.sizeMode == TExportSizeMode::NoChange) return true;
    int w = 0, h = 0;
    if (!IEReadJPEGSize(sourcePath, w, h)) return true;
    const TExportSize t = ExportTargetSize(options.sizeMode, options.sizeWidth, options.sizeHeight, w, h);
    return t.width == w && t.height == h;
}

// A photo whose output the format cannot hold is refused from the sizes alone: the
// fields in pixel mode, else the photo's header when no adjustment can change its
// size (either way up, as the orientation is read with the pixels).
void RefuseTooLargeForTheFormat(const TExportOptions& options, const std::string& sourcePath, bool adjusted,
                                const std::string& outputPath) {
    if (IEOutputSideLimit(outputPath) == 0) return;
    if (options.sizeMode == TExportSizeMode::Pixels) return IECheckOutputFits(outputPath, options.sizeWidth, options.sizeHeight);
    int64_t w = 0, h = 0;
    if (adjusted || !IEReadStoredSize(sourcePath, w, h) || w > INT32_MAX || h > INT32_MAX) return;
    const TExportSize stored = ExportTargetSize(options.sizeMode, options.sizeWidth, options.sizeHeight, int(w), int(h));
    const TExportSize turned = ExportTargetSize(options.sizeMode, options.sizeWidth, options.sizeHeight, int(h), int(w));
    try {
        IECheckOutputFits(outputPath, turned.width, turned.height);
    } catch (const EIEException&) {
        IECheckOutputFits(outputPath, stored.width, stored.height);  // too large either way: say it as stored
    }
}

// Whether the photo is written converted to sRGB: the options or the output record say so.
bool WritesSRGB(const TExportOptions& options) {
    return options.convertToSRGB || options.outputParams.Output_Profile == ioProfile_SRGB;
}

// The record the photo is written with: only the output options, so the photo's own
// EXIF, IPTC and XMP stay; orientation 1.
void PrepareOutputRecord(const TExportOptions& options, TIOParams& params) {
    params.AssignFormatOptions(options.outputParams);
    params.EXIF.Orientation = 1;
    params.EnableAdjustOrientation = true;
}

}  // namespace

namespace {

TExportResult WritePhoto(const TExportOptions& options, const TIOParams& baseParams, const std::string& sourcePath,
                         const std::string& outputPath, const std::string& plannedKey) {
    TExportResult result;
    result.outputPath = outputPath;
    try {
        TPhotoSetup setup = SetUpPhoto(options, baseParams, sourcePath, plannedKey);
        RefuseTooLargeForTheFormat(options, sourcePath, setup.adjusted, outputPath);
        // A JPEG without adjustments that keeps its size goes band by band to the file.
        if (!setup.adjusted && !WritesSRGB(options) && MayKeepSize(options, sourcePath) && IERecodeJPEG(sourcePath, outputPath, setup.params, [&](const TIOParams& loaded) {
                const TExportSize t = ExportTargetSize(options.sizeMode, options.sizeWidth, options.sizeHeight,
                                                       loaded.Width, loaded.Height);
                std::optional<TIOParams> out;
                if (t.width == loaded.Width && t.height == loaded.Height) PrepareOutputRecord(options, out.emplace(loaded));
                return out;
            })) {
            result.status = TExportStatus::Written;
            return result;
        }
        TIOParams params;
        TExportSize target;
        TIEBitmap image = DevelopPhoto(options, sourcePath, setup, params, target);
        if (target.width <= 0 || target.height <= 0)
            throw EIEException("The output size " + std::to_string(target.width) + " x " +
                               std::to_string(target.height) + " is empty");
        IECheckOutputFits(outputPath, target.width, target.height);
        IEResizeTo(image, target.width, target.height, kHighQualityBicubic);
        PrepareOutputRecord(options, params);
        if (WritesSRGB(options)) iecolor::ConvertPhotoToSRGB(image, params);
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

}  // namespace

TExportResult WriteExportPhoto(const TExportOptions& options, const TIOParams& baseParams,
                               const std::string& sourcePath, const std::string& outputPath) {
    return WritePhoto(options, baseParams, sourcePath, outputPath, "");
}

TExportResult WriteExportPhoto(const TExportOptions& options, const TIOParams& baseParams, const TExportPlan& plan) {
    std::error_code ec;
    if (!plan.mayReplace && fs::exists(plan.outputPath, ec)) {
        TExportResult skipped;
        skipped.outputPath = plan.outputPath;
        return skipped;
    }
    return WritePhoto(options, baseParams, plan.sourcePath, plan.outputPath, plan.plannedKey);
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

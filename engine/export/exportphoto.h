#pragma once
// The batch export of one photo, in two halves. Planning decides where the photo goes:
// the output name, the keep-both rule and the overwrite question. Writing makes it:
// the photo is decoded again at full size with its own RAW sidecar, its adjustment
// sidecar is applied, the result is resized and written with the output options.
//
// Threading: a planner belongs to one run and is used on one thread, photo after photo
// in the run's order. WriteExportPhoto touches only its own photo's files and may run
// on any thread; a caller that writes several photos at once runs each one with
// IEThreadScope(1) so the cores are not shared twice.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/export/naming.h"
#include "engine/export/overwrite.h"
#include "engine/imageio/ioparams.h"

struct TExportOptions {
    std::string outputFolder;
    std::string outputExtension = ".jpg";  // lower case, with the dot
    TExportSizeMode sizeMode = TExportSizeMode::NoChange;
    int sizeWidth = 0, sizeHeight = 0;  // pixels, or percent in percent mode
    bool keepBoth = false;
    // Whether photos are written in sRGB (converted from their own profiles) rather
    // than in the colours of their own profiles. They are also when the output record
    // asks for it (its Output_Profile, the export dialog's colour profile choice).
    bool convertToSRGB = false;
    // The output options (quality, compression ...); only the per-format options of
    // this record reach the written file.
    TIOParams outputParams;
    std::string sidecarFolder;
};

enum class TExportStatus { Written, Skipped, Failed };

struct TExportResult {
    TExportStatus status = TExportStatus::Skipped;
    std::string outputPath;  // the file written, or the one that was in the way
    std::string message;     // why the photo failed; for a written photo, how the image was adapted
};

// What is to happen with one photo.
struct TExportPlan {
    std::string sourcePath;
    std::string outputPath;  // "" when the name gives no output path
    bool write = false;
    // A plan made ahead of the run (an export in parts) also says what it saw then: the
    // photo key, "" when none was taken, so a photo whose bytes changed since is not
    // written with the sidecars of other bytes; and whether the photo may replace a
    // file at its output path, false when the name was free then and files in the way
    // are to be left alone, so a file that appeared since is not written over.
    std::string plannedKey;
    bool mayReplace = true;
};

// Asked when a file is in the way; gets the output file's name without its folder.
using TOverwriteQuestion = std::function<TOverwriteAnswer(const std::string& fileName)>;

class TExportPlanner {
public:
    // Returns once the photo of the run with this index (counted from 0 in the order
    // of Plan calls) has been written or has failed.
    using TSettle = std::function<void(size_t photo)>;

    TExportPlanner(TExportOptions options, TOverwriteQuestion ask)
        : fOptions(std::move(options)), fAsk(std::move(ask)) {}

    // The output path, made free by keep-both when asked for, then the overwrite
    // question when a file is still in the way. A name that an earlier photo of the
    // run is to write: with settle, the planner waits for that photo and the name is
    // taken only if the file is then there, so a photo that failed leaves its name to
    // the next one, as when the photos are written one after the other. Without
    // settle such a name counts as taken, so two photos never write one file unasked.
    TExportPlan Plan(const std::string& sourcePath, const TSettle& settle = {});

    // Takes back the name that the photo planned last claimed: a plan made ahead of the
    // run knows that photo cannot be read, so it fails, and a later photo may take the
    // name as it would in the run. The claim it replaced, if any, holds again.
    void Withdraw();

    const TExportOptions& Options() const { return fOptions; }

private:
    bool IsTaken(const std::string& path, const TSettle& settle) const;

    TExportOptions fOptions;
    TOverwriteQuestion fAsk;
    TOverwritePolicy fPolicy;
    std::map<std::string, size_t> fClaimed;  // output path -> the last photo to write it
    size_t fPlanned = 0;
    struct TClaim {
        std::string path;
        std::optional<size_t> replaced;  // the photo that held the name before
    };
    std::optional<TClaim> fLastClaim;  // the claim of the photo planned last
};

// Writes one photo to outputPath: photo key, sidecars, decode (orientation turned
// upright), adjustments at full size, resize, write with orientation 1 and the photo's
// own metadata. baseParams is the record the photo's private record starts from (its
// RAW development when the photo has no RAW sidecar). Never throws: a photo that
// cannot be read, adjusted or written comes back Failed with the reason, and a damaged
// sidecar fails the photo rather than writing it unadjusted.
TExportResult WriteExportPhoto(const TExportOptions& options, const TIOParams& baseParams,
                               const std::string& sourcePath, const std::string& outputPath);
// The same for a planned photo: Skipped when it may not replace the file now at its
// output, Failed when its key is no longer the planned one.
TExportResult WriteExportPhoto(const TExportOptions& options, const TIOParams& baseParams, const TExportPlan& plan);

// Plans and writes one photo: the export of a run that goes photo after photo.
TExportResult ExportPhoto(TExportPlanner& planner, const TIOParams& baseParams, const std::string& sourcePath);

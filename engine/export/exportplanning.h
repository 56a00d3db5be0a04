#pragma once
// Making an export plan, and running one part of it (see exportplanfile.h).
#include <string>
#include <vector>

#include "engine/export/exportbatch.h"
#include "engine/export/exportplanfile.h"

// Plans the export of the sources, in the order given, as the run would settle them:
// the planner's own rules (keep-both, the overwrite question through `ask`), with
// every name that an earlier photo is to write counted as taken, and a photo that
// cannot be read (IECheckLoadable) listed as failed, so the next photo may take its
// name. Folders and sources are made absolute, for parts that run elsewhere. Photo
// keys are taken only when the sidecar folder holds sidecars; the files are looked at
// and hashed on `workers` threads (0 = one per core) before the names are settled.
// overwriteAppeared: the rule the parts follow for an output that appears after
// planning. writes no image.
TExportPlanFile MakeExportPlan(const TExportOptions& options, const std::string& formatParams,
                               bool overwriteAppeared, const std::vector<std::string>& sources,
                               const TOverwriteQuestion& ask, int workers);

// Exports the photos of part `part` of `parts`: the planned writes through
// RunExportBatch (a write that may not replace a file now in its way is skipped, a
// photo whose key changed fails), the planned skips and failures as they were
// planned. done(index of the photo in the plan, result) as RunExportBatch calls it.
void RunExportPart(const TExportPlanFile& plan, size_t part, size_t parts, const TIOParams& baseParams,
                   const TExportBatchSettings& settings, const TExportDone& done);

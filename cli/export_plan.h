#pragma once
// brisca-cli export --plan and --from-plan: an export planned once and run in parts,
// on one machine or many (see engine/export/exportplanfile.h for the plan and the
// part rule).
#include <string>
#include <vector>

#include "commands.h"
#include "engine/export/exportphoto.h"

// Writes the plan of the export that the other options describe, writing no image.
// Prints the photos that cannot be read and a summary; 0 once the plan is written.
int WriteExportPlanFile(const std::string& planFile, const TExportOptions& options, const std::string& formatParamsFile,
                        bool overwrite, const std::vector<std::string>& files, const TOverwriteQuestion& ask, int jobs);

// Whether the arguments ask for a part of a plan: --from-plan before any "--".
bool IsExportFromPlan(const Args& args);
// Exports one part of a plan; prints what an export prints, exits 1 when a photo failed.
int RunExportFromPlan(const Args& args);

#pragma once
// Output names of the batch export and the sizes it resizes to.
#include <functional>
#include <string>
#include <vector>

// The output formats the export offers, in list order, as the format list shows them
// (not translated).
const std::vector<std::string>& ExportFormatEntries();

// The extension of an entry of the format list: the text strictly between the first
// "*" and the first ")" after it, in lower case ("JPG - JPG/JPEG Format(*.jpg)" ->
// ".jpg"). "" when the entry has no such part.
std::string FormatEntryExtension(const std::string& entry);

// The output folder joined with the source's file name, its last extension replaced
// by the output extension ("a.b.tif" -> "a.b.jpg"). "" when the name is empty.
std::string ExportOutputPath(const std::string& folder, const std::string& sourcePath, const std::string& extension);

// Keep both: while a file exists at the path, " New" goes before the extension
// ("IMG_1.jpg" -> "IMG_1 New.jpg" -> "IMG_1 New New.jpg").
std::string KeepBothPath(std::string path, const std::string& extension,
                         const std::function<bool(const std::string&)>& exists);

// How the export sizes each photo.
// Fit: within the fields' width x height, each photo keeping its own proportions.
enum class TExportSizeMode { NoChange, Pixels, Percent, Fit };

struct TExportSize {
    int width = 0, height = 0;
};

// The target size of a photo of w x h: the fields themselves in pixel mode (whatever
// the photo's proportions), Round(w * fw / 100) x Round(h * fh / 100) in percent mode
// (halves to even), the photo's own size with NoChange. Fit gives the largest size
// within fw x fh with the photo's proportions: the side that meets the box takes the
// field, the other is rounded (halves to even, never below 1) and so stays within the
// box (a 1067 x 1600 portrait in 1600 x 1067 gets 712 x 1067). Rounded, a photo gets
// the size the export dialog's aspect lock shows for it.
TExportSize ExportTargetSize(TExportSizeMode mode, int fieldWidth, int fieldHeight, int w, int h);

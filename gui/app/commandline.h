#pragma once
// The program's command line: `brisca [FOLDER | PHOTO...]`, as a file manager's
// "Open with" passes it (Exec=brisca %F), plus --help and --version.
#include <QString>
#include <QStringList>
#include <iosfwd>
#include <optional>

class TMainForm;

// Answers --help (-h) and --version (-v) from the raw arguments, before the
// application object exists, so that they work without a display. Returns the exit
// code when the program should end here.
std::optional<int> HandleInformationOptions(int argc, const char* const* argv, std::ostream& out);

// What the command line asks the window to show.
struct TCommandLineRequest {
    QString folder;           // the folder to list; empty = the folder of the last session
    QString photo;            // the photo to open, selected in the strip; empty = none
    QStringList marked;       // further photos of `folder` to mark
    QStringList missing;      // arguments that name no file or folder
    QStringList leftOut;      // existing paths that cannot be listed with the first one
    QStringList unknownOptions;
};

// Reads the arguments after the program name (Qt's own options already taken out):
// the first existing path decides the folder. A folder is listed as it is; a photo
// lists its own folder and is opened, and the photos after it that lie in the same
// folder are marked. "--" ends the options; file:// URLs are taken as their paths.
TCommandLineRequest ReadCommandLine(const QStringList& arguments);

// Shows the window with the request applied: the folder listed in the tree and the
// strip, the photo selected (the strip's selection opens it), the others marked, and
// one message naming every argument that does not exist. Without a folder the window
// starts as usual.
void ShowMainFormWithCommandLine(TMainForm& form, const TCommandLineRequest& request);

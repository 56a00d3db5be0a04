/*
 * Reads the program's command line in two passes and applies the result to the main window.
 * HandleInformationOptions scans the raw argv for help or version before Qt starts.
 * ReadCommandLine then sorts the arguments into the folder, the photo, marked photos, missing
 * paths, left-out paths and unknown options. ShowMainFormWithCommandLine names the start folder
 * before the window's first show and lists the folder after it.
 */
#include "gui/app/commandline.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cstring>
#include <iostream>

#include "gui/app/mainform.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/tr.h"
#include "engine/update/versionpage.h"

namespace {

constexpr const char* kHelpText =
    "usage: brisca [FOLDER | PHOTO...]\n"
    "\n"
    "Brisca develops camera RAW files and photos.\n"
    "\n"
    "  FOLDER       list the photos of FOLDER\n"
    "  PHOTO...     list the folder of the first PHOTO and open it; the other photos\n"
    "               of that folder are marked\n"
    "  -h, --help     print this help and exit\n"
    "  -v, --version  print the version and exit\n"
    "\n"
    "Without arguments the folder of the last session is listed. Qt's own options\n"
    "(-platform, -style ...) are accepted as well.\n";

bool IsHelp(const QString& arg) { return arg == "--help" || arg == "-h"; }
bool IsVersion(const QString& arg) { return arg == "--version" || arg == "-v"; }

// A path as the user or a file manager gave it: a local file URL becomes its path.
QString LocalPath(const QString& arg) {
    // Only file: URLs naming a local file are converted. Any other argument, other URLs included,
    // is kept as given and later counts as missing if it does not exist.
    if (arg.startsWith("file:", Qt::CaseInsensitive)) {
        const QUrl url(arg);
        if (url.isLocalFile()) return url.toLocalFile();
    }
    return arg;
}

QString CleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

std::optional<int> HandleInformationOptions(int argc, const char* const* argv, std::ostream& out) {
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // The first help or version option before "--" decides, and arguments after "--" are never
        // taken as options here.
        if (arg == "--") break;
        if (IsHelp(arg)) {
            out << kHelpText;
            return 0;
        }
        if (IsVersion(arg)) {
            out << "Brisca " << kProgramVersionText << "\n";
            return 0;
        }
    }
    return std::nullopt;
}

TCommandLineRequest ReadCommandLine(const QStringList& arguments) {
    TCommandLineRequest request;
    bool optionsEnded = false;
    for (const QString& arg : arguments) {
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is not an option and is treated as a path. Help and version are skipped
        // without being reported, since the first pass already answered them.
        if (!optionsEnded && arg.size() > 1 && arg.startsWith('-')) {
            if (!IsHelp(arg) && !IsVersion(arg)) request.unknownOptions << arg;
            continue;
        }
        const QString path = LocalPath(arg);
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists()) {
            request.missing << arg;
            continue;
        }
        const QString clean = CleanAbsolute(path);
        if (request.folder.isEmpty()) {
            if (info.isDir()) {
                request.folder = clean;
            } else {
                request.folder = QFileInfo(clean).path();
                request.photo = clean;
            }
            continue;
        }
        // The strip shows one folder: only further photos of the opened photo's folder
        // can be marked.
        const bool sameFolder = !request.photo.isEmpty() && !info.isDir() && QFileInfo(clean).path() == request.folder;
        // Example: "a/x.raw a/y.raw b/z.raw a/y.raw" lists a, opens x, marks y once and leaves out
        // b/z.raw. Repeats and the opened photo itself are dropped without a message.
        if (!sameFolder)
            request.leftOut << arg;
        else if (clean != request.photo && !request.marked.contains(clean))
            request.marked << clean;
    }
    return request;
}

void ShowMainFormWithCommandLine(TMainForm& form, const TCommandLineRequest& request) {
    // The window's first show lists the last session's folder; naming the wanted one
    // beforehand lists it straight away.
    if (!request.folder.isEmpty()) form.SetStartFolder(request.folder);
    form.show();

    if (!request.folder.isEmpty())
        form.ListFolder(request.folder, request.photo, request.marked);
    else
        form.UpdateControlsState();

    // Left-out paths go only to standard error, while the missing ones are gathered into a single
    // dialog.
    for (const QString& path : request.leftOut)
        std::cerr << "brisca: not in the listed folder, left out: " << path.toLocal8Bit().constData() << "\n";
    if (!request.missing.isEmpty())
        ShowTranslatedMessage(Tr("File or folder not found:") + "\r\n" + request.missing.join("\r\n"),
                              TMsgDlgType::mtError, QMessageBox::Ok);
}

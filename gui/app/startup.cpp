/*
 * Runs the program from its arguments to the event loop: information options are answered before
 * any window exists, unknown options end it with code 2, and a settings folder that cannot be made
 * ends it with code 1. Translations are loaded before the folder check so that its error message
 * appears in the chosen language, and the main window is shown before the update check starts.
 */
#include "gui/app/startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QSettings>
#include <iostream>

#include "gui/app/commandline.h"
#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "gui/app/resources.h"
#include "gui/app/style.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/qttranslations.h"
#include "engine/base/memorypolicy.h"
#include "engine/i18n/translation.h"
#include "gui/update/startupcheck.h"

QString ProgramDataFolder(const QString& programFolder) {
    // For example, a build folder that holds transl.dt is used as it is, without looking at the
    // installed path.
    if (QFileInfo::exists(programFolder + "/transl.dt")) return programFolder;
    const QString installed = QDir::cleanPath(programFolder + "/" + BRISCA_DATA_FROM_BIN);
    if (QFileInfo::exists(installed + "/transl.dt")) return installed;
    return programFolder;
}

void LoadProgramTranslations() {
    std::string code = SystemLanguageCode(QLocale::system().name().toStdString());
    // A language stored in the settings overrides the system's; an empty stored value keeps the
    // system's.
    if (QFileInfo::exists(SettingsFilePath())) {
        const QString stored = OpenSettings()->value("CurrentLanguage").toString();
        if (!stored.isEmpty()) code = stored.toStdString();
    }
    LoadTranslations(ProgramDataFolder(QCoreApplication::applicationDirPath()).toStdString(), code);
    ApplyQtTranslations();
}

bool PrepareSettingsFolder() {
    const QString folder = SettingsFolder();
    bool ok = false;
    try {
        ok = ForceFolder(folder, true);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        ShowPlainMessage(QMessageBox::NoIcon, QString::fromStdString(Translate("Unable to create directory:")) + "\r\n" + folder);
    return ok;
}

int RunBrisca(int argc, char* argv[]) {
    IEReturnLargeBlocksToSystem();
    // Information options write to standard output and return their exit code before the
    // application object is created.
    if (const std::optional<int> code = HandleInformationOptions(argc, argv, std::cout)) return *code;

    QApplication app(argc, argv);
    // The first argument, the program path, is skipped.
    const TCommandLineRequest request = ReadCommandLine(QCoreApplication::arguments().mid(1));
    if (!request.unknownOptions.isEmpty()) {
        std::cerr << "brisca: unknown option " << request.unknownOptions.first().toLocal8Bit().constData()
                  << "\nRun \"brisca --help\" for the options.\n";
        return 2;
    }
    InitBriscaResources();
    ApplyPhotoEditorStyle(app);
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setOrganizationName(kApplicationTitle);
    QApplication::setApplicationDisplayName(kApplicationTitle);
    // The installed icon when the desktop's theme has it, else the built-in logo.
    QApplication::setWindowIcon(QIcon::fromTheme(BRISCA_APP_ID, QIcon(":/icons/logo.svg")));
    // Lets the desktop (Wayland in particular) match the windows to the menu entry.
    QGuiApplication::setDesktopFileName(BRISCA_APP_ID);

    LoadProgramTranslations();
    if (!PrepareSettingsFolder()) return 1;

    // Lives on this stack frame, so it stays alive until the event loop returns.
    TMainForm mainForm;
    ShowMainFormWithCommandLine(mainForm, request);
    // The version check answers while the window is already in use.
    StartStartupUpdateCheck(mainForm);
    return QApplication::exec();
}

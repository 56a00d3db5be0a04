#include "app/startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QSettings>

#include "app/folders.h"
#include "app/mainform.h"
#include "app/resources.h"
#include "app/style.h"
#include "i18n/messages.h"
#include "i18n/translation.h"
#include "update/newversion.h"

void LoadProgramTranslations() {
    std::string code = SystemLanguageCode(QLocale::system().name().toStdString());
    if (QFileInfo::exists(SettingsFilePath())) {
        const QString stored = OpenSettings()->value("CurrentLanguage").toString();
        if (!stored.isEmpty()) code = stored.toStdString();
    }
    LoadTranslations(QCoreApplication::applicationDirPath().toStdString(), code);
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
    QApplication app(argc, argv);
    InitBriscaResources();
    ApplyPhotoEditorStyle(app);
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setOrganizationName(kApplicationTitle);
    QApplication::setApplicationDisplayName(kApplicationTitle);
    QApplication::setWindowIcon(QIcon(":/icons/logo.svg"));

    LoadProgramTranslations();
    if (!PrepareSettingsFolder()) return 1;

    if (CheckForNewVersion()) {
        int tag = 1;
        {
            TfrmNewVersion form;
            form.exec();
            tag = form.Tag();
        }
        if (tag == 0) return 0;
    }

    TMainForm mainForm;
    mainForm.show();
    return QApplication::exec();
}

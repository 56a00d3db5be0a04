/*
 * Locates the program's settings, documents, palette and sidecar folders and opens the INI
 * settings file. Stored values are applied only when present and valid. It also creates folders
 * and removes ImageMagick's leftover temporary files.
 */
#include "gui/app/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "engine/base/userfolders.h"

QString SettingsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" + kApplicationTitle;
}

// The documents folders come from the engine, which brisca-cli uses as well: both must
// find the same sidecars.
QString DocumentsFolder() { return QString::fromStdString(ProgramDocumentsFolder()); }
QString PaletteFolder() { return DocumentsFolder() + "/colors"; }
QString SidecarFolder() { return QString::fromStdString(DefaultSidecarFolder()); }

bool ForceFolder(const QString& path, bool withParents) {
    // An existing folder counts as success, and without parents a missing parent folder makes
    // mkdir fail.
    if (QFileInfo(path).isDir()) return true;
    QDir dir;
    return withParents ? dir.mkpath(path) : dir.mkdir(path);
}

QString SettingsFilePath() { return SettingsFolder() + "/" + kApplicationTitle + ".ini"; }

std::unique_ptr<QSettings> OpenSettings() {
    return std::make_unique<QSettings>(SettingsFilePath(), QSettings::IniFormat);
}

void IfIntSetting(QSettings& settings, const char* name, const std::function<void(int)>& apply) {
    if (!settings.contains(name)) return;
    bool ok = false;
    const int v = settings.value(name).toInt(&ok);
    // A stored value that does not convert to an int is skipped, leaving apply uncalled.
    if (ok) apply(v);
}

void IfStringSetting(QSettings& settings, const char* name, const std::function<void(const QString&)>& apply) {
    if (settings.contains(name)) apply(settings.value(name).toString());
}

void DeleteTempMagickFiles() {
    try {
        QDir temp(QDir::tempPath());
        // Hidden and system entries are included, and a file that cannot be removed is passed
        // over.
        for (const QFileInfo& info : temp.entryInfoList({"magick-*"}, QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(info.absoluteFilePath());
    } catch (...) {
    }
}

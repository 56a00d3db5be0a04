#include "gui/app/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString SettingsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" + kApplicationTitle;
}

QString DocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/" + kApplicationTitle;
}

QString PaletteFolder() { return DocumentsFolder() + "/colors"; }
QString SidecarFolder() { return DocumentsFolder() + "/ZOV"; }

bool ForceFolder(const QString& path, bool withParents) {
    if (QFileInfo(path).isDir()) return true;
    QDir dir;
    return withParents ? dir.mkpath(path) : dir.mkdir(path);
}

QString SettingsFilePath() { return SettingsFolder() + "/" + kApplicationTitle + ".ini"; }

std::unique_ptr<QSettings> OpenSettings() {
    return std::make_unique<QSettings>(SettingsFilePath(), QSettings::IniFormat);
}

void DeleteTempMagickFiles() {
    try {
        QDir temp(QDir::tempPath());
        for (const QFileInfo& info : temp.entryInfoList({"magick-*"}, QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(info.absoluteFilePath());
    } catch (...) {
    }
}

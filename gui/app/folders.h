#pragma once
// The program's per-user folders and its settings file.
#include <QString>
#include <functional>
#include <memory>

class QSettings;

inline const QString kApplicationTitle = QStringLiteral("Brisca");

// $XDG_CONFIG_HOME/Brisca: the settings file and "formatparams.dt".
QString SettingsFolder();
// The user's documents folder + "/Brisca", its "colors" (palettes) and "ZOV" (sidecars).
QString DocumentsFolder();
QString PaletteFolder();
QString SidecarFolder();

// Makes sure a folder exists; false when it neither exists nor can be made.
// The settings and documents folders are made with their parents, since a fresh
// Linux account may lack ~/.config or ~/Documents.
bool ForceFolder(const QString& path, bool withParents);

// The settings file (INI) in the settings folder; exists only once saved.
QString SettingsFilePath();
std::unique_ptr<QSettings> OpenSettings();
// Applies a stored integer when it is present and readable; a value of another type is
// skipped rather than stopping the window's creation.
void IfIntSetting(QSettings& settings, const char* name, const std::function<void(int)>& apply);
void IfStringSetting(QSettings& settings, const char* name, const std::function<void(const QString&)>& apply);

// Deletes the image library's temporary files ("magick-*") in the temporary folder,
// ignoring every failure.
void DeleteTempMagickFiles();

#pragma once
// The program body: style, title, translations, settings folder, windows, the update
// check beside them, event loop.
class QApplication;
class QString;

int RunBrisca(int argc, char* argv[]);

// The folder of the translation file: beside the executable (the build folder), else
// the installed data folder reached from the executable's bin/ (share/brisca).
// Without either, the executable's folder (the program then runs in English).
QString ProgramDataFolder(const QString& programFolder);

// Loads the translations for the language stored in the settings (else the
// system's), from the program's data folder.
void LoadProgramTranslations();

// Makes sure the settings folder exists; otherwise shows "Unable to create
// directory:" with the path and returns false (the program then ends).
bool PrepareSettingsFolder();

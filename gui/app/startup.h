#pragma once
// The program body: style, title, translations, settings folder, update check,
// windows, event loop.
class QApplication;

int RunBrisca(int argc, char* argv[]);

// Loads the translations for the language stored in the settings (else the
// system's), from the folder of the executable.
void LoadProgramTranslations();

// Makes sure the settings folder exists; otherwise shows "Unable to create
// directory:" with the path and returns false (the program then ends).
bool PrepareSettingsFolder();

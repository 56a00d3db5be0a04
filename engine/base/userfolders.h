#pragma once
// The user's folders the desktop program and the command line share, without Qt, so
// that both find the same sidecars.
#include <string>

// The user's documents folder: XDG_DOCUMENTS_DIR from the user-dirs.dirs file in
// $XDG_CONFIG_HOME (default ~/.config), else $HOME/Documents. An entry that names the
// home folder itself is how a desktop says "no documents folder": it counts as none.
std::string UserDocumentsFolder();

// The program's folder in the documents folder (palettes and sidecars live below it).
std::string ProgramDocumentsFolder();

// Where the adjustment and RAW sidecars are kept when no other folder is given.
std::string DefaultSidecarFolder();

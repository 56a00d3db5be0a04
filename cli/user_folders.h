#pragma once
// The desktop program's folders as the command line finds them, without Qt.
#include <string>

// The user's documents folder: XDG_DOCUMENTS_DIR as `xdg-user-dir DOCUMENTS` reports it,
// else $HOME/Documents (where the desktop program looks when none is configured).
std::string UserDocumentsFolder();

// The desktop program's sidecar folder: the documents folder + "/Brisca/ZOV".
std::string DefaultSidecarFolder();

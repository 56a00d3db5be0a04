#pragma once
// Qt's own texts (file and folder pickers, input boxes, print dialogs, the standard
// buttons) in the program's current language, from the Qt translations installed
// with the system.
#include <QString>

// Replaces the installed Qt translation with the one for the current language of the
// translation store. English, and a language without an installed Qt translation,
// leave Qt's own English. Returns whether a translation is now installed.
bool ApplyQtTranslations();

// The Qt translation file's language for one of the program's language codes
// ("de" -> "de", "cn" -> "zh_CN", "jp" -> "ja", "kr" -> "ko").
QString QtTranslationLanguage(const QString& code);

#pragma once
// The engine's display format (decimal separator, date-time form) for a Qt locale:
// the window shows numbers and times in the user's own format.
#include <QLocale>

#include "engine/i18n/displayformat.h"

// The locale's decimal separator, and its short date (with the full year) followed by
// its time with seconds, in local time: "13.12.2026 11:49:22", "12/13/2026 11:49:22 AM";
// the neutral "2026-12-13 11:49:22" for the C locale.
TIEDisplayFormat LocaleDisplayFormat(const QLocale& locale = QLocale());

#include "gui/i18n/localeformat.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// The locale's short date with the year written in full: a file's time is read back
// over decades, and "26" is ambiguous.
QString DateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains("yyyy")) format.replace(QRegularExpression("y+"), "yyyy");
    return format;
}

// The locale's long time without the time zone: hours, minutes and seconds.
QString TimeFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression("\\s*t+\\s*$"));
    format.remove(QRegularExpression("^\\s*t+\\s*"));
    return format.trimmed();
}

}  // namespace

TIEDisplayFormat LocaleDisplayFormat(const QLocale& locale) {
    TIEDisplayFormat format;
    format.decimalSeparator = locale.decimalPoint().toStdString();
    // The C locale (LANG=C, POSIX) states no preference: the neutral form, as the
    // command line writes it.
    if (locale.language() == QLocale::C) return format;
    const QString pattern = DateFormat(locale) + " " + TimeFormat(locale);
    format.dateTime = [locale, pattern](int64_t seconds) {
        return locale.toString(QDateTime::fromSecsSinceEpoch(seconds), pattern).toStdString();
    };
    return format;
}

/*
 * Converts between the adjustment panel's edit texts and numbers. Integers are plain decimal;
 * gamma and angles use the user's locale without group separators. Text that does not parse gives
 * a fallback value.
 */
#include "gui/panel/editnumbers.h"

#include <QLocale>
#include <cmath>

namespace {

// The user's locale, reading and writing numbers without group separators, so that
// "1,5" is never taken for fifteen in English.
QLocale NumberLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

}  // namespace

int ReadEditInteger(const QString& text, int fallback) {
    bool ok = false;
    // Text that is out of the int range or not a number fails, and so gives the fallback.
    const int value = text.toInt(&ok, 10);
    return ok ? value : fallback;
}

QString GammaText(double gamma) { return NumberLocale().toString(gamma, 'g', QLocale::FloatingPointShortest); }

double ReadGammaText(const QString& text) {
    bool ok = false;
    const double value = NumberLocale().toDouble(text, &ok);
    return ok && std::isfinite(value) ? value : 1.0;
}

double ReadAngleText(const QString& text) {
    const QLocale locale = NumberLocale();
    bool ok = false;
    double value = locale.toDouble(text, &ok);
    if (ok) return std::isfinite(value) ? value : 0.0;
    // Example: in a locale whose decimal point is ",", "2.5" fails, becomes "2,5" and reads 2.5;
    // in English "2,5" is rejected and becomes "2.5".
    QString other = text;
    const qsizetype comma = other.indexOf(',');
    const qsizetype dot = other.indexOf('.');
    if (comma >= 0)
        other[comma] = '.';
    else if (dot >= 0)
        other[dot] = ',';
    else
        return 0.0;
    value = locale.toDouble(other, &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString AngleText(double angle) {
    QString text = NumberLocale().toString(angle, 'f', 1);
    const QString zeroTail = NumberLocale().decimalPoint() + "0";
    // 3.0 formats as "3.0" and ends as "3"; -0.04 formats as "-0.0", loses its tail and ends as
    // "0".
    if (text.endsWith(zeroTail)) text.chop(zeroTail.size());
    if (text == "-0") text = "0";
    return text;
}

bool ShowsInteger(const QString& text, int value) { return text == QString::number(value); }

bool ShowsAngle(const QString& text, double angle) {
    return text == AngleText(angle) || (angle == 0 && (text == "0.0" || text == "0,0"));
}

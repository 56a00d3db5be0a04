/*
 * Applies a TIEDisplayFormat to text: swapping the decimal separator and writing a moment as
 * date-time text, each falling back to the neutral form when the format supplies nothing.
 */
#include "engine/i18n/displayformat.h"

#include <ctime>

std::string IEWithDecimalSeparator(std::string number, const TIEDisplayFormat& format) {
    const size_t dot = number.find('.');
    // Only the first "." is replaced: "2.8" with "," gives "2,8".
    if (dot != std::string::npos && format.decimalSeparator != ".") number.replace(dot, 1, format.decimalSeparator);
    return number;
}

std::string IEDateTimeText(int64_t secondsSinceEpoch, const TIEDisplayFormat& format) {
    if (format.dateTime) return format.dateTime(secondsSinceEpoch);
    const time_t t = time_t(secondsSinceEpoch);
    std::tm tm{};
    // localtime_r converts in the process's local time zone.
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

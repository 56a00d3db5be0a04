#pragma once
// How numbers and times are written for the user to read: the decimal separator and
// the date-time form of the user's locale. The engine knows no locale; the window
// fills this from its own, and the default is the neutral form the command line
// prints ("2.8", "2026-12-13 11:49:22").
#include <cstdint>
#include <functional>
#include <string>

struct TIEDisplayFormat {
    std::string decimalSeparator = ".";
    // A moment (seconds since 1970 UTC) in local time; empty: "YYYY-MM-DD hh:mm:ss".
    std::function<std::string(int64_t secondsSinceEpoch)> dateTime;
};

// A number written with "." (as std::to_chars writes it) with the format's separator.
std::string IEWithDecimalSeparator(std::string number, const TIEDisplayFormat& format);
// The moment in the format's date-time form.
std::string IEDateTimeText(int64_t secondsSinceEpoch, const TIEDisplayFormat& format);

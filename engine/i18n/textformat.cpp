/*
 * Substitutes arguments into a translated text in one left-to-right pass, never reading past the
 * end of the format.
 */
#include "engine/i18n/textformat.h"

std::string FormatText(const std::string& format, std::initializer_list<std::string> args) {
    std::string out;
    out.reserve(format.size());
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // A "%" at the very end has no following character and is copied as it stands.
        if (format[i] == '%' && i + 1 < format.size()) {
            char c = format[i + 1];
            if (c == '%') {
                out += '%';
                ++i;
                continue;
            }
            // With {"3"}, "%s of %s" gives "3 of %s".
            if (c == 's' && next != args.end()) {
                out += *next++;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

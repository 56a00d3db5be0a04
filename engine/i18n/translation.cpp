/*
 * Loads the table of every language's texts and answers lookups against it. Both loaders clear the
 * table, record the preferred code and reset to English before Parse. A parse that throws midway
 * therefore keeps the columns read so far with English current. Parse picks the current index by
 * matching the language codes, and SetCurrentLanguage only moves that index. The program shares
 * one store through Translations(), a function-local static.
 */
#include "engine/i18n/translation.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "engine/base/ieexception.h"
#include "engine/base/textlines.h"

namespace {

int ParseCount(const std::string& line) {
    // Blanks at both ends are trimmed and a leading "+" is accepted, but any other text throws: "
    // 12 " gives 12, while "12a" or "" throw.
    std::string_view s = line;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size())
        throw EIEException("'" + line + "' is not a valid integer value");
    return value;
}

bool SameCodeIgnoringCase(std::string_view a, std::string_view b) {
    // The four-iterator std::equal requires equal lengths, and only ASCII letters are folded: "DE"
    // matches "de".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

void TTranslationStore::LoadTranslations(const std::string& folder, const std::string& preferredCode) {
    fColumns.clear();
    fCodes.clear();
    fCurrentCode = preferredCode;
    fCurrentIndex = 0;
    try {
        const std::string path = folder + "/transl.dt";
        std::ifstream file(path, std::ios::binary);
        if (!file) throw EIEException("Cannot find translation file:" + path);
        // The whole file is read into memory and parsed in one piece.
        std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Parse(content);
    } catch (const std::exception&) {
        // The program then runs in English; a missing translation is not worth a message.
        fCurrentIndex = 0;
    }
}

void TTranslationStore::LoadFromText(std::string_view content, const std::string& preferredCode) {
    fColumns.clear();
    fCodes.clear();
    fCurrentCode = preferredCode;
    fCurrentIndex = 0;
    try {
        Parse(content);
    } catch (const std::exception&) {
        fCurrentIndex = 0;
    }
}

void TTranslationStore::Parse(std::string_view content) {
    // A UTF-8 byte order mark at the start is skipped so that it does not become part of the count
    // line.
    if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
    const std::vector<std::string> lines = IESplitLines(content);
    // Empty content and a count of zero or less throw, and the loaders' catch then leaves English
    // current.
    if (lines.empty()) throw EIEException("List index out of bounds (0)");
    const int n = ParseCount(lines[0]);
    if (n <= 0) throw EIEException("Division by zero");
    // Only whole rows count: with 2 languages and 7 lines after the count, the table holds 3 rows
    // and the seventh line is ignored.
    const size_t rows = (lines.size() - 1) / size_t(n);
    fColumns.assign(size_t(n), {});
    for (int k = 0; k < n; ++k) {
        std::vector<std::string>& column = fColumns[size_t(k)];
        column.reserve(rows);
        for (size_t r = 0; r < rows; ++r) column.push_back(lines[1 + r * size_t(n) + size_t(k)]);
        // The code is row 1 of the column. If that line is missing, the throw leaves this column
        // filled but without a code, so LanguageCount counts only the languages whose codes were
        // read.
        const size_t codeLine = 1 + size_t(n) + size_t(k);
        if (codeLine >= lines.size()) throw EIEException("List index out of bounds");
        fCodes.push_back(lines[codeLine]);
    }
    // The first matching code wins; no match leaves index 0, English.
    for (size_t i = 0; i < fCodes.size(); ++i) {
        if (SameCodeIgnoringCase(fCodes[i], fCurrentCode)) {
            fCurrentIndex = int(i);
            break;
        }
    }
}

std::string TTranslationStore::Translate(const std::string& text) const {
    // Index 0 is column 0 itself, so English returns the text unchanged.
    if (fCurrentIndex <= 0 || size_t(fCurrentIndex) >= fColumns.size()) return text;
    const std::vector<std::string>& english = fColumns[0];
    const std::vector<std::string>& current = fColumns[size_t(fCurrentIndex)];
    // A linear search of column 0, where the first row holding the key wins.
    for (size_t r = 0; r < english.size(); ++r) {
        if (english[r] == text) {
            if (r < current.size() && !current[r].empty()) return current[r];
            return text;
        }
    }
    return text;
}

std::string TTranslationStore::LanguageName(int index) const {
    // Row 0 holds each language's own name.
    if (index < 0 || size_t(index) >= fColumns.size() || fColumns[size_t(index)].empty()) return {};
    return fColumns[size_t(index)][0];
}

std::string TTranslationStore::LanguageCode(int index) const {
    if (index < 0 || size_t(index) >= fCodes.size()) return {};
    return fCodes[size_t(index)];
}

void TTranslationStore::SetCurrentLanguage(int index) {
    // Out-of-range indexes are ignored and leave the current language as it was.
    if (index < 0 || index >= LanguageCount()) return;
    fCurrentIndex = index;
    fCurrentCode = fCodes[size_t(index)];
}

TTranslationStore& Translations() {
    static TTranslationStore store;
    return store;
}

std::string Translate(const std::string& text) { return Translations().Translate(text); }

void LoadTranslations(const std::string& folder, const std::string& preferredCode) {
    Translations().LoadTranslations(folder, preferredCode);
}

std::string SystemLanguageCode(std::string_view iso639) {
    static constexpr std::pair<std::string_view, std::string_view> kCodes[] = {
        {"ar", "ar"}, {"zh", "cn"}, {"cs", "cs"}, {"da", "da"}, {"de", "de"}, {"el", "el"},
        {"es", "es"}, {"fr", "fr"}, {"hu", "hu"}, {"it", "it"}, {"ja", "jp"}, {"ko", "kr"},
        {"nl", "nl"}, {"pl", "pl"}, {"pt", "pt"}, {"ru", "ru"}, {"sv", "sv"}, {"tr", "tr"},
    };
    // Everything from the first "_", "-", "." or "@" is dropped, and the rest is lowered:
    // "ZH_CN.UTF-8" gives "zh" and then "cn".
    std::string lang(iso639.substr(0, iso639.find_first_of("_-.@")));
    for (char& c : lang)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    for (const auto& [iso, code] : kCodes)
        if (lang == iso) return std::string(code);
    // An empty or unlisted code gives "en".
    return "en";
}

// Every text the window passes to Tr()/Translate() has a row in transl.dt and in the
// translators' template ~transl.dt, with every language filled in and the same
// placeholders as the English text.
//
// The texts are collected from the window's sources: the string literals handed to
// Tr/Translate (adjacent literals joined, escapes decoded, across lines), and those
// handed to the few helpers that translate their argument. A call whose argument is
// not a literal must be listed in kKeySources below, which says where its keys come
// from (a table in the same file, or the engine); an unlisted one fails the test, so
// a new text cannot slip past untranslated.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/textlines.h"
#include "engine/effects/effectfields.h"
#include "engine/imageio/loaderror.h"
#include "engine/imageio/readableformats.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSourceRoot = BRISCA_SOURCE_ROOT;

// ---- a small C++ tokenizer: identifiers, string literals (decoded), punctuation.
struct TToken {
    enum Kind { Identifier, Literal, Punct } kind;
    std::string text;  // identifier, decoded literal, or the punctuation character
    int line;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<TToken> Tokenize(const std::string& s) {
    std::vector<TToken> out;
    int line = 1;
    auto isIdent = [](char c) { return std::isalnum((unsigned char)c) || c == '_'; };
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\n') { ++line; ++i; continue; }
        if (std::isspace((unsigned char)c)) { ++i; continue; }
        if (s.compare(i, 2, "//") == 0) { while (i < s.size() && s[i] != '\n') ++i; continue; }
        if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? s.size() : end + 2;
            line += int(std::count(s.begin() + long(i), s.begin() + long(stop), '\n'));
            i = stop;
            continue;
        }
        if (c == '#') {  // preprocessor lines (includes hold "..." that are no texts)
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            const int at = line;
            std::string value;
            for (++i; i < s.size() && s[i] != c; ++i) {
                if (s[i] == '\\' && i + 1 < s.size()) {
                    const char e = s[++i];
                    switch (e) {
                        case 'n': value += '\n'; break;
                        case 'r': value += '\r'; break;
                        case 't': value += '\t'; break;
                        default: value += e;  // \" \\ \'
                    }
                } else {
                    value += s[i];
                }
            }
            ++i;
            if (c == '"') out.push_back({TToken::Literal, value, at});
            else out.push_back({TToken::Punct, "'", at});
            continue;
        }
        if (isIdent(c)) {
            size_t j = i;
            while (j < s.size() && isIdent(s[j])) ++j;
            out.push_back({TToken::Identifier, s.substr(i, j - i), line});
            i = j;
            continue;
        }
        out.push_back({TToken::Punct, std::string(1, c), line});
        ++i;
    }
    return out;
}

bool IsOpen(const TToken& t) { return t.kind == TToken::Punct && (t.text == "(" || t.text == "{" || t.text == "["); }
bool IsClose(const TToken& t) { return t.kind == TToken::Punct && (t.text == ")" || t.text == "}" || t.text == "]"); }

// The top-level comma-separated elements of the bracketed list opening at `open`:
// half-open token ranges. `end` receives the index of the closing bracket.
std::vector<std::pair<size_t, size_t>> Elements(const std::vector<TToken>& t, size_t open, size_t* end = nullptr) {
    std::vector<std::pair<size_t, size_t>> elements;
    int depth = 0;
    size_t start = open + 1;
    for (size_t i = open; i < t.size(); ++i) {
        if (IsOpen(t[i])) ++depth;
        else if (IsClose(t[i]) && --depth == 0) {
            if (i > start) elements.push_back({start, i});
            if (end) *end = i;
            break;
        } else if (depth == 1 && t[i].kind == TToken::Punct && t[i].text == ",") {
            elements.push_back({start, i});
            start = i + 1;
        }
    }
    return elements;
}

// The text of an element made only of adjacent literals, or nothing.
std::optional<std::string> LiteralOf(const std::vector<TToken>& t, std::pair<size_t, size_t> e) {
    std::string value;
    for (size_t i = e.first; i < e.second; ++i) {
        if (t[i].kind != TToken::Literal) return std::nullopt;
        value += t[i].text;
    }
    return value;
}

std::string Spelled(const std::vector<TToken>& t, std::pair<size_t, size_t> e) {
    std::string s;
    for (size_t i = e.first; i < e.second; ++i) {
        if (i > e.first && t[i].kind == TToken::Identifier && t[i - 1].kind == TToken::Identifier) s += ' ';
        s += t[i].text;
    }
    return s;
}

struct TKey {
    std::string text;
    std::string where;  // file:line
};

// ---- where the keys of a non-literal argument come from.
struct TKeySource {
    const char* file;      // relative to the source root
    const char* argument;  // the argument as written, with spaces only between words
    // The named tables of the same file whose rows hold the keys, with the element of
    // each row that is the key (-1: the row is the key); or keys the engine provides.
    std::vector<std::pair<const char*, int>> tables;
    std::function<std::vector<std::string>()> runtime;
};

std::vector<std::string> FieldCaptions() {
    std::vector<std::string> keys;
    for (const auto& f : iefields::Fields())
        if (f.control && !f.caption.empty()) keys.emplace_back(f.caption);
    return keys;
}
std::vector<std::string> FirstFilterName() { return {IEReadableFormats().front().name}; }

const TKeySource kKeySources[] = {
    // Helpers that translate their argument: their call sites are scanned (kHelpers).
    {"gui/export/exportmarked.cpp", "text", {}, {}},
    {"gui/export/adjustmentsbackup.cpp", "text", {}, {}},
    {"gui/update/newversion.cpp", "text", {}, {}},
    {"gui/photo/photomessages.h", "key", {}, {}},
    {"gui/export/formatoptionsdialog.cpp", "caption", {}, {}},
    {"gui/export/formatoptionsdialog.cpp", "item", {}, {}},
    {"gui/i18n/tr.cpp", "key", {}, {}},
    // Tables of keys.
    {"gui/export/formatoptionsdialog.cpp", "format->title", {{"kDialogs", 2}}, {}},
    // Of the paper sizes only the first, the image's own size, has a name to translate.
    {"gui/export/formatoptionsdialog.cpp", "s.name", {}, [] { return std::vector<std::string>{"Image size"}; }},
    {"gui/app/mainform_translate.cpp", "key", {{"plain", 1}}, {}},
    {"gui/app/viewcommands.cpp", "key", {{"plain", 1}, {"dotted", 1}}, {}},
    {"gui/i18n/messages.cpp", "caption", {{"captions", 1}}, {}},
    {"gui/inspect/formrgbchannels.cpp", "kCMYKItems[i]", {{"kCMYKItems", -1}}, {}},
    {"gui/inspect/formrgbchannels.cpp", "kHSVItems[i]", {{"kHSVItems", -1}}, {}},
    {"gui/inspect/frmhistogram.cpp", "texts[i]", {{"kChannelTexts", -1}, {"kStyleTexts", -1}}, {}},
    {"gui/panel/adjustmentpanel_controls.cpp", "key", {{"panels", 1}, {"labels", 1}}, {}},
    {"gui/panel/adjustmentpanel_controls.cpp", "std::string(key).c_str()", {}, FieldCaptions},
    {"gui/photo/pastedialog.cpp", "caption", {{"kinds", 0}}, {}},
    {"gui/panel/rawpanel.cpp", "key", {{"labels", 1}, {"checks", 1}}, {}},
    {"gui/panel/rawpanel.cpp", "engines[i]", {{"engines", -1}}, {}},
    // The folder tree's places: only Home has a caption of its own to translate.
    {"gui/widgets/foldertree.cpp", "key", {}, [] { return std::vector<std::string>{"Home"}; }},
    {"gui/widgets/foldertree.cpp", "fKeys.value(place.get())", {}, [] { return std::vector<std::string>{"Home"}; }},
    // Keys from the engine.
    {"gui/browse/browser.cpp", "name", {}, FirstFilterName},
    {"gui/browse/browser.cpp", "QString::fromStdString(IEReadableFormats().front().name)", {}, FirstFilterName},
    {"gui/photo/openphoto.cpp", "IECameraRawEngine()==ieenWIC?kImageNotLoadedWIC:kImageNotLoaded", {},
     [] { return std::vector<std::string>{kImageNotLoaded, kImageNotLoadedWIC}; }},
};

// Functions that translate one of their arguments (index from 0), in the files that
// define them.
struct THelper {
    const char* file;
    const char* name;
    int argument;
};
const THelper kHelpers[] = {
    {"gui/export/exportmarked.cpp", "Format", 0},       {"gui/export/adjustmentsbackup.cpp", "Format", 0},
    {"gui/update/newversion.cpp", "Formatted", 0},      {"gui/export/formatoptionsdialog.cpp", "Check", 2},
    {"gui/export/formatoptionsdialog.cpp", "Choice", 2}, {"", "RebuildList", 1},
    {"gui/photo/openphoto_saves.cpp", "Formatted", 0},
};

// The keys of a named table `name[] = { rows }` (or `name[] = { ... }` of plain literals).
void TableKeys(const std::vector<TToken>& t, const std::string& file, const char* name, int column,
               std::vector<TKey>& keys, std::vector<std::string>& problems) {
    bool found = false;
    for (size_t i = 0; i + 3 < t.size(); ++i) {
        if (t[i].kind != TToken::Identifier || t[i].text != name || t[i + 1].text != "[") continue;
        size_t j = i + 1;
        while (j < t.size() && t[j].text != "=" && t[j].text != ";") ++j;
        if (j + 1 >= t.size() || t[j].text != "=" || t[j + 1].text != "{") continue;
        found = true;
        for (const auto& row : Elements(t, j + 1)) {
            std::optional<std::string> key;
            if (column < 0) {
                key = LiteralOf(t, row);
            } else if (t[row.first].text == "{") {
                const auto cells = Elements(t, row.first);
                if (size_t(column) < cells.size()) key = LiteralOf(t, cells[size_t(column)]);
            }
            if (key) keys.push_back({*key, file + ":" + std::to_string(t[row.first].line)});
            else problems.push_back(file + ":" + std::to_string(t[row.first].line) + ": a row of " + name +
                                    " whose key is not a literal");
        }
    }
    if (!found) problems.push_back(file + ": no table " + name + " (named in kKeySources)");
}

struct TCollected {
    std::vector<TKey> keys;
    std::vector<std::string> problems;
};

TCollected CollectKeys() {
    TCollected c;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(kSourceRoot / "gui"))
        if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".h")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::set<const TKeySource*> used;
    for (const fs::path& path : files) {
        const std::string file = fs::relative(path, kSourceRoot).generic_string();
        if (file == "gui/i18n/tr.h") continue;  // where Tr itself is defined
        const std::vector<TToken> t = Tokenize(ReadFile(path));
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (t[i].kind != TToken::Identifier || t[i + 1].text != "(") continue;
            if (i > 0 && (t[i - 1].text == "." || t[i - 1].text == ">")) continue;  // a member of that name
            int argument = -1;
            if (t[i].text == "Tr" || t[i].text == "Translate") argument = 0;
            for (const THelper& h : kHelpers)
                if (t[i].text == h.name && (*h.file == 0 || file == h.file)) argument = h.argument;
            if (argument < 0) continue;
            const auto args = Elements(t, i + 1);
            if (size_t(argument) >= args.size()) continue;  // a declaration without arguments
            const auto arg = args[size_t(argument)];
            const std::string where = file + ":" + std::to_string(t[i].line);
            // A braced list of keys, or one key.
            std::vector<std::pair<size_t, size_t>> parts{arg};
            if (t[arg.first].text == "{") parts = Elements(t, arg.first);
            for (const auto& part : parts) {
                if (auto key = LiteralOf(t, part)) {
                    c.keys.push_back({*key, where});
                    continue;
                }
                const std::string spelled = Spelled(t, part);
                // A definition of the helper itself ("const char* text").
                if (spelled.starts_with("const ") || spelled.starts_with("std::initializer_list<")) continue;
                const TKeySource* source = nullptr;
                for (const TKeySource& s : kKeySources)
                    if (file == s.file && spelled == s.argument) source = &s;
                if (!source) {
                    c.problems.push_back(where + ": " + t[i].text + "(" + spelled +
                                         ") is not a literal; list where its keys come from in kKeySources");
                    continue;
                }
                if (!used.insert(source).second) continue;
                for (const auto& [table, column] : source->tables) TableKeys(t, file, table, column, c.keys, c.problems);
                if (source->runtime)
                    for (const std::string& key : source->runtime()) c.keys.push_back({key, where});
            }
        }
    }
    for (const TKeySource& s : kKeySources)
        if (!used.count(&s))
            c.problems.push_back(std::string(s.file) + ": kKeySources lists \"" + s.argument + "\", which is no longer used");
    return c;
}

// ---- the translation files: rows of N lines after the count line.
struct TTable {
    int languages = 0;
    std::vector<std::vector<std::string>> rows;
};

TTable ReadTable(const fs::path& path) {
    std::string content = ReadFile(path);
    if (content.starts_with("\xEF\xBB\xBF")) content.erase(0, 3);
    const std::vector<std::string> lines = IESplitLines(content);
    TTable table;
    if (lines.empty()) return table;
    table.languages = std::stoi(lines[0]);
    for (size_t i = 1; i + size_t(table.languages) <= lines.size(); i += size_t(table.languages))
        table.rows.emplace_back(lines.begin() + long(i), lines.begin() + long(i + size_t(table.languages)));
    return table;
}

// The placeholders of a text in order ("%s", "%d").
std::string Placeholders(const std::string& text) {
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == 'd')) out += text.substr(i++, 2);
    return out;
}

}  // namespace

TEST(TranslationData, EveryWindowTextIsInBothFiles) {
    const TCollected collected = CollectKeys();
    ASSERT_GT(collected.keys.size(), 300u) << "the scan of gui/ found too few texts";
    for (const std::string& problem : collected.problems) ADD_FAILURE() << problem;

    const TTable translations = ReadTable(kSourceRoot / "data/transl.dt");
    const TTable templ = ReadTable(kSourceRoot / "data/~transl.dt");
    ASSERT_EQ(translations.languages, 4);
    ASSERT_EQ(templ.languages, translations.languages + 1);
    std::map<std::string, const std::vector<std::string>*> rows;
    for (const auto& row : translations.rows) rows[row[0]] = &row;
    std::set<std::string> inTemplate;
    for (const auto& row : templ.rows) inTemplate.insert(row[0]);

    std::set<std::string> reported;
    for (const TKey& key : collected.keys) {
        if (!reported.insert(key.text).second) continue;
        const auto row = rows.find(key.text);
        if (row == rows.end()) {
            ADD_FAILURE() << key.where << ": \"" << key.text << "\" is not in transl.dt";
        } else {
            for (int k = 1; k < translations.languages; ++k)
                if ((*row->second)[size_t(k)].empty())
                    ADD_FAILURE() << key.where << ": \"" << key.text << "\" has no " << translations.rows[1][size_t(k)]
                                  << " translation in transl.dt";
        }
        if (!inTemplate.count(key.text)) {
            ADD_FAILURE() << key.where << ": \"" << key.text << "\" is not in ~transl.dt";
        }
    }
}

TEST(TranslationData, FilesAgreeAndKeepPlaceholders) {
    const TTable translations = ReadTable(kSourceRoot / "data/transl.dt");
    const TTable templ = ReadTable(kSourceRoot / "data/~transl.dt");
    ASSERT_EQ(templ.languages, translations.languages + 1);
    // The template holds the same rows, each with its translations and an empty column
    // for the new language (rows 0 and 1 name it).
    ASSERT_EQ(templ.rows.size(), translations.rows.size());
    for (size_t r = 0; r < translations.rows.size(); ++r) {
        const auto& row = translations.rows[r];
        const auto& t = templ.rows[r];
        EXPECT_EQ(std::vector<std::string>(t.begin(), t.end() - 1), row) << "row " << r << " \"" << row[0] << "\"";
        if (r >= 2) {
            EXPECT_EQ(t.back(), "") << "row " << r;
        }
        // A translation keeps the English text's placeholders, in order.
        for (size_t k = 1; k < row.size(); ++k) {
            if (row[k].empty()) continue;
            EXPECT_EQ(Placeholders(row[k]), Placeholders(row[0]))
                << "\"" << row[0] << "\" in " << translations.rows[1][k] << ": \"" << row[k] << "\"";
        }
    }
    std::set<std::string> keys;
    for (const auto& row : translations.rows) EXPECT_TRUE(keys.insert(row[0]).second) << "twice: \"" << row[0] << "\"";
}

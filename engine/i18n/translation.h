#pragma once
// The translation store: every interface text in every language, loaded once at
// start-up from "transl.dt" beside the program. English is the source language: the
// English literals of the program are the keys, and Translate maps a key to the
// current language.
//
// File layout: line 0 holds N, the number of languages; the remaining lines form
// rows of N lines, the k-th line of a row being that row's text in language k.
// Row 0 holds the languages' own names, row 1 their codes ("en", "de", ...).
// An empty line outside column 0 means "no translation".
//
// Threading: GUI thread only; the table is read-only after loading apart from the
// current language.
#include <string>
#include <string_view>
#include <vector>

class TTranslationStore {
public:
    // Chooses the current language (preferredCode, compared without regard to case)
    // and fills the table from folder + "/transl.dt". Never throws: a missing or
    // malformed file leaves English current and keeps whatever was read.
    void LoadTranslations(const std::string& folder, const std::string& preferredCode);
    // Fills the table from file content (the same rules as the file).
    void LoadFromText(std::string_view content, const std::string& preferredCode);

    // The text in the current language; the text itself when the current language
    // is English, the key is unknown or its translation is empty.
    std::string Translate(const std::string& text) const;

    // Languages whose name and code were read, in file order.
    int LanguageCount() const { return int(fCodes.size()); }
    std::string LanguageName(int index) const;
    std::string LanguageCode(int index) const;

    int CurrentLanguageIndex() const { return fCurrentIndex; }
    const std::string& CurrentLanguageCode() const { return fCurrentCode; }
    // Makes language `index` current (its code becomes the current code).
    void SetCurrentLanguage(int index);

private:
    void Parse(std::string_view content);

    std::vector<std::vector<std::string>> fColumns;  // fColumns[k][r]
    std::vector<std::string> fCodes;
    std::string fCurrentCode;
    int fCurrentIndex = 0;
};

// The program's one store.
TTranslationStore& Translations();

// Shortcuts on the program's store.
std::string Translate(const std::string& text);
void LoadTranslations(const std::string& folder, const std::string& preferredCode);

// The language code for a system language given as an ISO 639-1 code ("de", "zh"):
// Chinese, Japanese and Korean use "cn", "jp" and "kr"; languages without a code of
// their own give "en".
std::string SystemLanguageCode(std::string_view iso639);

/*
 * Checks the translation store and text formatting. The store reads a language count, then one
 * name and one code per language, then rows of one string per language whose first entry is the
 * English key. It picks the current language by code and translates keys through it. Broken or
 * missing input leaves English at index 0. SystemLanguageCode maps locale strings to table codes,
 * and FormatText fills %s placeholders.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/i18n/textformat.h"
#include "engine/i18n/translation.h"

namespace {

// Three languages; the last two lines form no complete row and are ignored.
const char* kThreeLanguages =
    "\xEF\xBB\xBF" "3\r\n"
    "English\r\nDeutsch\r\nFran\xC3\xA7" "ais\r\n"
    "en\r\nde\r\nfr\r\n"
    "Open\r\n\xC3\x96" "ffnen\r\nOuvrir\r\n"
    "Intensity:\r\nIntensit\xC3\xA4t:\r\n\r\n"
    "Open\r\nSecond\r\nSecond\r\n"
    "Left\r\nLinks\r\n";

}  // namespace

TEST(TranslationStore, LayoutLookupAndCaseRules) {
    TTranslationStore store;
    // Rows are read three lines at a time, so while index 1 is current, Translate returns the
    // second entry of each row.
    store.LoadFromText(kThreeLanguages, "DE");  // code matched without regard to case
    ASSERT_EQ(store.CurrentLanguageIndex(), 1);
    // The code is kept as it was passed, upper case here; after SetCurrentLanguage it is the
    // table's own code.
    EXPECT_EQ(store.CurrentLanguageCode(), "DE");
    EXPECT_EQ(store.LanguageCount(), 3);
    EXPECT_EQ(store.LanguageName(2), "Fran\xC3\xA7" "ais");
    EXPECT_EQ(store.LanguageCode(2), "fr");

    EXPECT_EQ(store.Translate("Open"), "\xC3\x96" "ffnen");  // the first duplicate decides
    EXPECT_EQ(store.Translate("open"), "open");             // keys are case-sensitive
    EXPECT_EQ(store.Translate("Intensity"), "Intensity");   // the key includes its colon
    EXPECT_EQ(store.Translate("Left"), "Left");             // incomplete last row ignored

    store.SetCurrentLanguage(2);
    EXPECT_EQ(store.CurrentLanguageCode(), "fr");
    EXPECT_EQ(store.Translate("Intensity:"), "Intensity:");  // empty translation: English
    EXPECT_EQ(store.Translate("Open"), "Ouvrir");

    store.SetCurrentLanguage(0);
    EXPECT_EQ(store.Translate("Open"), "Open");
}

TEST(TranslationStore, BadFilesFallBackToEnglishSilently) {
    struct Case { const char* content; int languages; };
    // Whatever the header claims, each case ends on index 0 and translates a language name to
    // itself.
    for (const Case& c : {Case{"x\nEnglish\nen\n", 0},      // count line not a number
                          Case{"0\n", 0},                    // no languages
                          Case{"2\nEnglish\nDeutsch\nen\n", 1},  // second code missing
                          Case{"", 0}}) {
        TTranslationStore store;
        store.LoadFromText(c.content, "de");
        EXPECT_EQ(store.CurrentLanguageIndex(), 0) << c.content;
        EXPECT_EQ(store.LanguageCount(), c.languages) << c.content;
        EXPECT_EQ(store.Translate("Deutsch"), "Deutsch");
    }

    TTranslationStore missing;
    // A folder that does not exist gives no languages and no error.
    missing.LoadTranslations("/nonexistent-folder", "de");
    EXPECT_EQ(missing.CurrentLanguageIndex(), 0);
    EXPECT_EQ(missing.LanguageCount(), 0);
}

TEST(TranslationStore, LoadsTheFileBesideTheProgramAndUnknownCodesGiveEnglish) {
    const auto folder = std::filesystem::temp_directory_path() / "brisca_i18n_test";
    std::filesystem::create_directories(folder);
    // LoadTranslations reads transl.dt from the folder it is given; a second load with an unknown
    // code resets the index to 0.
    std::ofstream(folder / "transl.dt", std::ios::binary) << kThreeLanguages;
    TTranslationStore store;
    store.LoadTranslations(folder.string(), "fr");
    EXPECT_EQ(store.CurrentLanguageIndex(), 2);
    store.LoadTranslations(folder.string(), "xx");
    EXPECT_EQ(store.CurrentLanguageIndex(), 0);
    std::filesystem::remove_all(folder);
}

TEST(TranslationStore, SystemLanguageCodes) {
    struct Case { const char* system; const char* code; };
    // Some codes differ from the locale prefix (zh gives cn, ja gives jp, ko gives kr); region,
    // encoding suffix and case are dropped, and other locales, empty and C included, give en.
    for (const Case& c : {Case{"de_DE", "de"}, Case{"zh_CN", "cn"}, Case{"ja", "jp"}, Case{"ko_KR.UTF-8", "kr"},
                          Case{"PT-br", "pt"}, Case{"fi_FI", "en"}, Case{"", "en"}, Case{"C", "en"}})
        EXPECT_EQ(SystemLanguageCode(c.system), c.code) << c.system;
}

TEST(TextFormat, TranslationsWithOtherPlaceholdersStaySafe) {
    EXPECT_EQ(FormatText("The new version %s is available", {"2.5"}), "The new version 2.5 is available");
    // Each argument fills one %s in order; an unfilled %s, %d and %n stay as text, and %% becomes
    // a single %.
    EXPECT_EQ(FormatText("%s %s %d %n 100%%", {"a"}), "a %s %d %n 100%");
    EXPECT_EQ(FormatText("no placeholder", {"x"}), "no placeholder");
    EXPECT_EQ(FormatText("trailing %", {}), "trailing %");
}

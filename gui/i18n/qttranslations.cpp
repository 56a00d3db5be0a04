#include "gui/i18n/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "engine/i18n/translation.h"

QString QtTranslationLanguage(const QString& code) {
    const QString lower = code.toLower();
    if (lower == "cn") return "zh_CN";
    if (lower == "jp") return "ja";
    if (lower == "kr") return "ko";
    return lower;
}

bool ApplyQtTranslations() {
    // One translator at a time, owned here; removing it before the next one is loaded
    // keeps a switch back to English from leaving the old language behind.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString language = QtTranslationLanguage(QString::fromStdString(Translations().CurrentLanguageCode()));
    if (language.isEmpty() || language == "en") return false;
    auto translator = std::make_unique<QTranslator>();
    // qtbase_xx holds the widgets' and dialogs' texts; the "qt_xx" meta file would
    // also pull in modules the program does not use.
    if (!translator->load("qtbase_" + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

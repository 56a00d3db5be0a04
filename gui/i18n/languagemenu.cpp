/*
 * TLanguageMenu builds the View > Language submenu and its "Add Language..." item, both parented
 * to the window it serves. UpdateLanguageMenu fills the submenu from the translation store.
 * Choosing an item switches the store and Qt's translations and then emits LanguageChanged, which
 * leaves the window's own texts to whoever receives it. Retranslate renames only the submenu and
 * the add item.
 */
#include "gui/i18n/languagemenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include "engine/i18n/textformat.h"
#include "engine/i18n/translation.h"
#include "gui/app/folders.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/qttranslations.h"
#include "gui/i18n/tr.h"

TLanguageMenu::TLanguageMenu(QWidget* window) : QObject(window) {
    setObjectName("LanguageMenu");
    mnuLanguage = new QMenu("Language", window);
    mnuLanguage->setObjectName("mnuLanguage");
    // The submenu's own action: setting its text in Retranslate renames the submenu where it
    // appears in its parent menu.
    ActionLanguage0 = mnuLanguage->menuAction();
    ActionLanguage0->setObjectName("ActionLanguage0");
    ActionAddLanguage = new QAction("Add Language...", window);
    ActionAddLanguage->setObjectName("ActionAddLanguage");
    window->addAction(ActionAddLanguage);
    LanguageGroup = new QActionGroup(this);
    connect(ActionAddLanguage, &QAction::triggered, this, &TLanguageMenu::AddLanguageClick);
}

// Same rebuild as the main window's. The old items are deleted, since the menu's clear only
// detaches actions it does not own. Then comes one checkable item per language, with its index as
// data and the current one checked, and finally the add item after a separator.
void TLanguageMenu::UpdateLanguageMenu() {
    for (QAction* a : ActionList4) {
        LanguageGroup->removeAction(a);
        delete a;
    }
    ActionList4.clear();
    mnuLanguage->clear();
    const TTranslationStore& store = Translations();
    for (int k = 0; k < store.LanguageCount(); ++k) {
        auto* a = new QAction(QString::fromStdString(store.LanguageName(k)), this);
        a->setObjectName(QString("ActionLanguage_%1").arg(k));
        a->setData(k);
        a->setCheckable(true);
        a->setChecked(k == store.CurrentLanguageIndex());
        LanguageGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { LanguageMenuItemClick(a); });
        mnuLanguage->addAction(a);
        ActionList4 << a;
    }
    mnuLanguage->addSeparator();
    ActionAddLanguage->setText(Tr("Add Language..."));
    ActionAddLanguage->setData(10000);
    mnuLanguage->addAction(ActionAddLanguage);
}

// The store changes before ApplyQtTranslations, which reads its current code, so receivers of
// LanguageChanged see the new language.
void TLanguageMenu::LanguageMenuItemClick(QAction* sender) {
    Translations().SetCurrentLanguage(sender->data().toInt());
    ApplyQtTranslations();
    sender->setChecked(true);
    emit LanguageChanged();
}

// Language names are shown as the store gives them and are not translated.
void TLanguageMenu::Retranslate() {
    ActionLanguage0->setText(Tr("Language"));
    ActionAddLanguage->setText(Tr("Add Language..."));
}

// Shows the translators' instructions as one information box, with the translated paragraphs
// joined by blank lines and the application title in both %s places.
void TLanguageMenu::AddLanguageClick() {
    const std::string title = kApplicationTitle.toStdString();
    const std::string text =
        FormatText(Translate("Do you want to help us to translate %s to your language?"), {title}) + "\r\n\r\n" +
        Translate("Please find the file ~transl.dt in the installation folder. Open it with Notepad, and fill the empty "
                  "lines with translated strings.") + "\r\n\r\n" +
        Translate("Replace the line [NEW_LANGUAGE_NAME]  with the name of your language, for example: Italiano") + "\r\n\r\n" +
        Translate("Replace the line [NEW_LANGUAGE_CODE]  with the two-character language code, for example: it") + "\r\n" +
        Translate("The following language codes are currently supported: en (English), de (German), es (Spanish), it "
                  "(Italian), fr (French), pt (Portuguese), nl (Dutch), tr (Turkish), pl (Polish), ar (Arabic), cn "
                  "(Chinese), jp (Japanese), kr (Korean).") + "\r\n\r\n" +
        Translate("Save the file as transl.dt by rewriting the existing file (UTF-8 encoding).") + "\r\n\r\n" +
        FormatText(Translate("Restart %s, and select newly added language in menu -> View -> Language."), {title}) + "\r\n\r\n" +
        Translate("Send us the transl.dt if you want to see your translation in the next version of the software.") + "\r\n" +
        Translate("THANK YOU!");
    ShowTranslatedMessage(QString::fromStdString(text), TMsgDlgType::mtInformation, QMessageBox::Ok);
}

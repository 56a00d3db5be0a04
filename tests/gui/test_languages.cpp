// The language menu, the translated main window and the translated message boxes,
// with the program's own translation file.
#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/i18n/qttranslations.h"
#include "guitest.h"

#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QPushButton>
#include "engine/i18n/translation.h"
#include "gui/widgets/categorypanel.h"
#include "windowparts.h"

// Each test starts from English and an empty settings file (see init), so the language indices
// used below are the menu order English 0, Deutsch 1, Français 2, Español 3.
class TestLanguages : public QObject {
    Q_OBJECT
    TMessageLog log;

    // Separators become "-" so that a comparison also checks where the separator sits among the
    // entries.
    static QStringList MenuItems(QMenu* menu) {
        QStringList items;
        for (QAction* a : menu->actions()) items << (a->isSeparator() ? "-" : a->text());
        return items;
    }

private slots:
    // Runs before every test: the log starts catching message boxes again, and the language a
    // previous test saved (Spanish, in the switching test) is removed with the settings file.
    void init() {
        log.Install();
        log.Clear();
        QFile::remove(SettingsFilePath());
        // English is loaded from the translation file beside the test binary before Qt's own
        // translations are applied, so each test starts with the program and Qt dialogs in
        // English.
        Translations().LoadTranslations(QCoreApplication::applicationDirPath().toStdString(), "en");
        ApplyQtTranslations();
    }

    void MenuListsTheFilesLanguages() {
        TMainForm form;
        QCOMPARE(MenuItems(MenuOf(form, "mnuLanguage")),
                 QStringList({"English", "Deutsch", "Français", "Español", "-", "Add Language..."}));
        // English was just loaded in init, so the first language action is the checked one.
        QVERIFY(Languages(form)->LanguageActions()[0]->isChecked());
        QCOMPARE(ActionOf(form, "ActionAddLanguage")->data().toInt(), 10000);

        // Without a translation file: only the separator and "Add Language...".
        Translations().LoadTranslations("/nonexistent", "de");
        // The menu is rebuilt by this call after the failed load, and then holds only the fixed
        // entries.
        Languages(form)->UpdateLanguageMenu();
        QCOMPARE(MenuItems(MenuOf(form, "mnuLanguage")), QStringList({"-", "Add Language..."}));
    }

    void SwitchingTranslatesTheWindowAndKeepsSelections() {
        TMainForm form;
        // Indices other than 0 are picked so that a retranslation which refilled the combo boxes
        // and lost their selection would show up below.
        Child<QComboBox>(form, "cmbSort")->setCurrentIndex(4);
        Panel(form)->cmbHSL_Range->setCurrentIndex(7);
        // Action 1 is German, the second entry of the menu.
        Languages(form)->LanguageMenuItemClick(Languages(form)->LanguageActions()[1]);
        QCOMPARE(QString::fromStdString(Translations().CurrentLanguageCode()), QString("de"));
        QVERIFY(Languages(form)->LanguageActions()[1]->isChecked());
        QCOMPARE(MenuOf(form, "mnuFile")->title(), QString("Datei"));
        QCOMPARE(ActionOf(form, "ActionPrinterSetup")->text(), QString("Druckereinrichtung..."));
        QCOMPARE(Panel(form)->catpanLevels->Caption(), QString("Tonwerte"));
        QCOMPARE(Panel(form)->LabelExposure->text(), QString("Belichtung:"));
        QCOMPARE(Panel(form)->Label11->text(), QString("Stärke:"));
        QCOMPARE(Panel(form)->Button11->text(), QString("Standardwerte"));
        QCOMPARE(ButtonOf(form, "SpeedButton5_")->toolTip(), QString("Markieren/Demarkieren [Leertaste]"));
        // The sort index survives the switch while its text changes to the German one.
        QCOMPARE(Child<QComboBox>(form, "cmbSort")->currentIndex(), 4);
        QCOMPARE(Child<QComboBox>(form, "cmbSort")->currentText(), QString("Erstellungsdatum"));
        QCOMPARE(Panel(form)->cmbHSL_Range->currentIndex(), 7);
        QCOMPARE(LabelOf(form, "lblNoFiles2")->text(), QString("Hier gibt es keine Fotos"));
        // The names of the languages and "Add Language..." stay until the next start.
        QCOMPARE(Languages(form)->LanguageActions()[0]->text(), QString("English"));

        // Action 0 switches back to English, and the same captions must return.
        Languages(form)->LanguageMenuItemClick(Languages(form)->LanguageActions()[0]);
        QCOMPARE(MenuOf(form, "mnuFile")->title(), QString("File"));
        QCOMPARE(Panel(form)->catpanLevels->Caption(), QString("Levels"));
        QCOMPARE(Child<QComboBox>(form, "cmbSort")->currentText(), QString("Date of Creation"));

        // The choice reaches the settings when they are saved.
        Languages(form)->LanguageMenuItemClick(Languages(form)->LanguageActions()[3]);
        // Closing the window writes the settings, including the Spanish chosen just before.
        form.close();
        // English is loaded explicitly first, so the "es" read afterwards can only come from the
        // saved settings.
        Translations().LoadTranslations(QCoreApplication::applicationDirPath().toStdString(), "en");
        LoadProgramTranslations();
        QCOMPARE(QString::fromStdString(Translations().CurrentLanguageCode()), QString("es"));
    }

    void FilterListFollowsTheLanguage() {
        TMainForm form;
        form.show();  // the list is filled when the window first shows
        QVERIFY2(Child<QComboBox>(form, "FilterComboBox1")->itemText(0).startsWith("All images (*.jpg;"),
                 qPrintable(Child<QComboBox>(form, "FilterComboBox1")->itemText(0)));
        // The mask is kept so that both its data and the German item text can be checked against
        // it after the switch.
        const QString mask = Child<QComboBox>(form, "FilterComboBox1")->itemData(0).toString();
        Languages(form)->LanguageMenuItemClick(Languages(form)->LanguageActions()[1]);
        // The first filter names all readable types; the others are format names.
        QCOMPARE(Child<QComboBox>(form, "FilterComboBox1")->itemText(0), "Alle Bilder (" + mask + ")");
        QCOMPARE(Child<QComboBox>(form, "FilterComboBox1")->itemData(0).toString(), mask);
        QVERIFY(Child<QComboBox>(form, "FilterComboBox1")->itemText(1).startsWith("JPEG ("));
        Languages(form)->LanguageMenuItemClick(Languages(form)->LanguageActions()[0]);
        QVERIFY(Child<QComboBox>(form, "FilterComboBox1")->itemText(0).startsWith("All images (*.jpg;"));
    }

    void MessageBoxesHaveTranslatedTitlesAndButtons() {
        // Language 1 (German) is set on the translation store directly; no window is built, and
        // the messages are still translated.
        Translations().SetCurrentLanguage(1);
        ShowTranslatedMessage("x", TMsgDlgType::mtError, QMessageBox::Ok | QMessageBox::Cancel);
        ShowTranslatedMessage("y", TMsgDlgType::mtConfirmation, QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll);
        ShowTranslatedMessage("z", TMsgDlgType::mtWarning, QMessageBox::Ok);
        // The log installed in init records each box instead of showing it, with its title, text
        // and button texts.
        QCOMPARE(log.boxes.size(), 3);
        QCOMPARE(log.boxes[0].title, QString("Fehler"));
        QVERIFY(log.boxes[0].buttons.contains("OK") && log.boxes[0].buttons.contains("Abbrechen"));
        QCOMPARE(log.boxes[1].title, QString("Bestätigen"));
        for (const char* b : {"Ja", "Nein", "Nein für alle"}) QVERIFY2(log.boxes[1].buttons.contains(b), b);
        QCOMPARE(log.boxes[2].title, QString("Warnung"));
    }

    void QtDialogsFollowTheLanguageMenu() {
        // The Qt checks below compare against Qt's own German and French texts, so the test is
        // skipped when Qt's German file is missing.
        if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
            QSKIP("Qt's German translation (package qt6-translations-l10n) is not installed");
        TMainForm form;
        // A new button box is built on each call, so its text comes from whatever Qt translator is
        // installed at that moment; the '&' of the mnemonic is removed before comparing.
        auto cancelText = [] {
            QDialogButtonBox box(QDialogButtonBox::Cancel);
            return box.button(QDialogButtonBox::Cancel)->text().remove(QChar('&'));
        };
        QCOMPARE(cancelText(), QString("Cancel"));
        Languages(form)->LanguageMenuItemClick(Languages(form)->LanguageActions()[1]);
        QCOMPARE(cancelText(), QString("Abbrechen"));
        // Qt's own message box buttons, as a folder picker or input box shows them.
        QMessageBox box(QMessageBox::Question, "t", "x", QMessageBox::YesToAll | QMessageBox::NoToAll);
        QCOMPARE(box.button(QMessageBox::YesToAll)->text().remove('&'), QString("Ja, alle"));
        // Action 2 is French; the German Qt translation must give way to it.
        Languages(form)->LanguageMenuItemClick(Languages(form)->LanguageActions()[2]);
        QCOMPARE(cancelText(), QString("Annuler"));
        // Back to English leaves no German behind.
        Languages(form)->LanguageMenuItemClick(Languages(form)->LanguageActions()[0]);
        QCOMPARE(cancelText(), QString("Cancel"));
    }

    void AddLanguageExplainsTheTemplate() {
        TMainForm form;
        ActionOf(form, "ActionAddLanguage")->trigger();
        QCOMPARE(log.boxes.size(), 1);
        const QString text = log.boxes[0].text;
        // The message separates its paragraphs with "\r\n" pairs, and these checks match them
        // exactly.
        QVERIFY(text.startsWith("Do you want to help us to translate Brisca to your language?\r\n\r\nPlease find the file ~transl.dt"));
        QVERIFY(text.contains("[NEW_LANGUAGE_NAME]  with the name"));
        QVERIFY(text.contains("for example: it\r\nThe following language codes"));
        QVERIFY(text.contains("Restart Brisca, and select"));
        QVERIFY(text.endsWith("next version of the software.\r\nTHANK YOU!"));
        // The template lies beside the program: the file's languages plus an empty column.
        QFile templ(QCoreApplication::applicationDirPath() + "/~transl.dt");
        QVERIFY(templ.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = templ.readAll().split('\n');
        QCOMPARE(lines[0].trimmed(), QByteArray("5"));
        QCOMPARE(lines[5].trimmed(), QByteArray("[NEW_LANGUAGE_NAME]"));
        QCOMPARE(lines[10].trimmed(), QByteArray("[NEW_LANGUAGE_CODE]"));
    }
};

BRISCA_GUI_TEST_MAIN(TestLanguages)
#include "test_languages.moc"

// The main window in the current language, and the language menu.
#include "gui/app/folders.h"
#include "gui/i18n/tr.h"
#include "gui/app/mainform.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/panel/rawpanel.h"
#include "gui/photo/livehistogram.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/qttranslations.h"
#include "engine/i18n/textformat.h"
#include "engine/i18n/translation.h"
#include "engine/imageio/readableformats.h"
#include "gui/widgets/categorypanel.h"

// Rewrites every text of the main window from the current language through Tr, the English text
// being the key. SkipChangeEvent is held true from the first menu title to the last panel, and
// lowered only before UpdateTitle and UpdateControlsState run. LanguageMenuItemClick calls this
// after the store and Qt's translations have switched.
void TMainForm::TranslateInterface() {
    SkipChangeEvent = true;

    mnuFile->setTitle(Tr("File"));
    mnuImage->setTitle(Tr("Image"));
    TranslateEditParts();
    mnuView->setTitle(Tr("View"));
    mnuHelp->setTitle(Tr("Help"));

    // Actions whose whole caption is one translated key; ActionTurnNone and ActionZoomFilters[0]
    // share the key "None" and so get the same text.
    const std::pair<QAction*, const char*> plain[] = {
        {ActionExit, "Exit"},
        {ActionTurnRight, "Rotate Right"},
        {ActionTurnLeft, "Rotate Left"},
        {ActionTurnNone, "None"},
        {ActionRotate0, "Rotate"},
        {ActionGeneralEXIFIPTCInfo, "General/EXIF/IPTC Info"},
        {ActionExportAdjustments, "Backup All Adjustments..."},
        {ActionTutorial, "Watch Tutorial"},
        {ActionZoomToFit, "Zoom to Fit"},
        {ActionFullScreen, "Full Screen"},
        {ActionZoomFilter, "Zoom Filter"},
        {ActionZoomFilters[0], "None"},
        {ActionAlwaysOnTop, "Always on Top"},
        {ActionLanguage0, "Language"},
        {ActionAddLanguage, "Add Language..."},
        {ActionCheckForUpdates, "Check Updates"},
        {ActionContactUs, "Contact Us"},
        {ActionVisitWebsite, "Visit Website"},
        {ActionAbout, "About..."},
    };
    // The keys carry no ellipsis: the dots are appended after translation, so "Print" shows as
    // Tr("Print") followed by "...", and the same key "Crop" also serves btCrop's tooltip below.
    const std::pair<QAction*, const char*> dotted[] = {
        {ActionPrinterSetup, "Printer Setup"},   {ActionPrinterPreview, "Printer Preview"}, {ActionPrint, "Print"},
        {ActionCrop, "Crop"},                    {ActionShowChannels, "Show Channels"},
        {ActionHistogram, "Show Histogram"},     {ActionExportAllToFolder, "Export Marked Photos"},
    };
    for (const auto& [action, key] : plain) action->setText(Tr(key));
    for (const auto& [action, key] : dotted) action->setText(Tr(key) + "...");

    lblNoFiles2->setText(Tr("There are no photos here"));
    TranslateBrowsing();

    btPrevious_->setToolTip(Tr("Previous Image"));
    btNext_->setToolTip(Tr("Next Image"));
    SpeedButton5_->setToolTip(Tr("Mark/Unmark [Space]"));
    SpeedButton6_->setToolTip(Tr("Mark/Unmark All"));
    btTurnLeft->setToolTip(Tr("Rotate Left"));
    btTurnRight->setToolTip(Tr("Rotate Right"));
    btCrop->setToolTip(Tr("Crop") + "...");
    SpeedButton3_->setToolTip(Tr("Zoom"));
    SpeedButton4_->setToolTip(Tr("Scroll"));

    // Item 0 of the filter list is relabelled as the translated name of the first readable format,
    // followed by its item data in parentheses; the check skips this when either the list or the
    // format table is empty.
    Label89->setText(Tr("Filter:"));
    // The first filter, all readable types, has a translated name; the others are
    // format names.
    if (FilterComboBox1->count() > 0 && !IEReadableFormats().empty())
        FilterComboBox1->setItemText(0, Tr(QString::fromStdString(IEReadableFormats().front().name)) + " (" +
                                            FilterComboBox1->itemData(0).toString() + ")");
    Label73->setText(Tr("Sort:"));
    // RebuildList keeps the selected sort index but blocks the list's signals, so ApplySortIndex
    // is called explicitly afterwards.
    RebuildList(cmbSort, {"None", "File Name", "File Extension", "File Size", "Date of Creation", "Date of Modification"});
    ApplySortIndex();

    // Each part is translated on its own and then joined, e.g. Tr("Auto-Enhance") + " (" +
    // Tr("White Balance") + ")", so only the short keys need translations.
    btAutoEnhance1->setToolTip(Tr("Auto-Enhance") + " (" + Tr("General") + ")");
    btAutoEnhance2->setToolTip(Tr("Auto-Enhance") + " (" + Tr("Tone Mapping") + ")");
    btAutoEnhance3->setToolTip(Tr("Auto-Enhance") + " (" + Tr("White Balance") + ")");
    btResetAllAdjustments->setToolTip(Tr("Reset All Adjustments"));

    // Panels that have their own texts retranslate themselves; only the RAW category caption is
    // set here.
    catpanRAW->SetCaption(Tr("RAW"));
    LiveHistogram->Retranslate();
    RAWPanel->TranslateInterface();
    AdjustmentPanel->TranslateInterface();

    // Hints stay up for seven seconds.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->toolTip().isEmpty()) w->setToolTipDuration(7000);

    SkipChangeEvent = false;
    UpdateTitle();
    UpdateControlsState();
}

// Drops the old language items and builds one checkable item per store language, named
// ActionLanguage_k with k as its data and only the current one checked; the group keeps them
// exclusive. With three languages and current index 1, the menu reads: language 0, language 1
// (checked), language 2, a separator, Add Language.
void TMainForm::UpdateLanguageMenu() {
    for (QAction* a : ActionList4) {
        LanguageGroup->removeAction(a);
        // The items are parented to the form, not the menu, so mnuLanguage->clear() below only
        // detaches them; they are deleted here so that each rebuild does not keep the previous
        // set.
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
    // ActionAddLanguage survives the clear and is re-added last, after the separator, with its
    // caption refreshed.
    ActionAddLanguage->setText(Tr("Add Language..."));
    ActionAddLanguage->setData(10000);
    mnuLanguage->addAction(ActionAddLanguage);
}

// The store is switched first because ApplyQtTranslations reads its current language code;
// TranslateInterface then reads every text anew in that language.
void TMainForm::LanguageMenuItemClick(QAction* sender) {
    Translations().SetCurrentLanguage(sender->data().toInt());
    ApplyQtTranslations();
    sender->setChecked(true);
    TranslateInterface();
}

// Joins the translated paragraphs of the translators' instructions with blank lines, puts the
// application title into both %s places through FormatText, and shows the result as one
// information box with OK.
void TMainForm::AddLanguageClick() {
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

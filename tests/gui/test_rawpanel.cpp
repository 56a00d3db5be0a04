// The RAW panel on its own: the gamma, slope and bright boxes and sliders, the lists
// and check boxes with their fields, the engine list's enabling rules, Set Defaults.
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include "guitest.h"
#include "engine/i18n/translation.h"
#include "engine/imageio/ioparams.h"
#include "gui/panel/rawpanel.h"
#include "gui/widgets/categorypanel.h"

class TestRAWPanel : public QObject {
    Q_OBJECT

    struct TFixture {
        // Declaration order is construction order: the panel and the record must exist before the
        // RAW panel that takes them, and the spy must come after the RAW panel it listens to.
        TCategoryPanel panel{"RAW"};
        TIOParams params;
        TRAWPanel raw{&panel, params};
        // Counts each RAWSettingsChanged the panel emits, so a test can require one signal per
        // user change and none for a refresh.
        QSignalSpy changed{&raw, &TRAWPanel::RAWSettingsChanged};
        TFixture() {
            panel.show();
            // The refresh fills every control from the record after the spy is connected, so
            // TheBoxesStartAtTheDefaults can check that showing the record emits nothing.
            raw.UpdateRAWPanel();
        }
    };

private slots:
    // Runs before each test: the locale and the camera RAW engine are global and some tests change
    // them, so both are set back here.
    void init() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        IESetCameraRawEngine(ieenAuto);
    }

    void TheBoxesStartAtTheDefaults() {
        TFixture f;
        QCOMPARE(f.raw.EdtGamma->text(), QString("2.22"));
        QCOMPARE(f.raw.EdtGammaSlope->text(), QString("4.50"));
        QCOMPARE(f.raw.EdtBright->text(), QString("1.00"));
        // The gamma slider holds 100 divided by gamma (100 / 2.222 truncates to 45), while slope
        // and bright hold ten times their value (4.5 gives 45, 1.0 gives 10).
        QCOMPARE(f.raw.trkGamma->value(), 45);
        QCOMPARE(f.raw.trkGammaSlope->value(), 45);
        QCOMPARE(f.raw.trkBright->value(), 10);
        QCOMPARE(f.raw.cmbEngine->currentIndex(), 0);  // automatic shows as LibRaw
        // Index 3 of the size list is full size, with thumbnail, embedded preview and half size at
        // 0, 1 and 2, as ListsAndCheckBoxesWriteTheirFields shows.
        QCOMPARE(f.raw.cmbSize->currentIndex(), 3);
        QCOMPARE(f.changed.count(), 0);  // showing the record changes nothing
    }

    void SlidersWriteTheFieldAndTheBox() {
        struct Case { const char* slider; int position; double gamma, slope, bright; const char* box; };
        // Each case sets a slider and expects all three fields, the box text and one signal; for
        // example, gamma position 1 gives 100 / 1 = 100.0 and "100.00", and slope position 33
        // gives 3.3.
        for (const Case& c : {Case{"trkGamma", 45, 100.0 / 45, 4.5, 1.0, "2.22"},
                              Case{"trkGamma", 1, 100.0, 4.5, 1.0, "100.00"},
                              Case{"trkGammaSlope", 33, 2.222, 3.3, 1.0, "3.30"},
                              Case{"trkGammaSlope", 0, 2.222, 0.0, 1.0, "0.00"},
                              Case{"trkBright", 20, 2.222, 4.5, 2.0, "2.00"}}) {
            TFixture f;
            auto* slider = f.panel.findChild<QSlider*>(c.slider);
            QLineEdit* box = slider == f.raw.trkGamma ? f.raw.EdtGamma
                             : slider == f.raw.trkGammaSlope ? f.raw.EdtGammaSlope : f.raw.EdtBright;
            // setValue emits nothing when the slider already sits at that position, so it is moved
            // one step away first; clearing the spy afterwards leaves that extra move uncounted.
            if (slider->value() == c.position) slider->setValue(c.position + 1);
            f.changed.clear();
            slider->setValue(c.position);
            QCOMPARE(f.params.RAW_Gamma, c.gamma);
            QCOMPARE(f.params.RAW_GammaToeSlope, c.slope);
            QCOMPARE(f.params.RAW_Bright, c.bright);
            QCOMPARE(box->text(), QString(c.box));
            QCOMPARE(f.changed.count(), 1);
        }
    }

    // The typed number is scaled to slider units and truncated: "3.37" gives 33.7, so the slider
    // takes 33 and the box is rewritten as "3.30"; gamma is 100 / 2.5 = 40 for "2.5".
    void TypingInABoxMovesItsSliderByTruncation() {
        struct Case { const char* box; const char* typed; int position; const char* shown; double value; };
        for (const Case& c : {
                 Case{"EdtGamma", "2.5", 40, "2.50", 2.5},
                 Case{"EdtGamma", "abc", 45, "2.22", 100.0 / 45},  // not a number: the default 2.222
                 Case{"EdtGamma", "0", 100, "1.00", 1.0},          // 100 / 0 ends at the slider's top
                 Case{"EdtGamma", "-3", 1, "100.00", 100.0},
                 Case{"EdtGammaSlope", "3.37", 33, "3.30", 3.3},
                 Case{"EdtGammaSlope", "12", 100, "10.00", 10.0},
                 Case{"EdtBright", "1.55", 15, "1.50", 1.5},
                 Case{"EdtBright", "1.05", 10, "1.05", 1.0},  // the slider stays: nothing changes
                 Case{"EdtBright", "", 10, "", 1.0},
             }) {
            TFixture f;
            // Gamma starts at 45, which equals the "abc" case; moving it to 30, a position no case
            // expects, makes every gamma case move the slider.
            if (QString(c.box) == "EdtGamma") f.raw.trkGamma->setValue(30);  // away from every case
            f.changed.clear();
            auto* box = f.panel.findChild<QLineEdit*>(c.box);
            QSlider* slider = box == f.raw.EdtGamma ? f.raw.trkGamma : box == f.raw.EdtGammaSlope ? f.raw.trkGammaSlope : f.raw.trkBright;
            const double before = box == f.raw.EdtGamma ? f.params.RAW_Gamma : box == f.raw.EdtGammaSlope ? f.params.RAW_GammaToeSlope : f.params.RAW_Bright;
            box->setText(c.typed);
            QCOMPARE(slider->value(), c.position);
            QCOMPARE(box->text(), QString(c.shown));
            const double after = box == f.raw.EdtGamma ? f.params.RAW_Gamma : box == f.raw.EdtGammaSlope ? f.params.RAW_GammaToeSlope : f.params.RAW_Bright;
            QCOMPARE(after, c.value);
            // One signal is expected unless the field kept its value and the box kept the typed
            // text, as in the "1.05" and empty cases, where nothing is emitted.
            QCOMPARE(f.changed.count(), before == after && QString(c.shown) == c.typed ? 0 : 1);
        }
    }

    // Typed key by key into a focused box: the box keeps every key as typed, the slider
    // (and so the field) follows it, and the box is written with two decimals only when
    // it loses the focus or Enter is pressed.
    void ATypedBoxIsTheMasterWhileItHasTheFocus() {
        struct Case { const char* box; const char* typed; int position; double value; const char* shown; bool enter; };
        for (const Case& c : {Case{"EdtGamma", "2.5", 40, 2.5, "2.50", true},
                              Case{"EdtBright", "1.55", 15, 1.5, "1.50", false},
                              Case{"EdtGammaSlope", "3.37", 33, 3.3, "3.30", true}}) {
            TFixture f;
            // Key clicks and focus only behave as for a user when the window is active, so the
            // test waits for that before giving the box the focus.
            f.panel.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&f.panel));
            auto* box = f.panel.findChild<QLineEdit*>(c.box);
            QSlider* slider = box == f.raw.EdtGamma ? f.raw.trkGamma : box == f.raw.EdtGammaSlope ? f.raw.trkGammaSlope : f.raw.trkBright;
            box->setFocus();
            QVERIFY(box->hasFocus());
            // Selecting the default text lets the typed keys replace it instead of being appended
            // to it.
            box->selectAll();
            QTest::keyClicks(box, c.typed);
            QCOMPARE(box->text(), QString(c.typed));
            QCOMPARE(slider->value(), c.position);
            const double field = box == f.raw.EdtGamma ? f.params.RAW_Gamma : box == f.raw.EdtGammaSlope ? f.params.RAW_GammaToeSlope : f.params.RAW_Bright;
            QCOMPARE(field, c.value);
            if (c.enter)
                QTest::keyClick(box, Qt::Key_Return);
            else
                f.raw.Button1->setFocus();
            QCOMPARE(box->text(), QString(c.shown));
        }
    }

    // Each check box and list writes its own field: a photo opened with half size keeps it
    // when a check box is ticked.
    void EachControlWritesItsOwnField() {
        TFixture f;
        // These fields are set directly, without the spy seeing it, to check that the controls
        // changed below leave fields they do not own alone.
        f.params.RAW_HalfSize = true;
        f.params.RAW_GetEmbeddedJpeg = true;
        f.params.RAW_UseAutoWB = false;
        f.params.RAW_Interpolation = ieRAWInterpolationDCB;
        f.raw.chkFourColorRGB->setChecked(true);
        QVERIFY(f.params.RAW_FourColorRGB);
        f.raw.cmbColorSpace->setCurrentIndex(2);
        QCOMPARE(f.params.RAW_OutputColorSpace, iercsADOBE);
        f.raw.chkAutoBright->setChecked(!f.raw.chkAutoBright->isChecked());
        QVERIFY(f.params.RAW_HalfSize);
        QVERIFY(f.params.RAW_GetEmbeddedJpeg);
        QVERIFY(!f.params.RAW_UseAutoWB);
        QCOMPARE(f.params.RAW_Interpolation, ieRAWInterpolationDCB);
        // One signal each for the four-colour box, the colour space and the auto-brightness box.
        QCOMPARE(f.changed.count(), 3);
        // The size list writes the three size fields and no other.
        f.raw.cmbSize->setCurrentIndex(0);
        QVERIFY(f.params.GetThumbnail && !f.params.RAW_HalfSize && !f.params.RAW_GetEmbeddedJpeg);
        QVERIFY(!f.params.RAW_UseAutoWB);
        QCOMPARE(f.params.RAW_Interpolation, ieRAWInterpolationDCB);
    }

    void BoxesUseTheUsersLocale() {
        // Set before the fixture is built, so the boxes are written with a German decimal comma
        // from the start: "1,7" reads as 1.7, giving bright slider position 17.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TFixture f;
        QCOMPARE(f.raw.EdtGamma->text(), QString("2,22"));
        f.raw.EdtBright->setText("1,7");
        QCOMPARE(f.raw.trkBright->value(), 17);
        QCOMPARE(f.raw.EdtBright->text(), QString("1,70"));
        QCOMPARE(f.params.RAW_Bright, 1.7);
    }

    void ListsAndCheckBoxesWriteTheirFields() {
        TFixture f;
        f.raw.cmbSize->setCurrentIndex(2);
        QVERIFY(f.params.RAW_HalfSize && !f.params.GetThumbnail && !f.params.RAW_GetEmbeddedJpeg);
        f.raw.cmbSize->setCurrentIndex(0);
        QVERIFY(f.params.GetThumbnail && !f.params.RAW_HalfSize);
        f.raw.cmbSize->setCurrentIndex(1);
        QVERIFY(f.params.RAW_GetEmbeddedJpeg && !f.params.GetThumbnail);
        f.raw.cmbSize->setCurrentIndex(3);
        QVERIFY(!f.params.RAW_GetEmbeddedJpeg && !f.params.GetThumbnail && !f.params.RAW_HalfSize);
        f.raw.cmbColorSpace->setCurrentIndex(4);
        QCOMPARE(f.params.RAW_OutputColorSpace, iercsPROPHOTO);
        f.raw.cmbHighlight_->setCurrentIndex(9);
        QCOMPARE(f.params.RAW_Highlight, ieRAWHighlightRebuild7);
        f.raw.cmbInterpolation->setCurrentIndex(3);
        QCOMPARE(f.params.RAW_Interpolation, ieRAWInterpolationAHD);
        f.raw.chkUseCameraWB->setChecked(false);
        QVERIFY(!f.params.RAW_UseCameraWB);
        f.raw.chkFourColorRGB->setChecked(true);
        QVERIFY(f.params.RAW_FourColorRGB);
        f.raw.chkAutoBright->setChecked(true);
        QVERIFY(f.params.RAW_AutoBright);
        // Ten changes: four from the size list, one from each of the three lists and one from each
        // of the three check boxes.
        QCOMPARE(f.changed.count(), 10);
        // The refresh shows the record and full size, whatever size is chosen.
        f.raw.cmbSize->setCurrentIndex(2);
        f.raw.UpdateRAWPanel();
        // The refresh puts the size list back on full size, index 3, yet leaves RAW_HalfSize set
        // in the record.
        QCOMPARE(f.raw.cmbSize->currentIndex(), 3);
        QVERIFY(f.params.RAW_HalfSize);
        QCOMPARE(f.raw.cmbInterpolation->currentIndex(), 3);
        QVERIFY(!f.raw.chkUseCameraWB->isChecked());
    }

    void TheEngineListEnablesWhatTheEngineHonours() {
        TFixture f;
        // The controls the embedded-preview engine ignores; auto brightness is checked on its own
        // because the legacy engine also disables it.
        const QList<QWidget*> group = {f.raw.trkGamma, f.raw.lblGamma_, f.raw.chkFourColorRGB, f.raw.chkQuickInterpolate,
                                       f.raw.chkUseCameraWB, f.raw.chkUseAutoWB, f.raw.chkAutoAdjustColors, f.raw.cmbColorSpace};
        auto groupEnabled = [&](bool on) {
            for (QWidget* w : group)
                if (w->isEnabled() != on) return false;
            return true;
        };
        struct Case { int index; TIEImagingEngine engine; bool group, autoBright; };
        // List index 0 sets the DLL engine, 1 the WIC embedded preview and 2 the legacy decoder;
        // only WIC disables the group, and only index 0 leaves auto brightness enabled.
        for (const Case& c : {Case{1, ieenWIC, false, false}, Case{2, ieenLegacy, true, false}, Case{0, ieenDLL, true, true}}) {
            f.changed.clear();
            f.raw.cmbEngine->setCurrentIndex(c.index);
            QCOMPARE(IECameraRawEngine(), c.engine);
            QVERIFY(groupEnabled(c.group));
            QCOMPARE(f.raw.chkAutoBright->isEnabled(), c.autoBright);
            // Each case changes the index from the one before it, so each emits exactly one
            // signal.
            QCOMPARE(f.changed.count(), 1);
        }
        // The refresh follows the engine: a photo opening with LibRaw after WIC gets
        // every control back, "Auto Brightness" included.
        f.raw.cmbEngine->setCurrentIndex(2);
        IESetCameraRawEngine(ieenWIC);
        f.raw.UpdateRAWPanel();
        QCOMPARE(f.raw.cmbEngine->currentIndex(), 1);
        QVERIFY(groupEnabled(false));
        QVERIFY(!f.raw.chkAutoBright->isEnabled());
        IESetCameraRawEngine(ieenAuto);
        f.raw.UpdateRAWPanel();
        QCOMPARE(f.raw.cmbEngine->currentIndex(), 0);
        QVERIFY(groupEnabled(true));
        QVERIFY(f.raw.chkAutoBright->isEnabled());
    }

    // The engine list names the engines of this system, in the user's language; the
    // entries keep their engine values.
    void TheEngineListNamesTheEnginesOfThisSystem() {
        TFixture f;
        auto items = [&] {
            QStringList texts;
            for (int i = 0; i < f.raw.cmbEngine->count(); ++i) texts << f.raw.cmbEngine->itemText(i);
            return texts;
        };
        QCOMPARE(items(), QStringList({"LibRaw", "Embedded preview", "Legacy (DCRaw)"}));
        // Loads German from the application folder; the English load further down restores the
        // language, because the translations are process-wide and later tests expect English
        // texts.
        Translations().LoadTranslations(QCoreApplication::applicationDirPath().toStdString(), "de");
        f.raw.TranslateInterface();
        QCOMPARE(items(), QStringList({"LibRaw", "Eingebettete Vorschau", "Älterer Decoder (DCRaw)"}));
        Translations().LoadTranslations(QCoreApplication::applicationDirPath().toStdString(), "en");
        f.raw.TranslateInterface();
        QCOMPARE(items(), QStringList({"LibRaw", "Embedded preview", "Legacy (DCRaw)"}));
        f.raw.cmbEngine->setCurrentIndex(1);
        // After two retranslations, index 1 still sets the WIC engine, so rebuilding the texts
        // kept each entry's engine value.
        QCOMPARE(IECameraRawEngine(), ieenWIC);
    }

    // The right panel is 269 pixels wide; its scroll bar takes some of it. Every row of
    // the panel fits in every language, so no box or button is cut off at the edge.
    void TheRowsFitTheRightPanelInEveryLanguage() {
        TFixture f;
        const std::string folder = QCoreApplication::applicationDirPath().toStdString();
        for (const char* code : {"en", "de", "fr", "es"}) {
            Translations().LoadTranslations(folder, code);
            f.raw.TranslateInterface();
            // The content's minimum width hint is the widest row it can be squeezed to.
            const int needed = f.panel.Content()->minimumSizeHint().width();
            // 16 pixels are held back for the scroll bar, so no language may need more than 253;
            // the message names the language and its width.
            QVERIFY2(needed <= 269 - 16, qPrintable(QString("%1: %2 pixels").arg(code).arg(needed)));
        }
        // English is loaded again so the tests that follow see English texts.
        Translations().LoadTranslations(folder, "en");
        f.raw.TranslateInterface();
    }

    void SetDefaultsRestoresTheRecordAndMarksItChanged() {
        TFixture f;
        // Every change below is one that Set Defaults is expected to undo, apart from the size,
        // which it keeps.
        f.raw.cmbEngine->setCurrentIndex(1);
        f.raw.trkGamma->setValue(20);
        f.raw.chkAutoAdjustColors->setChecked(true);
        f.raw.cmbSize->setCurrentIndex(2);
        f.changed.clear();
        f.raw.Button1->click();
        QCOMPARE(f.changed.count(), 1);
        // The defaults restore the automatic engine, which the list shows at index 0 with the
        // gamma slider enabled again.
        QCOMPARE(IECameraRawEngine(), ieenAuto);
        QCOMPARE(f.params.RAW_Gamma, 2.222);
        QVERIFY(!f.params.RAW_AutoAdjustColors);
        QVERIFY(f.params.RAW_HalfSize);  // the size choice is not an option the defaults touch
        QCOMPARE(f.raw.EdtGamma->text(), QString("2.22"));
        QCOMPARE(f.raw.cmbEngine->currentIndex(), 0);
        QVERIFY(f.raw.trkGamma->isEnabled());
        // Pressed again without any change: still marked.
        f.raw.Button1->click();
        // Set Defaults emits even when the record already holds the defaults.
        QCOMPARE(f.changed.count(), 2);
    }
};

BRISCA_GUI_TEST_MAIN(TestRAWPanel)
#include "test_rawpanel.moc"

// The output folder and format dialog: the Parameters button per format, the size
// fields with their lock and unit, the OK check, Enter, New Folder and Rename, the
// AVIF, HEIC and JPEG XL options and the colour profile choice kept in formatparams.dt.
#include <cerrno>
#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "gui/export/folderformatdialog.h"
#include "gui/export/inputquery.h"
#include "guitest.h"
#include "gui/widgets/foldertree.h"

class TestExportDialog : public QObject {
    Q_OBJECT
    TMessageLog log;
    QString root;

    // A dialog prepared as the export prepares it, for a photo of 4000 x 3000, and shown.
    std::unique_ptr<TFormFolderAndFormatSelection> Shown(const QString& folder) {
        auto d = std::make_unique<TFormFolderAndFormatSelection>();
        d->PrepareForExport(folder, QSize(4000, 3000));
        d->show();
        return d;
    }

private slots:
    void initTestCase() {
        LoadProgramTranslations();
        root = QDir::tempPath() + "/dialog";
        QDir().mkpath(root);
    }
    void init() {
        log.Install();
        log.Clear();
    }
    void cleanup() { SetInputQueryHook({}); }

    void ParametersFollowTheFormat() {
        TFormFolderAndFormatSelection d;
        QCOMPARE(d.cmbImageFormats->count(), 19);
        QCOMPARE(d.cmbImageFormats->currentIndex(), 0);
        const QStringList withOptions = {".jpg", ".png", ".bmp", ".tif", ".gif", ".tga", ".pdf", ".j2k", ".pcx"};
        const QStringList all = {".jpg", ".png", ".bmp", ".tif", ".gif", ".tga", ".psd", ".ico",
                                 ".pdf", ".jp2", ".j2k", ".hdp", ".pcx", ".ppm", ".pgm", ".dicom"};
        for (int i = 0; i < all.size(); ++i) {
            d.cmbImageFormats->setCurrentIndex(i);
            QCOMPARE(d.OutputExtension(), all[i]);
            QCOMPARE(d.btParameters->isEnabled(), withOptions.contains(all[i]));
        }
    }

    // AVIF, HEIC and JPEG XL follow the sixteen formats, each with a Parameters dialog
    // of its own whose OK writes the options (Cancel leaves them).
    void TodaysFormatsWithTheirOptions() {
        TFormFolderAndFormatSelection d;
        struct Case {
            int index;
            const char* text, *extension, *dialog;
            void (*edit)(QDialog&);
            bool (*written)(const TIOParams&);
        };
        const Case cases[] = {
            {16, "AVIF - AV1 Image File (*.avif)", ".avif", "AVIFOptions",
             [](QDialog& p) {
                 p.findChild<QSpinBox*>("AVIF_Quality")->setValue(33);
                 p.findChild<QSpinBox*>("AVIF_Speed")->setValue(2);
                 p.findChild<QComboBox*>("AVIF_BitDepth")->setCurrentIndex(1);
             },
             [](const TIOParams& o) { return o.AVIF_Quality == 33 && o.AVIF_Speed == 2 && o.AVIF_BitDepth == 10 && !o.AVIF_Lossless; }},
            {17, "HEIC - High Efficiency Image File (*.heic)", ".heic", "HEICOptions",
             [](QDialog& p) {
                 auto* lossless = p.findChild<QCheckBox*>("HEIC_Lossless");
                 QVERIFY(p.findChild<QSpinBox*>("HEIC_Quality")->isEnabled());
                 lossless->click();
                 QVERIFY(!p.findChild<QSpinBox*>("HEIC_Quality")->isEnabled());  // no quality when lossless
                 QVERIFY(!p.findChild<QComboBox*>("HEIC_BitDepth")->isEnabled());
                 p.findChild<QSpinBox*>("HEIC_Speed")->setValue(8);
             },
             [](const TIOParams& o) { return o.HEIC_Lossless && o.HEIC_Speed == 8 && o.HEIC_BitDepth == 8; }},
            {18, "JXL - JPEG XL (*.jxl)", ".jxl", "JXLOptions",
             [](QDialog& p) {
                 p.findChild<QSpinBox*>("JXL_Quality")->setValue(70);
                 p.findChild<QSpinBox*>("JXL_Effort")->setValue(9);
             },
             [](const TIOParams& o) { return o.JXL_Quality == 70 && o.JXL_Effort == 9 && !o.JXL_Lossless; }},
        };
        for (const Case& c : cases) {
            d.cmbImageFormats->setCurrentIndex(c.index);
            QCOMPARE(d.cmbImageFormats->currentText(), QString(c.text));
            QCOMPARE(d.OutputExtension(), QString(c.extension));
            QVERIFY(d.btParameters->isEnabled());
            const TIOParams before = d.Params();
            for (const bool confirm : {false, true}) {
                QString shown;
                QTimer::singleShot(0, [&] {
                    auto* p = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    QVERIFY(p);
                    shown = p->objectName();
                    c.edit(*p);
                    confirm ? p->accept() : p->reject();
                });
                d.btParameters->click();
                QCOMPARE(shown, QString(c.dialog));
                QCOMPARE(c.written(d.Params()), confirm);
                if (!confirm) QVERIFY(d.Params() == before);
            }
        }
    }

    // The colour profile choice, in the program's words, is the options' Output_Profile:
    // formatparams.dt keeps it with the other options, and a file written before the
    // choice existed gives the photo's own profile.
    void ColourProfileChoicePersists() {
        const QString file = root + "/formatparams.dt";
        QFile::remove(file);
        {
            auto d = Shown(root);
            QCOMPARE(d->lblColourProfile->text(), QString("Colour profile:"));
            QCOMPARE(d->cmbColourProfile->count(), 2);
            QCOMPARE(d->cmbColourProfile->itemText(0), QString("Keep the photo's"));
            QCOMPARE(d->cmbColourProfile->itemText(1), QString("Convert to sRGB"));
            QCOMPARE(d->cmbColourProfile->currentIndex(), 0);
            QCOMPARE(d->Params().Output_Profile, ioProfile_KEEP);
            d->cmbColourProfile->setCurrentIndex(1);
            QCOMPARE(d->Params().Output_Profile, ioProfile_SRGB);
            d->Params().JXL_Effort = 2;
            QVERIFY(d->SaveFormatParams(file));
        }
        {
            TFormFolderAndFormatSelection d;
            QVERIFY(d.LoadFormatParams(file));
            QCOMPARE(d.cmbColourProfile->currentIndex(), 1);
            QCOMPARE(d.Params().Output_Profile, ioProfile_SRGB);
            QCOMPARE(d.Params().JXL_Effort, 2);
            // An options file from before: the photo's own profile, its JPEG quality.
            QVERIFY(d.LoadFormatParams(QString(BRISCA_TEST_DATA) + "/formatparams_before_rows.dt"));
            QCOMPARE(d.cmbColourProfile->currentIndex(), 0);
            QCOMPARE(d.Params().Output_Profile, ioProfile_KEEP);
            QCOMPARE(d.Params().JPEG_Quality, 77);
        }
    }

    // Lock on: the other field follows in proportion ("px") or as typed ("%").
    void AspectLock() {
        auto d = Shown(root);
        d->chSizeDontChange->click();
        d->btnLink->click();
        QVERIFY(d->btnLink->isChecked());
        QCOMPARE(d->EdHeight->text(), QString("3000"));  // pressing the lock lets the height follow
        struct Case { int unit; QLineEdit* typed; const char* text; QLineEdit* other; const char* expected; };
        const Case cases[] = {
            {0, d->EdWidth, "1000", d->EdHeight, "750"},  {0, d->EdHeight, "1500", d->EdWidth, "2000"},
            {0, d->EdWidth, "1", d->EdHeight, "1"},       // 0.75 rounds to 1
            {0, d->EdWidth, "2", d->EdHeight, "2"},       // 1.5 rounds to the even 2
            {0, d->EdWidth, "6", d->EdHeight, "4"},       // 4.5 rounds to the even 4
            {1, d->EdWidth, "50", d->EdHeight, "50"},     {1, d->EdHeight, "30", d->EdWidth, "30"},
            {1, d->EdWidth, "abc", d->EdHeight, "30"},    // not a number: the other stays
        };
        for (const Case& c : cases) {
            d->cmbSizeType->setCurrentIndex(c.unit);
            c.typed->setText(c.text);
            QCOMPARE(c.other->text(), QString(c.expected));
        }
        QVERIFY(!d->Button2->isEnabled());  // "abc" is not a size
        // Lock off: the fields are independent.
        d->btnLink->click();
        d->cmbSizeType->setCurrentIndex(0);
        d->EdWidth->setText("800");
        QCOMPARE(d->EdHeight->text(), QString("30"));
    }

    void UnitSwitch() {
        auto d = Shown(root);
        d->chSizeDontChange->click();
        d->cmbSizeType->setCurrentIndex(1);
        emit d->cmbSizeType->activated(1);
        QCOMPARE(d->EdWidth->text() + "x" + d->EdHeight->text(), QString("100x100"));
        d->cmbSizeType->setCurrentIndex(0);
        emit d->cmbSizeType->activated(0);
        QCOMPARE(d->EdWidth->text() + "x" + d->EdHeight->text(), QString("4000x3000"));
    }

    void OKCheck() {
        const QString folder = root + "/okcheck";
        QDir().mkpath(folder);
        auto d = Shown(folder);
        QCOMPARE(d->Edit1->text(), folder);
        // "No Change": the size fields are off and OK needs only the folder.
        QVERIFY(d->chSizeDontChange->isChecked());
        for (QWidget* w : {static_cast<QWidget*>(d->EdWidth), static_cast<QWidget*>(d->EdHeight),
                           static_cast<QWidget*>(d->btnLink), static_cast<QWidget*>(d->cmbSizeType)})
            QVERIFY(!w->isEnabled());
        d->EdWidth->setText("abc");
        QVERIFY(d->Button2->isEnabled());
        // A size: both fields must be whole numbers above 0.
        d->chSizeDontChange->click();
        QVERIFY(d->EdWidth->isEnabled());
        QVERIFY(!d->Button2->isEnabled());
        for (const char* bad : {"0", "-3", "", "12.5"}) {
            d->EdWidth->setText(bad);
            QVERIFY2(!d->Button2->isEnabled(), bad);
        }
        d->EdWidth->setText("640");
        QVERIFY(d->Button2->isEnabled());
        // Enter acts as OK only while OK is enabled; Escape does nothing.
        QTest::keyClick(d.get(), Qt::Key_Escape);
        QVERIFY(d->isVisible());
        d->EdHeight->setText("x");
        QTest::keyClick(d.get(), Qt::Key_Return);
        QVERIFY(d->isVisible());
        d->EdHeight->setText("480");
        QTest::keyClick(d.get(), Qt::Key_Return);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->Tag(), 1);
        // The next showing starts at tag 0; a folder gone from the disk disables OK and
        // the folder commands.
        d->show();
        QCOMPARE(d->Tag(), 0);
        QVERIFY(QDir(folder).removeRecursively());
        d->chSizeDontChange->click();
        QVERIFY(!d->Button2->isEnabled());
        QVERIFY(!d->btNewFolder->isEnabled());
        QVERIFY(!d->btRenameFolder->isEnabled());
    }

    void NewFolderAndRename() {
        const QString parent = root + "/folders";
        QDir(parent).removeRecursively();
        QDir().mkpath(parent + "/Photos");
        QDir().mkpath(parent + "/Other");
        auto d = Shown(parent + "/Photos");
        QString answer;
        QString asked;
        SetInputQueryHook([&](const QString& title, const QString&, QString& value) {
            asked = title + ":" + value;
            value = answer;
            return true;
        });

        // Rename to the same name in other letter case is carried out.
        answer = "photos";
        d->btRenameFolder->click();
        QCOMPARE(asked, QString("Rename:Photos"));
        QVERIFY(QFileInfo(parent + "/photos").isDir());
        QVERIFY(!QFileInfo(parent + "/Photos").exists());
        QCOMPARE(d->Edit1->text(), parent + "/photos");
        QVERIFY(log.boxes.isEmpty());

        // Rename onto an existing folder warns and changes nothing.
        answer = "Other";
        d->btRenameFolder->click();
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].text, QString("Folder with the same name already exists. Please enter another name."));
        QVERIFY(QFileInfo(parent + "/photos").isDir());

        // New Folder makes the folder inside and selects it; the same name again warns.
        answer = "2024";
        d->btNewFolder->click();
        QCOMPARE(asked, QString("New Folder:"));
        QVERIFY(QFileInfo(parent + "/photos/2024").isDir());
        QCOMPARE(d->IEFolderTree1->Folder(), parent + "/photos/2024");
        d->IEFolderTree1->SetFolder(parent + "/photos");
        log.Clear();
        d->btNewFolder->click();
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].text, QString("Folder with the same name already exists. Please enter another name."));

        // A name that would reach elsewhere is refused.
        log.Clear();
        answer = "../escaped";
        d->btNewFolder->click();
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].title, QString("Error"));
        QVERIFY(!QFileInfo(parent + "/escaped").exists());

        // A failure of the system says why, after the message's own text.
        const QString tooLong(300, 'x');
        log.Clear();
        answer = tooLong;
        d->btNewFolder->click();
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].text, "Unable to create directory:\r\n" + parent + "/photos/" + tooLong + "\r\n" +
                                        QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)));
        log.Clear();
        d->btRenameFolder->click();
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].text, "Unable to rename the folder:\r\n" + parent + "/photos\r\n" +
                                        QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)));
        QVERIFY(QFileInfo(parent + "/photos").isDir());
    }
};

BRISCA_GUI_TEST_MAIN(TestExportDialog)
#include "test_export_dialog.moc"

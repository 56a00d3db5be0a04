// The output folder and format dialog: the Parameters button per format, the size
// fields with their lock and unit, the OK check, Enter, New Folder and Rename.
#include <cerrno>
#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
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
        QCOMPARE(d.cmbImageFormats->count(), 16);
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

// Export of the marked photos from the window and the adjustments backup: the files
// against brisca-cli's, the overwrite answers, keep-both, cancel, a failing photo,
// the options file across a restart, and the backup's refusal, replacement and copy.
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>

#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "engine/base/stream.h"
#include "engine/color/iccprofile.h"
#include "engine/imageio/imageio.h"
#include "engine/effects/effectslist.h"
#include "gui/export/adjustmentsbackup.h"
#include "gui/export/exportmarked.h"
#include "gui/export/folderformatdialog.h"
#include "guitest.h"
#include "engine/photo/photokey.h"
#include "engine/photo/sidecarstore.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"
#include "windowparts.h"

namespace {

// The RAW sample the fixtures copy; initTestCase fails its QVERIFY when this file is not on the
// system.
const QString kCR2 = "/usr/share/doc/rawtran/IMG_5952.CR2";

// Gives the whole file, or an empty array when it cannot be opened, so a missing file compares
// unequal to any nonempty content.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open records the test failure and returns from this helper only; the caller goes on.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Fills a gradient whose red depends on x and seed, green on y and blue on seed alone, each taken
// modulo 256; seed 10 gives blue 370 % 256 = 114, so photos with other seeds differ in content.
void SavePhoto(const QString& path, int w, int h, int seed) {
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QColor((x * 255 / w + seed) % 256, (y * 255 / h) % 256, (seed * 37) % 256));
    QVERIFY(image.save(path));
}

// An adjustment sidecar that changes every pixel: a warmer temperature.
void SaveAdjustmentSidecar(const QString& photo, int temp) {
    // A chain with a single temperature effect; the sidecar is stored under GetFileMD5Hash of the
    // photo, the same key the RAW parameters use in initTestCase.
    TIEImageEffectsList chain;
    chain.Items(chain.Add(peTempTintSat)).TempTintSat_Temp = temp;
    TSidecarStore(SidecarFolder().toStdString()).SaveAdjustments(GetFileMD5Hash(photo.toStdString()), &chain);
}

// Only files, sorted by name, so a list compares equal to the expected names in alphabetical order
// and subfolders never count.
QStringList Files(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

}  // namespace

class TestExportRun : public QObject {
    Q_OBJECT
    TMessageLog log;
    QString endStatus;  // the status line when the last export run ended
    // Fixture folders made in initTestCase: three holds a RAW, a JPEG and a PNG, small four little
    // PNGs, mixed two PNGs around a file that is not a photo.
    QString root, three, small, mixed;

    // Lists the folder in the window and marks the photos named (all when empty).
    void OpenAndMark(TMainForm& form, const QString& folder, const QStringList& names = {}) {
        // The strip fills after the tree changes folder, so both checks poll until they hold.
        Tree(form)->SetFolder(folder);
        QTRY_COMPARE(Strip(form)->Folder(), folder);
        QTRY_VERIFY(Strip(form)->ImageCount() > 0);
        // Every photo is set, not only the named ones, so marks from an earlier use of the same
        // window are cleared; a name that matches no file leaves all photos unmarked.
        for (int i = 0; i < Strip(form)->ImageCount(); ++i)
            Strip(form)->SetChecked(
                i, names.isEmpty() || names.contains(QFileInfo(Strip(form)->ImageFileName(i)).fileName()));
    }

    // Runs the export, answering its dialog with fill (which presses OK or Cancel).
    void Export(TMainForm& form, std::function<void(TFormFolderAndFormatSelection&)> fill) {
        bool shown = false;
        // Queued before the trigger, this runs inside the dialog's modal loop; shown stays false
        // when the dialog never appears, and fill is then skipped.
        QTimer::singleShot(0, &form, [&] {
            TFormFolderAndFormatSelection& d = *Child<TFormFolderAndFormatSelection>(form, "FormFolderAndFormatSelection");
            shown = d.isVisible();
            if (shown) fill(d);
        });
        // The status line as the run ends; the photo that opens afterwards shows its size there.
        endStatus.clear();
        // Captures the status line at Finished, before a photo opening later replaces it.
        const QMetaObject::Connection atEnd = connect(Child<TExportMarkedPhotos>(form, "ExportMarkedPhotos"), &TExportMarkedPhotos::Finished,
                                                      this, [&] { endStatus = LabelOf(form, "lblImageInfo")->text(); });
        ActionOf(form, "ActionExportAllToFolder")->trigger();
        QVERIFY(shown);
        // The run goes on in the background; the window's thread is free meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(!Child<TExportMarkedPhotos>(form, "ExportMarkedPhotos")->Running(), 60000);
        // Removed so repeated exports on the same window do not pile up handlers writing
        // endStatus.
        disconnect(atEnd);
    }

    // A dialog answer: the folder, the format and OK; more through extra.
    static std::function<void(TFormFolderAndFormatSelection&)> To(const QString& out, int format = 0,
                                                                  std::function<void(TFormFolderAndFormatSelection&)> extra = {}) {
        // Everything is captured by value because the returned lambda runs after To has returned.
        return [=](TFormFolderAndFormatSelection& d) {
            d.IEFolderTree1->SetFolder(out);
            d.cmbImageFormats->setCurrentIndex(format);
            if (extra) extra(d);
            // Button2 is the dialog's OK button.
            d.Button2->click();
        };
    }

    // Answers the format's Parameters dialog once it is shown.
    static void WhenParametersShow(std::function<void(QDialog&)> act) {
        // Must be called before the click that opens the Parameters dialog: the zero timer then
        // fires inside that dialog's modal loop, where it is the active modal widget.
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            act(*dialog);
        });
    }

    // Deletes and recreates the folder, so files from an earlier case or run cannot pass for new
    // output.
    QString FreshFolder(const QString& name) {
        const QString path = root + "/" + name;
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return path;
    }

    // The last box shown, the run's closing summary in these tests; the log must hold at least one
    // box.
    const TMessageLog::TBox& LastBox() const { return log.boxes.last(); }

private slots:
    void initTestCase() {
        LoadProgramTranslations();
        root = QDir::tempPath() + "/export";
        three = root + "/three";
        small = root + "/small";
        mixed = root + "/mixed";
        for (const QString& f : {three, small, mixed}) QDir().mkpath(f);
        // The sidecar folder must exist before the sidecars below are stored in it.
        QDir().mkpath(SidecarFolder());

        // A RAW photo with both sidecars, a JPEG with an adjustment sidecar, a PNG without.
        QVERIFY(QFile::copy(kCR2, three + "/IMG_5952.CR2"));
        TIOParams raw;
        // Brightness and interpolation stored for the RAW, so its output depends on the sidecar
        // being read by both the window and brisca-cli.
        raw.RAW_Bright = 1.3;
        raw.RAW_Interpolation = ieRAWInterpolationVNG;
        TSidecarStore(SidecarFolder().toStdString())
            .SaveRAWParameters(GetFileMD5Hash((three + "/IMG_5952.CR2").toStdString()),
                               [&](TIEStream& s) { raw.SaveToStream(s); });
        SaveAdjustmentSidecar(three + "/IMG_5952.CR2", 30);
        SavePhoto(three + "/photo.jpg", 640, 427, 10);
        SaveAdjustmentSidecar(three + "/photo.jpg", -25);
        SavePhoto(three + "/plain.png", 300, 200, 80);

        // The seed is the name's first character code, 'a' being 97, so the four photos differ.
        for (const char* name : {"a", "b", "c", "d"}) SavePhoto(small + "/" + name + ".png", 64, 48, name[0]);
        SavePhoto(mixed + "/a.png", 64, 48, 1);
        // Text under a .jpg name, the photo AFailingPhotoIsListed expects to fail decoding.
        Write(mixed + "/broken.jpg", "not a photo at all");
        SavePhoto(mixed + "/c.png", 64, 48, 3);
    }
    void init() {
        log.Install();
        log.Clear();
    }

    // The window writes the files that brisca-cli writes with the same options, and
    // keeps the chosen JPEG quality in formatparams.dt across a restart.
    void ThreePhotosAsTheCommandLineWritesThem() {
        struct Case { const char* ext; int format; QStringList cliSize; };
        // The PNG case matches the dialog's % unit with 50 and 50 to brisca-cli's --percent 50x50;
        // the JPEG case keeps the size and sets the quality instead.
        const Case cases[] = {{"jpg", 0, {}}, {"png", 1, {"--percent", "50x50"}}};
        // Removing the options file makes the first run start from the default options, so the
        // quality found after the restart can only come from this test.
        QFile::remove(SettingsFolder() + "/formatparams.dt");
        for (const Case& c : cases) {
            const QString out = FreshFolder(QString("window-") + c.ext), cli = FreshFolder(QString("cli-") + c.ext);
            {
                TMainForm form;
                OpenAndMark(form, three);
                log.Clear();
                Export(form, To(out, c.format, [&](TFormFolderAndFormatSelection& d) {
                    if (c.format == 0) {
                        WhenParametersShow([](QDialog& p) {
                            QCOMPARE(p.objectName(), QString("JPEGOptions"));
                            p.findChild<QSpinBox*>("JPEG_Quality")->setValue(55);
                            p.accept();
                        });
                        d.btParameters->click();
                    }
                    if (!c.cliSize.isEmpty()) {
                        d.chSizeDontChange->click();
                        d.cmbSizeType->setCurrentIndex(1);
                        emit d.cmbSizeType->activated(1);
                        d.EdWidth->setText("50");
                        d.EdHeight->setText("50");
                    }
                }));
                QCOMPARE(LastBox().title, QString("Information"));
                // The RAW, the JPEG and the PNG of three all count as written.
                QCOMPARE(LastBox().text, QString("Operation ended successfully\r\n\r\nWritten: 3, skipped: 0, failed: 0"));
                QCOMPARE(endStatus, QString("Operation ended successfully"));
            }
            QProcess p;
            QStringList args = {"export", "--out", cli, "--format", c.ext, "--format-params",
                                SettingsFolder() + "/formatparams.dt", "--sidecars", SidecarFolder()};
            args += c.cliSize;
            args += {three + "/IMG_5952.CR2", three + "/photo.jpg", three + "/plain.png"};
            p.start(BRISCA_CLI, args);
            // Waits up to 300000 ms, five minutes, for the command line export.
            QVERIFY(p.waitForFinished(300000));
            QCOMPARE(p.exitCode(), 0);
            const QStringList names = {QString("IMG_5952.") + c.ext, QString("photo.") + c.ext, QString("plain.") + c.ext};
            QCOMPARE(Files(out), names);
            QCOMPARE(Files(cli), names);
            for (const QString& n : names) {
                // A size above 100 bytes keeps two empty or failed outputs from passing the
                // equality check below.
                QVERIFY2(Bytes(out + "/" + n).size() > 100, qPrintable(n));
                QVERIFY2(Bytes(out + "/" + n) == Bytes(cli + "/" + n), qPrintable(n));
            }
        }

        // A restart: a new window and dialog find the quality and the folder again.
        TMainForm form;
        // Reached after both cases, so the last folder used is window-png, while the quality 55
        // set in the JPEG case has to survive the PNG run.
        OpenAndMark(form, small);
        int quality = 0;
        QString folder;
        log.Clear();
        Export(form, [&](TFormFolderAndFormatSelection& d) {
            folder = d.Edit1->text();
            d.cmbImageFormats->setCurrentIndex(0);
            WhenParametersShow([&](QDialog& p) {
                quality = p.findChild<QSpinBox*>("JPEG_Quality")->value();
                p.reject();
            });
            d.btParameters->click();
            // Button3 closes the dialog without exporting, so no message box should follow.
            d.Button3->click();
        });
        QCOMPARE(quality, 55);
        QCOMPARE(folder, root + "/window-png");
        QVERIFY(log.boxes.isEmpty());  // cancelled: nothing more happens
    }

    // The question comes in the strip's order; the "to all" answers hold for the later
    // photos, and a photo whose file is free is written all the same.
    // With the aspect lock each photo fits the box with its own proportions: the
    // portrait among landscapes is not squashed.
    void TheAspectLockFitsEachPhoto() {
        const QString shapes = FreshFolder("shapes"), out = FreshFolder("fitted");
        // One landscape and one portrait photo, both 3:2.
        SavePhoto(shapes + "/a_wide.png", 90, 60, 1);
        SavePhoto(shapes + "/b_tall.png", 60, 90, 2);
        TMainForm form;
        OpenAndMark(form, shapes);
        Export(form, To(out, 1, [](TFormFolderAndFormatSelection& d) {
            d.chSizeDontChange->click();
            if (!d.btnLink->isChecked()) d.btnLink->click();
            d.EdHeight->setText("30");
            // With the lock on, typing the width 45 after the height 30 leaves the height at 30,
            // making the box 45 by 30.
            d.EdWidth->setText("45");
            QCOMPARE(d.EdHeight->text(), QString("30"));
        }));
        QCOMPARE(QImage(out + "/a_wide.png").size(), QSize(45, 30));
        // The portrait fits the box by height: 60 × 30 / 90 = 20 wide, not stretched to 45.
        QCOMPARE(QImage(out + "/b_tall.png").size(), QSize(20, 30));
    }

    void OverwriteAnswers() {
        using B = QMessageBox::StandardButton;
        struct Case { QList<B> answers; QStringList asked, rewritten; const char* counts; };
        // Answers are handed out in order to the questions: with No then Yes to All, a.jpg is
        // skipped and b.jpg onward are written, giving 3 written and 1 skipped; d.jpg has no old
        // file, so in every case it is written without a question.
        const Case cases[] = {
            {{QMessageBox::NoToAll}, {"a.jpg"}, {"d.jpg"}, "Written: 1, skipped: 3, failed: 0"},
            {{QMessageBox::YesToAll}, {"a.jpg"}, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, "Written: 4, skipped: 0, failed: 0"},
            {{QMessageBox::No, QMessageBox::YesToAll}, {"a.jpg", "b.jpg"}, {"b.jpg", "c.jpg", "d.jpg"}, "Written: 3, skipped: 1, failed: 0"},
            {{QMessageBox::Yes, QMessageBox::No, QMessageBox::No}, {"a.jpg", "b.jpg", "c.jpg"}, {"a.jpg", "d.jpg"}, "Written: 2, skipped: 2, failed: 0"},
        };
        TMainForm form;
        OpenAndMark(form, small);
        for (const Case& c : cases) {
            // Each case gets a fresh folder holding old a.jpg, b.jpg and c.jpg, while the same
            // window and its marks are reused.
            const QString out = FreshFolder("overwrite");
            for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) Write(out + "/" + n, "old");
            log.Clear();
            log.answers = c.answers;
            Export(form, To(out));
            QStringList asked;
            for (const TMessageLog::TBox& b : log.boxes)
                if (b.text.endsWith("already exists. Rewrite?")) {
                    // The file name is the text between the first two double quotes of the
                    // question.
                    asked << b.text.section('"', 1, 1);
                    QStringList buttons = b.buttons;
                    // Sorted, so the check holds whatever order the buttons appear in.
                    buttons.sort();
                    QCOMPARE(buttons, QStringList({"No", "No to All", "Yes", "Yes to All"}));
                }
            QCOMPARE(asked, c.asked);
            for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
                QCOMPARE(Bytes(out + "/" + n) != "old", c.rewritten.contains(n));
            QVERIFY(LastBox().text.endsWith(c.counts));
        }
    }

    void KeepBoth() {
        const QString out = FreshFolder("keepboth");
        Write(out + "/a.jpg", "old");
        Write(out + "/a New.jpg", "old");
        TMainForm form;
        OpenAndMark(form, small, {"a.png"});
        // With CheckBox1 set the export does not ask: a.jpg and a New.jpg both exist, so the new
        // file takes the next free name, a New New.jpg.
        Export(form, To(out, 0, [](TFormFolderAndFormatSelection& d) { d.CheckBox1->setChecked(true); }));
        QCOMPARE(Files(out), QStringList({"a New New.jpg", "a New.jpg", "a.jpg"}));
        QCOMPARE(Bytes(out + "/a.jpg"), QByteArray("old"));
        QCOMPARE(Bytes(out + "/a New.jpg"), QByteArray("old"));
        QCOMPARE(log.boxes.size(), 1);  // no question, only the end
    }

    // Cancel pressed after the first photo: that photo stays written and no other starts.
    void CancelAfterTheFirstPhoto() {
        const QString out = FreshFolder("cancel");
        TMainForm form;
        OpenAndMark(form, small, {"a.png", "b.png", "c.png"});
        // A single worker makes photos start one after another, so the hook's count is the photo's
        // position.
        Child<TExportMarkedPhotos>(form, "ExportMarkedPhotos")->BatchSettings().workers = 1;
        std::atomic<int> starting{0};
        // The hook runs off the window's thread, hence the atomic counter; the blocking queued
        // call waits until the cancel click has run on the window's thread before photo 2 may
        // start.
        Child<TExportMarkedPhotos>(form, "ExportMarkedPhotos")->SetBeforePhotoHook([&] {
            if (++starting == 2)  // the user's click, on the window's thread, before photo 2 starts
                QMetaObject::invokeMethod(ButtonOf(form, "SpeedButton62"), "click", Qt::BlockingQueuedConnection);
        });
        QStringList status;
        connect(Child<TExportMarkedPhotos>(form, "ExportMarkedPhotos"), &TExportMarkedPhotos::PhotoFinished, this,
                [&] { status << LabelOf(form, "lblImageInfo")->text() + " @" + QString::number(Strip(form)->SelectedIndex()); });
        Export(form, To(out));
        QCOMPARE(Files(out), QStringList({"a.jpg"}));
        // One photo finished, and by then the status line and the strip's selection, index 1, have
        // moved to the second photo.
        QCOMPARE(status, QStringList({"Processing Image 2 of 3 @1"}));  // the strip follows the run
        QCOMPARE(LastBox().title, QString("Warning"));
        QCOMPARE(LastBox().text, QString("Cancelled!\r\n\r\nWritten: 1, skipped: 0, failed: 0"));
        QCOMPARE(endStatus, QString("Cancelled!"));
        // After the cancel the cancel button is off, the progress bar is back at 0 and the folder
        // tree is usable again.
        QVERIFY(!ButtonOf(form, "SpeedButton62")->isEnabled());
        QCOMPARE(Child<QProgressBar>(form, "ProgressBarExport")->value(), 0);
        QVERIFY(Tree(form)->isEnabled());
        // The last photo written is the open one again (it opens off the window's thread).
        QCOMPARE(Strip(form)->SelectedIndex(), 0);
        QTRY_VERIFY(!View(form)->IEBitmap().IsEmpty());
        QVERIFY(Child<QWidget>(form, "panelRight")->isEnabled());
    }

    // A photo that cannot be decoded is listed with its reason; the others are written.
    void AFailingPhotoIsListed() {
        const QString out = FreshFolder("failing");
        TMainForm form;
        OpenAndMark(form, mixed);
        QStringList status;
        connect(Child<TExportMarkedPhotos>(form, "ExportMarkedPhotos"), &TExportMarkedPhotos::PhotoFinished, this,
                [&] { status << LabelOf(form, "lblImageInfo")->text(); });
        Export(form, To(out));
        QCOMPARE(Files(out), QStringList({"a.jpg", "c.jpg"}));
        // Three photos finish, the failing one included; the last finish leaves the status at 3 of
        // 3.
        QCOMPARE(status, QStringList({"Processing Image 2 of 3", "Processing Image 3 of 3", "Processing Image 3 of 3"}));
        QCOMPARE(LastBox().title, QString("Warning"));
        const QString text = LastBox().text;
        QVERIFY2(text.startsWith("The export ended with errors.\r\n\r\nWritten: 2, skipped: 0, failed: 1\r\n\r\nNot exported:\r\nbroken.jpg: "),
                 qPrintable(text));
        // The prefix broken.jpg: is 12 characters, so a size beyond its index plus 14 needs at
        // least 3 characters of reason after it.
        QVERIFY(text.size() > text.indexOf("broken.jpg: ") + 14);  // with a reason
        QVERIFY(!text.contains("successfully"));
    }

    // The dialog's colour profile choice "Convert to sRGB" writes what brisca-cli's
    // --colour srgb writes: a photo in Adobe RGB converted and tagged sRGB.
    void TheColourChoiceConvertsAsTheCommandLineDoes() {
        const QString in = FreshFolder("adobe"), out = FreshFolder("adobe-window"), cli = FreshFolder("adobe-cli");
        TIEBitmap picture(64, 48, ie24RGB);
        // A flat colour of 200, 80, 40, whose red or green the conversion is expected to change.
        picture.Fill(MakeColor(200, 80, 40));
        TIOParams tagged;
        tagged.ICC_Profile = iecolor::AdobeRGBProfile();
        IESaveToFile((in + "/adobe.png").toStdString(), picture, tagged);
        {
            TMainForm form;
            OpenAndMark(form, in);
            Export(form, To(out, 1, [](TFormFolderAndFormatSelection& d) {
                // The choice starts at keeping the photo's profile, then turns to Convert to sRGB,
                // which is kept in formatparams.dt with the other options.
                QCOMPARE(d.cmbColourProfile->currentIndex(), 0);
                d.cmbColourProfile->setCurrentIndex(1);
            }));
        }
        QProcess p;
        p.start(BRISCA_CLI, {"export", "--out", cli, "--format", "png", "--colour", "srgb", "--sidecars", SidecarFolder(),
                             in + "/adobe.png"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // Besides matching brisca-cli byte for byte, the output must carry the sRGB profile and
        // changed pixels.
        QVERIFY(Bytes(out + "/adobe.png").size() > 100);
        QVERIFY(Bytes(out + "/adobe.png") == Bytes(cli + "/adobe.png"));
        TIEBitmap read;
        TIOParams written;
        IELoadFromFile((out + "/adobe.png").toStdString(), read, written);
        QVERIFY(written.ICC_Profile == iecolor::SRGBProfile());
        QVERIFY(read.Pixel24(5, 5).r != 200 || read.Pixel24(5, 5).g != 80);  // converted, not only tagged
        QFile::remove(SettingsFolder() + "/formatparams.dt");  // the later exports keep their photos' colours
    }

    void NoMarkedPhotoWarns() {
        TMainForm form;
        // No file is named none, so every photo is unmarked.
        OpenAndMark(form, small, {"none"});
        bool shown = false;
        // Rejects the dialog should it appear, so the test cannot hang in its modal loop; shown
        // records whether it did.
        QTimer::singleShot(0, &form, [&] {
            shown = Child<TFormFolderAndFormatSelection>(form, "FormFolderAndFormatSelection")->isVisible();
            Child<TFormFolderAndFormatSelection>(form, "FormFolderAndFormatSelection")->reject();
        });
        ActionOf(form, "ActionExportAllToFolder")->trigger();
        QVERIFY(!shown);
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].text, QString("Please mark at least one photo"));
    }

    void Backup() {
        const QString sidecars = SidecarFolder();
        QDir().mkpath(sidecars + "/sub");
        Write(sidecars + "/sub/note.txt", "kept");
        const QString picked = FreshFolder("backup");
        const QString target = picked + "/ZOV";
        TMainForm form;
        QString pick, start;
        int picks = 0;
        // Stands in for the folder dialog: counts the calls, keeps the folder it would start from
        // and returns pick.
        Child<TAdjustmentsBackup>(form, "AdjustmentsBackup")->SetFolderPicker([&](const QString&, const QString& from) {
            ++picks;
            start = from;
            return pick;
        });
        // Each run clears the log and queues answers for the questions in the order they are
        // asked.
        auto run = [&](QList<QMessageBox::StandardButton> answers) {
            log.Clear();
            log.answers = answers;
            ActionOf(form, "ActionExportAdjustments")->trigger();
        };

        // Declined: no picker.
        run({QMessageBox::No});
        // Declining the first question leaves the picker uncalled.
        QCOMPARE(picks, 0);
        // The sidecar folder's parent and a folder inside it are refused.
        for (const QString& p : {DocumentsFolder(), sidecars + "/sub"}) {
            pick = p;
            run({QMessageBox::Yes});
            QCOMPARE(log.boxes.last().text, QString("Please select a folder outside the current ZOV folder."));
        }
        // The picker is offered the user's Documents location to start from.
        QCOMPARE(start, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

        // The copy: every file and subfolder, and the message with both paths.
        pick = picked;
        run({QMessageBox::Yes});
        QCOMPARE(log.boxes.last().title, QString("Information"));
        QCOMPARE(log.boxes.last().text, "The adjustments backup was created successfully in: " + target +
                                            "\r\n\r\nTo restore these adjustments later, copy all files from that folder to: " +
                                            sidecars);
        // Lists each file below folder as its relative path and a hash of its bytes, sorted, so
        // two trees compare equal only with the same paths and contents.
        auto tree = [](const QString& folder) {
            QStringList entries;
            for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
                const QString f = it.next();
                entries << f.mid(folder.size()) + "=" + QString::number(qHash(Bytes(f)));
            }
            entries.sort();
            return entries;
        };
        // Guards the comparison below against a near-empty source: the sidecars from initTestCase
        // and sub/note.txt are expected there.
        QVERIFY(tree(sidecars).size() >= 4);
        QCOMPARE(tree(target), tree(sidecars));

        // An older backup: kept when the replacement is declined, gone entirely when confirmed.
        Write(target + "/stale.zadi", "old");
        // Yes to the backup, No to replacing the existing ZOV folder.
        run({QMessageBox::Yes, QMessageBox::No});
        QCOMPARE(log.boxes.last().text, QString("An ZOV folder already exists in the selected location. Replace it?"));
        QVERIFY(QFile::exists(target + "/stale.zadi"));
        // Confirmed, the replacement leaves no stale.zadi, since the trees must match again.
        run({QMessageBox::Yes, QMessageBox::Yes});
        QCOMPARE(log.boxes.last().title, QString("Information"));
        QCOMPARE(tree(target), tree(sidecars));
    }
};

BRISCA_GUI_TEST_MAIN(TestExportRun)
#include "test_export_run.moc"

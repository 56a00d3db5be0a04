// Opening from the command line and from a file manager: the arguments, the window
// they start, the data folder of an installed program, the desktop entry's types.
#include <QImage>
#include <QMimeDatabase>
#include <QSettings>
#include <QUrl>
#include <sstream>

#include "gui/app/commandline.h"
#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "gui/app/startup.h"
#include "guitest.h"
#include "engine/imageio/readableformats.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"
#include "windowparts.h"

// The two temporary folders live as long as the test object, are filled once in initTestCase and
// are shared by every slot.
class TestCommandLine : public QObject {
    Q_OBJECT
    TMessageLog log;
    QTemporaryDir photos;  // a.png 40x30, b.png 50x20, c.png 30x60, notes/ (a subfolder)
    QTemporaryDir other;   // d.png, elsewhere

    QString Photo(const QString& name) const { return photos.path() + "/" + name; }

    // Each photo gets its own size so a slot can tell which one opened from the bitmap alone;
    // 50x20 means b.png.
    static void WritePhoto(const QString& path, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path));
    }

    // Matches full paths rather than names, so the path handed in must be written exactly as the
    // strip lists it; -1 when it is not listed.
    static int IndexOf(const TFolderThumbView& strip, const QString& path) {
        for (int i = 0; i < strip.ImageCount(); ++i)
            if (strip.ImageFileName(i) == path) return i;
        return -1;
    }

private slots:
    // The notes subfolder is what makes a folder argument inside the photo folder end up set
    // apart.
    void initTestCase() {
        WritePhoto(Photo("a.png"), 40, 30);
        WritePhoto(Photo("b.png"), 50, 20);
        WritePhoto(Photo("c.png"), 30, 60);
        QVERIFY(QDir().mkdir(Photo("notes")));
        WritePhoto(other.path() + "/d.png", 10, 10);
    }

    // Runs before every slot so that log.boxes only holds the message boxes of the current slot.
    void init() {
        log.Install();
        log.Clear();
        LoadProgramTranslations();
    }

    // ends tells whether the program should stop after printing, and printed is the text the
    // output must begin with.
    void InformationOptionsPrintWithoutAWindow_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<QString>("printed");
        QTest::newRow("version") << QStringList{"--version"} << true << "Brisca 2.4\n";
        QTest::newRow("short version after a path") << QStringList{"x.jpg", "-v"} << true << "Brisca 2.4\n";
        QTest::newRow("help") << QStringList{"--help"} << true << "usage: brisca [FOLDER | PHOTO...]\n";
        QTest::newRow("short help") << QStringList{"-h"} << true << "usage: brisca [FOLDER | PHOTO...]\n";
        // After "--" the "--help" argument is a path, so nothing is printed and the program
        // carries on.
        QTest::newRow("a file named --help") << QStringList{"--", "--help"} << false << "";
        QTest::newRow("paths only") << QStringList{"x.jpg"} << false << "";
        QTest::newRow("nothing") << QStringList{} << false << "";
    }
    void InformationOptionsPrintWithoutAWindow() {
        QFETCH(QStringList, args);
        QFETCH(bool, ends);
        QFETCH(QString, printed);
        // bytes owns the argument text and is filled completely before argv takes pointers into
        // it, so those pointers stay valid; the program name comes first, as in a real argv.
        std::vector<QByteArray> bytes{"brisca"};
        for (const QString& a : args) bytes.push_back(a.toLocal8Bit());
        std::vector<const char*> argv;
        for (const QByteArray& b : bytes) argv.push_back(b.constData());
        std::ostringstream out;
        // A value means the program should exit with that code; no value means it goes on to open
        // a window.
        const std::optional<int> code = HandleInformationOptions(int(argv.size()), argv.data(), out);
        QCOMPARE(code.has_value(), ends);
        if (ends) QCOMPARE(*code, 0);
        // startsWith allows extra lines after the expected one, and a failure prints everything
        // that was written.
        QVERIFY2(QString::fromStdString(out.str()).startsWith(printed), out.str().c_str());
    }

    void ArgumentsBecomeARequest() {
        // A photo: its folder, the photo opened; the later photos of that folder are
        // marked once each; a subfolder, a photo elsewhere and the missing are set apart.
        const TCommandLineRequest r = ReadCommandLine({"/no/such/photo.cr2", Photo("b.png"), Photo("c.png"),
                                                       other.path() + "/d.png", Photo("a.png"), Photo("notes"),
                                                       photos.path() + "/./c.png", Photo("b.png")});
        // b.png is the first existing photo, so it picks the folder and opens; c and a are marked
        // in argument order, while "./c.png" and the second b.png add nothing because c is already
        // marked and b is the opened photo.
        QCOMPARE(r.folder, photos.path());
        QCOMPARE(r.photo, Photo("b.png"));
        QCOMPARE(r.marked, QStringList({Photo("c.png"), Photo("a.png")}));
        QCOMPARE(r.missing, QStringList({"/no/such/photo.cr2"}));
        // The photo from another folder and the subfolder are set apart in argument order rather
        // than opened.
        QCOMPARE(r.leftOut, QStringList({other.path() + "/d.png", Photo("notes")}));
        QVERIFY(r.unknownOptions.isEmpty());

        // A folder is listed as it is, a relative path and a file URL work too.
        const QDir saved = QDir::current();
        QDir::setCurrent(photos.path());
        QCOMPARE(ReadCommandLine({"notes"}).folder, Photo("notes"));
        QCOMPARE(ReadCommandLine({"notes/../a.png"}).photo, Photo("a.png"));
        QDir::setCurrent(saved.path());
        QCOMPARE(ReadCommandLine({QUrl::fromLocalFile(Photo("c.png")).toString()}).photo, Photo("c.png"));

        // Options: unknown ones are reported; after "--" everything is a path.
        WritePhoto(Photo("-dash.png"), 8, 8);
        // The unknown option is reported rather than taken as a path, and after "--" a file whose
        // name starts with a dash still counts as a photo.
        const TCommandLineRequest options = ReadCommandLine({"--frobnicate", "--", Photo("-dash.png")});
        QCOMPARE(options.unknownOptions, QStringList({"--frobnicate"}));
        QCOMPARE(options.photo, Photo("-dash.png"));
        QFile::remove(Photo("-dash.png"));

        // Nothing that exists: the usual start.
        const TCommandLineRequest none = ReadCommandLine({"/no/such/folder", ""});
        QVERIFY(none.folder.isEmpty());
        QCOMPARE(none.missing.size(), 2);
    }

    void PhotosOpenTheFirstAndMarkTheOthers() {
        TMainForm form;
        ShowMainFormWithCommandLine(form, ReadCommandLine({Photo("b.png"), Photo("c.png")}));
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TFolderThumbView& strip = *Strip(form);
        QCOMPARE(strip.Folder(), photos.path());
        QCOMPARE(Child<QLineEdit>(form, "edPath_")->text(), photos.path());
        QCOMPARE(Tree(form)->Folder(), photos.path());
        QCOMPARE(strip.ImageCount(), 3);
        QCOMPARE(strip.SelectedIndex(), IndexOf(strip, Photo("b.png")));
        QCOMPARE(strip.selectedItems().size(), 1);
        // The bitmap is loaded later, so QTRY waits; 50x20 are the dimensions of b.png.
        QTRY_COMPARE(View(form)->IEBitmap().Width(), 50);
        QCOMPARE(View(form)->IEBitmap().Height(), 20);
        QTRY_VERIFY(form.windowTitle().startsWith("b.png - "));
        // Only c.png came after the opened photo on the command line, so it alone is marked; a.png
        // was never named and b.png is the open one.
        QVERIFY(!strip.Checked(IndexOf(strip, Photo("a.png"))));
        QVERIFY(!strip.Checked(IndexOf(strip, Photo("b.png"))));
        QVERIFY(strip.Checked(IndexOf(strip, Photo("c.png"))));
        QCOMPARE(LabelOf(form, "lblMarkedCount")->text(), "Marked: 1 from 3");
        QVERIFY(ButtonOf(form, "btNext_")->isEnabled());
        QVERIFY(log.boxes.isEmpty());
    }

    void AFolderIsListedWithNothingOpened() {
        TMainForm form;
        ShowMainFormWithCommandLine(form, ReadCommandLine({photos.path()}));
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(Strip(form)->Folder(), photos.path());
        QCOMPARE(Child<QLineEdit>(form, "edPath_")->text(), photos.path());
        QCOMPARE(Strip(form)->ImageCount(), 3);
        // A folder argument lists the photos but selects nothing, so no bitmap is loaded.
        QCOMPARE(Strip(form)->SelectedIndex(), -1);
        QVERIFY(View(form)->IEBitmap().IsEmpty());
        QCOMPARE(LabelOf(form, "lblMarkedCount")->text(), "Marked: 0 from 3");
        // The listed folder is the one the next session starts in.
        form.SaveSettingsInRegistry();
        QCOMPARE(QSettings(SettingsFilePath(), QSettings::IniFormat).value("OpenFile_RecentFolder").toString(), photos.path());
    }

    void AMissingPathIsReportedAndTheWindowStartsAsUsual() {
        // The stored recent folder is the other folder, so the usual start can be seen: the strip
        // lists its single photo, d.png.
        QDir().mkpath(SettingsFolder());
        OpenSettings()->setValue("OpenFile_RecentFolder", other.path());
        TMainForm form;
        ShowMainFormWithCommandLine(form, ReadCommandLine({"/no/such/photo.jpg", "/no/such/folder"}));
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].title, "Error");
        // Both missing paths appear in one box, in argument order and separated by CRLF.
        QCOMPARE(log.boxes[0].text, "File or folder not found:\r\n/no/such/photo.jpg\r\n/no/such/folder");
        QCOMPARE(Strip(form)->Folder(), other.path());
        QCOMPARE(Strip(form)->ImageCount(), 1);
        QCOMPARE(Strip(form)->SelectedIndex(), -1);
        QCOMPARE(LabelOf(form, "lblMarkedCount")->text(), "Marked: 0 from 1");
        // The settings file is removed so later slots do not start in the other folder.
        QFile::remove(SettingsFilePath());
    }

    void TranslationsAreFoundBesideTheProgramOrInstalled() {
        QTemporaryDir root;
        const QString bin = root.path() + "/prefix/bin", data = root.path() + "/prefix/share/brisca";
        QDir().mkpath(bin);
        QDir().mkpath(data);
        // Neither: the program's own folder (where the store then finds nothing).
        QCOMPARE(ProgramDataFolder(bin), bin);
        // Installed: bin/ reaches share/brisca.
        QFile(data + "/transl.dt").open(QIODevice::WriteOnly);
        // Opening the temporary QFile for writing creates an empty transl.dt, and only its
        // presence is checked.
        QCOMPARE(ProgramDataFolder(bin), data);
        // A build folder: the file beside the program comes first.
        QFile(bin + "/transl.dt").open(QIODevice::WriteOnly);
        QCOMPARE(ProgramDataFolder(bin), bin);
    }

    void TheDesktopEntryOffersEveryReadableType() {
        // A file manager offers "Open with Brisca" by MIME type: every readable file
        // type that the system's MIME database knows must be named in the entry.
        QFile file(QStringLiteral(BRISCA_SOURCE_DATA "/" BRISCA_APP_ID ".desktop"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList listed;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
            if (line.startsWith("MimeType=")) listed = line.mid(9).split(';', Qt::SkipEmptyParts);
        QVERIFY(listed.contains("image/x-dcraw"));
        const QMimeDatabase db;
        // The first readable format's mask holds every readable pattern, written as "*.ext"
        // entries joined by ';'.
        const QString all = QString::fromStdString(IEReadableFormats().front().mask);
        int known = 0;
        for (const QString& pattern : all.split(';', Qt::SkipEmptyParts)) {
            // mid(1) removes the leading '*', so "*.png" is looked up as "photo.png".
            const QList<QMimeType> types = db.mimeTypesForFileName("photo" + pattern.mid(1));
            if (types.isEmpty()) continue;  // no type for it on this system
            ++known;
            bool named = false;
            // Naming any one of the types the database returns for the pattern is enough.
            for (const QMimeType& t : types) named = named || listed.contains(t.name());
            QVERIFY2(named, qPrintable(pattern + " is " + types.first().name()));
        }
        // More than 30 recognised patterns shows the check really covered the formats and did not
        // pass because the system knew almost no types.
        QVERIFY(known > 30);
    }
};

BRISCA_GUI_TEST_MAIN(TestCommandLine)
#include "test_commandline.moc"

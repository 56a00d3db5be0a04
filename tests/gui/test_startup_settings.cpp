// Start-up folder rules and the settings round trip.
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "guitest.h"
#include "windowsteps.h"
#include "engine/i18n/translation.h"
#include "windowparts.h"

// Qt Test case that checks how the main window prepares its folders at start-up and how its
// settings travel between the INI file and the window. init runs before every test. It installs
// and clears the message-box log and loads the translations, so the boxes a test counts are only
// its own. RemoveSettings and WriteSettings set up the file before a TMainForm is built. The form
// reads that file when it is constructed and writes it back on close or on SaveSettingsInRegistry.
// The folder tests put a plain file where a folder should go, then compare the exact error text
// that was logged.
class TestStartupSettings : public QObject {
    Q_OBJECT
    TMessageLog log;

    // Without a settings file the next form reports FirstRun, which
    // FirstRunMaximisesAndCloseWritesEveryValue relies on.
    static void RemoveSettings() { QFile::remove(SettingsFilePath()); }

    // Goes through the program's own OpenSettings, so the values land in the file the form reads.
    // setValue only touches the given keys, so keys already in the file stay: the later call with
    // only StayOnTop keeps the window values written before it.
    static void WriteSettings(const QMap<QString, QVariant>& values) {
        // The folder is made first because the settings file may be the first thing written into
        // it.
        QDir().mkpath(SettingsFolder());
        auto s = OpenSettings();
        for (auto it = values.begin(); it != values.end(); ++it) s->setValue(it.key(), it.value());
        // The values are flushed to disk now, before the form built next reads the file.
        s->sync();
    }

private slots:
    // Install comes before Clear, so boxes logged by an earlier test are not counted here.
    void init() {
        log.Install();
        log.Clear();
        LoadProgramTranslations();
    }

    // A failed folder creation must return false and show exactly one box naming the folder it
    // could not make.
    void SettingsFolderIsMadeOrTheProgramEnds() {
        QVERIFY(PrepareSettingsFolder());
        QVERIFY(QFileInfo(SettingsFolder()).isDir());
        QVERIFY(log.boxes.isEmpty());

        // A file where the configuration folder should be: no folder can be made.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        // A plain file at this path means blocker + "/Brisca" can never be made. The expected text
        // shows that the settings folder is the Brisca folder under XDG_CONFIG_HOME.
        const QString blocker = QDir::tempPath() + "/not-a-folder";
        QFile(blocker).open(QIODevice::WriteOnly);
        qputenv("XDG_CONFIG_HOME", blocker.toUtf8());
        QVERIFY(!PrepareSettingsFolder());
        // Restored before the comparisons, because a failing QCOMPARE returns from the slot and
        // would leave later tests with the blocked path.
        qputenv("XDG_CONFIG_HOME", saved);
        QCOMPARE(log.boxes.size(), 1);
        // The message and the path are joined by "\r\n".
        QCOMPARE(log.boxes[0].text, "Unable to create directory:\r\n" + blocker + "/Brisca");
    }

    // Building a form makes the sidecar folder and an empty Custom.pal in the palette folder. Each
    // form lives in its own scope, so it is destroyed before the next check.
    void DocumentFoldersAndThePalette() {
        {
            TMainForm form;
            QVERIFY(QFileInfo(SidecarFolder()).isDir());
            QVERIFY(QFileInfo::exists(PaletteFolder() + "/Custom.pal"));
            QCOMPARE(QFileInfo(PaletteFolder() + "/Custom.pal").size(), 0);
        }
        // An existing palette folder is left as it is.
        QFile::remove(PaletteFolder() + "/Custom.pal");
        { TMainForm form; }
        // The palette folder now exists, so no new Custom.pal appears: the file only comes with a
        // newly made palette folder.
        QVERIFY(!QFileInfo::exists(PaletteFolder() + "/Custom.pal"));
        QVERIFY(log.boxes.isEmpty());

        // A file in the way of the documents folder: an error box, and the program goes on.
        QDir(DocumentsFolder()).removeRecursively();
        // A plain file at the documents path stops the folder from being made.
        QFile(DocumentsFolder()).open(QIODevice::WriteOnly);
        { TMainForm form; }
        // Removed before the comparisons, so later tests find the path free even when a comparison
        // fails.
        QFile::remove(DocumentsFolder());
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].title, "Error");
        QCOMPARE(log.boxes[0].text, "Unable to create directory for Samples:\r\n" + DocumentsFolder());
    }

    // The window and brisca-cli find the same sidecars, with and without a documents
    // folder configured in user-dirs.dirs, and the documents folder is the one Qt reports.
    void TheCommandLineUsesTheSameSidecarFolder() {
        // On Linux, QStandardPaths reads XDG_DOCUMENTS_DIR from user-dirs.dirs in the
        // configuration folder.
        const QString userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs";
        const QString photos = QDir::tempPath() + "/same-sidecars";
        QDir().mkpath(photos);
        // The first round has no user-dirs.dirs, so documents fall back to ~/Documents. The second
        // round sets XDG_DOCUMENTS_DIR to $HOME/Papers.
        for (const QString& configured : {QString(), QString("$HOME/Papers")}) {
            QFile::remove(userDirs);
            if (!configured.isEmpty()) {
                QFile file(userDirs);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("XDG_DOCUMENTS_DIR=\"" + configured.toUtf8() + "\"\n");
                file.close();
                // The configured folder is made before DocumentsFolder is asked for it.
                QVERIFY(QDir().mkpath(QDir::homePath() + "/Papers"));
            }
            // DocumentsFolder is always Qt's writable documents location followed by /Brisca.
            QCOMPARE(DocumentsFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Brisca");
            QVERIFY(DocumentsFolder().endsWith(configured.isEmpty() ? "/Documents/Brisca" : "/Papers/Brisca"));

            for (const char* name : {"from.jpg", "to.jpg"}) {
                QFile photo(photos + "/" + name);
                QVERIFY(photo.open(QIODevice::WriteOnly));
                // Each round writes different bytes, so the photos are not the same as the
                // previous round's.
                photo.write(configured.toUtf8() + name);
            }
            QVERIFY(QDir().mkpath(SidecarFolder()));
            // The sidecar is put where the window looks for the sidecar of from.jpg. The
            // command-line tool can only write a sidecar for to.jpg if it looks in the same place.
            QVERIFY(QFile::copy(BRISCA_TEST_DATA "/twelve_slots.zadi", SidecarOf(photos + "/from.jpg")));
            QProcess cli;
            cli.start(BRISCA_CLI, {"paste-adjustments", photos + "/from.jpg", photos + "/to.jpg"});
            // The wait is bounded at 30 s and returns false if the process is still running.
            QVERIFY(cli.waitForFinished(30000));
            QCOMPARE(cli.exitCode(), 0);
            QVERIFY(QFileInfo::exists(SidecarOf(photos + "/to.jpg")));
        }
        // Removed so that later tests see the default documents folder.
        QFile::remove(userDirs);
    }

    // With no settings file the form reports a first run and starts maximised; closing it must
    // write every key listed below.
    void FirstRunMaximisesAndCloseWritesEveryValue() {
        RemoveSettings();
        TMainForm form;
        QVERIFY(form.FirstRun());
        QVERIFY(form.windowState() & Qt::WindowMaximized);
        Show(form);
        form.close();
        // Read back as INI from the same path the program writes.
        QSettings s(SettingsFilePath(), QSettings::IniFormat);
        const QStringList expected = {"window_x", "window_y", "window_w", "window_h", "window_m", "background_normal",
                                      "background_fullscreen", "zoomfilter", "CurrentLanguage",
                                      "SaveFile_RecentExtension", "SaveFile_RecentFolder", "OpenFile_RecentFolder",
                                      "StayOnTop", "OpenDialog_LeftWidth", "OpenDialog_RightWidth",
                                      "OpenDialog_GridHeight", "OpenDialog_Sorting"};
        for (const QString& key : expected) QVERIFY2(s.contains(key), qPrintable(key));
        // window_m stores the maximised state as 1. 9 is the default zoom filter tag.
        QCOMPARE(s.value("window_m").toInt(), 1);
        QCOMPARE(s.value("zoomfilter").toInt(), 9);
        QCOMPARE(s.value("SaveFile_RecentExtension").toString(), ".jpg");
        // Colours are stored blue first: 0x242220 is red 32, green 34, blue 36.
        QCOMPARE(s.value("background_normal").toInt(), 0x242220);
    }

    // Values stored before the form is built must show up in it, and those it does not show must
    // survive a save.
    void StoredValuesComeBack() {
        RemoveSettings();
        WriteSettings({{"window_x", 40}, {"window_y", 30}, {"window_w", 1000}, {"window_h", 700}, {"window_m", 0},
                       {"zoomfilter", 15}, {"StayOnTop", 2}, {"OpenDialog_LeftWidth", 250},
                       {"OpenDialog_RightWidth", 480}, {"OpenDialog_Sorting", 5}, {"background_fullscreen", 0x123456},
                       {"OpenFile_RecentFolder", "/nowhere"}, {"SaveFile_RecentExtension", ".png"}});
        TMainForm form;
        QVERIFY(!form.FirstRun());
        // window_m 0 gives a normal window whose size comes from window_w and window_h.
        QVERIFY(!(form.windowState() & Qt::WindowMaximized));
        QCOMPARE(form.size(), QSize(1000, 700));
        QVERIFY(!ActionOf(form, "ActionAlwaysOnTop")->isChecked());
        QVERIFY(ZoomFilterAction(form, 15)->isChecked());
        // StayOnTop 2 leaves the action unchecked, the same as 0.
        QVERIFY(!(form.windowFlags() & Qt::WindowStaysOnTopHint));  // only 1 means on top
        // The values the window does not show are kept: saving writes them back.
        form.SaveSettingsInRegistry();
        const QSettings saved(SettingsFilePath(), QSettings::IniFormat);
        QCOMPARE(saved.value("zoomfilter").toInt(), 15);
        // The stored 2 is written back as 0, following the unchecked action, while the other
        // values go out unchanged.
        QCOMPARE(saved.value("StayOnTop").toInt(), 0);
        QCOMPARE(saved.value("background_fullscreen").toInt(), 0x123456);
        QCOMPARE(saved.value("OpenFile_RecentFolder").toString(), QString("/nowhere"));
        QCOMPARE(saved.value("SaveFile_RecentExtension").toString(), QString(".png"));
        // The sort index waits for the list's entries, which the translation fills.
        QCOMPARE(Child<QComboBox>(form, "cmbSort")->count(), 6);
        QCOMPARE(Child<QComboBox>(form, "cmbSort")->currentIndex(), 5);

        Show(form);
        const QList<int> sizes = Child<QSplitter>(form, "SplitterMain")->sizes();
        QCOMPARE(sizes[0], 250);
        // 269 is the width the layout gives, not the stored 480.
        QCOMPARE(sizes[2], 269);  // the stored right width is not applied

        // Only StayOnTop changes; the keys written earlier stay in the file.
        WriteSettings({{"StayOnTop", 1}});
        TMainForm onTop;
        QVERIFY(onTop.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(ActionOf(onTop, "ActionAlwaysOnTop")->isChecked());
    }

    // Closing the form deletes the temp folder files whose names begin with "magick-", but leaves
    // other files and any folder with that prefix.
    void ClosingDeletesTheImageLibrarysTemporaryFiles() {
        const QString temp = QDir::tempPath();
        QFile(temp + "/magick-12345abc").open(QIODevice::WriteOnly);
        QFile(temp + "/magick-2.tmp").open(QIODevice::WriteOnly);
        QFile(temp + "/keep-me").open(QIODevice::WriteOnly);
        QDir().mkdir(temp + "/magick-folder");
        TMainForm form;
        form.close();
        QVERIFY(!QFileInfo::exists(temp + "/magick-12345abc"));
        QVERIFY(!QFileInfo::exists(temp + "/magick-2.tmp"));
        QVERIFY(QFileInfo::exists(temp + "/keep-me"));
        QVERIFY(QFileInfo(temp + "/magick-folder").isDir());
    }
};

BRISCA_GUI_TEST_MAIN(TestStartupSettings)
#include "test_startup_settings.moc"

// The open photo's adjustments are never lost without a word: a sidecar folder that
// cannot be written (stay on the photo, or leave it with its adjustments kept in
// memory, named again at close), a sidecar another program changed meanwhile (the
// user chooses whose adjustments win), the save two seconds after the last edit (a
// killed window keeps it), and a photo that is damaged or gone says so.
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QToolButton>

#include <signal.h>

#include "engine/effects/effectslist.h"
#include "engine/effects/programslots.h"
#include "engine/photo/photokey.h"
#include "engine/photo/sidecarlock.h"
#include "engine/photo/sidecarstore.h"
#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "gui/app/resources.h"
#include "gui/app/style.h"
#include "gui/export/adjustmentsbackup.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/photo/openphoto.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"
#include "guitest.h"
#include "photofolder.h"
#include "windowsteps.h"
#include "windowparts.h"

namespace {

TIEImageEffectsList& Chain(TMainForm& form) { return EffectsChain(View(form)->IEBitmap()); }
void Expose(TMainForm& form, int amount) { Panel(form)->edtExposure->setText(QString::number(amount)); }

std::string KeyOf(const QString& photo) { return GetFileMD5Hash(photo.toStdString()); }

// The exposure the photo's adjustment sidecar holds (0 without a sidecar).
int SavedExposure(const QString& photo) {
    TIEBitmap bitmap(4, 4);
    TSidecarStore(SidecarFolder().toStdString()).LoadAdjustments(KeyOf(photo), EffectsChain(bitmap));
    return EffectsChain(bitmap).Enabled() ? EffectsChain(bitmap).Item(slotLight).BrightnessContrastExposure_Exposure : 0;
}

// Another program writes the photo's adjustment sidecar with this exposure.
void WriteBehindTheWindow(const QString& photo, int exposure) {
    TIEBitmap bitmap(4, 4);
    TIEImageEffectsList& chain = EffectsChain(bitmap);
    PrepareEffectsChain(chain);
    chain.SetEnabled(true);
    TIEImageEffect light = chain.Item(slotLight);
    light.Enabled = true;
    light.BrightnessContrastExposure_Exposure = exposure;
    chain.SetItems(slotLight, light);
    TSidecarStore(SidecarFolder().toStdString()).SaveAdjustments(KeyOf(photo), &chain);
}

// The sidecar folder made unwritable for everyone, root included: a file takes its place.
void BlockSidecarFolder() {
    QDir(SidecarFolder()).removeRecursively();
    QFile file(SidecarFolder());
    QVERIFY(file.open(QIODevice::WriteOnly));
}
void UnblockSidecarFolder() {
    QFile::remove(SidecarFolder());
    QVERIFY(QDir().mkpath(SidecarFolder()));
}

// The child process of the kill test: opens the photo, edits it, says so and waits.
int EditAndWait(int argc, char** argv) {
    QApplication app(argc, argv);
    InitBriscaResources();
    ApplyPhotoEditorStyle(app);
    QApplication::setApplicationName("Brisca");
    LoadProgramTranslations();
    TMessageLog log;
    log.Install();
    TMainForm form;
    form.show();
    Tree(form)->SetFolder(QString::fromLocal8Bit(argv[2]));
    QDeadlineTimer deadline(30000);
    while (Strip(form)->ImageCount() < 1 && !deadline.hasExpired()) QTest::qWait(20);
    Strip(form)->SetSelectedIndex(0);
    while ((PhotoOf(form)->IsOpening() || PhotoOf(form)->CurrentFileMD5Hash().isEmpty()) && !deadline.hasExpired())
        QTest::qWait(20);
    if (deadline.hasExpired()) return 2;
    Expose(form, 42);
    QTextStream(stdout) << "edited" << Qt::endl;
    return app.exec();
}

}  // namespace

class TestPhotoSaves : public QObject {
    Q_OBJECT
    TMessageLog log;

private slots:
    void initTestCase() { LoadProgramTranslations(); }
    void init() { StartWithoutSidecars(log); }
    void cleanup() { UnblockSidecarFolder(); }

    void AnUnwritableFolderLetsTheUserStayOrLeaveAndLosesNothing() {
        const QString dir = MakeFolder("unwritable", 2);
        const QString p1 = dir + "/p1.png";
        TMainForm form;
        ShowAndOpen(form, dir, 2);
        PhotoOf(form)->AutosaveTimer().setInterval(600000);  // only the save points here
        Expose(form, 25);
        BlockSidecarFolder();

        // Next: one box naming the photo and the reason; staying keeps the photo open.
        log.answers = {QMessageBox::Cancel};
        ButtonOf(form, "btNext_")->click();
        QCOMPARE(log.boxes.size(), 1);
        QVERIFY2(log.boxes[0].text.contains("\"p1.png\"") && log.boxes[0].text.contains("Not a directory"),
                 qPrintable(log.boxes[0].text));
        QCOMPARE(log.boxes[0].buttons.size(), 2);
        QVERIFY(log.boxes[0].buttons.contains("Stay on the photo"));
        QCOMPARE(Strip(form)->SelectedIndex(), 0);
        QCOMPARE(QString::fromStdString(PhotoOf(form)->Params().FileName), p1);

        // Leaving: the next photo opens with no further box; the adjustments wait in memory.
        log.Clear();
        log.answers = {QMessageBox::Ignore};
        ButtonOf(form, "btNext_")->click();
        QTRY_VERIFY(!PhotoOf(form)->IsOpening() && Strip(form)->SelectedIndex() == 1);
        QTRY_COMPARE(QString::fromStdString(PhotoOf(form)->Params().FileName), dir + "/p2.png");
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(PhotoOf(form)->Unsaved().Entries().size(), size_t(1));

        // Back on the photo, its exposure is there, from memory.
        log.Clear();
        ButtonOf(form, "btPrevious_")->click();
        QTRY_COMPARE(QString::fromStdString(PhotoOf(form)->Params().FileName), p1);
        QTRY_VERIFY(!PhotoOf(form)->IsOpening());
        QCOMPARE(Chain(form).Item(slotLight).BrightnessContrastExposure_Exposure, 25);
        QCOMPARE(log.boxes.size(), 0);

        // Closing names what would be lost; Cancel keeps the window open.
        log.answers = {QMessageBox::Cancel};
        QVERIFY(!form.close());
        QCOMPARE(log.boxes.size(), 1);
        QVERIFY2(log.boxes[0].text.contains("p1.png"), qPrintable(log.boxes[0].text));
        QVERIFY(log.boxes[0].buttons.contains("Close without saving"));

        // Once the folder can be written, the next save point writes them.
        UnblockSidecarFolder();
        log.Clear();
        ButtonOf(form, "btNext_")->click();
        QTRY_VERIFY(Strip(form)->SelectedIndex() == 1 && !PhotoOf(form)->IsOpening());
        QCOMPARE(SavedExposure(p1), 25);
        QVERIFY(PhotoOf(form)->Unsaved().Empty());
        QVERIFY(form.close());
        QCOMPARE(log.boxes.size(), 0);
    }

    void ClosingWithUnwritableAdjustmentsCanCloseWithoutSaving() {
        const QString dir = MakeFolder("closeunsaved", 1);
        TMainForm form;
        ShowAndOpen(form, dir, 1);
        Expose(form, 12);
        BlockSidecarFolder();
        log.answers = {QMessageBox::Discard};
        QVERIFY(form.close());
        QCOMPARE(log.boxes.size(), 1);
        QVERIFY(log.boxes[0].buttons.contains("Cancel"));
    }

    void ASidecarChangedBehindTheWindowIsNeverOverwrittenUnasked() {
        const QString dir = MakeFolder("behind", 1);
        const QString p1 = dir + "/p1.png";
        TMainForm form;
        ShowAndOpen(form, dir, 1);
        PhotoOf(form)->AutosaveTimer().setInterval(600000);
        Expose(form, 25);
        QVERIFY(PhotoOf(form)->SaveAtTrigger());
        QCOMPARE(log.boxes.size(), 0);

        // Taking the file's: the file stays, and the photo shows it.
        Expose(form, 40);
        WriteBehindTheWindow(p1, -50);
        log.answers = {QMessageBox::Discard};
        QVERIFY(PhotoOf(form)->SaveAtTrigger());
        QCOMPARE(log.boxes.size(), 1);
        QVERIFY2(log.boxes[0].text.contains("changed by another program"), qPrintable(log.boxes[0].text));
        QCOMPARE(SavedExposure(p1), -50);
        QTRY_VERIFY(!PhotoOf(form)->IsOpening() && !PhotoOf(form)->CurrentFileMD5Hash().isEmpty());
        QCOMPARE(Chain(form).Item(slotLight).BrightnessContrastExposure_Exposure, -50);

        // Keeping the window's: written over it.
        log.Clear();
        Expose(form, 60);
        WriteBehindTheWindow(p1, -70);
        log.answers = {QMessageBox::Save};
        QVERIFY(PhotoOf(form)->SaveAtTrigger());
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(SavedExposure(p1), 60);

        // Nothing edited in the window since: the other program's file stays, unasked.
        log.Clear();
        WriteBehindTheWindow(p1, -80);
        QVERIFY(PhotoOf(form)->SaveAtTrigger());
        QCOMPARE(log.boxes.size(), 0);
        QCOMPARE(SavedExposure(p1), -80);
    }

    void AnEditIsSavedTwoSecondsLaterWithoutASavePoint() {
        const QString dir = MakeFolder("autosave", 1);
        const QString p1 = dir + "/p1.png";
        TMainForm form;
        ShowAndOpen(form, dir, 1);
        Expose(form, 33);
        QTest::qWait(1000);
        QVERIFY(!QFile::exists(SidecarOf(p1)));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(SidecarOf(p1)), 4000);
        QCOMPARE(SavedExposure(p1), 33);
    }

    void AWindowKilledAfterAnEditKeepsIt() {
        const QString dir = MakeFolder("killed", 1);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--edit-and-wait", dir});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        QTRY_VERIFY2_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("edited"),
                                  child.readAllStandardError().constData(), 30000);
        QTest::qWait(3000);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(SavedExposure(dir + "/p1.png"), 42);
    }

    void ABackupStopsWhenTheOpenPhotoCannotBeSaved() {
        const QString dir = MakeFolder("backupfails", 1);
        TMainForm form;
        ShowAndOpen(form, dir, 1);
        Expose(form, 20);
        // A folder where the photo's lock file goes: the save cannot lock, root included.
        const QString lock = QString::fromStdString(
            TSidecarLock::LockPath(SidecarFolder().toStdString(), KeyOf(dir + "/p1.png")));
        QVERIFY(QDir().mkpath(lock));
        const QString picked = QDir::tempPath() + "/backupfails-target";
        QDir(picked).removeRecursively();
        QVERIFY(QDir().mkpath(picked));
        Child<TAdjustmentsBackup>(form, "AdjustmentsBackup")->SetFolderPicker([&](const QString&, const QString&) { return picked; });
        log.answers = {QMessageBox::Yes};
        ActionOf(form, "ActionExportAdjustments")->trigger();
        QVERIFY(!log.boxes.isEmpty());
        QVERIFY2(log.boxes.last().text.startsWith("Unable to back up adjustments: "), qPrintable(log.boxes.last().text));
        QVERIFY(!QFileInfo::exists(picked + "/ZOV"));
        QDir(lock).removeRecursively();
    }

    void ResetAllSaysWhyItCannotReset() {
        const QString dir = MakeFolder("resetfails", 2);
        TMainForm form;
        ShowAndOpen(form, dir, 2);
        // The photo moved away meanwhile: nothing is reset, and the box says why.
        QVERIFY(QFile::rename(dir + "/p1.png", dir + "/moved.png"));
        ButtonOf(form, "btResetAllAdjustments")->click();
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].text, "Error: File or folder not found: " + dir + "/p1.png");

        // A photo that no longer decodes: the reset's reopening reports the loader's reason.
        log.Clear();
        Select(form, 1);
        QFile broken(dir + "/p2.png");
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a picture");
        broken.close();
        ButtonOf(form, "btResetAllAdjustments")->click();
        QTRY_VERIFY(!PhotoOf(form)->IsOpening());
        QCOMPARE(log.boxes.size(), 1);
        QVERIFY2(log.boxes[0].text.startsWith("Error: ") && log.boxes[0].text.size() > 10, qPrintable(log.boxes[0].text));
    }

    void ADamagedPhotoSaysSoAndAVanishedOneSaysWhy() {
        const QString dir = MakeFolder("damagedphoto", 2);
        QImage image(640, 480, QImage::Format_RGB888);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        QVERIFY(image.save(dir + "/p3.jpg", "JPG", 95));
        QFile jpeg(dir + "/p3.jpg");
        QVERIFY(jpeg.resize(jpeg.size() / 3));
        TMainForm form;
        ShowAndOpen(form, dir, 3, 2);
        QVERIFY2(LabelOf(form, "lblPhotoNote")->text().startsWith("Damaged photo: "), qPrintable(LabelOf(form, "lblPhotoNote")->text()));

        // A photo emptied after the strip listed it: the view says why it shows nothing.
        QFile(dir + "/p1.png").resize(0);
        Select(form, 0);
        QVERIFY(View(form)->HintShown());
        QVERIFY2(!View(form)->Hint().isEmpty(), "no reason");
        QVERIFY(LabelOf(form, "lblPhotoNote")->text().isEmpty());
        // A readable photo takes the reason away.
        Select(form, 1);
        QVERIFY(!View(form)->HintShown());
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--edit-and-wait") return EditAndWait(argc, argv);
    TestPhotoSaves test;
    return RunGuiTest(test, argc, argv);
}

#include "test_photo_saves.moc"

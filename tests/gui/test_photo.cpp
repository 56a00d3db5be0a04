// The open photo in the real window: opening off the GUI thread, the sidecars at the
// save points (renamed photos, all slots off, RAW and non-RAW photos, closing), Reset
// All on a RAW photo, the quick picture of a RAW option change, damaged sidecars,
// stepping to a photo decoded ahead, and the preview-to-full factor.
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSplitter>
#include <array>
#include <atomic>

#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "gui/app/titlestrip.h"
#include "engine/effects/effectslist.h"
#include "engine/effects/programslots.h"
#include "guitest.h"
#include "photofolder.h"
#include "windowsteps.h"
#include "engine/base/stream.h"
#include "engine/color/iccprofile.h"
#include "engine/imageio/imageio.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/panel/rawpanel.h"
#include "gui/photo/livehistogram.h"
#include "gui/photo/openphoto.h"
#include "engine/photo/photokey.h"
#include "gui/widgets/categorypanel.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/histogrambox.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"
#include "windowparts.h"

namespace {

const QString kCR2 = "/usr/share/doc/rawtran/IMG_5952.CR2";

TIEImageEffectsList& Chain(TMainForm& form) { return EffectsChain(View(form)->IEBitmap()); }

// A folder of that name in the temporary folder, emptied.
QString EmptyFolder(const QString& name) {
    const QString dir = QDir::tempPath() + "/" + name;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

// A folder holding one photo of a single colour, as a PNG; empty when it cannot be written.
QString FolderWithPlainPhoto(const QString& name, int width, int height, const QColor& colour) {
    const QString dir = EmptyFolder(name);
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return image.save(dir + "/" + name + ".png") ? dir : QString();
}

// A sum over a grid of the picture the view shows, which changes with its colours.
uint64_t ShownSum(TMainForm& form) {
    const TIEBitmap& b = View(form)->IEBitmap();
    uint64_t sum = 0;
    for (int y = 0; y < b.Height(); y += 7)
        for (int x = 0; x < b.Width(); x += 7) sum += b.Pixel24(x, y).r * 3u + b.Pixel24(x, y).b;
    return sum;
}

// Holds each of the window's RAW decodes at full size until it is let go (on the
// decoder's worker); the decodes at half size go on. Counts both.
struct TFullDecodeHold {
    std::array<QSemaphore, 8> gates;
    std::atomic<int> half{0}, full{0};
    void Install(TMainForm& form) {
        PhotoOf(form)->Decoder().ReloadStarting = [this](const TIOParams& p) {
            if (p.RAW_HalfSize) {
                ++half;
                return;
            }
            const int n = full++;
            if (n < int(gates.size())) gates[size_t(n)].acquire();
        };
    }
    void LetGo(int n) { gates[size_t(n)].release(); }
    // Lets every held decode go (also when a test fails half-way, so that the window closes).
    ~TFullDecodeHold() {
        for (QSemaphore& gate : gates) gate.release();
    }
};

// Types an exposure into the Light panel, as the user does.
void Expose(TMainForm& form, int amount) { Panel(form)->edtExposure->setText(QString::number(amount)); }

}  // namespace

class TestPhoto : public QObject {
    Q_OBJECT
    TMessageLog log;

private slots:
    void initTestCase() { LoadProgramTranslations(); }
    void init() { StartWithoutSidecars(log); }

    void ARenamedPhotoKeepsItsAdjustmentsAndNeverGetsARAWSidecar() {
        const QString dir = MakeFolder("renamed", 2);
        {
            TMainForm form;
            ShowAndOpen(form, dir, 2);
            QCOMPARE(Child<TTitleStrip>(form, "TitleBarPanel1")->Title(), QString("p1.png - Brisca 2.4"));
            QVERIFY(Child<QWidget>(form, "panelRight")->isEnabled());
            QVERIFY(!Child<TCategoryPanel>(form, "catpanRAW")->isVisible());
            QVERIFY(Chain(form).Enabled());
            QCOMPARE(Chain(form).Count(), int(kAdjustmentSlotCount));
            QVERIFY(!IsAnyEffectEnabled(&Chain(form)));
            Expose(form, 40);
            // A RAW option touched while a JPEG or PNG is open is never written.
            RAWPanelOf(form)->trkBright->setValue(15);
            QVERIFY(PhotoOf(form)->RAWSettingsChanged());
            ButtonOf(form, "btNext_")->click();
            QTRY_VERIFY(!PhotoOf(form)->IsOpening());
            QCOMPARE(Child<TTitleStrip>(form, "TitleBarPanel1")->Title(), QString("p2.png - Brisca 2.4"));
            QVERIFY(QFile::exists(SidecarOf(dir + "/p1.png", ".zadi")));
            QVERIFY(!QFile::exists(SidecarOf(dir + "/p1.png", ".nder")));
            QVERIFY(!QFile::exists(SidecarOf(dir + "/p2.png", ".zadi")));  // never adjusted
        }
        QDir().mkpath(dir + "/moved");
        QVERIFY(QFile::rename(dir + "/p1.png", dir + "/moved/renamed.png"));
        TMainForm form;
        ShowAndOpen(form, dir + "/moved", 1);
        QVERIFY(Chain(form).Item(slotLight).Enabled);
        QCOMPARE(Chain(form).Item(slotLight).BrightnessContrastExposure_Exposure, 40);
        QCOMPARE(PhotoOf(form)->Params().FileName, (dir + "/moved/renamed.png").toStdString());
    }

    // What the window saves is what it shows: the window's chain rendered at full size
    // gives the pixels of brisca-cli render with the sidecar it wrote, although the
    // window renders on the reduced preview while the user works.
    void TheWindowsChainRendersAtFullSizeAsTheCommandLineDoes() {
        const QString dir = EmptyFolder("fullsize");
        QImage image(2400, 1600, QImage::Format_RGB888);
        QPainter painter(&image);
        QLinearGradient g(0, 0, 2400, 1600);
        g.setColorAt(0, QColor(20, 60, 140));
        g.setColorAt(1, QColor(240, 200, 90));
        painter.fillRect(image.rect(), g);
        painter.end();
        const QString photo = dir + "/big.png";
        QVERIFY(image.save(photo));

        TMainForm form;
        ShowAndOpen(form, dir, 1);
        Expose(form, 30);
        Panel(form)->edtTemp->setText("-20");
        Panel(form)->edtRotateAngle->setText("2,5");
        Panel(form)->edtHueSepia->setText("40");
        emit Child<QSplitter>(form, "SplitterBottom")->splitterMoved(300, 1);  // a save point
        const QString sidecar = SidecarOf(photo, ".zadi");
        QVERIFY(QFile::exists(sidecar));
        QVERIFY(Chain(form).FastPreviewBitmap());  // the window works on the preview

        TIEBitmap full;
        full.Assign(Chain(form).OriginalBitmap());
        SetEffectsChain_Enabled(full, true);
        EffectsChain(full).Assign(Chain(form), false);
        EffectsChain(full).Apply();

        const QString out = dir + "/cli.png";
        QProcess cli;
        cli.start(BRISCA_CLI, {"render", photo, out, "--chain", sidecar});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        TIEBitmap rendered;
        TIOParams params;
        IELoadFromFile(out.toStdString(), rendered, params);
        QCOMPARE(rendered.Width(), full.Width());
        QVERIFY(rendered.SameImage(full));
    }

    void AllSlotsOffDeletesTheSidecarAtTheNextSavePoint() {
        const QString dir = MakeFolder("alloff", 1);
        TMainForm form;
        ShowAndOpen(form, dir, 1);
        const QString sidecar = SidecarOf(dir + "/p1.png", ".zadi");
        Expose(form, 25);
        emit Child<QSplitter>(form, "SplitterBottom")->splitterMoved(300, 1);  // a save point
        QVERIFY(QFile::exists(sidecar));
        Expose(form, 0);  // every control back to neutral
        QVERIFY(!Chain(form).Item(slotLight).Enabled);
        QVERIFY(QFile::exists(sidecar));  // no save without a save point
        Tree(form)->SetFolder(QDir::tempPath());
        QVERIFY(!QFile::exists(sidecar));
    }

    void ClosingTheWindowSavesTheOpenPhoto() {
        const QString dir = MakeFolder("closing", 1);
        TMainForm form;
        ShowAndOpen(form, dir, 1);
        Expose(form, -30);
        form.close();
        QVERIFY(QFile::exists(SidecarOf(dir + "/p1.png", ".zadi")));
        TIEBitmap bitmap(4, 4);
        TSidecarStore(SidecarFolder().toStdString())
            .LoadAdjustments(GetFileMD5Hash((dir + "/p1.png").toStdString()), EffectsChain(bitmap));
        QCOMPARE(EffectsChain(bitmap).Item(slotLight).BrightnessContrastExposure_Exposure, -30);
    }

    void ADamagedSidecarIsShownAndThePhotoOpensUnadjusted() {
        const QString dir = MakeFolder("damaged", 1);
        QDir().mkpath(SidecarFolder());
        const QString sidecar = SidecarOf(dir + "/p1.png", ".zadi");
        QFile bad(sidecar);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a chain at all");
        bad.close();
        TMainForm form;
        ShowAndOpen(form, dir, 1);
        QCOMPARE(log.boxes.size(), 1);
        QVERIFY(!log.boxes[0].text.isEmpty());
        QCOMPARE(View(form)->IEBitmap().Width(), 120);
        QVERIFY(Child<QWidget>(form, "panelRight")->isEnabled());
        QCOMPARE(Child<TTitleStrip>(form, "TitleBarPanel1")->Title(), QString("p1.png - Brisca 2.4"));
        QVERIFY(!IsAnyEffectEnabled(&Chain(form)));
        // Nothing adjusted: the damaged file is left for the user, not deleted.
        PhotoOf(form)->SaveAtTrigger();
        QVERIFY(QFile::exists(sidecar));
        // Adjusted anew, the photo's sidecar is written over it.
        Expose(form, 10);
        PhotoOf(form)->SaveAtTrigger();
        TIEBitmap bitmap(4, 4);
        TSidecarStore(SidecarFolder().toStdString())
            .LoadAdjustments(GetFileMD5Hash((dir + "/p1.png").toStdString()), EffectsChain(bitmap));
        QCOMPARE(EffectsChain(bitmap).Item(slotLight).BrightnessContrastExposure_Exposure, 10);
        QCOMPARE(log.boxes.size(), 1);
    }

    void ANewSelectionSupersedesADecodeInFlight() {
        const QString dir = MakeFolder("supersede", 3);
        TMainForm form;
        Show(form);
        ShowFolder(form, dir, 3);
        QSignalSpy opened(PhotoOf(form), &TOpenPhoto::Opened);
        form.OpenPhoto(dir + "/p1.png");
        form.OpenPhoto(dir + "/p3.png");
        QTRY_VERIFY(!PhotoOf(form)->IsOpening());
        QTest::qWait(100);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(Child<TTitleStrip>(form, "TitleBarPanel1")->Title(), QString("p3.png - Brisca 2.4"));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void NextFindsTheNeighbourDecodedAhead() {
        const QString dir = MakeFolder("ahead", 3);
        TMainForm form;
        ShowAndOpen(form, dir, 3, 1);
        QTRY_VERIFY(PhotoOf(form)->Decoder().Ready(dir + "/p3.png"));
        QTRY_VERIFY(PhotoOf(form)->Decoder().Ready(dir + "/p1.png"));
        ButtonOf(form, "btNext_")->click();
        // Handed over at once, without waiting for a decode.
        QVERIFY(!PhotoOf(form)->IsOpening());
        QCOMPARE(Child<TTitleStrip>(form, "TitleBarPanel1")->Title(), QString("p3.png - Brisca 2.4"));
        QCOMPARE(View(form)->IEBitmap().Pixel24(5, 5).r, uint8_t(90));
    }

    void ARAWPhotoReloadsKeepingItsChainAndResetAllReturnsToTheDefaults() {
        if (!QFile::exists(kCR2)) QSKIP("the CR2 of rawtran-doc is not installed");
        const QString dir = EmptyFolder("raw");
        QVERIFY(QFile::copy(kCR2, dir + "/IMG_5952.CR2"));
        const QString photo = dir + "/IMG_5952.CR2";
        TMainForm form;
        ShowAndOpen(form, dir, 1);
        QVERIFY(PhotoOf(form)->CurrentFileIsRAW());
        QVERIFY(!Child<TCategoryPanel>(form, "catpanRAW")->isHidden());
        QCOMPARE(RAWPanelOf(form)->EdtBright->text(), QString("1.00"));
        const int width = View(form)->IEBitmap().Width();
        QVERIFY(width > 0);

        // A RAW option re-decodes through the reload timer; the chain stays.
        Expose(form, 35);
        QSignalSpy reloaded(Child<QTimer>(form, "TimerRAWReload"), &QTimer::timeout);
        RAWPanelOf(form)->EdtBright->setText("1.8");
        QCOMPARE(PhotoOf(form)->Params().RAW_Bright, 1.8);
        QCOMPARE(RAWPanelOf(form)->EdtBright->text(), QString("1.80"));
        QTRY_VERIFY_WITH_TIMEOUT(reloaded.count() == 1 && !form.RAWReload().InProgress(), 30000);
        QVERIFY(Chain(form).Item(slotLight).Enabled);
        QCOMPARE(Chain(form).Item(slotLight).BrightnessContrastExposure_Exposure, 35);
        QCOMPARE(View(form)->IEBitmap().Width(), width);

        emit Child<QSplitter>(form, "SplitterBottom")->splitterMoved(300, 1);
        QVERIFY(QFile::exists(SidecarOf(photo, ".zadi")));
        QVERIFY(QFile::exists(SidecarOf(photo, ".nder")));
        QVERIFY(!PhotoOf(form)->RAWSettingsChanged());
        QVERIFY(Strip(form)->Edited(0));  // the strip's badge follows the save

        QSignalSpy opened(PhotoOf(form), &TOpenPhoto::Opened);
        ButtonOf(form, "btResetAllAdjustments")->click();
        QVERIFY(!Strip(form)->Edited(0));
        QVERIFY(!QFile::exists(SidecarOf(photo, ".zadi")));
        QVERIFY(!QFile::exists(SidecarOf(photo, ".nder")));
        QTRY_VERIFY_WITH_TIMEOUT(opened.count() == 1, 30000);
        QCOMPARE(PhotoOf(form)->Params().RAW_Bright, 1.0);
        QCOMPARE(RAWPanelOf(form)->EdtBright->text(), QString("1.00"));
        QVERIFY(!IsAnyEffectEnabled(&Chain(form)));
        QVERIFY(!PhotoOf(form)->RAWSettingsChanged());
        PhotoOf(form)->SaveAtTrigger();
        QVERIFY(!QFile::exists(SidecarOf(photo, ".zadi")));
        QVERIFY(!QFile::exists(SidecarOf(photo, ".nder")));
        QVERIFY(log.boxes.isEmpty());
    }

    // A RAW option shows a decode at half size first, as the chain's preview proxy of
    // the full-size original, while the decode at full size still runs; that one then
    // becomes the original. The RAW sidecar holds the photo's own options, the record
    // the window always wrote (never the quick decode's half size).
    void ARAWOptionShowsAHalfSizePictureBeforeTheFullDecode() {
        if (!QFile::exists(kCR2)) QSKIP("the CR2 of rawtran-doc is not installed");
        const QString dir = EmptyFolder("rawquick");
        const QString photo = dir + "/IMG_5952.CR2";
        QVERIFY(QFile::copy(kCR2, photo));
        TFullDecodeHold hold;
        TMainForm form;
        ShowAndOpen(form, dir, 1);
        hold.Install(form);
        const int width = Chain(form).OriginalBitmap().Width(), height = Chain(form).OriginalBitmap().Height();
        QVERIFY(IEPreviewProxyScale(width, height) < 1);
        const int shownWidth = View(form)->IEBitmap().Width();
        // At 100 % the part seen comes from the full-size original.
        View(form)->SetZoom(100);
        QTRY_VERIFY_WITH_TIMEOUT(View(form)->SharpShown(), 30000);
        const uint64_t before = ShownSum(form);
        TIOParams expected = PhotoOf(form)->Params();
        expected.RAW_Bright = 1.8;
        TIEMemoryStream expectedBytes;
        expected.SaveToStream(expectedBytes);

        QSignalSpy quick(PhotoOf(form), &TOpenPhoto::QuickDecodeShown);
        QSignalSpy full(PhotoOf(form), &TOpenPhoto::FullDecodeDone);
        RAWPanelOf(form)->EdtBright->setText("1.8");
        // The reload's run ends with the quick picture; the full decode is still held.
        QTRY_VERIFY_WITH_TIMEOUT(quick.count() == 1 && !form.RAWReload().InProgress(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(ShownSum(form) != before, 10000);
        const uint64_t quickSum = ShownSum(form);
        QVERIFY(PhotoOf(form)->FullDecodeRunning());
        QCOMPARE(full.count(), 0);
        QCOMPARE(View(form)->IEBitmap().Width(), shownWidth);
        QCOMPARE(Chain(form).OriginalBitmap().Width(), width);
        QVERIFY(!PhotoOf(form)->Params().RAW_HalfSize);
        // The original still holds the old options' development: no part of it is shown
        // over the new picture while its replacement is decoded.
        QTest::qWait(1000);
        QVERIFY(!View(form)->SharpShown());

        hold.LetGo(0);
        QTRY_VERIFY_WITH_TIMEOUT(full.count() == 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(View(form)->SharpShown(), 30000);
        QVERIFY(!PhotoOf(form)->FullDecodeRunning());
        QCOMPARE(Chain(form).OriginalBitmap().Width(), width);
        QCOMPARE(Chain(form).OriginalBitmap().Height(), height);
        QCOMPARE(View(form)->IEBitmap().Width(), shownWidth);
        // The half-size picture and the full one's proxy are of the same colours.
        const double drift = std::abs(double(ShownSum(form)) - double(quickSum)) / double(quickSum);
        QVERIFY2(drift < 0.02, qPrintable(QString::number(drift)));
        QCOMPARE(hold.half.load(), 1);
        QCOMPARE(hold.full.load(), 1);

        emit Child<QSplitter>(form, "SplitterBottom")->splitterMoved(300, 1);
        QFile sidecar(SidecarOf(photo, ".nder"));
        QVERIFY(sidecar.open(QIODevice::ReadOnly));
        const QByteArray written = sidecar.readAll();
        QCOMPARE(written, QByteArray(reinterpret_cast<const char*>(expectedBytes.Data().data()),
                                     qsizetype(expectedBytes.Data().size())));
        QVERIFY(log.boxes.isEmpty());
    }

    // A newer option change drops the decodes of the one before; leaving the photo drops
    // those under way: the view shows the photo opened meanwhile.
    void NewerChangesAndLeavingThePhotoDropTheDecodesUnderWay() {
        if (!QFile::exists(kCR2)) QSKIP("the CR2 of rawtran-doc is not installed");
        const QString dir = EmptyFolder("rawleave");
        QVERIFY(QFile::copy(kCR2, dir + "/IMG_5952.CR2"));
        QImage plain(300, 200, QImage::Format_RGB888);
        plain.fill(QColor(10, 120, 60));
        QVERIFY(plain.save(dir + "/plain.png"));
        TFullDecodeHold hold;
        TMainForm form;
        ShowAndOpen(form, dir, 2, 0);
        QVERIFY(PhotoOf(form)->CurrentFileIsRAW());
        hold.Install(form);
        QSignalSpy quick(PhotoOf(form), &TOpenPhoto::QuickDecodeShown);
        QSignalSpy full(PhotoOf(form), &TOpenPhoto::FullDecodeDone);

        RAWPanelOf(form)->EdtBright->setText("1.8");
        QTRY_VERIFY_WITH_TIMEOUT(quick.count() == 1 && !form.RAWReload().InProgress(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(hold.full.load(), 1, 30000);
        RAWPanelOf(form)->chkUseCameraWB->setChecked(!RAWPanelOf(form)->chkUseCameraWB->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(quick.count() == 2 && !form.RAWReload().InProgress(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(hold.full.load(), 2, 30000);
        hold.LetGo(0);  // the first full decode ends: a newer change superseded it
        QTest::qWait(200);
        QCOMPARE(full.count(), 0);
        QVERIFY(PhotoOf(form)->FullDecodeRunning());

        Select(form, 1);  // the second full decode is still held
        QVERIFY(!PhotoOf(form)->CurrentFileIsRAW());
        hold.LetGo(1);
        PhotoOf(form)->Decoder().WaitForIdle();
        QTest::qWait(100);
        QCOMPARE(full.count(), 0);
        QVERIFY(!PhotoOf(form)->FullDecodeRunning());
        QCOMPARE(View(form)->IEBitmap().Width(), 300);
        QCOMPARE(View(form)->IEBitmap().Pixel24(5, 5).g, uint8_t(120));
        QVERIFY(log.boxes.isEmpty());
    }

    // A RAW photo opened with options that were kept in memory (its sidecar folder could
    // not be written) decodes again with them: the opening ends with the quick picture,
    // and the full decode follows.
    void APhotoOpeningWithKeptOptionsEndsWithTheQuickPicture() {
        if (!QFile::exists(kCR2)) QSKIP("the CR2 of rawtran-doc is not installed");
        const QString dir = EmptyFolder("rawkept");
        QVERIFY(QFile::copy(kCR2, dir + "/IMG_5952.CR2"));
        QImage plain(300, 200, QImage::Format_RGB888);
        plain.fill(QColor(10, 120, 60));
        QVERIFY(plain.save(dir + "/plain.png"));
        struct TBlockedSidecars {
            TBlockedSidecars() {
                QDir(SidecarFolder()).removeRecursively();
                QFile file(SidecarFolder());  // a file where the folder should be
                file.open(QIODevice::WriteOnly);
            }
            ~TBlockedSidecars() {
                QFile::remove(SidecarFolder());
                QDir().mkpath(SidecarFolder());
            }
        };
        TFullDecodeHold hold;
        TMainForm form;
        ShowAndOpen(form, dir, 2, 0);
        PhotoOf(form)->AutosaveTimer().setInterval(600000);  // only the save points here
        const uint64_t byDefault = ShownSum(form);
        QSignalSpy full(PhotoOf(form), &TOpenPhoto::FullDecodeDone);
        RAWPanelOf(form)->EdtBright->setText("1.8");
        QTRY_VERIFY_WITH_TIMEOUT(full.count() == 1 && !form.RAWReload().InProgress(), 30000);
        const uint64_t changed = ShownSum(form);
        QVERIFY(changed != byDefault);

        TBlockedSidecars blocked;
        log.answers = {QMessageBox::Ignore};  // leave the photo, its options kept in memory
        Select(form, 1);
        QVERIFY(!PhotoOf(form)->CurrentFileIsRAW());
        QCOMPARE(PhotoOf(form)->Unsaved().Entries().size(), size_t(1));

        hold.Install(form);
        QSignalSpy quick(PhotoOf(form), &TOpenPhoto::QuickDecodeShown);
        QSignalSpy opened(PhotoOf(form), &TOpenPhoto::Opened);
        Strip(form)->SetSelectedIndex(0);
        QTRY_VERIFY_WITH_TIMEOUT(opened.count() == 1 && !PhotoOf(form)->IsOpening(), 30000);
        QCOMPARE(quick.count(), 1);
        QVERIFY(PhotoOf(form)->FullDecodeRunning());
        QVERIFY(PhotoOf(form)->Params().RAW_Bright == 1.8 && !PhotoOf(form)->Params().RAW_HalfSize);
        const uint64_t reopened = ShownSum(form);
        auto distance = [](uint64_t a, uint64_t b) { return std::abs(double(a) - double(b)); };
        QVERIFY(distance(reopened, changed) < distance(reopened, byDefault));

        full.clear();
        hold.LetGo(0);
        QTRY_VERIFY_WITH_TIMEOUT(full.count() == 1, 30000);
        QCOMPARE(opened.count(), 1);
        QVERIFY(PhotoOf(form)->Params().RAW_Bright == 1.8 && !PhotoOf(form)->Params().RAW_HalfSize);
        QVERIFY(distance(ShownSum(form), changed) < distance(ShownSum(form), byDefault));
    }

    void TheStatusLineGivesTheSizeOfTheLargePhotoNotOfItsPreview() {
        const QString dir = FolderWithPlainPhoto("large", 2400, 1000, QColor(10, 120, 60));
        QVERIFY(!dir.isEmpty());
        TMainForm form;
        ShowAndOpen(form, dir, 1);
        QCOMPARE(View(form)->IEBitmap().Width(), 1600);  // the view shows the preview
        QCOMPARE(form.GetPreviewToFullFactor(), 1.5);
        QCOMPARE(LabelOf(form, "lblImageInfo")->text(), QString("  Size: 2400x1000 24 bit"));
    }

    // The live histogram counts the picture as shown: a grey photo gives one bar per
    // channel at its value, an edit moves it, leaving the photo empties it; its fold is
    // kept for the next window.
    void TheLiveHistogramFollowsThePictureShown() {
        const QString dir = FolderWithPlainPhoto("grey", 64, 48, QColor(90, 90, 90));
        QVERIFY(!dir.isEmpty());
        auto onlyBarAt = [](const TIEHistogramCounts& c, int value) {
            for (int v = 0; v < 256; ++v)
                if ((v == value) != (c[size_t(v)] == uint64_t(64 * 48))) return false;
            return true;
        };
        {
            TMainForm form;
            ShowAndOpen(form, dir, 1);
            const THistogramBox& box = Child<TLiveHistogram>(form, "LiveHistogram")->Box();
            QTRY_VERIFY(box.HasData() && onlyBarAt(box.Histogram().Red, 90));
            QVERIFY(onlyBarAt(box.Histogram().Green, 90) && onlyBarAt(box.Histogram().Blue, 90));

            Expose(form, 40);
            QTRY_VERIFY(!onlyBarAt(box.Histogram().Red, 90));
            const int value = View(form)->IEBitmap().Row24(0)[0].r;
            QVERIFY(value > 90);
            QVERIFY(onlyBarAt(box.Histogram().Red, value));

            PhotoOf(form)->Close();
            QVERIFY(!box.HasData());
            Child<TLiveHistogram>(form, "LiveHistogram")->SetCollapsed(true);
            form.close();
        }
        TMainForm again;
        QVERIFY(Child<TLiveHistogram>(again, "LiveHistogram")->Collapsed());
        Child<TLiveHistogram>(again, "LiveHistogram")->SetCollapsed(false);
        again.close();
    }

    // An Adobe RGB photo is painted through the transform to the screen (sRGB here):
    // the painted pixel is Little CMS's sRGB of the photo's pixel, while the bitmap
    // keeps the photo's own numbers.
    void AnAdobeRGBPhotoIsPaintedInTheScreensColours() {
        const QString dir = EmptyFolder("adobe");
        const TRGB colour{40, 160, 210};
        TIEBitmap photo(32, 24, ie24RGB);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) photo.Row24(y)[x] = colour;
        TIOParams params;
        params.ICC_Profile = iecolor::AdobeRGBProfile();
        IESaveToFile((dir + "/adobe.png").toStdString(), photo, params);
        TIEBitmap expected(1, 1, ie24RGB);
        expected.Row24(0)[0] = colour;
        iecolor::ConvertToSRGB(expected, iecolor::AdobeRGBProfile());
        const TRGB want = expected.Row24(0)[0];
        QVERIFY(!(want == colour));  // the test means something only if the colours differ

        TMainForm form;
        ShowAndOpen(form, dir, 1);
        QCOMPARE(View(form)->IEBitmap().Row24(5)[5], colour);
        const QColor painted = View(form)->PaintedImage().pixelColor(5, 5);
        QCOMPARE(painted, QColor(want.r, want.g, want.b));

        // A picture from the render worker is turned there, the same way.
        Expose(form, 30);
        QTRY_VERIFY(!(View(form)->IEBitmap().Row24(5)[5] == colour) && !View(form)->QuickShown());
        expected.Row24(0)[0] = View(form)->IEBitmap().Row24(5)[5];
        iecolor::ConvertToSRGB(expected, iecolor::AdobeRGBProfile());
        const TRGB edited = expected.Row24(0)[0];
        QTRY_COMPARE(View(form)->PaintedImage().pixelColor(5, 5), QColor(edited.r, edited.g, edited.b));
    }

    void PreviewToFullFactorFollowsTheOriginalsSize() {
        TMainForm form;
        TIEBitmap& bitmap = View(form)->IEBitmap();
        QCOMPARE(form.GetPreviewToFullFactor(), 1.0);  // no chain
        struct Case { int w, h; double factor; };
        for (const Case& c : {Case{6000, 4000, 3.75}, Case{1800, 1000, 1.125}, Case{1600, 1200, 1.0},
                              Case{1600, 1250, 1.0}, Case{1601, 100, 1601.0 / 1600}}) {
            SetEffectsChain_Enabled(bitmap, false);
            bitmap.Allocate(c.w, c.h);
            SetEffectsChain_Enabled(bitmap, true);
            QCOMPARE(form.GetPreviewToFullFactor(), c.factor);
        }
        SetEffectsChain_Enabled(bitmap, false);
        QCOMPARE(form.GetPreviewToFullFactor(), 1.0);
    }
};

BRISCA_GUI_TEST_MAIN(TestPhoto)
#include "test_photo.moc"

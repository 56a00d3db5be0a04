// Copy and paste of adjustments in the real window: the chosen panels of the open
// photo replace the same slots of every marked photo's sidecar and the others stay;
// a photo whose sidecar cannot be written is reported by name and the rest are written.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QTimer>

#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "engine/effects/effectslist.h"
#include "engine/effects/programslots.h"
#include "guitest.h"
#include "photofolder.h"
#include "windowsteps.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/photo/pastedialog.h"
#include "gui/photo/adjustmentclipboard.h"
#include "gui/photo/openphoto.h"
#include "engine/photo/pasteadjustments.h"
#include "engine/photo/sidecarstore.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"
#include "windowparts.h"

namespace {

// The twelve slots of a photo as its sidecar holds them, in text form.
QStringList StoredSlots(const QString& photo) {
    TIEImageEffectsList chain;
    ReadPhotoAdjustments(TSidecarStore(SidecarFolder().toStdString()), photo.toStdString(), chain);
    QStringList slotTexts;
    for (int i = 0; i < int(kAdjustmentSlotCount); ++i) slotTexts << QString::fromStdString(chain.Item(i).AsString());
    return slotTexts;
}

}  // namespace

class TestPasteAdjustmentsWindow : public QObject {
    Q_OBJECT
    TMessageLog log;

    // Gives each photo adjustments of its own: a tint for all, and an exposure and a
    // crop for the first.
    void Adjust(TMainForm& form) {
        for (int i : {1, 2, 0}) {
            Select(form, i);
            Panel(form)->edtTemp->setText(QString::number(10 * (i + 1)));
        }
        Panel(form)->edtExposure->setText("45");
        Panel(form)->edtCropLeft->setText("7");
        Panel(form)->edtCropBottom->setText("5");
        emit Child<QSplitter>(form, "SplitterBottom")->splitterMoved(300, 1);  // a save point
    }
    // Copies Light and Crop through the dialog, as the user does.
    void CopyLightAndCrop(TMainForm& form) {
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<TPasteDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(dialog->Selection().chosenSlots[slotTint]);  // everything is chosen at first
            dialog->SetSelection(ParsePasteSelection("light,crop"));
            dialog->accept();
        });
        ActionOf(form, "ActionCopyAdjustments")->trigger();
        QVERIFY(ActionOf(form, "ActionPasteAdjustments")->isEnabled());
    }

    // The window on a folder of three photos, each adjusted, the first one's Light and
    // Crop copied.
    void ShowAdjustedAndCopied(TMainForm& form, const QString& dir) {
        Show(form);
        ShowFolder(form, dir, 3);
        Adjust(form);
        CopyLightAndCrop(form);
    }

private slots:
    void initTestCase() { LoadProgramTranslations(); }
    void init() { StartWithoutSidecars(log); }

    void LightAndCropReplaceTheSameSlotsOfTheMarkedPhotos() {
        const QString dir = MakeFolder("pastewindow", 3);
        const QString p1 = dir + "/p1.png", p2 = dir + "/p2.png", p3 = dir + "/p3.png";
        TMainForm form;
        ShowAdjustedAndCopied(form, dir);

        const QStringList source = StoredSlots(p1), before2 = StoredSlots(p2), before3 = StoredSlots(p3);
        Strip(form)->SetChecked(1, true);
        Strip(form)->SetChecked(2, true);
        ActionOf(form, "ActionPasteAdjustments")->trigger();
        QVERIFY(log.boxes.isEmpty());
        for (const auto& [photo, before] : {std::pair{p2, before2}, std::pair{p3, before3}}) {
            const QStringList after = StoredSlots(photo);
            for (int slot = 0; slot < int(kAdjustmentSlotCount); ++slot) {
                const bool pasted = slot == slotLight || slot == slotCrop;
                QCOMPARE(after[slot], pasted ? source[slot] : before[slot]);
            }
        }
        // The pasted slots really change and the kept one is really the photo's own.
        for (int slot : {int(slotLight), int(slotCrop), int(slotTint)}) QVERIFY(before2[slot] != source[slot]);
        QCOMPARE(StoredSlots(p1), source);               // the source is left alone
    }

    // A crop copied from a larger photo cuts the same part of a smaller one and of a
    // portrait.
    void APastedCropIsScaledToEachPhoto() {
        const QString dir = QDir::tempPath() + "/pastescaled";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        const std::pair<const char*, QSize> photos[] = {{"a.png", {400, 300}}, {"b.png", {200, 150}}, {"c.png", {150, 200}}};
        for (const auto& [name, size] : photos) {
            QImage image(size, QImage::Format_RGB888);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(dir + "/" + name));
        }
        TMainForm form;
        Show(form);
        ShowFolder(form, dir, 3);
        Select(form, 0);
        Panel(form)->edtCropLeft->setText("40");
        Panel(form)->edtCropBottom->setText("30");
        emit Child<QSplitter>(form, "SplitterBottom")->splitterMoved(300, 1);  // a save point
        CopyLightAndCrop(form);
        Strip(form)->SetChecked(1, true);
        Strip(form)->SetChecked(2, true);
        ActionOf(form, "ActionPasteAdjustments")->trigger();
        QVERIFY(log.boxes.isEmpty());
        struct Case { const char* name; int left, bottom; };
        for (const Case& c : {Case{"b.png", 20, 15}, Case{"c.png", 15, 20}}) {
            TIEImageEffectsList chain;
            ReadPhotoAdjustments(TSidecarStore(SidecarFolder().toStdString()), (dir + "/" + c.name).toStdString(), chain);
            QVERIFY(chain.Item(slotCrop).Enabled);
            QCOMPARE(chain.Item(slotCrop).Crop_Left, c.left);
            QCOMPARE(chain.Item(slotCrop).Crop_Bottom, c.bottom);
        }
    }

    void APhotoThatCannotBeWrittenIsReportedAndTheOthersAreWritten() {
        const QString dir = MakeFolder("pastefail", 3);
        const QString p1 = dir + "/p1.png", p2 = dir + "/p2.png", p3 = dir + "/p3.png";
        TMainForm form;
        ShowAdjustedAndCopied(form, dir);
        // p3's adjustment sidecar cannot be replaced: a folder with a file in it stands there.
        QFile::remove(SidecarOf(p3));
        QVERIFY(QDir().mkpath(SidecarOf(p3)));
        QFile blocker(SidecarOf(p3) + "/x");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        Strip(form)->SetChecked(1, true);
        Strip(form)->SetChecked(2, true);
        const QStringList failed = Child<TAdjustmentClipboard>(form, "AdjustmentClipboard")->Paste();
        QCOMPARE(failed, QStringList{p3});
        QCOMPARE(log.boxes.size(), 1);
        QVERIFY(log.boxes[0].text.contains("p3.png"));
        QVERIFY(!log.boxes[0].text.contains("p2.png"));
        QCOMPARE(StoredSlots(p2)[slotLight], StoredSlots(p1)[slotLight]);
        QCOMPARE(StoredSlots(p2)[slotCrop], StoredSlots(p1)[slotCrop]);
    }

    void TheOpenPhotoAsATargetShowsThePaste() {
        const QString dir = MakeFolder("pasteopen", 3);
        TMainForm form;
        ShowAdjustedAndCopied(form, dir);
        Select(form, 1);  // nothing marked: the selected, open photo is the target
        Panel(form)->edtTint->setText("-12");  // not yet saved
        ActionOf(form, "ActionPasteAdjustments")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!PhotoOf(form)->IsOpening(), 30000);
        QTRY_COMPARE(Panel(form)->edtExposure->text(), QString("45"));
        const TIEImageEffectsList& chain = EffectsChain(View(form)->IEBitmap());
        QCOMPARE(chain.Item(slotLight).BrightnessContrastExposure_Exposure, 45);
        QCOMPARE(chain.Item(slotTint).TempTintSat_Tint, -12);  // its own edit was saved first
    }
};

BRISCA_GUI_TEST_MAIN(TestPasteAdjustmentsWindow)
#include "test_pasteadjustments_window.moc"

// Browsing in the main window: sorting keeps what the user did to the listed photos,
// a click on a mark box only marks, the tree's places and its hand-over to the strip,
// F5 and Open Folder, the strip's height and counts, and the hint when no folder is open.
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>

#include "gui/app/mainform.h"
#include "gui/app/titlestrip.h"
#include "gui/browse/folderchooser.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"
#include "guitest.h"
#include "photofolder.h"
#include "windowsteps.h"
#include "windowparts.h"

namespace {

// Walks the strip from row 0 to ImageCount() - 1 and keeps only each file's name without its
// folder, so a test can compare the current order against a plain list such as {"p1.png",
// "p2.png", ...}.
QStringList Names(const TFolderThumbView& strip) {
    QStringList names;
    for (int i = 0; i < strip.ImageCount(); ++i) names << QFileInfo(strip.ImageFileName(i)).fileName();
    return names;
}

// Same walk as Names, but only rows whose mark is set are kept; the result follows strip order, so
// after a sort the marked names come back in the new order.
QStringList MarkedNames(const TFolderThumbView& strip) {
    QStringList names;
    for (int i = 0; i < strip.ImageCount(); ++i)
        if (strip.Checked(i)) names << QFileInfo(strip.ImageFileName(i)).fileName();
    return names;
}

// Position of a file name in the strip's current order, or -1 when it is not listed; it is looked
// up again after every sort because positions move.
int IndexOf(const TFolderThumbView& strip, const QString& name) { return Names(strip).indexOf(name); }

// The centre of a thumbnail's mark box, in the strip's viewport.
QPoint MarkBox(const TFolderThumbView& strip, int index) {
    // visualRect is in viewport coordinates, so the point can go straight to a mouse click on
    // strip.viewport(); the fixed 13-pixel offset from the cell's top-left corner must keep
    // landing inside the drawn box, or the clicks in AClickOnAMarkBoxOnlyMarks will select instead
    // of mark.
    return strip.visualRect(strip.model()->index(index, 0)).topLeft() + QPoint(13, 13);
}

// Writes `bytes` bytes of a PNG padded at its end, so that files sort by size.
void PadFile(const QString& path, int bytes) {
    // Append mode leaves the PNG data intact and only adds trailing zero bytes; for example p1
    // gets 4000 * (5 - 1) = 16000 extra bytes and p4 gets 4000, so p4 ends up the smallest file.
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    f.write(QByteArray(bytes, '\0'));
}

}  // namespace

// Each slot builds its own photo folders with MakeFolder and its own TMainForm; shared state from
// one slot to the next is cleared in init.
class TestBrowsing : public QObject {
    Q_OBJECT
    TMessageLog log;

private slots:
    // Runs before every slot: removing the settings file stops a recent folder or sort order from
    // an earlier slot leaking in, and the empty hook drops the lambdas set in
    // OpenFolderPicksAFolder, which capture that slot's locals by reference.
    void init() {
        StartWithoutSidecars(log);
        QFile::remove(SettingsFilePath());
        SetFolderChooserHook({});
    }

    void SortReordersAndKeepsMarksThumbnailsAndBadges() {
        const QString dir = MakeFolder("sorting", 4);
        // p1 is the largest file, p4 the smallest.
        for (int i = 1; i <= 4; ++i) PadFile(QString("%1/p%2.png").arg(dir).arg(i), 4000 * (5 - i));
        // An empty sidecar is written for p3 only, so after the badge scan p3 is the one photo the
        // strip reports as edited.
        QDir().mkpath(SidecarFolder());
        QFile badge(SidecarOf(dir + "/p3.png"));
        QVERIFY(badge.open(QIODevice::WriteOnly));
        badge.close();

        TMainForm form;
        Show(form);
        TFolderThumbView& strip = *Strip(form);
        // Both spies are attached before ShowFolder, so the badge scan that the folder load starts
        // cannot finish unseen.
        QSignalSpy loaded(&strip, &TFolderThumbView::ThumbnailsLoaded);
        QSignalSpy badges(&strip, &TFolderThumbView::EditedBadgesFound);
        ShowFolder(form, dir, 4);
        // The edited badges arrive later than the listing, so the Edited checks below must wait
        // for this signal first.
        QTRY_VERIFY(!badges.isEmpty());
        strip.SetChecked(IndexOf(strip, "p2.png"), true);
        strip.SetChecked(IndexOf(strip, "p4.png"), true);
        QHash<QString, qint64> icons;
        // A QIcon's cacheKey identifies its pixmap data, so an equal key after a sort shows the
        // same thumbnail was moved rather than decoded again.
        for (int i = 0; i < 4; ++i) icons[Names(strip)[i]] = strip.item(i)->icon().cacheKey();
        loaded.clear();

        struct Case { int index; QStringList order; };
        // The first case re-applies whatever order the combo starts with and expects name order;
        // file size then gives p4, p3, p2, p1 because p4 has the least padding; filename restores
        // p1 to p4.
        for (const Case& c : {Case{Child<QComboBox>(form, "cmbSort")->currentIndex(), {"p1.png", "p2.png", "p3.png", "p4.png"}},
                              Case{iesbFileSize, {"p4.png", "p3.png", "p2.png", "p1.png"}},
                              Case{iesbFilename, {"p1.png", "p2.png", "p3.png", "p4.png"}}}) {
            // setCurrentIndex alone does not emit activated, which Qt sends only for user choices,
            // so the signal is emitted by hand to reach the form's sort handler.
            Child<QComboBox>(form, "cmbSort")->setCurrentIndex(c.index);
            emit Child<QComboBox>(form, "cmbSort")->activated(c.index);
            QCOMPARE(Names(strip), c.order);
            QCOMPARE(MarkedNames(strip).size(), 2);
            QVERIFY(MarkedNames(strip).contains("p2.png") && MarkedNames(strip).contains("p4.png"));
            QCOMPARE(LabelOf(form, "lblMarkedCount")->text(), QString("Marked: 2 from 4"));
            QVERIFY(strip.Edited(IndexOf(strip, "p3.png")));
            QVERIFY(!strip.Edited(IndexOf(strip, "p1.png")));
            for (int i = 0; i < 4; ++i) QCOMPARE(strip.item(i)->icon().cacheKey(), icons[Names(strip)[i]]);
            // After each sort the selection jumps to row 0, and the title waits for that photo to
            // finish opening.
            QCOMPARE(strip.SelectedIndex(), 0);  // the first photo opens
            QTRY_COMPARE(Child<TTitleStrip>(form, "TitleBarPanel1")->Title(), QFileInfo(strip.ImageFileName(0)).fileName() + " - Brisca 2.4");
        }
        // The short wait lets any queued thumbnail work run; a count of zero shows all three sorts
        // reused the icons recorded before.
        QTest::qWait(100);
        QCOMPARE(loaded.count(), 0);  // no thumbnail decoded again
    }

    // Uses a bare strip without the main window, so only the strip's own click handling is tested.
    void AClickOnAMarkBoxOnlyMarks() {
        const QString dir = MakeFolder("markbox", 3);
        TFolderThumbView strip;
        strip.resize(500, 120);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        strip.SetFolder(dir);
        strip.SetSelectedIndex(0);
        // Row 0 is the current photo and row 1 is added to the selection, giving two selected rows
        // that a mark click must leave alone.
        strip.item(1)->setSelected(true);  // two photos selected
        QSignalSpy selected(&strip, &TFolderThumbView::ImageSelected);
        QSignalSpy changing(&strip, &TFolderThumbView::SelectionChanging);
        // The first click sets the mark on row 2 and the second clears it; each time the selection
        // stays at two rows and row 0 stays open.
        for (const bool mark : {true, false}) {
            QTest::mouseClick(strip.viewport(), Qt::LeftButton, {}, MarkBox(strip, 2));
            QCOMPARE(strip.Checked(2), mark);
            QCOMPARE(strip.selectedItems().size(), 2);
            QVERIFY(!strip.item(2)->isSelected());
            QCOMPARE(strip.SelectedIndex(), 0);
        }
        // Neither selection signal fired for the box clicks, so marking never opened or switched a
        // photo.
        QCOMPARE(selected.count(), 0);
        QCOMPARE(changing.count(), 0);
        // A click beside the box still selects and opens.
        QTest::mouseClick(strip.viewport(), Qt::LeftButton, {}, strip.visualRect(strip.model()->index(2, 0)).center());
        // The centre of the same cell is outside the box, so this click selects row 2 and emits
        // ImageSelected once, without setting its mark.
        QCOMPARE(strip.SelectedIndex(), 2);
        QCOMPARE(selected.count(), 1);
        QVERIFY(!strip.Checked(2));
    }

    void TheTreeStartsAtThePlacesAndHandsTheKeysToTheStrip() {
        const QString home = QDir::homePath();
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        // Both places are created on disk before the form is built, and Trip gives the Pictures
        // place a child folder to open.
        QDir().mkpath(pictures + "/Trip");
        QDir().mkpath(desktop);
        const QString dir = MakeFolder("treeclick", 3);

        TMainForm form;
        const QStringList places = Tree(form)->Places();
        // At least four places are expected: home, pictures and desktop in that order, with the
        // filesystem root always last.
        QVERIFY(places.size() >= 4);
        QCOMPARE(places.mid(0, 3), QStringList({home, pictures, desktop}));
        QCOMPARE(places.last(), QDir::rootPath());
        QAbstractItemModel* model = Tree(form)->model();
        QCOMPARE(model->rowCount(), places.size());
        // The home place is shown as the word "Home", while the Pictures place shows its own
        // folder name.
        QCOMPARE(model->index(0, 0).data().toString(), QString("Home"));
        QCOMPARE(model->index(1, 0).data().toString(), QFileInfo(pictures).fileName());

        // A folder opens under the nearest place that holds it.
        Tree(form)->SetFolder(pictures + "/Trip");
        // Climbing to the top-level ancestor shows which place the folder was opened under; row 1
        // is Pictures, not the root place that also contains it.
        QModelIndex top = Tree(form)->currentIndex();
        while (top.parent().isValid()) top = top.parent();
        QCOMPARE(top.row(), 1);
        // New folders show up in a listed folder.
        QDir().mkpath(pictures + "/Zoo");
        // Pictures now holds Trip and Zoo, so it shows 2 children; QTRY is needed because the
        // model notices the new folder later.
        QTRY_COMPARE(model->rowCount(model->index(1, 0)), 2);

        Show(form);
        ShowFolder(form, dir, 3);
        Select(form, 0);
        Tree(form)->setFocus();
        // Clicking the tree's current row hands focus to the strip, and the strip then takes the
        // Right key, moving the selection from row 0 to row 1.
        const QRect row = Tree(form)->visualRect(Tree(form)->currentIndex());
        QTest::mouseClick(Tree(form)->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(form.focusWidget(), static_cast<QWidget*>(Strip(form)));
        QTest::keyClick(Strip(form), Qt::Key_Right);
        QCOMPARE(Strip(form)->SelectedIndex(), 1);
    }

    void RefreshKeepsMarksAndDropsGoneFiles() {
        const QString dir = MakeFolder("refresh", 4);
        TMainForm form;
        ShowAndOpen(form, dir, 4, 3);
        TFolderThumbView& strip = *Strip(form);
        // In name order rows 1 and 3 are p2 and p4, so both of them are marked.
        strip.SetChecked(1, true);
        strip.SetChecked(3, true);
        // One marked photo is deleted, one unmarked photo is renamed to q3 and a new p5 appears,
        // covering removal, renaming and addition in a single refresh.
        QVERIFY(QFile::remove(dir + "/p2.png"));
        QVERIFY(QFile::rename(dir + "/p3.png", dir + "/q3.png"));
        QVERIFY(QFile::copy(dir + "/p1.png", dir + "/p5.png"));
        QCOMPARE(ActionOf(form, "ActionRefresh")->shortcut(), QKeySequence(Qt::Key_F5));
        ActionOf(form, "ActionRefresh")->trigger();
        // The refreshed list stays in name order; p2's mark leaves with its file, p4 keeps its
        // mark, so the count reads 1 from 4.
        QCOMPARE(Names(strip), QStringList({"p1.png", "p4.png", "p5.png", "q3.png"}));
        QCOMPARE(MarkedNames(strip), QStringList({"p4.png"}));
        QCOMPARE(LabelOf(form, "lblMarkedCount")->text(), QString("Marked: 1 from 4"));
        QCOMPARE(strip.ImageFileName(strip.SelectedIndex()), dir + "/p4.png");  // still open

        // The open photo deleted outside: its place goes to the photo after it.
        QVERIFY(QFile::remove(dir + "/p4.png"));
        ActionOf(form, "ActionRefresh")->trigger();
        // p4 sat at row 1 of p1, p4, p5, q3; once it is gone row 1 holds p5, the photo that
        // followed it, so p5 becomes selected.
        QCOMPARE(Names(strip), QStringList({"p1.png", "p5.png", "q3.png"}));
        QCOMPARE(strip.SelectedIndex(), 1);
        // The title and bitmap are checked only after the replacement photo has finished opening.
        QTRY_VERIFY(!PhotoOf(form)->IsOpening());
        QCOMPARE(Child<TTitleStrip>(form, "TitleBarPanel1")->Title(), QString("p5.png - Brisca 2.4"));
        QVERIFY(!View(form)->IEBitmap().IsEmpty());
    }

    void OpenFolderPicksAFolder() {
        const QString first = MakeFolder("open-first", 2), second = MakeFolder("open-second", 3);
        TMainForm form;
        Show(form);
        ShowFolder(form, first, 2);
        QCOMPARE(ActionOf(form, "ActionOpenFolder")->shortcut(), QKeySequence("Ctrl+O"));
        QString asked;
        // An empty string from the hook means the chooser was cancelled; the hook also records the
        // start folder, which must be the folder currently shown.
        SetFolderChooserHook([&](const QString& start) {
            asked = start;
            return QString();  // cancelled
        });
        ActionOf(form, "ActionOpenFolder")->trigger();
        QCOMPARE(asked, first);
        QCOMPARE(Strip(form)->Folder(), first);
        // This hook returns the second folder at once, as if the user had picked it.
        SetFolderChooserHook([&](const QString&) { return second; });
        ActionOf(form, "ActionOpenFolder")->trigger();
        // The strip, the path box and the tree must all follow the chosen folder.
        QTRY_COMPARE(Strip(form)->ImageCount(), 3);
        QCOMPARE(Child<QLineEdit>(form, "edPath_")->text(), second);
        QCOMPARE(Tree(form)->Folder(), second);
    }

    void StripHeightAndFilteredCounts() {
        const QString dir = MakeFolder("tall", 3);
        TMainForm form;
        ShowAndOpen(form, dir, 3);
        TFolderThumbView& strip = *Strip(form);
        const QList<int> sizes = Child<QSplitter>(form, "SplitterBottom")->sizes();
        // Moves 150 pixels from the upper pane to the strip's pane, so the strip must grow its
        // thumbnails to match.
        Child<QSplitter>(form, "SplitterBottom")->setSizes({sizes[0] - 150, sizes[1] + 150});
        // The thumbnail size follows the new height later, and the cell must be at least that tall
        // and fill the viewport to within 8 pixels.
        QTRY_VERIFY(strip.ThumbSize() > 150);
        const QRect cell = strip.visualRect(strip.model()->index(0, 0));
        QVERIFY2(cell.height() >= strip.ThumbSize(), qPrintable(QString::number(cell.height())));
        QVERIFY(cell.height() >= strip.viewport()->height() - 8);

        // Looks for a filter entry whose data never mentions png, so none of the three PNG photos
        // can pass it.
        int none = -1;
        for (int i = 0; i < Child<QComboBox>(form, "FilterComboBox1")->count() && none < 0; ++i)
            if (!Child<QComboBox>(form, "FilterComboBox1")->itemData(i).toString().contains("png")) none = i;
        QVERIFY(none >= 0);
        // Row 0 is marked before filtering, and the label then reads 0 from 0, so a marked photo
        // hidden by the filter is not counted.
        strip.SetChecked(0, true);
        Child<QComboBox>(form, "FilterComboBox1")->setCurrentIndex(none);
        emit Child<QComboBox>(form, "FilterComboBox1")->activated(none);
        QCOMPARE(strip.ImageCount(), 0);
        QCOMPARE(LabelOf(form, "lblMarkedCount")->text(), QString("Marked: 0 from 0"));
    }

    void NoFolderOpenSaysWhatToDo() {
        TMainForm form;
        // A start folder that does not exist leaves the strip with no open folder.
        form.SetStartFolder(QDir::tempPath() + "/no-such-folder");
        Show(form);
        TFolderThumbView& strip = *Strip(form);
        QVERIFY(!strip.FolderOpen());
        // The empty-folder label stays hidden when no folder is open; it appears only for an open
        // folder with no photos, as the end of this slot shows.
        QVERIFY(!LabelOf(form, "lblNoFiles2")->isVisible());
        // The hint is painted in the strip's empty area.
        const QImage shot = strip.viewport()->grab().toImage();
        // Counts pixels in exactly the 0x93 grey of the hint text; more than 20 of them means the
        // hint was actually drawn.
        int text = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) text += shot.pixelColor(x, y) == QColor(0x93, 0x93, 0x93);
        QVERIFY(text > 20);
        QDir().mkpath(QDir::tempPath() + "/empty-folder");
        ShowFolder(form, QDir::tempPath() + "/empty-folder", 0);
        QVERIFY(LabelOf(form, "lblNoFiles2")->isVisible());
    }
};

BRISCA_GUI_TEST_MAIN(TestBrowsing)
#include "test_browsing.moc"

// Folder browsing: the folder tree drives the thumbnail strip, a selected thumbnail
// is handed to the window to open, and the buttons and the marked count follow the strip.
#include "gui/browse/browser.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/i18n/textformat.h"
#include "engine/i18n/translation.h"
#include "engine/imageio/readableformats.h"
#include "gui/app/folders.h"
#include "gui/browse/folderchooser.h"
#include "gui/i18n/tr.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/thumbnailstrip.h"
#include "gui/widgets/toolbutton.h"

namespace {

// The strip's index of the photo with this file name, or -1 when it is not listed
// (a video, or a file the strip's filter leaves out).
int StripIndexOf(const TFolderThumbView& strip, const QString& photo) {
    const QString name = QFileInfo(photo).fileName();
    for (int i = 0; i < strip.ImageCount(); ++i)
        if (QFileInfo(strip.ImageFileName(i)).fileName() == name) return i;
    return -1;
}

}  // namespace

// The order matters: Connect wires the tree, the strip, the lists and the buttons, so both panels
// have to be built before it runs.
TBrowser::TBrowser(QWidget* window, TLinks links) : QObject(window), fLinks(std::move(links)), fWindow(window) {
    setObjectName("Browser");
    CreateLeftPanel();
    CreateStripControls(window);
    Connect();
}

// Every caption here is English; Retranslate replaces them with the translated texts.
void TBrowser::CreateLeftPanel() {
    fLeftPanel = new QWidget(fWindow);
    fLeftPanel->setObjectName("panelLeft");
    fLeftPanel->setMinimumWidth(120);
    auto* layout = new QVBoxLayout(fLeftPanel);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    edPath_ = new QLineEdit(fLeftPanel);
    edPath_->setObjectName("edPath_");
    edPath_->setReadOnly(true);
    layout->addWidget(edPath_);
    IEFolderTree1 = new TIEFolderTree(fLeftPanel);
    IEFolderTree1->setObjectName("IEFolderTree1");
    // A stretch of 1 gives the tree all the panel's spare height, so the path box and the two
    // lists keep their natural heights.
    layout->addWidget(IEFolderTree1, 1);
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(6);
    Label73 = new QLabel("Sort:", fLeftPanel);
    Label73->setObjectName("Label73");
    cmbSort = new QComboBox(fLeftPanel);
    cmbSort->setObjectName("cmbSort");
    Label89 = new QLabel("Filter:", fLeftPanel);
    Label89->setObjectName("Label89");
    FilterComboBox1 = new QComboBox(fLeftPanel);
    FilterComboBox1->setObjectName("FilterComboBox1");
    // The filter list sizes itself to about ten characters rather than to its longest format name,
    // so long entries do not widen the left panel.
    FilterComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FilterComboBox1->setMinimumContentsLength(10);
    lists->addWidget(Label73, 0, 0);
    lists->addWidget(cmbSort, 0, 1);
    lists->addWidget(Label89, 1, 0);
    lists->addWidget(FilterComboBox1, 1, 1);
    lists->setColumnStretch(1, 1);
    layout->addLayout(lists);
}

void TBrowser::CreateStripControls(QWidget* window) {
    // The strip, the labels, the buttons and the actions are children of the window, not of the
    // left panel; the window places them through Strip, NavigationButtons and MarkButtons.
    FolderThumbView1 = new TFolderThumbView(window);
    FolderThumbView1->setObjectName("FolderThumbView1");
    // Video files are never listed; the "edited" badges come from the sidecar folder.
    FolderThumbView1->SetExclusionMask("mp4,m4v,m2v,avi,mpg,mpeg,mov");
    FolderThumbView1->SetSidecarFolder(SidecarFolder());

    lblNoFiles2 = new QLabel("There are no photos here", window);
    lblNoFiles2->setObjectName("lblNoFiles2");
    lblNoFiles2->setStyleSheet("background: #2d3134; color: #939393; font-size: 13px; padding: 10px 18px;");
    // Clicks pass through the label to the strip beneath it. It stays hidden until the strip
    // reports its contents.
    lblNoFiles2->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblNoFiles2->hide();

    lblMarkedCount = new QLabel(window);
    lblMarkedCount->setObjectName("lblMarkedCount");

    btPrevious_ = ToolButton(window, "btPrevious_", "previous", false);
    btNext_ = ToolButton(window, "btNext_", "next", false);
    SpeedButton5_ = ToolButton(window, "SpeedButton5_", "mark", true);
    SpeedButton6_ = ToolButton(window, "SpeedButton6_", "markall", true);

    // The captions are replaced by Retranslate; the hint built there quotes the Open Folder
    // caption.
    ActionOpenFolder = new QAction("Open Folder...", window);
    ActionOpenFolder->setObjectName("ActionOpenFolder");
    ActionOpenFolder->setShortcut(QKeySequence("Ctrl+O"));
    ActionRefresh = new QAction("Refresh", window);
    ActionRefresh->setObjectName("ActionRefresh");
    ActionRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    for (QAction* a : {ActionOpenFolder, ActionRefresh}) window->addAction(a);  // the shortcuts work in full screen too
}

QWidget* TBrowser::Strip() const { return FolderThumbView1; }
std::vector<QToolButton*> TBrowser::NavigationButtons() const { return {btPrevious_, btNext_}; }
std::vector<QToolButton*> TBrowser::MarkButtons() const { return {SpeedButton5_, SpeedButton6_}; }

void TBrowser::Connect() {
    connect(IEFolderTree1, &TIEFolderTree::FolderChanged, this, [this](const QString& path) {
        // The signals are blocked while the tree is reset, so putting it back to the strip's
        // folder does not raise FolderChanged again and ask a second time.
        if (!fLinks.mayLeavePhoto()) {
            // The user stays on the photo: the tree goes back to its folder.
            const QSignalBlocker quiet(IEFolderTree1);
            IEFolderTree1->SetFolder(FolderThumbView1->Folder());
            return;
        }
        edPath_->setText(path);
        // The recent folder is what Start opens and OpenFolder starts from when the strip has no
        // folder; SaveSettings stores it.
        fOpenFile_RecentFolder = edPath_->text();
        FolderThumbView1->SetFolder(path);
    });
    // After a click in the tree the arrow keys step through the photos.
    connect(IEFolderTree1, &TIEFolderTree::MouseReleased, this, [this] { FolderThumbView1->setFocus(Qt::MouseFocusReason); });
    connect(FolderThumbView1, &TFolderThumbView::ContentsChanged, this, [this] {
        // While no folder is open the strip's own hint says what to do instead.
        lblNoFiles2->setVisible(FolderThumbView1->ImageCount() == 0 && FolderThumbView1->FolderOpen());
        // The label is placed again each time, because its size depends on the visibility and the
        // text just set.
        PlaceNoPhotosLabel();
        // A filter or a refresh changes the count without a folder change.
        emit StateChanged();
    });
    connect(FolderThumbView1, &TFolderThumbView::FolderChanged, this, [this] {
        emit StateChanged();
        // FolderEmptied is raised only on a change of folder, not on a filter or a refresh that
        // empties the list.
        if (FolderThumbView1->ImageCount() == 0) emit FolderEmptied();
    });
    // Leaving a photo saves it first; when that fails the user may stay on it.
    FolderThumbView1->MayLeaveSelection = [this] { return fLinks.mayLeavePhoto(); };
    connect(FolderThumbView1, &TFolderThumbView::SelectionChanging, this, &TBrowser::SelectionChanging);
    connect(FolderThumbView1, &TFolderThumbView::Resized, this, [this] {
        UpdateThumbnailSize();
        PlaceNoPhotosLabel();
    });
    connect(FolderThumbView1, &TFolderThumbView::ImageSelected, this, &TBrowser::PhotoSelected);
    connect(FolderThumbView1, &TFolderThumbView::CheckChanged, this, &TBrowser::StateChanged);
    connect(FolderThumbView1, &QListWidget::itemSelectionChanged, this, &TBrowser::StateChanged);

    connect(cmbSort, &QComboBox::activated, this, [this](int index) {
        // Retranslate rebuilds this list while fTranslating is set. An index outside the sort
        // range leaves the strip's order as it is, but the first photo is still selected.
        if (fTranslating) return;
        if (index >= iesbNone && index <= iesbEditDate) FolderThumbView1->SetSortBy(TThumbSortBy(index));
        FolderThumbView1->SetSelectedIndex(0);
    });
    connect(FilterComboBox1, &QComboBox::activated, this, [this](int index) {
        // Each item's data is its mask string, set by Start, so the translated caption plays no
        // part in filtering.
        FolderThumbView1->SetFileTypesMask(FilterComboBox1->itemData(index).toString());
    });

    connect(btNext_, &QToolButton::clicked, this, [this] { Next(1); });
    connect(btPrevious_, &QToolButton::clicked, this, [this] { Next(-1); });
    connect(SpeedButton5_, &QToolButton::clicked, this, [this](bool down) {
        // With no photos or nothing selected the handler does nothing; otherwise every selected
        // item takes the button's new state, and the viewport is repainted so the check boxes show
        // it.
        if (FolderThumbView1->ImageCount() == 0 || FolderThumbView1->SelectedIndex() < 0) return;
        for (QListWidgetItem* item : FolderThumbView1->selectedItems()) item->setCheckState(down ? Qt::Checked : Qt::Unchecked);
        FolderThumbView1->viewport()->update();
        emit StateChanged();
    });
    connect(SpeedButton6_, &QToolButton::clicked, this, [this](bool down) {
        if (FolderThumbView1->ImageCount() == 0 || FolderThumbView1->SelectedIndex() < 0) return;
        // Mark All sets each photo's check to the button's state, so a second click clears every
        // mark.
        for (int i = 0; i < FolderThumbView1->ImageCount(); ++i) FolderThumbView1->SetChecked(i, down);
        emit StateChanged();
    });
    connect(ActionOpenFolder, &QAction::triggered, this, &TBrowser::OpenFolder);
    connect(ActionRefresh, &QAction::triggered, this, [this] {
        FolderThumbView1->Refresh();
        emit StateChanged();
    });
}

// Moves by step, +1 or -1. A target past either end is ignored: from index 0, a step of -1 gives
// -1 and nothing changes. StateChanged is still emitted so the buttons follow.
void TBrowser::Next(int step) {
    if (FolderThumbView1->ImageCount() == 0) return;
    const int i = FolderThumbView1->SelectedIndex() + step;
    if (i >= 0 && i < FolderThumbView1->ImageCount()) FolderThumbView1->SetSelectedIndex(i);
    emit StateChanged();
}

void TBrowser::OpenFolder() {
    // The dialog starts in the strip's folder, or in the recent folder while the strip has none.
    const QString start = FolderThumbView1->Folder().isEmpty() ? fOpenFile_RecentFolder : FolderThumbView1->Folder();
    const QString folder = ChooseFolder(fWindow, Tr("Open Folder"), start);
    // An empty result means the dialog was cancelled.
    if (folder.isEmpty()) return;
    // The photo is left first: one question when it cannot be saved.
    if (!fLinks.mayLeavePhoto()) return;
    IEFolderTree1->SetFolder(folder);
    // A folder the tree does not show (a hidden one) is still listed.
    if (QDir::cleanPath(FolderThumbView1->Folder()) != QDir::cleanPath(folder)) {
        edPath_->setText(QDir::cleanPath(folder));
        fOpenFile_RecentFolder = edPath_->text();
        FolderThumbView1->SetFolder(QDir::cleanPath(folder));
    }
    FolderThumbView1->setFocus();
}

void TBrowser::Retranslate() {
    // fTranslating is held for the whole pass so that rebuilding the sort list cannot change the
    // strip's order.
    fTranslating = true;
    ActionOpenFolder->setText(Tr("Open Folder") + "...");
    ActionRefresh->setText(Tr("Refresh"));
    IEFolderTree1->Retranslate();
    // The hint quotes the Open Folder caption, so it has to be built after that caption is set
    // above.
    FolderThumbView1->SetNoFolderHint(QString::fromStdString(FormatText(
        Translate("Choose a folder on the left, or use %s."), {(Tr("File") + " > " + ActionOpenFolder->text()).toStdString()})));
    lblNoFiles2->setText(Tr("There are no photos here"));
    btPrevious_->setToolTip(Tr("Previous Image"));
    btNext_->setToolTip(Tr("Next Image"));
    SpeedButton5_->setToolTip(Tr("Mark/Unmark [Space]"));
    SpeedButton6_->setToolTip(Tr("Mark/Unmark All"));
    Label89->setText(Tr("Filter:"));
    // The first filter, all readable types, has a translated name; the others are
    // format names.
    if (FilterComboBox1->count() > 0 && !IEReadableFormats().empty())
        FilterComboBox1->setItemText(0, Tr(QString::fromStdString(IEReadableFormats().front().name)) + " (" +
                                            FilterComboBox1->itemData(0).toString() + ")");
    Label73->setText(Tr("Sort:"));
    // The order of these entries is the index the sort handler casts to TThumbSortBy, so it has to
    // follow that type's order.
    RebuildList(cmbSort, {"None", "File Name", "File Extension", "File Size", "Date of Creation", "Date of Modification"});
    // The list has just been refilled, so an index loaded earlier can now be shown.
    ApplySortIndex();
    fTranslating = false;
}

void TBrowser::LoadSettings(QSettings& s) {
    // Each setting is applied only when it is present in the settings.
    IfStringSetting(s, "OpenFile_RecentFolder", [this](const QString& v) { fOpenFile_RecentFolder = v; });
    IfIntSetting(s, "OpenDialog_Sorting", [this](int v) {
        fSortingIndex = v;
        // The strip is sorted at once. The list shows the index only if it already has entries;
        // otherwise the index waits in fSortingIndex for Retranslate.
        if (v >= iesbNone && v <= iesbEditDate) FolderThumbView1->SetSortBy(TThumbSortBy(v));
        ApplySortIndex();
    });
}

void TBrowser::SaveSettings(QSettings& s) const {
    s.setValue("OpenFile_RecentFolder", fOpenFile_RecentFolder);
    // When the list has no current entry, the index still waiting to be shown is saved instead,
    // and never less than 0: an empty list with nothing pending saves 0.
    s.setValue("OpenDialog_Sorting", cmbSort->currentIndex() >= 0 ? cmbSort->currentIndex() : std::max(0, fSortingIndex));
}

void TBrowser::Start() {
    FolderThumbView1->Refresh();

    // "Filter:" list from the loader's own groups of readable file types.
    {
        // The list is filled with its signals blocked, so clearing and adding entries emits
        // nothing.
        const QSignalBlocker block(FilterComboBox1);
        FilterComboBox1->clear();
        for (const TIEReadableFormat& f : IEReadableFormats()) {
            const QString mask = QString::fromStdString(f.mask);
            // Format names are not translated; the first group's name is.
            const QString name = QString::fromStdString(f.name);
            // Only the first group, all readable types, has its name translated; this is the entry
            // Retranslate renames later.
            FilterComboBox1->addItem((FilterComboBox1->count() == 0 ? Tr(name) : name) + " (" + mask + ")", mask);
        }
        FilterComboBox1->setCurrentIndex(0);
    }

    // On a first run, with no recent folder, the user's Pictures folder is opened.
    const QString folder = fOpenFile_RecentFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                               : fOpenFile_RecentFolder;
    IEFolderTree1->SetFolder(folder);
    // The tree's FolderChanged normally lists the folder. If the strip still has no folder after
    // that, it is listed directly.
    if (FolderThumbView1->Folder().isEmpty()) FolderThumbView1->SetFolder(folder);
}

void TBrowser::ListFolder(const QString& folder, const QString& photo, const QStringList& marked) {
    IEFolderTree1->SetFolder(folder);
    TFolderThumbView& strip = *FolderThumbView1;
    // The strip's folder is cleaned but the argument is compared as given, so a path that is not
    // already clean makes the strip list the folder again.
    if (QDir::cleanPath(strip.Folder()) != folder) strip.SetFolder(folder);
    if (!photo.isEmpty()) {
        const int index = StripIndexOf(strip, photo);
        if (index >= 0) strip.SetSelectedIndex(index);
    }
    // Photos are matched by file name only, as in StripIndexOf.
    for (const QString& p : marked) strip.SetChecked(StripIndexOf(strip, p), true);
    strip.viewport()->update();
}

void TBrowser::UpdateState() {
    const int n = FolderThumbView1->ImageCount();
    // The four buttons are usable only while the strip has photos.
    for (QWidget* w : std::initializer_list<QWidget*>{btPrevious_, btNext_, SpeedButton5_, SpeedButton6_})
        w->setEnabled(n > 0);
    const int checked = FolderThumbView1->CheckedCount();
    lblMarkedCount->setText(QString::fromStdString(
        FormatText(Translate("Marked: %s from %s"), {std::to_string(checked), std::to_string(n)})));
    // Mark All is shown down when every photo is marked; with no photos, 0 equals 0 and it is down
    // but disabled.
    SpeedButton6_->setChecked(checked == n);
    // The Mark button follows the check of the selected photo.
    SpeedButton5_->setChecked(FolderThumbView1->Checked(FolderThumbView1->SelectedIndex()));
}

void TBrowser::UpdateThumbnailSize() {
    // When the horizontal scroll bar shows, the strip's height less the bar's height is used
    // instead. Four pixels are kept free, with 32 as the floor: a viewport 120 high gives
    // thumbnails 116 high.
    int h = FolderThumbView1->viewport()->height();
    if (FolderThumbView1->horizontalScrollBar()->isVisible())
        h = FolderThumbView1->height() - FolderThumbView1->horizontalScrollBar()->height();
    h = std::max(32, h - 4);
    FolderThumbView1->SetThumbSize(std::max(32, h));
}

void TBrowser::PlaceNoPhotosLabel() {
    // The empty-folder label sits centred in the window's width and in the strip.
    lblNoFiles2->adjustSize();
    // The position is worked out in window coordinates and then mapped into the label's parent:
    // centred on the window's width, and centred in height on the strip.
    const QPoint stripTop = FolderThumbView1->mapTo(fWindow, QPoint(0, 0));
    const int x = (fWindow->width() - lblNoFiles2->width()) / 2;
    const int y = stripTop.y() + (FolderThumbView1->height() - lblNoFiles2->height()) / 2;
    lblNoFiles2->move(lblNoFiles2->parentWidget()->mapFrom(fWindow, QPoint(x, y)));
    // Raised so that the strip, which lies under the label, cannot cover it.
    lblNoFiles2->raise();
}

void TBrowser::ToggleMark() {
    SpeedButton5_->setChecked(!SpeedButton5_->isChecked());
    // Emitting clicked with the new state runs the same handler as a mouse click on the button.
    emit SpeedButton5_->clicked(SpeedButton5_->isChecked());
}

void TBrowser::ApplySortIndex() {
    // The stored index is shown once the list has its entries, then forgotten.
    if (fSortingIndex >= 0 && fSortingIndex < cmbSort->count()) {
        const QSignalBlocker block(cmbSort);
        cmbSort->setCurrentIndex(fSortingIndex);
        fSortingIndex = -1;
    }
}

int TBrowser::ImageCount() const { return FolderThumbView1->ImageCount(); }

std::vector<std::pair<int, QString>> TBrowser::MarkedPhotos() const {
    // Pairs of the strip's index and file name, in strip order, for each marked photo.
    std::vector<std::pair<int, QString>> marked;
    for (int i = 0; i < FolderThumbView1->ImageCount(); ++i)
        if (FolderThumbView1->Checked(i)) marked.emplace_back(i, FolderThumbView1->ImageFileName(i));
    return marked;
}

QStringList TBrowser::PasteTargets() const {
    QStringList marked, selected;
    for (int i = 0; i < FolderThumbView1->ImageCount(); ++i) {
        if (FolderThumbView1->Checked(i)) marked << FolderThumbView1->ImageFileName(i);
        if (i == FolderThumbView1->SelectedIndex()) selected << FolderThumbView1->ImageFileName(i);
    }
    // The marked photos are the targets when there are any; otherwise only the selected photo is,
    // or none when nothing is selected.
    return marked.isEmpty() ? selected : marked;
}

QStringList TBrowser::Neighbours(const QString& path) const {
    // The photo after the path comes first, then the one before, and only the first match is used.
    // Empty names are dropped, and a path that is not listed gives an empty list.
    QStringList around;
    for (int i = 0; i < FolderThumbView1->ImageCount(); ++i)
        if (FolderThumbView1->ImageFileName(i) == path) {
            around << FolderThumbView1->ImageFileName(i + 1) << FolderThumbView1->ImageFileName(i - 1);
            break;
        }
    around.removeAll(QString());
    return around;
}

void TBrowser::SelectPhoto(int index, bool open) {
    if (open) {
        {
            // The selection is cleared silently, so only the SetSelectedIndex that follows reports
            // the change and opens the photo.
            const QSignalBlocker quiet(FolderThumbView1);
            FolderThumbView1->clearSelection();
        }
        FolderThumbView1->SetSelectedIndex(index);
        return;
    }
    // Highlighted only: the photo is not opened while the run writes it.
    const QSignalBlocker quiet(FolderThumbView1);
    FolderThumbView1->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    FolderThumbView1->scrollToItem(FolderThumbView1->item(index));
    FolderThumbView1->viewport()->update();
}

void TBrowser::ClearSelection() { FolderThumbView1->clearSelection(); }

void TBrowser::SetBusy(bool busy) {
    // While busy the folder tree is disabled, so the folder cannot change, and the strip shows a
    // wait cursor.
    IEFolderTree1->setEnabled(!busy);
    if (busy)
        FolderThumbView1->setCursor(Qt::WaitCursor);
    else
        FolderThumbView1->unsetCursor();
}

// Passed to the strip, which shows or clears the photo's edited badge.
void TBrowser::SetEdited(const QString& path, bool edited) { FolderThumbView1->SetEdited(path, edited); }

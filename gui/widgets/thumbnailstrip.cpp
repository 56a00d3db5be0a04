/*
 * Lists a folder's photo files as one sideways row of thumbnails that can be selected and marked.
 * Populate and Refresh build TThumbItem entries from the folder listing and Resort orders them;
 * StartLoading then decodes the thumbnails on a worker thread and posts each to the GUI thread,
 * where the item is found again by path. After the thumbnails, the worker looks up which photos
 * have adjustment sidecars and badges them. A shared cancel flag and StopLoading end the worker
 * before the list is rebuilt or the view destroyed, and every change of the selection passes
 * through LeaveSelection, which may refuse it.
 */
#include "gui/widgets/thumbnailstrip.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QtConcurrent>

#include "engine/imageio/imageio.h"
#include "engine/photo/photokeycache.h"
#include "gui/widgets/bitmapimage.h"
#include "gui/widgets/displayprofile.h"

namespace {

// Item data roles: the absolute path identifies an item across sorts and refreshes; kEditedRole
// turns on the badge.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kEditedRole = Qt::UserRole + 3;  // the photo has an adjustment sidecar
constexpr int kCheckSide = 16;

// The mark box sits 5 pixels in from the cell's top left corner; painting and hit testing both
// derive it from the item's rect, so what is drawn is what is clicked.
QRect CheckRect(const QRect& cell) { return QRect(cell.left() + 5, cell.top() + 5, kCheckSide, kCheckSide); }

// Draws a thumbnail centred in its cell, the selection frame, and the mark box while
// the mouse is over the cell or the thumbnail is marked.
class TThumbDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The view paints every thumbnail with one painter: leave it as it came, or a
        // mark's orange brush fills the next thumbnail's selection frame.
        p->save();
        // Example: thumb side 160 gives a 168 by 164 grid cell, a 160 by 160 background here and a
        // 154 by 154 inner rect for the picture.
        const QRect cell = option.rect.adjusted(4, 2, -4, -2);
        const bool selected = option.state & QStyle::State_Selected;
        const bool hover = option.state & QStyle::State_MouseOver;
        p->fillRect(cell, selected ? QColor(74, 70, 66) : (hover ? QColor(52, 49, 45) : QColor(40, 38, 36)));
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QRect inner = cell.adjusted(3, 3, -3, -3);
        const QPixmap pm = icon.pixmap(inner.size());
        if (!pm.isNull()) {
            const QSize s = pm.size().scaled(inner.size(), Qt::KeepAspectRatio);
            // The pixmap is scaled to fit the inner rect keeping its aspect, then centred; the +1
            // nudges it one pixel right and down.
            p->drawPixmap(QRect(inner.center().x() - s.width() / 2 + 1, inner.center().y() - s.height() / 2 + 1, s.width(), s.height()), pm);
        }
        if (selected) {
            p->setPen(QPen(QColor(217, 130, 43), 2));
            p->setBrush(Qt::NoBrush);
            p->drawRect(cell.adjusted(1, 1, -1, -1));
        }
        if (index.data(kEditedRole).toBool()) PaintEditedBadge(p, cell);
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // An unmarked cell shows its box only while the mouse is over it; hover state comes from
        // the mouse tracking set in the constructor.
        if (hover || checked) {
            const QRect box = CheckRect(option.rect);
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(Qt::white, 1.4));
            p->setBrush(checked ? QColor(217, 130, 43) : QColor(0, 0, 0, 120));
            p->drawRoundedRect(box, 3, 3);
            if (checked) {
                p->setPen(QPen(Qt::white, 2));
                p->drawPolyline(QPolygonF({QPointF(box.left() + 3.5, box.center().y()), QPointF(box.left() + 7, box.bottom() - 3.5),
                                           QPointF(box.right() - 3, box.top() + 4)}));
            }
        }
        p->restore();
    }

    // Two slider lines in an orange tab at the lower right corner: "this photo is developed".
    static void PaintEditedBadge(QPainter* p, const QRect& cell) {
        // The 16 by 13 badge ends 5.5 pixels in from the cell's right and 4.5 above its bottom;
        // half-pixel coordinates put the 1-pixel antialiased outline on pixel centres.
        const QRectF badge(cell.right() - 21.5, cell.bottom() - 17.5, 16, 13);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(QColor(255, 255, 255, 200), 1));
        p->setBrush(QColor(217, 130, 43));
        p->drawRoundedRect(badge, 3, 3);
        p->setPen(QPen(Qt::white, 1.3));
        const double x0 = badge.left() + 3.5, x1 = badge.right() - 3.5;
        // Each pair is one slider line's y and its knob's x: the upper knob sits 4 pixels further
        // right than the lower one.
        for (const auto& [y, knob] : {std::pair{badge.top() + 4.5, x0 + 6.5}, std::pair{badge.bottom() - 4.5, x0 + 2.5}}) {
            p->drawLine(QPointF(x0, y), QPointF(x1, y));
            p->setBrush(Qt::white);
            p->drawEllipse(QPointF(knob, y), 1.6, 1.6);
        }
        p->setRenderHint(QPainter::Antialiasing, false);
    }

};

}  // namespace

// Compares names as people read them: runs of digits by numeric value, other characters one at a
// time ignoring case, so "img9" comes before "img10". Returns -1, 0 or 1.
int NaturalCompare(const QString& a, const QString& b) {
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            int i2 = i, j2 = j;
            while (i2 < a.size() && a[i2].isDigit()) ++i2;
            while (j2 < b.size() && b[j2].isDigit()) ++j2;
            // Compare the numbers by value: without leading zeros, longer is larger.
            QStringView na = QStringView(a).mid(i, i2 - i), nb = QStringView(b).mid(j, j2 - j);
            while (na.size() > 1 && na.front() == u'0') na = na.mid(1);
            while (nb.size() > 1 && nb.front() == u'0') nb = nb.mid(1);
            // Example: "007" against "12" becomes "7" against "12"; one digit against two, so 7 is
            // smaller. A run of zeros only keeps one "0".
            if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
            if (const int c = na.compare(nb); c != 0) return c < 0 ? -1 : 1;
            i = i2;
            j = j2;
            continue;
        }
        // Non-digit characters are compared singly; a digit against a letter also lands here.
        const int c = QString::compare(a.mid(i, 1), b.mid(j, 1), Qt::CaseInsensitive);
        if (c != 0) return c < 0 ? -1 : 1;
        ++i;
        ++j;
    }
    // The names matched until one ran out: the shorter comes first, e.g. "img" before "img2".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    // Names equal in this reading, such as "Img01" and "img1", fall to a case-sensitive compare,
    // so only identical strings give 0 and the sort order stays fixed.
    return QString::compare(a, b, Qt::CaseSensitive) < 0 ? -1 : (a == b ? 0 : 1);
}

namespace {

// Keys of the listed photos, kept for the session: a folder listed again is badged
// without hashing its photos again.
TPhotoKeyCache& SessionKeyCache() {
    // A function-local static, made on first use and shared by every strip; the loading worker
    // calls it.
    static TPhotoKeyCache cache;
    return cache;
}

// The keys that have an adjustment sidecar in the folder.
QSet<QString> EditedKeys(const QString& sidecarFolder) {
    QSet<QString> keys;
    // A sidecar's name without its 5-character ".zadi" ending is the photo's key, e.g. "abc.zadi"
    // gives "abc".
    for (const QString& name : QDir(sidecarFolder).entryList({"*.zadi"}, QDir::Files))
        keys.insert(name.left(name.size() - 5));
    return keys;
}

QIcon PlaceholderIcon() {
    // Loaded once and shared by every item still waiting for its thumbnail.
    static const QIcon icon(":/icons/photo.svg");
    return icon;
}

}  // namespace

// One listed photo. It keeps the file's details it is sorted by, so that a new sort
// re-orders the items in place (their marks, thumbnails and badges go with them).
class TThumbItem : public QListWidgetItem {
public:
    // Starts with the placeholder and no text; AddItem puts the path in kPathRole.
    TThumbItem(const QFileInfo& file) : QListWidgetItem(PlaceholderIcon(), QString()), info(file) {}

    QFileInfo info;
    int order = 0;        // position in the folder's own (natural name) order
    bool loaded = false;  // the thumbnail has been decoded (or found unreadable)

    // Used by sortItems: the chosen sort key decides first, and ties fall back to order, the
    // natural name position set by Resort.
    bool operator<(const QListWidgetItem& other) const override {
        const auto& o = static_cast<const TThumbItem&>(other);
        // Outside a list no key applies and only order decides.
        const auto* strip = static_cast<const TFolderThumbView*>(listWidget());
        const int c = strip ? Compare(strip->fSortBy, info, o.info) : 0;
        return c != 0 ? c < 0 : order < o.order;
    }

private:
    template <typename T>
    static int Order(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }
    // A file system that records no birth time gives an invalid one; the metadata change time then
    // takes its place.
    static QDateTime Created(const QFileInfo& f) { return f.birthTime().isValid() ? f.birthTime() : f.metadataChangeTime(); }

    // Ties are left to the folder's own order.
    static int Compare(TThumbSortBy by, const QFileInfo& a, const QFileInfo& b) {
        switch (by) {
            case iesbNone: return 0;
            case iesbFilename: return NaturalCompare(a.fileName(), b.fileName());
            case iesbFileExtension: {
                // Extension first, then the whole name: a.jpg, b.jpg, a.png.
                const int c = NaturalCompare(a.suffix(), b.suffix());
                return c != 0 ? c : NaturalCompare(a.fileName(), b.fileName());
            }
            case iesbFileSize: return Order(a.size(), b.size());
            case iesbCreateDate: return Order(Created(a), Created(b));
            case iesbEditDate: return Order(a.lastModified(), b.lastModified());
        }
        return 0;
    }
};

TFolderThumbView::TFolderThumbView(QWidget* parent) : QListWidget(parent) {
    // A single unwrapped row of fixed icons scrolled sideways per pixel; uniform item sizes let
    // the view lay out without asking every item.
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    // Mouse tracking gives the delegate hover state, which shows a mark box under the mouse.
    setMouseTracking(true);
    setUniformItemSizes(true);
    setSpacing(0);
    setItemDelegate(new TThumbDelegate(this));
    SetExclusionMask("mp4,m4v,m2v,avi,mpg,mpeg,mov");
    SetThumbSize(fThumbSide);
    // ImageSelected fires only when SelectedIndex really changes; selection changes that keep the
    // same row, or that leave nothing selected, emit nothing.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        const int now = SelectedIndex();
        if (now == fLastSelected) return;
        fLastSelected = now;
        if (now >= 0) emit ImageSelected(ImageFileName(now));
    });
    // Every item change, a toggled mark among them, reports CheckChanged; changes made while a
    // QSignalBlocker holds the view (icons, badges, refreshes) do not reach it.
    connect(this, &QListWidget::itemChanged, this, [this] { emit CheckChanged(); });
}

// Waits for the worker, so it has finished before the view and its items go.
TFolderThumbView::~TFolderThumbView() { StopLoading(); }

void TFolderThumbView::SetFolder(const QString& folder) {
    fFolder = folder;
    Populate();
    emit FolderChanged();
}

void TFolderThumbView::Refresh() {
    // With no folder there is nothing to compare against; Populate simply empties the list.
    if (fFolder.isEmpty()) return Populate();
    // The worker stops first; it is started again at the end for the items not yet loaded.
    StopLoading();
    const QString selectedPath = ImageFileName(SelectedIndex());
    const int selectedRow = SelectedIndex();
    const int before = count();
    // Signals stay blocked while items are removed, added and re-sorted; what changed is reported
    // once afterwards.
    QSignalBlocker block(this);
    QHash<QString, QFileInfo> now;
    for (const QFileInfo& info : ListEntries()) now.insert(info.absoluteFilePath(), info);
    // Backwards, so takeItem never shifts rows still to be visited. Items still listed keep their
    // mark, selection and thumbnail; each path found is taken out of now, leaving only new files
    // in it.
    for (int i = count() - 1; i >= 0; --i) {
        auto* it = static_cast<TThumbItem*>(item(i));
        const QString path = it->info.absoluteFilePath();
        const auto found = now.constFind(path);
        if (found == now.constEnd()) {
            fItems.remove(path);
            delete takeItem(i);
            continue;
        }
        if (found->lastModified() != it->info.lastModified() || found->size() != it->info.size()) {
            // Changed outside: its thumbnail is decoded again.
            it->loaded = false;
            it->setIcon(PlaceholderIcon());
        }
        it->info = *found;
        now.remove(path);
    }
    for (const QFileInfo& info : now) AddItem(info);
    Resort();
    // The open photo's file is no longer listed.
    const bool selectionGone = !selectedPath.isEmpty() && !fItems.contains(selectedPath);
    if (selectionGone) {
        clearSelection();
        fLastSelected = -1;
    } else {
        // The selection survived; its row may have moved in the re-sort.
        fLastSelected = SelectedIndex();
    }
    block.unblock();
    // Reported when the count changed or new files came: one file removed and one added keeps the
    // count, but now still holds the new one.
    if (count() != before || !now.isEmpty()) emit ContentsChanged();
    viewport()->update();
    StartLoading();
    // The open photo left the folder: the photo now in its place opens.
    if (selectionGone && count() > 0) SetSelectedIndex(std::min(selectedRow, count() - 1));
}

void TFolderThumbView::SetFileTypesMask(const QString& mask) {
    fMask.clear();
    // Patterns are separated by semicolons, e.g. "*.jpg; *.png"; each is trimmed and empty parts
    // are dropped.
    for (const QString& m : mask.split(';', Qt::SkipEmptyParts)) fMask << m.trimmed();
    if (!fFolder.isEmpty()) Populate();
}

void TFolderThumbView::SetSortBy(TThumbSortBy order) {
    fSortBy = order;
    const QSignalBlocker block(this);
    // A re-order is not a new selection: fLastSelected is resynced quietly, so no ImageSelected
    // follows.
    Resort();
    fLastSelected = SelectedIndex();
    viewport()->update();
}

void TFolderThumbView::SetThumbSize(int side) {
    // At least 32 pixels. The grid adds 8 across and 4 down, exactly the margins the delegate
    // takes off the cell.
    fThumbSide = std::max(32, side);
    setIconSize(QSize(fThumbSide, fThumbSide));
    setGridSize(QSize(fThumbSide + 8, fThumbSide + 4));
    const QSignalBlocker block(this);
    // Each item keeps its own size hint, so existing items must take the new grid size.
    for (int i = 0; i < count(); ++i) item(i)->setSizeHint(gridSize());
}

QList<QFileInfo> TFolderThumbView::ListEntries() const {
    QList<QFileInfo> entries;
    QDir dir(fFolder);
    if (fFolder.isEmpty() || !dir.exists()) return entries;
    // Listed unsorted, since Resort sets the order. The mask filters names, and suffixes are
    // lower-cased before the exclusion check.
    for (const QFileInfo& info : dir.entryInfoList(fMask, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted))
        if (!fExclusion.contains(info.suffix().toLower())) entries << info;
    return entries;
}

void TFolderThumbView::AddItem(const QFileInfo& info) {
    auto* it = new TThumbItem(info);
    const QLocale locale;
    it->setData(kPathRole, info.absoluteFilePath());
    // Tooltip: name, size and modification time in the user's locale.
    it->setToolTip(QString("%1\n%2\n%3").arg(info.fileName(), locale.formattedDataSize(info.size()),
                                             locale.toString(info.lastModified(), QLocale::ShortFormat)));
    // Checkable, but marks are toggled by the view's own mouse handling, and Space is kept from
    // the list's toggle in keyPressEvent.
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
    it->setSizeHint(gridSize());
    // fItems maps each path to its item; Refresh uses it to tell whether the open photo is still
    // listed.
    fItems.insert(info.absoluteFilePath(), it);
    addItem(it);
}

void TFolderThumbView::Resort() {
    // The folder's own order varies between file systems; a natural name order is the
    // stable equivalent. Sorting keeps the selection and the current item.
    QList<TThumbItem*> all;
    for (int i = 0; i < count(); ++i) all << static_cast<TThumbItem*>(item(i));
    // A stable natural name order gives each item its order, the tiebreak in operator<; with
    // iesbNone it is the whole order.
    std::stable_sort(all.begin(), all.end(), [](const TThumbItem* a, const TThumbItem* b) {
        return NaturalCompare(a->info.fileName(), b->info.fileName()) < 0;
    });
    for (int i = 0; i < all.size(); ++i) all[i]->order = i;
    // sortItems orders the items through TThumbItem::operator< and keeps the selection and current
    // item.
    sortItems(Qt::AscendingOrder);
}

void TFolderThumbView::Populate() {
    StopLoading();
    QSignalBlocker block(this);
    // clear deletes every item; fItems held pointers to them, so it is emptied too.
    clear();
    fItems.clear();
    fLastSelected = -1;
    for (const QFileInfo& info : ListEntries()) AddItem(info);
    Resort();
    block.unblock();
    emit ContentsChanged();
    StartLoading();
}

void TFolderThumbView::StopLoading() {
    // The flag is raised first so the worker stops at its next check, then the worker is awaited;
    // queued calls already posted see the flag and do nothing.
    if (fCancel) fCancel->store(true);
    if (fLoader) {
        fLoader->waitForFinished();
        delete fLoader;
        fLoader = nullptr;
    }
    // Posted calls keep their own copy of the old flag, which stays set; the next StartLoading
    // makes a fresh one.
    fCancel.reset();
}

void TFolderThumbView::StartLoading() {
    // Items are found again by path: a sort or a refresh may move them meanwhile.
    QStringList paths;
    for (int i = 0; i < count(); ++i)
        if (!static_cast<TThumbItem*>(item(i))->loaded) paths << item(i)->data(kPathRole).toString();
    QStringList all;
    for (int i = 0; i < count(); ++i) all << item(i)->data(kPathRole).toString();
    // An empty list starts no worker, and fLoader stays null.
    if (all.isEmpty()) return;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    fCancel = cancel;
    // Decoded at twice the thumbnail side, at least 160: side 100 asks for 200, side 64 for 160.
    const int side = std::max(fThumbSide * 2, 160);  // sharp on high-density screens
    // The worker holds a guarded pointer, so a call posted for a view already destroyed does
    // nothing.
    QPointer<TFolderThumbView> self(this);
    auto* watcher = new QFutureWatcher<void>();
    fLoader = watcher;
    // Copied now: the worker reads no member of the view.
    const QString sidecars = fSidecarFolder;
    const iecolor::TICCBytes display = DisplayProfile();  // read here, on the GUI thread
    watcher->setFuture(QtConcurrent::run([self, paths, all, side, cancel, sidecars, display] {
        // The worker stops between photos once the cancel flag is set.
        for (int i = 0; i < paths.size() && !cancel->load(); ++i) {
            TIEBitmap thumb;
            QImage image;
            iecolor::TICCBytes profile;
            if (IELoadThumbnail(paths[i].toStdString(), side, side, thumb, &profile)) {
                image = BitmapToQImage(thumb);
                // Turned into the screen's colours on the worker, from the profile the loader
                // returned.
                ShowInScreenColours(image, profile, display);
            }
            if (cancel->load()) return;
            // Each thumbnail goes to the GUI thread in a queued call on qApp; the item is found by
            // path, since a sort or refresh may have moved it, and skipped if it has gone.
            QMetaObject::invokeMethod(
                qApp,
                [self, path = paths[i], image, cancel] {
                    if (!self || cancel->load()) return;
                    TThumbItem* it = self->ItemOf(path);
                    if (!it) return;
                    const QSignalBlocker block(self);
                    // A failed decode shows the cancel icon; loaded is set either way, so it is
                    // tried again only when Refresh sees the file changed.
                    it->setIcon(image.isNull() ? QIcon(":/icons/cancel.svg") : QIcon(QPixmap::fromImage(image)));
                    it->loaded = true;
                },
                Qt::QueuedConnection);
        }
        if (cancel->load()) return;
        // Posted after every thumbnail's call, so ThumbnailsLoaded comes after all icons are set.
        QMetaObject::invokeMethod(
            qApp,
            [self, cancel] {
                if (self && !cancel->load()) emit self->ThumbnailsLoaded();
            },
            Qt::QueuedConnection);
        // Without a sidecar folder no badge pass runs and EditedBadgesFound is not emitted.
        if (sidecars.isEmpty()) return;
        // The badges come after every thumbnail, so they never delay the listing; a
        // sidecar folder without adjustment sidecars needs no hashing at all.
        const QSet<QString> edited = EditedKeys(sidecars);
        QStringList badged;
        for (int i = 0; i < all.size() && !edited.isEmpty() && !cancel->load(); ++i) {
            try {
                // The key comes from the session cache, which hashes a photo only the first time;
                // a photo whose key has a sidecar is badged.
                if (edited.contains(QString::fromStdString(SessionKeyCache().Key(all[i].toStdString())))) badged << all[i];
            } catch (const std::exception&) {
                // An unreadable photo simply has no badge.
            }
        }
        // Posted even when nothing is badged, so EditedBadgesFound marks the end of the pass
        // unless it was cancelled.
        QMetaObject::invokeMethod(
            qApp,
            [self, badged, cancel] {
                if (!self || cancel->load()) return;
                // Blocked so setting badges emits no itemChanged and hence no CheckChanged; the
                // viewport is repainted by hand.
                QSignalBlocker block(self);
                for (const QString& path : badged)
                    if (TThumbItem* it = self->ItemOf(path)) it->setData(kEditedRole, true);
                block.unblock();
                self->viewport()->update();
                emit self->EditedBadgesFound();
            },
            Qt::QueuedConnection);
    }));
}

bool TFolderThumbView::Edited(int index) const {
    // Rows out of range read as not edited.
    return index >= 0 && index < count() && item(index)->data(kEditedRole).toBool();
}

void TFolderThumbView::SetEdited(const QString& path, bool edited) {
    // Blocked so the badge change does not report CheckChanged.
    for (int i = 0; i < count(); ++i) {
        if (item(i)->data(kPathRole).toString() != path) continue;
        const QSignalBlocker block(this);
        item(i)->setData(kEditedRole, edited);
    }
    viewport()->update();
}

QString TFolderThumbView::ImageFileName(int index) const {
    // Out of range, including -1 for no selection, gives an empty name.
    if (index < 0 || index >= count()) return {};
    return item(index)->data(kPathRole).toString();
}

int TFolderThumbView::SelectedIndex() const {
    // The current item counts when it is selected; else the first item selectedItems returns; else
    // -1.
    const QListWidgetItem* current = currentItem();
    if (!current || !current->isSelected()) {
        const QList<QListWidgetItem*> selected = selectedItems();
        return selected.isEmpty() ? -1 : row(selected.first());
    }
    return row(current);
}

void TFolderThumbView::SetSelectedIndex(int index) {
    if (index < 0 || index >= count()) return;
    // Moving to another row first asks LeaveSelection, which may refuse; choosing the row already
    // selected does not ask.
    if (index != SelectedIndex() && !LeaveSelection()) return;
    // ClearAndSelect drops any multi-selection; the selection handler then emits ImageSelected.
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    scrollToItem(item(index));
}

bool TFolderThumbView::Checked(int index) const {
    return index >= 0 && index < count() && item(index)->checkState() == Qt::Checked;
}

void TFolderThumbView::SetChecked(int index, bool checked) {
    if (index >= 0 && index < count()) item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int TFolderThumbView::CheckedCount() const {
    int n = 0;
    for (int i = 0; i < count(); ++i) n += item(i)->checkState() == Qt::Checked;
    return n;
}

bool TFolderThumbView::OnCheckBox(const QPoint& pos) const {
    const QModelIndex at = indexAt(pos);
    // Tested in the visual rect of the cell under the point, the rect the delegate draws the box
    // in.
    return at.isValid() && CheckRect(visualRect(at)).contains(pos);
}

// A click on a mark box toggles that mark and nothing else: the selection, the open
// photo and a multi-selection stay as they are.
void TFolderThumbView::mousePressEvent(QMouseEvent* event) {
    // Remembered so the release knows the press began on a box.
    fPressedOnCheckBox = event->button() == Qt::LeftButton && OnCheckBox(event->pos());
    if (fPressedOnCheckBox) {
        event->accept();
        return;
    }
    const QModelIndex at = indexAt(event->pos());
    // A press on another thumbnail is swallowed when LeaveSelection refuses, so neither selection
    // nor current item changes; presses on the selected row or empty space pass through.
    if (at.isValid() && at.row() != SelectedIndex() && !LeaveSelection()) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void TFolderThumbView::mouseReleaseEvent(QMouseEvent* event) {
    if (!fPressedOnCheckBox) return QListWidget::mouseReleaseEvent(event);
    fPressedOnCheckBox = false;
    event->accept();
    // The release must also land on a box to toggle, so dragging off it cancels; toggling emits
    // itemChanged and so CheckChanged.
    if (!OnCheckBox(event->pos())) return;
    QListWidgetItem* it = itemAt(event->pos());
    it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TFolderThumbView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a quick double click on a mark box is one more toggle.
    if (event->button() == Qt::LeftButton && OnCheckBox(event->pos())) return mousePressEvent(event);
    QListWidget::mouseDoubleClickEvent(event);
}

// A folder set but since removed counts as not open.
bool TFolderThumbView::FolderOpen() const { return !fFolder.isEmpty() && QFileInfo(fFolder).isDir(); }

void TFolderThumbView::SetNoFolderHint(const QString& hint) {
    fNoFolderHint = hint;
    viewport()->update();
}

void TFolderThumbView::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    // The hint shows only over an empty list with no usable folder.
    if (count() > 0 || fNoFolderHint.isEmpty() || FolderOpen()) return;
    QPainter p(viewport());
    p.setPen(QColor(0x93, 0x93, 0x93));
    // Word-wrapped and centred, 12 pixels in from each side.
    p.drawText(viewport()->rect().adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextWordWrap, fNoFolderHint);
}

void TFolderThumbView::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    emit Resized();
}

void TFolderThumbView::keyPressEvent(QKeyEvent* event) {
    // Space is the window's mark key wherever the focus is; the list's own toggle of
    // the current item's check box would undo that mark at once.
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    // These keys move the current item, so they first ask LeaveSelection; refused, the key is
    // swallowed.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right || event->key() == Qt::Key_Home ||
        event->key() == Qt::Key_End) {
        if (!LeaveSelection()) {
            event->accept();
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}

bool TFolderThumbView::LeaveSelection() {
    // MayLeaveSelection is optional; when set and it answers false, the change is refused and
    // SelectionChanging is not emitted.
    if (MayLeaveSelection && !MayLeaveSelection()) return false;
    emit SelectionChanging();
    return true;
}

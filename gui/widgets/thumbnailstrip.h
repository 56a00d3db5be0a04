#pragma once
// TFolderThumbView: one row of thumbnails of a folder's image files. Thumbnails are
// decoded off the GUI thread at reduced size (one loader, in list order) and handed
// back to the GUI thread; every list and selection operation stays on the GUI thread.
// A thumbnail's check box (its mark) shows when the mouse is over it or it is checked.
// A photo that has an adjustment sidecar carries an "edited" badge; the loader finds
// them after the thumbnails, from the photos' keys (cached for the session).
#include <functional>

#include <QFileInfo>
#include <QHash>
#include <QListWidget>
#include <QStringList>
#include <atomic>
#include <memory>

// Natural order of file names: digit runs compare by value ("2" before "10"), the
// rest without regard to case.
int NaturalCompare(const QString& a, const QString& b);

class TThumbItem;

enum TThumbSortBy { iesbNone, iesbFilename, iesbFileExtension, iesbFileSize, iesbCreateDate, iesbEditDate };

class TFolderThumbView : public QListWidget {
    Q_OBJECT
public:
    explicit TFolderThumbView(QWidget* parent = nullptr);
    ~TFolderThumbView() override;

    QString Folder() const { return fFolder; }
    // A folder is listed: one was given and it exists.
    bool FolderOpen() const;
    // The line shown in the empty strip while no folder is open.
    void SetNoFolderHint(const QString& hint);
    void SetFolder(const QString& folder);  // lists it and emits FolderChanged
    // Lists the folder again: photos gone from it leave the strip, new ones join it,
    // and the photos still there keep their marks, thumbnails and badges.
    void Refresh();

    // File masks "*.jpg;*.png" (empty = every file) and extensions never listed.
    void SetFileTypesMask(const QString& mask);
    void SetExclusionMask(const QString& extensions) { fExclusion = extensions.toLower().split(',', Qt::SkipEmptyParts); }
    TThumbSortBy SortBy() const { return fSortBy; }
    // Re-orders the listed thumbnails; marks, thumbnails and the selection stay.
    void SetSortBy(TThumbSortBy order);

    void SetThumbSize(int side);
    int ThumbSize() const { return fThumbSide; }

    int ImageCount() const { return count(); }
    QString ImageFileName(int index) const;
    int SelectedIndex() const;  // -1 when nothing is selected
    void SetSelectedIndex(int index);
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    int CheckedCount() const;

    // The folder of the adjustment sidecars; empty = no "edited" badges.
    void SetSidecarFolder(const QString& folder) { fSidecarFolder = folder; }
    bool Edited(int index) const;
    // The window saved or reset a photo: its badge follows without hashing it again.
    void SetEdited(const QString& path, bool edited);

    // Asked before the selection moves away from the current thumbnail (a click, a
    // key, SetSelectedIndex); false keeps it where it is.
    std::function<bool()> MayLeaveSelection;

signals:
    void FolderChanged();
    void ContentsChanged();
    // The selection is about to move away from the current thumbnail.
    void SelectionChanging();
    // A thumbnail became the selected one.
    void ImageSelected(const QString& path);
    void CheckChanged();
    void Resized();
    // Every listed photo's thumbnail has been decoded (or found unreadable).
    void ThumbnailsLoaded();
    // The loader has looked at every listed photo's sidecar.
    void EditedBadgesFound();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // MayLeaveSelection, then SelectionChanging when the selection may move.
    bool LeaveSelection();
    friend class TThumbItem;
    QList<QFileInfo> ListEntries() const;
    void Populate();
    void AddItem(const QFileInfo& info);
    void Resort();
    void StartLoading();
    void StopLoading();
    TThumbItem* ItemOf(const QString& path) const { return fItems.value(path); }
    bool OnCheckBox(const QPoint& pos) const;

    QString fFolder;
    QString fSidecarFolder;
    QString fNoFolderHint;
    QStringList fMask;
    QStringList fExclusion;
    TThumbSortBy fSortBy = iesbNone;
    int fThumbSide = 96;
    int fLastSelected = -1;
    bool fPressedOnCheckBox = false;
    QHash<QString, TThumbItem*> fItems;  // by path
    std::shared_ptr<std::atomic<bool>> fCancel;
    class QFutureWatcherBase* fLoader = nullptr;
};

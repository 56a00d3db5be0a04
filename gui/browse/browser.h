#pragma once
// TBrowser: the folder tree, the thumbnail strip and what goes with them (the path
// line, sort and filter lists, previous/next and the mark buttons, the marked count,
// File > Open Folder and View > Refresh). It owns these controls and their state and
// tells the window through signals when a photo is chosen or the counts change.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QSettings;
class QToolButton;
class QWidget;
class TFolderThumbView;
class TIEFolderTree;

class TBrowser : public QObject {
    Q_OBJECT
public:
    // What the browser asks of the rest of the window.
    struct TLinks {
        // Saves the open photo before the strip leaves it; false keeps the user on it.
        std::function<bool()> mayLeavePhoto;
    };
    // The controls are made here; `window` holds the empty-folder label, which is
    // centred in its width.
    TBrowser(QWidget* window, TLinks links);

    // The controls the window lays out: the left column, the strip, the tool buttons
    // (previous, next, mark, mark all), the marked count, and the two commands.
    QWidget* LeftPanel() const { return fLeftPanel; }
    QWidget* Strip() const;
    std::vector<QToolButton*> NavigationButtons() const;
    std::vector<QToolButton*> MarkButtons() const;
    QLabel* MarkedCountLabel() const { return lblMarkedCount; }
    QAction* OpenFolderAction() const { return ActionOpenFolder; }
    QAction* RefreshAction() const { return ActionRefresh; }

    void Retranslate();
    void LoadSettings(QSettings& settings);
    void SaveSettings(QSettings& settings) const;
    // The folder listed first when the window shows: the command line's, else the last one.
    void SetStartFolder(const QString& folder) { fOpenFile_RecentFolder = folder; }
    // The window's first show: the filter list, then the start folder listed.
    void Start();
    // Lists a folder, opens one of its photos and marks others (the command line's request).
    void ListFolder(const QString& folder, const QString& photo, const QStringList& marked);

    // The enabled state of the buttons and the marked count, after any change of the strip.
    void UpdateState();
    void UpdateThumbnailSize();
    // Centres the "no photos" label over the strip in the window's width.
    void PlaceNoPhotosLabel();
    // Space: marks or unmarks the selected photos.
    void ToggleMark();

    // What the other parts need, asked through the window.
    int ImageCount() const;
    // The marked photos in the strip's order: their index and file.
    std::vector<std::pair<int, QString>> MarkedPhotos() const;
    // The photos a paste of adjustments goes to: the marked ones, else the selected one.
    QStringList PasteTargets() const;
    // The photos after and before `path` in the strip (decoded ahead).
    QStringList Neighbours(const QString& path) const;
    // Shows the photo at index: only highlighted (while an export writes it) or opened.
    void SelectPhoto(int index, bool open);
    void ClearSelection();
    // While an export runs: the tree off and busy cursors over the strip.
    void SetBusy(bool busy);
    // The "edited" badge of a photo whose adjustment sidecar was written or deleted.
    void SetEdited(const QString& path, bool edited);

signals:
    void PhotoSelected(const QString& path);
    // The selection is about to move to another photo.
    void SelectionChanging();
    // The listed photos, the selection or the marks changed.
    void StateChanged();
    // The listed folder has no photos: nothing shows any more.
    void FolderEmptied();

private:
    void CreateLeftPanel();
    void CreateStripControls(QWidget* window);
    void Connect();
    void ApplySortIndex();
    void OpenFolder();
    void Next(int step);

    TLinks fLinks;
    QWidget* fWindow = nullptr;
    QWidget* fLeftPanel = nullptr;  // panelLeft
    QLineEdit* edPath_ = nullptr;
    TIEFolderTree* IEFolderTree1 = nullptr;
    QLabel* Label73 = nullptr;
    QComboBox* cmbSort = nullptr;
    QLabel* Label89 = nullptr;
    QComboBox* FilterComboBox1 = nullptr;
    TFolderThumbView* FolderThumbView1 = nullptr;
    QLabel* lblNoFiles2 = nullptr;
    QLabel* lblMarkedCount = nullptr;
    QToolButton *btPrevious_ = nullptr, *btNext_ = nullptr, *SpeedButton5_ = nullptr, *SpeedButton6_ = nullptr;
    QAction *ActionOpenFolder = nullptr, *ActionRefresh = nullptr;

    QString fOpenFile_RecentFolder;
    int fSortingIndex = 0;  // the stored Sort index, applied once the list is filled
    bool fTranslating = false;
};

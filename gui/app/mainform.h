#pragma once
// TMainForm: the main window, a shell. It creates the window's parts (the browser, the
// open photo and its panels, the view and inspection commands, the language menu, the
// update check, the export), lays them out with the tool strip, the menus and the
// status line, keeps the layout's settings and wires the parts' signals to each other.
// Its controls and members are private: tests find controls by object name.
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "gui/app/debounce.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QSplitter;
class QToolButton;
class TAdjustmentClipboard;
class TAdjustmentHistory;
class TAdjustmentPanel;
class TAdjustmentsBackup;
class TBeforeAfter;
class TBrowser;
class TCategoryPanel;
class TCategoryPanelGroup;
class TExportMarkedPhotos;
class TFormFolderAndFormatSelection;
class TImageView;
class TInspectCommands;
class TLanguageMenu;
class TLiveHistogram;
class TOpenPhoto;
class TRAWPanel;
class TTitleStrip;
class TUpdateCommand;
class TViewCommands;
struct TCommandLineRequest;

// The window message that re-lays out the adjustment panels (posted, not sent).
inline constexpr int WM_USER = 0x0400;
inline constexpr int WM_REALIGN_PANELS = WM_USER + 20;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // FormCreate.
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Settings store.
    bool LoadSettingsFromRegistry();
    void SaveSettingsInRegistry();
    bool FirstRun() const { return fFirstRun; }

    // The command line's request: the folder listed first, then the folder listed with
    // its photo opened and others marked.
    void SetStartFolder(const QString& folder);
    void ListFolder(const QString& folder, const QString& photo, const QStringList& marked);

    // Opens a photo (its decode runs off the GUI thread).
    void OpenPhoto(const QString& path);
    double GetPreviewToFullFactor() const;
    // The preview render's and the RAW re-decode's debounce (a re-decode's run ends
    // once the new picture is in place).
    TAdaptiveDebounce& PreviewUpdate() { return *fPreviewUpdate; }
    TAdaptiveDebounce& RAWReload() { return *fRAWReload; }

    void UpdateControlsState();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Construction, by part of the window.
    void CreateActions();
    void CreateParts();
    void CreateMenu();
    void CreateLayout();
    void CreateToolbar();
    void CreateBottomPanel();
    void CreateAdjustmentPanels();
    void CreateDebounce();
    void CreatePhotoParts();
    void ConnectPhoto();
    void ConnectBrowsing();
    void CreateEditParts();
    void ConnectExport();
    void ConnectCommands();
    void TranslateInterface();
    void TranslateEditParts();
    void EnsureDocumentFolders();
    void FormShow();
    void FormResize();
    // The saves before the window closes; false when the user keeps it open.
    bool FormCloseQuery();
    void RequestPreviewUpdate(bool immediate);
    void RealignAdjustmentPanels();
    void PostRealignPanels();
    void UpdateTitle();
    void ToggleMaximized();
    // Lays the splitters out: the stored left width and grid height, the right panel
    // at its design width, the image view taking the rest.
    void ApplyPanelSizes();
    void catPanCropCollapse(TCategoryPanel* sender);
    bool HandleKey(QKeyEvent* key, bool down);
    void TimerUpdateTimer();
    void TimerRAWReloadTimer();

    // --- state (initial values as at creation) ---
    bool ImageIsLoadedAndUpdated = false;
    QString strCaptionAdd_CardPrepare;
    bool CommandLineIsProcessed = false;
    QString fSaveFile_RecentExtension = ".jpg";
    QString fSaveFile_RecentFolder;

    // --- the parts ---
    TBrowser* fBrowser = nullptr;
    TViewCommands* fViewCommands = nullptr;
    TInspectCommands* fInspectCommands = nullptr;
    TLanguageMenu* fLanguageMenu = nullptr;
    TUpdateCommand* fUpdateCommand = nullptr;
    // The open photo and the RAW panel (gui/photo, gui/panel).
    TOpenPhoto* Photo = nullptr;
    TRAWPanel* RAWPanel = nullptr;
    // The ten adjustment panels (Light to Crop) with their controls and tools.
    TAdjustmentPanel* AdjustmentPanel = nullptr;
    // Undo and redo of the open photo's adjustments, with their Edit menu items.
    TAdjustmentHistory* AdjustmentHistory = nullptr;
    // The photo without its adjustments while backslash is held or btBeforeAfter is down.
    TBeforeAfter* BeforeAfter = nullptr;
    // Copy and paste of adjustments onto the marked (or the selected) photos.
    TAdjustmentClipboard* AdjustmentClipboard = nullptr;
    // Export: the output dialog (created once, its choices kept), the run and the backup.
    TFormFolderAndFormatSelection* FormFolderAndFormatSelection = nullptr;
    std::unique_ptr<TExportMarkedPhotos> ExportMarkedPhotos;
    std::unique_ptr<TAdjustmentsBackup> AdjustmentsBackup;

    // --- controls ---
    TTitleStrip* TitleBarPanel1 = nullptr;
    QMenuBar* ActionMainMenuBar1 = nullptr;
    QMenu *mnuFile = nullptr, *mnuEdit = nullptr, *mnuImage = nullptr, *mnuView = nullptr, *mnuHelp = nullptr,
          *mnuRotate = nullptr;
    QSplitter* SplitterMain = nullptr;    // left panel | centre | right panel
    QSplitter* SplitterBottom = nullptr;  // top part | bottom panel
    QWidget* panelCenter = nullptr;
    QWidget* panelToolbar = nullptr;
    QToolButton *btTurnLeft = nullptr, *btTurnRight = nullptr, *btCrop = nullptr;
    QToolButton *btAutoEnhance1 = nullptr, *btAutoEnhance2 = nullptr, *btAutoEnhance3 = nullptr;
    QToolButton *btResetAllAdjustments = nullptr, *btBeforeAfter = nullptr;
    TImageView* NewImageView = nullptr;
    QWidget* panelRight = nullptr;
    TLiveHistogram* LiveHistogram = nullptr;  // above the panels: the shown picture's counts
    TCategoryPanelGroup* CategoryPanelGroup1 = nullptr;
    TCategoryPanel* catpanRAW = nullptr;
    QWidget* panelBottom = nullptr;
    QWidget* panelStatus = nullptr;
    QLabel* lblImageInfo = nullptr;
    QLabel* lblPhotoNote = nullptr;
    QProgressBar* ProgressBarExport = nullptr;
    QToolButton* SpeedButton62 = nullptr;

    // --- actions ---
    QAction *ActionExportAllToFolder = nullptr, *ActionExportAdjustments = nullptr, *ActionExit = nullptr;
    QAction *ActionRotate0 = nullptr, *ActionTurnNone = nullptr, *ActionTurnLeft = nullptr, *ActionTurnRight = nullptr,
            *ActionCrop = nullptr;
    QActionGroup* TurnGroup = nullptr;
    QAction *ActionUndo = nullptr, *ActionRedo = nullptr;
    QAction *ActionCopyAdjustments = nullptr, *ActionPasteAdjustments = nullptr;

    QTimer TimerUpdate;
    QTimer TimerRAWReload;
    std::unique_ptr<TDebounceTimer> fUpdateTimerAdapter, fRAWTimerAdapter;
    std::unique_ptr<TAdaptiveDebounce> fPreviewUpdate, fRAWReload;
    QElapsedTimer fClock;
    bool fFirstRun = false;
    bool fShown = false;
    bool fRealignPosted = false;
    const QEvent* fKeyEvent = nullptr;  // the key event last looked at, and where
    QPointer<QWidget> fKeyReceiver;
    int fLeftWidth = 329;
    int fGridHeight = 120;
    static constexpr int kRightWidth = 269;
};

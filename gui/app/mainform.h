#pragma once
// TMainForm: the main window. It owns every control of the window under its
// defined name and the window's state; the routines of each subsystem live in that
// subsystem's folder (app: layout, settings, debounce, view commands; i18n: interface
// translation and language menu; browse: folder and thumbnail handling; panel: the
// RAW panel's controls and the adjustment panel object; update: the menu's update check).
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "gui/app/debounce.h"
#include "engine/processing/ietypes.h"

class TImageView;
class TIEFolderTree;
class TFolderThumbView;
class TCategoryPanel;
class TCategoryPanelGroup;
class TLiveHistogram;
class TRulerBox;
class TColorCurveEditor;
class THistogramBox;
class TIEGradientBar;
class TTitleStrip;
class TFormImageInfo;
class TFormRGBChannels;
class TIOParams;
class TAdjustmentPanel;
class TFormFolderAndFormatSelection;
class TExportMarkedPhotos;
class TAdjustmentsBackup;
class TOpenPhoto;
class TRAWPanel;
class TAdjustmentHistory;
class TBeforeAfter;
class TAdjustmentClipboard;

// The window message that re-lays out the adjustment panels (posted, not sent).
inline constexpr int WM_USER = 0x0400;
inline constexpr int WM_REALIGN_PANELS = WM_USER + 20;

class QPrinter;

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

    // Debounce.
    void RequestPreviewUpdate(bool immediate);
    void RequestRAWReload(bool immediate);
    TAdaptiveDebounce& PreviewUpdate() { return *fPreviewUpdate; }
    TAdaptiveDebounce& RAWReload() { return *fRAWReload; }

    void RealignAdjustmentPanels();
    void UpdateControlsState();
    void UpdateThumbnailSize();
    void UpdateTitle();

    // Interface translation and language menu.
    void TranslateInterface();
    void UpdateLanguageMenu();
    void LanguageMenuItemClick(QAction* sender);
    void AddLanguageClick();

    // View and window commands.
    void SetFullScreen(bool enable);
    bool IsFullScreen() const { return fFullScreen; }
    void EdZoomPrepareEnter();
    void ZoomFeedback();
    void ActionZoomToFitExecute(int tag = 0);
    void SpeedButton3_Click();  // zoom mode
    void SpeedButton4_Click();  // scroll mode
    void ActionZoomFilterExecute(QAction* sender);
    void ActionAlwaysOnTopExecute();
    void ActionFullScreenExecute();
    void ActionAboutExecute();
    // Draws the picture shown in the view on the printer's page, fitted and centred
    // (what Print and the print preview print).
    void PrintShownPicture(QPrinter* printer);
    void ActionCheckForUpdatesExecute();
    void ToggleMaximized();

    // Browsing: opens a photo (its decode runs off the GUI thread; Photo->Opened follows).
    void OpenPhoto(const QString& path);
    double GetPreviewToFullFactor() const;

    // --- state (initial values as at creation) ---
    bool SkipChanges = false;
    bool SkipLoadingEvent = false;
    bool SkipChangeEvent = false;
    bool ImageIsLoadedAndUpdated = false;
    bool ExportCancelled = false;
    QString strCaptionAdd_CardPrepare;
    bool CommandLineIsProcessed = false;
    Qt::WindowStates prevws;
    QRect prevrect;
    bool fStayOnTop = false;
    int fBackgroundColor_Normal = 0x242220;
    int fBackgroundColor_FullScreen = 0x000000;
    int fZoomFilter = rfFastLinear;
    QString fSaveFile_RecentExtension = ".jpg";
    QString fSaveFile_RecentFolder;
    QString fOpenFile_RecentFolder;
    int fSortingIndex = 0;  // the stored Sort index, applied once the list is filled

    // --- controls ---
    TTitleStrip* TitleBarPanel1 = nullptr;
    QMenuBar* ActionMainMenuBar1 = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuImage = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuHelp = nullptr;
    QMenu* mnuRotate = nullptr;
    QMenu* mnuZoomFilter = nullptr;
    QMenu* mnuLanguage = nullptr;

    QSplitter* SplitterMain = nullptr;    // left panel | centre | right panel
    QSplitter* SplitterBottom = nullptr;  // top part | bottom panel
    QWidget* panelLeft = nullptr;
    QLineEdit* edPath_ = nullptr;
    TIEFolderTree* IEFolderTree1 = nullptr;
    QLabel* Label73 = nullptr;
    QComboBox* cmbSort = nullptr;
    QLabel* Label89 = nullptr;
    QComboBox* FilterComboBox1 = nullptr;

    QWidget* panelCenter = nullptr;
    QWidget* panelToolbar = nullptr;
    QToolButton* btPrevious_ = nullptr;
    QToolButton* btNext_ = nullptr;
    QToolButton* SpeedButton5_ = nullptr;
    QToolButton* SpeedButton6_ = nullptr;
    QToolButton* SpeedButton3_ = nullptr;
    QToolButton* SpeedButton4_ = nullptr;
    QLineEdit* EdZoomPrepare = nullptr;
    QToolButton* btTurnLeft = nullptr;
    QToolButton* btTurnRight = nullptr;
    QToolButton* btCrop = nullptr;
    QToolButton* btAutoEnhance1 = nullptr;
    QToolButton* btAutoEnhance2 = nullptr;
    QToolButton* btAutoEnhance3 = nullptr;
    QToolButton* btResetAllAdjustments = nullptr;
    QToolButton* btBeforeAfter = nullptr;
    TImageView* NewImageView = nullptr;

    QWidget* panelRight = nullptr;
    TLiveHistogram* LiveHistogram = nullptr;  // above the panels: the shown picture's counts
    TCategoryPanelGroup* CategoryPanelGroup1 = nullptr;
    TCategoryPanel* catpanRAW = nullptr;

    // The ten adjustment panels (Light to Crop) with their controls and tools.
    TAdjustmentPanel* AdjustmentPanel = nullptr;

    QWidget* panelBottom = nullptr;
    TFolderThumbView* FolderThumbView1 = nullptr;
    QLabel* lblNoFiles2 = nullptr;
    QWidget* panelStatus = nullptr;
    QLabel* lblImageInfo = nullptr;
    QLabel* lblPhotoNote = nullptr;
    QLabel* lblMarkedCount = nullptr;
    QProgressBar* ProgressBarExport = nullptr;
    QToolButton* SpeedButton62 = nullptr;

    // --- actions ---
    QAction *ActionExportAllToFolder = nullptr, *ActionExportAdjustments = nullptr, *ActionPrinterSetup = nullptr,
            *ActionPrinterPreview = nullptr, *ActionPrint = nullptr, *ActionExit = nullptr;
    QAction *ActionRotate0 = nullptr, *ActionTurnNone = nullptr, *ActionTurnLeft = nullptr, *ActionTurnRight = nullptr,
            *ActionCrop = nullptr, *ActionShowChannels = nullptr, *ActionHistogram = nullptr,
            *ActionGeneralEXIFIPTCInfo = nullptr;
    QAction *ActionZoomToFit = nullptr, *ActionFullScreen = nullptr, *ActionZoomFilter = nullptr,
            *ActionAlwaysOnTop = nullptr, *ActionLanguage0 = nullptr, *ActionAddLanguage = nullptr;
    QAction *ActionTutorial = nullptr, *ActionCheckForUpdates = nullptr, *ActionContactUs = nullptr,
            *ActionVisitWebsite = nullptr, *ActionAbout = nullptr;
    QAction* ActionZoomFilters[19] = {};  // ActionZoomFilter_None ... _HighQualityBicubicWIC, tag = index
    QActionGroup* ZoomFilterGroup = nullptr;
    QActionGroup* TurnGroup = nullptr;
    QActionGroup* LanguageGroup = nullptr;  // radio group 934
    QList<QAction*> ActionList4;            // the language actions (category "Languages")

    QTimer TimerUpdate;
    QTimer TimerRAWReload;

    // The inspection windows that are made once (the histogram window is made per use).
    TFormImageInfo* FormImageInfo = nullptr;
    TFormRGBChannels* FormRGBChannels = nullptr;
    // Export: the output dialog (created once, its choices kept), the run and the backup.
    TFormFolderAndFormatSelection* FormFolderAndFormatSelection = nullptr;
    std::unique_ptr<TExportMarkedPhotos> ExportMarkedPhotos;
    std::unique_ptr<TAdjustmentsBackup> AdjustmentsBackup;
    // The open photo and the RAW panel (gui/photo, gui/panel).
    TOpenPhoto* Photo = nullptr;
    TRAWPanel* RAWPanel = nullptr;
    // Undo and redo of the open photo's adjustments, with their Edit menu items.
    TAdjustmentHistory* AdjustmentHistory = nullptr;
    QAction *ActionUndo = nullptr, *ActionRedo = nullptr;
    // The photo without its adjustments while backslash is held or btBeforeAfter is down.
    TBeforeAfter* BeforeAfter = nullptr;
    // Copy and paste of adjustments onto the marked (or the selected) photos.
    TAdjustmentClipboard* AdjustmentClipboard = nullptr;
    QAction *ActionCopyAdjustments = nullptr, *ActionPasteAdjustments = nullptr;
    // File > Open Folder... and View > Refresh (gui/browse).
    QAction *ActionOpenFolder = nullptr, *ActionRefresh = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Construction, by part of the window.
    void CreateActions();
    void CreateMenu();
    void CreateLayout();
    void CreateToolbar();
    void CreateLeftPanel();
    void CreateBottomPanel();
    void CreateAdjustmentPanels();
    void ConnectCommands();
    void ConnectBrowsing();
    void TranslateBrowsing();
    void ConnectInspection();
    void ConnectExport();
    void EnsureDocumentFolders();
    void FormShow();
    void FormResize();
    // The saves before the window closes; false when the user keeps it open.
    bool FormCloseQuery();
    void PostRealignPanels();
    // Lays the splitters out: the stored left width and grid height, the right panel
    // at its design width, the image view taking the rest.
    void ApplyPanelSizes();
    void catPanCropCollapse(TCategoryPanel* sender);
    bool HandleKey(QKeyEvent* key, bool down);
    void OpenWebPage(const QString& path, bool maximised);
    void ApplySortIndex();
    void TimerUpdateTimer();
    void TimerRAWReloadTimer();
    void CreateDebounce();
    void CreatePhotoParts();
    void ConnectPhoto();
    void CreateEditParts();
    void TranslateEditParts();

    std::unique_ptr<TDebounceTimer> fUpdateTimerAdapter, fRAWTimerAdapter;
    std::unique_ptr<TAdaptiveDebounce> fPreviewUpdate, fRAWReload;
    QElapsedTimer fClock;
    bool fFirstRun = false;
    bool fFullScreen = false;
    bool fShown = false;
    bool fRealignPosted = false;
    const QEvent* fKeyEvent = nullptr;  // the key event last looked at, and where
    QPointer<QWidget> fKeyReceiver;
    int fLeftWidth = 329;
    int fGridHeight = 120;
    static constexpr int kRightWidth = 269;
};

#pragma once
// TViewCommands: how the photo is looked at. The zoom box and the zoom and scroll
// mouse modes of the tool strip, View > Zoom to Fit, Full Screen, Zoom Filter and
// Always on Top, File > Printer Setup, Printer Preview and Print of the shown picture,
// and Help's web pages and About. It owns these controls and the view's settings
// (background colours, zoom filter, always on top).
#include <QObject>
#include <QRect>
#include <functional>
#include <vector>

#include "engine/processing/ietypes.h"

class QAction;
class QActionGroup;
class QLineEdit;
class QMenu;
class QPrinter;
class QSettings;
class QToolButton;
class QWidget;
class QKeyEvent;
class TImageView;

class TViewCommands : public QObject {
    Q_OBJECT
public:
    // `window` is the main window (full screen, always on top); `view` the photo's view.
    TViewCommands(QWidget* window, TImageView* view);

    // The controls the window lays out: the zoom and scroll mode buttons (scroll is
    // down at start), and the zoom box.
    std::vector<QToolButton*> ModeButtons() const;
    QWidget* ZoomBox() const;
    // The menus' items: File's printing; View's zoom, full screen, zoom filter and
    // always on top; Help's pages and About, with the update check after the tutorial.
    void FillFileMenu(QMenu* file) const;
    void FillViewMenu(QMenu* view) const;
    void FillHelpMenu(QMenu* help, QAction* checkForUpdates) const;

    // The panels full screen hides.
    void SetChrome(std::vector<QWidget*> chrome) { fChrome = std::move(chrome); }
    // Whether a photo is listed: the mouse modes need one.
    std::function<bool()> hasPhotos;

    void Retranslate();
    void LoadSettings(QSettings& settings);
    void SaveSettings(QSettings& settings) const;
    // The loaded settings in force: the menu's checks, the window's flag, the view's colours and filter.
    void ApplySettings();

    void SetFullScreen(bool enable);
    bool IsFullScreen() const { return fFullScreen; }
    void EdZoomPrepareEnter();
    // The zoom box shows the zoom in force.
    void ZoomFeedback();
    void ActionZoomToFitExecute(int tag = 0);
    void SpeedButton3_Click();  // zoom mode
    void SpeedButton4_Click();  // scroll mode
    // The crop tool's end: back to scroll mode.
    void ScrollMode();
    void EnableModes(bool enable);
    // Esc leaves full screen; true when the key was used.
    bool HandleKey(QKeyEvent* key, bool down);
    // Draws the picture shown in the view on the printer's page, fitted and centred
    // (what Print and the print preview print).
    void PrintShownPicture(QPrinter* printer);

signals:
    // Full screen was entered or left (the window lays its labels out again).
    void FullScreenChanged(bool fullScreen);
    // A setting changed that is saved at once (always on top).
    void SettingsChanged();
    // The zoom was fitted: the window's controls are brought up to date.
    void ZoomFitted();

private:
    void CreateActions();
    void Connect();
    void ActionZoomFilterExecute(QAction* sender);
    void ActionAlwaysOnTopExecute();
    void ActionAboutExecute();
    void OpenWebPage(const QString& path);

    QWidget* fWindow = nullptr;
    TImageView* fView = nullptr;
    std::vector<QWidget*> fChrome;
    QToolButton *SpeedButton3_ = nullptr, *SpeedButton4_ = nullptr;
    QLineEdit* EdZoomPrepare = nullptr;
    QMenu* mnuZoomFilter = nullptr;
    QAction* ActionZoomFilter = nullptr;  // the submenu's own item
    QAction *ActionZoomToFit = nullptr, *ActionFullScreen = nullptr, *ActionAlwaysOnTop = nullptr;
    QAction *ActionPrinterSetup = nullptr, *ActionPrinterPreview = nullptr, *ActionPrint = nullptr;
    QAction *ActionTutorial = nullptr, *ActionContactUs = nullptr, *ActionVisitWebsite = nullptr, *ActionAbout = nullptr;
    QAction* ActionZoomFilters[19] = {};  // ActionZoomFilter_None ... _HighQualityBicubicWIC, tag = index
    QActionGroup* ZoomFilterGroup = nullptr;

    bool fFullScreen = false;
    bool fStayOnTop = false;
    int fBackgroundColor_Normal = 0x242220;
    int fBackgroundColor_FullScreen = 0x000000;
    int fZoomFilter = rfFastLinear;
    Qt::WindowStates prevws;
    QRect prevrect;
};

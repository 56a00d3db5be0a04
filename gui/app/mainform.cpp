#include "gui/app/mainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QImageReader>
#include <QLayout>
#include <QScreen>
#include <QStandardPaths>

#include "gui/app/folders.h"
#include "gui/app/resources.h"
#include "gui/app/titlestrip.h"
#include "gui/export/adjustmentsbackup.h"
#include "gui/export/exportmarked.h"
#include "gui/photo/beforeafter.h"
#include "gui/photo/openphoto.h"
#include "engine/effects/effectslist.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/tr.h"
#include "engine/i18n/textformat.h"
#include "engine/i18n/translation.h"
#include "engine/imageio/readableformats.h"
#include "gui/panel/adjustmentpanel.h"
#include "engine/processing/bitmapview.h"
#include "gui/widgets/bitmapimage.h"
#include "gui/widgets/categorypanel.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/histogrambox.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"

namespace {


// Runs the debounce on a window timer.
class TQtDebounceTimer : public TDebounceTimer {
public:
    explicit TQtDebounceTimer(QTimer& timer) : fTimer(timer) {}
    void Start(int intervalMs) override { fTimer.start(intervalMs); }
    void Stop() override { fTimer.stop(); }
    bool Active() const override { return fTimer.isActive(); }

private:
    QTimer& fTimer;
};

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    InitBriscaResources();
    setObjectName("MainForm");
    setWindowTitle(kApplicationTitle);
    fClock.start();
    CreateActions();
    CreateLayout();
    CreateMenu();
    CreateDebounce();
    CreatePhotoParts();
    CreateEditParts();
    ConnectCommands();

    // Design size and place: client 1295 x 800, centred on the screen.
    resize(1295, 800);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        move(avail.center() - QPoint(width() / 2, height() / 2));
    }

    // The engine's process-wide settings.
    IEGlobalSettings().DefaultResampleFilter = rfWICCubicHQ;
    IEGlobalSettings().DefaultRotateAntialias = ierBicubic;

    // Settings (defaults are the fields' initial values); no stored settings = first run.
    fFirstRun = !LoadSettingsFromRegistry();

    ActionAlwaysOnTop->setChecked(fStayOnTop);
    if (fZoomFilter >= 0 && fZoomFilter < 19) ActionZoomFilters[fZoomFilter]->setChecked(true);

    UpdateLanguageMenu();
    TranslateInterface();
    if (fStayOnTop) setWindowFlag(Qt::WindowStaysOnTopHint, true);

    EnsureDocumentFolders();

    // The main view carries the mark that lets its chain render on the preview proxy.
    NewImageView->SetTag(kPreviewProxyViewTag);

    // Image view.
    NewImageView->SetBackgroundOuter(ColorFromTColor(fBackgroundColor_Normal));
    NewImageView->SetZoomFilter(TResampleFilter(fZoomFilter));
    NewImageView->SetDelayZoomFilter(true);
    NewImageView->SetMouseInteract(TImageView::miScroll);
    NewImageView->SetAutoFit(true);

    // Thumbnail strip: video files are never listed.
    FolderThumbView1->SetExclusionMask("mp4,m4v,m2v,avi,mpg,mpeg,mov");
    FolderThumbView1->SetSidecarFolder(SidecarFolder());  // the "edited" badges

    CategoryPanelGroup1->CollapseAll();
    RealignAdjustmentPanels();
    UpdateThumbnailSize();
    if (fFirstRun) setWindowState(windowState() | Qt::WindowMaximized);

    qApp->installEventFilter(this);
}

TMainForm::~TMainForm() {
    qApp->removeEventFilter(this);
    TimerUpdate.stop();
    TimerRAWReload.stop();
}

void TMainForm::CreateDebounce() {
    // Both timers at 1 ms and stopped.
    TimerUpdate.setSingleShot(false);
    TimerRAWReload.setSingleShot(false);
    TimerUpdate.setInterval(1);
    TimerRAWReload.setInterval(1);
    fUpdateTimerAdapter = std::make_unique<TQtDebounceTimer>(TimerUpdate);
    fRAWTimerAdapter = std::make_unique<TQtDebounceTimer>(TimerRAWReload);
    auto clock = [this] { return int64_t(fClock.elapsed()); };
    fPreviewUpdate = std::make_unique<TAdaptiveDebounce>(15, 250, *fUpdateTimerAdapter, clock, [this] { Photo->RenderPreview(); });
    fRAWReload = std::make_unique<TAdaptiveDebounce>(120, 2000, *fRAWTimerAdapter, clock, [] {});
    // The re-decode runs off the GUI thread and ends the run when it is in place.
    fRAWReload->SetAsyncWork([this](TAdaptiveDebounce::TDone done) { Photo->ReloadRAWImage(std::move(done)); });
    fPreviewUpdate->OnCompleted = [this] { ImageIsLoadedAndUpdated = true; };
    fRAWReload->OnCompleted = [this] { ImageIsLoadedAndUpdated = true; };
    connect(&TimerUpdate, &QTimer::timeout, this, &TMainForm::TimerUpdateTimer);
    connect(&TimerRAWReload, &QTimer::timeout, this, &TMainForm::TimerRAWReloadTimer);
}

void TMainForm::EnsureDocumentFolders() {
    const QString documents = DocumentsFolder();
    if (!ForceFolder(documents, true))
        ShowTranslatedMessage(Tr("Unable to create directory for Samples:") + "\r\n" + documents, TMsgDlgType::mtError,
                              QMessageBox::Ok);
    if (!QFileInfo(documents).isDir()) return;
    const QString palette = PaletteFolder();
    if (!QFileInfo(palette).isDir() && ForceFolder(palette, false)) {
        // A new palette folder gets an empty custom palette.
        QFile custom(palette + "/Custom.pal");
        if (!custom.open(QIODevice::WriteOnly))
            ShowTranslatedMessage(QString::fromStdString(FormatText(Translate("Failed to create file: %s"), {custom.fileName().toStdString()})),
                                  TMsgDlgType::mtError, QMessageBox::Ok);
    }
    const QString sidecars = SidecarFolder();
    if (!ForceFolder(sidecars, false))
        ShowTranslatedMessage(Tr("Unable to create directory:") + "\r\n" + sidecars, TMsgDlgType::mtError, QMessageBox::Ok);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (fShown) return;
    fShown = true;
    ApplyPanelSizes();
    FormShow();
}

void TMainForm::ApplyPanelSizes() {
    if (QLayout* layout = centralWidget()->layout()) layout->activate();
    const int across = std::max(SplitterMain->width(), width());
    const int handles = 2 * SplitterMain->handleWidth();
    SplitterMain->setSizes({fLeftWidth, std::max(100, across - fLeftWidth - kRightWidth - handles), kRightWidth});
    const int down = std::max(SplitterBottom->height(), height() - TitleBarPanel1->height());
    SplitterBottom->setSizes({std::max(100, down - fGridHeight - SplitterBottom->handleWidth()), fGridHeight});
}

void TMainForm::FormShow() {
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1 && !CommandLineIsProcessed) {
        // The first argument is only looked at: its frames are counted, nothing opens.
        CommandLineIsProcessed = true;
        QImageReader(args[1]).imageCount();
        QCoreApplication::processEvents();
    } else {
        UpdateControlsState();
    }
    FormResize();
    FolderThumbView1->Refresh();

    // "Filter:" list from the loader's own groups of readable file types.
    {
        const QSignalBlocker block(FilterComboBox1);
        FilterComboBox1->clear();
        for (const TIEReadableFormat& f : IEReadableFormats()) {
            const QString mask = QString::fromStdString(f.mask);
            // Format names are not translated; the first group's name is.
            const QString name = QString::fromStdString(f.name);
            FilterComboBox1->addItem((FilterComboBox1->count() == 0 ? Tr(name) : name) + " (" + mask + ")", mask);
        }
        FilterComboBox1->setCurrentIndex(0);
    }

    const QString folder = fOpenFile_RecentFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                               : fOpenFile_RecentFolder;
    IEFolderTree1->SetFolder(folder);
    if (FolderThumbView1->Folder().isEmpty()) FolderThumbView1->SetFolder(folder);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize() {
    if (!lblNoFiles2 || !FolderThumbView1) return;
    // The path line shares the tree's column in the layout, so it is always as wide.
    // The empty-folder label sits centred in the window's width and in the strip.
    lblNoFiles2->adjustSize();
    const QPoint stripTop = FolderThumbView1->mapTo(this, QPoint(0, 0));
    const int x = (width() - lblNoFiles2->width()) / 2;
    const int y = stripTop.y() + (FolderThumbView1->height() - lblNoFiles2->height()) / 2;
    lblNoFiles2->move(lblNoFiles2->parentWidget()->mapFrom(this, QPoint(x, y)));
    lblNoFiles2->raise();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TMainForm::FormCloseQuery() {
    // Adjustments that cannot be written (the open photo's, and those kept in memory
    // for photos left earlier) are named; closing then loses them only when asked to.
    const QStringList unsaved = Photo->SaveBeforeClosing();
    if (!unsaved.isEmpty() &&
        ShowChoiceMessage(Tr("The adjustments of these photos could not be saved:") + "\r\n\r\n" +
                              unsaved.join("\r\n"),
                          TMsgDlgType::mtWarning,
                          {{QMessageBox::Discard, Tr("Close without saving")}, {QMessageBox::Cancel, Tr("Cancel")}},
                          QMessageBox::Cancel) != QMessageBox::Discard)
        return false;
    SaveSettingsInRegistry();
    DeleteTempMagickFiles();
    return true;
}

void TMainForm::RequestPreviewUpdate(bool immediate) { fPreviewUpdate->Request(immediate); }
void TMainForm::RequestRAWReload(bool immediate) { fRAWReload->Request(immediate); }

void TMainForm::TimerUpdateTimer() {
    try {
        fPreviewUpdate->TimerFired();
    } catch (const std::exception& e) {
        ShowPlainMessage(QMessageBox::Critical, QString::fromStdString(e.what()));
    }
}

void TMainForm::TimerRAWReloadTimer() {
    try {
        fRAWReload->TimerFired();
    } catch (const std::exception& e) {
        ShowPlainMessage(QMessageBox::Critical, QString::fromStdString(e.what()));
    }
}

void TMainForm::PostRealignPanels() {
    if (fRealignPosted) return;
    fRealignPosted = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(WM_REALIGN_PANELS)));
}

void TMainForm::customEvent(QEvent* event) {
    if (int(event->type()) == WM_REALIGN_PANELS) {
        fRealignPosted = false;
        RealignAdjustmentPanels();
        return;
    }
    QMainWindow::customEvent(event);
}

void TMainForm::RealignAdjustmentPanels() { CategoryPanelGroup1->Realign(); }

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    const bool down = event->type() == QEvent::KeyPress;
    if ((down || event->type() == QEvent::KeyRelease) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // A key travels from its first receiver up the parents; the window looks at
        // it once, at its first stop, and lets it go on.
        const bool propagated = event == fKeyEvent && fKeyReceiver && widget != fKeyReceiver &&
                                widget->isAncestorOf(fKeyReceiver);
        if (!propagated && widget->window() == this) {
            fKeyEvent = event;
            fKeyReceiver = widget;
            HandleKey(static_cast<QKeyEvent*>(event), down);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::HandleKey(QKeyEvent* key, bool down) {
    if (key->isAutoRepeat() && !down) return false;
    if (down && key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
        SpeedButton5_->setChecked(!SpeedButton5_->isChecked());
        emit SpeedButton5_->clicked(SpeedButton5_->isChecked());
        return true;
    }
    if (BeforeAfter->HandleKey(key, down)) return true;
    // Enter and Esc end the crop tool while the view holds its selection.
    if (down && AdjustmentPanel->CropKeyDown(key->key())) return true;
    if (!down && key->key() == Qt::Key_Escape && fFullScreen) {
        SetFullScreen(false);
        return true;
    }
    return false;
}

double TMainForm::GetPreviewToFullFactor() const { return Photo->GetPreviewToFullFactor(); }

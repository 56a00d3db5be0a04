#include "gui/app/mainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QtConcurrent>

#include "engine/effects/effectslist.h"
#include "engine/i18n/textformat.h"
#include "engine/i18n/translation.h"
#include "engine/update/versionpage.h"
#include "gui/app/folders.h"
#include "gui/app/resources.h"
#include "gui/app/titlestrip.h"
#include "gui/app/viewcommands.h"
#include "gui/browse/browser.h"
#include "gui/inspect/inspectcommands.h"
#include "gui/export/adjustmentsbackup.h"
#include "gui/export/exportmarked.h"
#include "gui/i18n/languagemenu.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/tr.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/photo/beforeafter.h"
#include "gui/photo/openphoto.h"
#include "gui/widgets/categorypanel.h"
#include "gui/widgets/imageview.h"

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
    CreateParts();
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
    fViewCommands->ApplySettings();

    fLanguageMenu->UpdateLanguageMenu();
    TranslateInterface();

    EnsureDocumentFolders();

    // The main view carries the mark that lets its chain render on the preview proxy.
    NewImageView->SetTag(kPreviewProxyViewTag);

    CategoryPanelGroup1->CollapseAll();
    RealignAdjustmentPanels();
    fBrowser->UpdateThumbnailSize();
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
    // Named, so that tests and benchmarks can follow the renders and re-decodes.
    for (QTimer* timer : {&TimerUpdate, &TimerRAWReload}) timer->setParent(this);
    TimerUpdate.setObjectName("TimerUpdate");
    TimerRAWReload.setObjectName("TimerRAWReload");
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
        // The count runs on a worker, so that a large or slow file cannot hold up the
        // window's first show; nothing waits for it.
        CommandLineIsProcessed = true;
        (void)QtConcurrent::run([file = args[1]] { QImageReader(file).imageCount(); });
    } else {
        UpdateControlsState();
    }
    FormResize();
    fBrowser->Start();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize() {
    // The path line shares the tree's column in the layout, so it is always as wide.
    if (fBrowser) fBrowser->PlaceNoPhotosLabel();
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
        fBrowser->ToggleMark();
        return true;
    }
    if (BeforeAfter->HandleKey(key, down)) return true;
    // Enter and Esc end the crop tool while the view holds its selection.
    if (down && AdjustmentPanel->CropKeyDown(key->key())) return true;
    return fViewCommands->HandleKey(key, down);
}

double TMainForm::GetPreviewToFullFactor() const { return Photo->GetPreviewToFullFactor(); }

void TMainForm::OpenPhoto(const QString& path) { Photo->Open(path); }

void TMainForm::SetStartFolder(const QString& folder) { fBrowser->SetStartFolder(folder); }

void TMainForm::ListFolder(const QString& folder, const QString& photo, const QStringList& marked) {
    fBrowser->ListFolder(folder, photo, marked);
    UpdateControlsState();
}

void TMainForm::UpdateTitle() {
    TitleBarPanel1->SetTitle(strCaptionAdd_CardPrepare + kApplicationTitle + " " + kProgramVersionText);
    setWindowTitle(strCaptionAdd_CardPrepare + kApplicationTitle);
}

void TMainForm::ToggleMaximized() {
    if (windowState() & Qt::WindowMinimized) return;
    if (windowState() & Qt::WindowMaximized)
        showNormal();
    else
        showMaximized();
}

// What depends on the listed photos and the shown picture: the tool strip's buttons,
// the commands, the right-hand panels and the status line.
void TMainForm::UpdateControlsState() {
    fBrowser->UpdateState();
    const bool any = fBrowser->ImageCount() > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{btTurnLeft, btTurnRight, btCrop}) w->setEnabled(any);
    fViewCommands->EnableModes(any);
    panelRight->setEnabled(any && !NewImageView->IEBitmap().IsEmpty());
    for (QAction* a : {ActionRotate0, ActionCrop, ActionExportAllToFolder}) a->setEnabled(any);
    fInspectCommands->Enable(any);
    // The photo's own size: the view shows a reduced rendering of a large photo.
    TIEBitmap& view = NewImageView->IEBitmap();
    const TIEBitmap& shown = EffectsChain_Enabled(view) && EffectsChain(view).HasOriginalBitmap() &&
                                     !EffectsChain(view).OriginalBitmap().IsEmpty()
                                 ? EffectsChain(view).OriginalBitmap()
                                 : view;
    lblImageInfo->setText(any && !shown.IsEmpty()
                              ? "  " + Tr("Size:") + " " +
                                    QString("%1x%2 %3 ").arg(shown.Width()).arg(shown.Height()).arg(shown.BitCount()) + Tr("bit")
                              : QString());
    PostRealignPanels();
}

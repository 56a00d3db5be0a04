// View and window commands: zoom box, zoom to fit, mouse modes, zoom filters, full
// screen, always on top, printing, the title strip, web pages and About.
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QUrl>
#include <QWindow>

#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "gui/app/titlestrip.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/tr.h"
#include "engine/i18n/translation.h"
#include "gui/update/updateserver.h"
#include "engine/update/versionpage.h"
#include "gui/widgets/bitmapimage.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"

namespace {

QPrinter& SharedPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}
}  // namespace

void TMainForm::ConnectCommands() {
    connect(EdZoomPrepare, &QLineEdit::returnPressed, this, &TMainForm::EdZoomPrepareEnter);
    connect(NewImageView, &TImageView::ZoomIn, this, &TMainForm::ZoomFeedback);
    connect(NewImageView, &TImageView::ZoomOut, this, &TMainForm::ZoomFeedback);
    connect(NewImageView, &TImageView::ZoomChanged, this, &TMainForm::ZoomFeedback);
    connect(ActionZoomToFit, &QAction::triggered, this, [this] { ActionZoomToFitExecute(0); });
    connect(SpeedButton3_, &QToolButton::clicked, this, &TMainForm::SpeedButton3_Click);
    connect(SpeedButton4_, &QToolButton::clicked, this, &TMainForm::SpeedButton4_Click);
    connect(ZoomFilterGroup, &QActionGroup::triggered, this, &TMainForm::ActionZoomFilterExecute);
    connect(ActionFullScreen, &QAction::triggered, this, &TMainForm::ActionFullScreenExecute);
    connect(ActionAlwaysOnTop, &QAction::triggered, this, &TMainForm::ActionAlwaysOnTopExecute);
    connect(ActionExit, &QAction::triggered, this, &QWidget::close);
    connect(ActionAbout, &QAction::triggered, this, &TMainForm::ActionAboutExecute);
    connect(ActionCheckForUpdates, &QAction::triggered, this, &TMainForm::ActionCheckForUpdatesExecute);
    connect(ActionAddLanguage, &QAction::triggered, this, &TMainForm::AddLanguageClick);
    connect(ActionTutorial, &QAction::triggered, this, [this] { OpenWebPage("/redirect/tutorial-brisca.html", false); });
    connect(ActionContactUs, &QAction::triggered, this, [this] { OpenWebPage("/support.html", true); });
    connect(ActionVisitWebsite, &QAction::triggered, this, [this] { OpenWebPage("", true); });
    connect(TitleBarPanel1, &TTitleStrip::DoubleClicked, this, &TMainForm::ToggleMaximized);

    // Printer Setup chooses the page (paper, orientation, margins) for the printer that
    // Print and the preview use.
    connect(ActionPrinterSetup, &QAction::triggered, this, [this] {
        QPageSetupDialog dialog(&SharedPrinter(), this);
        dialog.exec();
    });
    connect(ActionPrint, &QAction::triggered, this, [this] {
        QPrintDialog dialog(&SharedPrinter(), this);
        if (dialog.exec() == QDialog::Accepted) PrintShownPicture(dialog.printer());
    });
    connect(ActionPrinterPreview, &QAction::triggered, this, [this] {
        QPrintPreviewDialog preview(&SharedPrinter(), this);
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, &TMainForm::PrintShownPicture);
        preview.exec();
    });
    ConnectBrowsing();
    ConnectInspection();
    ConnectExport();
}

void TMainForm::PrintShownPicture(QPrinter* printer) {
    const QImage image = BitmapToQImage(NewImageView->IEBitmap());
    if (image.isNull()) return;
    QPainter p(printer);
    const QRect page = p.viewport();
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(page.x() + (page.width() - size.width()) / 2, page.y() + (page.height() - size.height()) / 2,
                      size.width(), size.height()),
                image);
}

void TMainForm::EdZoomPrepareEnter() {
    QString text = EdZoomPrepare->text().trimmed();
    if (text.isEmpty() || text == "%") return;
    if (text.endsWith('%')) text.chop(1);
    bool ok = false;
    const int percent = text.toInt(&ok);
    if (!ok || percent <= 0) return;
    NewImageView->SetZoom(percent);
    ZoomFeedback();  // the zoom in force: the view keeps it within its limits
    NewImageView->setFocus();
}

void TMainForm::ZoomFeedback() { EdZoomPrepare->setText(QString::number(qRound(NewImageView->Zoom())) + "%"); }

void TMainForm::ActionZoomToFitExecute(int tag) {
    if (tag < 2)
        NewImageView->Fit();
    else
        NewImageView->SetZoom(tag);
    ZoomFeedback();  // the box never shows a zoom that is no longer in force
    UpdateControlsState();
}

void TMainForm::SpeedButton3_Click() {
    if (FolderThumbView1->ImageCount() < 1) return;
    NewImageView->SetMouseInteract(TImageView::miZoom);
    NewImageView->Deselect();
    NewImageView->ShowHint(false);
}

void TMainForm::SpeedButton4_Click() {
    NewImageView->SetMouseInteract(TImageView::miScroll);
    NewImageView->Deselect();
    NewImageView->ShowHint(false);
}

void TMainForm::ActionZoomFilterExecute(QAction* sender) {
    fZoomFilter = sender->data().toInt();
    NewImageView->SetZoomFilter(TResampleFilter(fZoomFilter));
    NewImageView->SetDelayZoomFilter(true);
}

void TMainForm::ActionFullScreenExecute() { SetFullScreen(!fFullScreen); }

void TMainForm::SetFullScreen(bool enable) {
    if (enable == fFullScreen) return;
    if (enable) {
        for (QWidget* w : {panelLeft, panelToolbar, panelRight, panelBottom}) w->hide();
        TitleBarPanel1->hide();
        prevws = windowState();
        prevrect = geometry();
        fFullScreen = true;
        // The monitor that holds most of the window.
        QScreen* monitor = screen();
        if (QScreen* at = QGuiApplication::screenAt(frameGeometry().center())) monitor = at;
        setWindowState((windowState() & ~Qt::WindowMaximized) | Qt::WindowFullScreen);
        if (monitor) setGeometry(monitor->geometry());
        NewImageView->SetBackgroundOuter(ColorFromTColor(fBackgroundColor_FullScreen));
    } else {
        for (QWidget* w : {panelLeft, panelToolbar, panelRight, panelBottom}) w->show();
        TitleBarPanel1->show();
        fFullScreen = false;
        NewImageView->SetBackgroundOuter(ColorFromTColor(fBackgroundColor_Normal));
        if (prevws & Qt::WindowMaximized) {
            setWindowState(Qt::WindowMaximized);
        } else {
            setWindowState(Qt::WindowNoState);
            setGeometry(prevrect);
        }
        FormResize();
    }
    // The view gets its new size once the layout has settled: it fits the photo then.
    NewImageView->AutoFitAfterLayout();
    ZoomFeedback();
}

void TMainForm::ActionAlwaysOnTopExecute() {
    fStayOnTop = !fStayOnTop;
    ActionAlwaysOnTop->setChecked(fStayOnTop);
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, fStayOnTop);
    if (visible) show();  // a changed window flag hides the window
    SaveSettingsInRegistry();
}

void TMainForm::ToggleMaximized() {
    if (windowState() & Qt::WindowMinimized) return;
    if (windowState() & Qt::WindowMaximized)
        showNormal();
    else
        showMaximized();
}

void TMainForm::OpenWebPage(const QString& path, bool /*maximised*/) {
    // A browser that fails to open is not reported.
    QDesktopServices::openUrl(QUrl(WebsiteAddress() + path));
}

void TMainForm::ActionAboutExecute() {
    const QString text = kApplicationTitle + "\r\n" + Tr("Version:") + " " + kProgramVersionText + "\r\n\r\n" +
                         Tr("Visit Website") + ": " + WebsiteAddress();
    ShowTranslatedMessage(text, TMsgDlgType::mtInformation, QMessageBox::Ok);
}

// The view commands: zoom box, zoom to fit, mouse modes, zoom filters, full screen,
// always on top, printing, web pages and About.
#include "gui/app/viewcommands.h"

#include <QActionGroup>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include "engine/i18n/translation.h"
#include "engine/update/versionpage.h"
#include "gui/app/folders.h"
#include "gui/app/windowaction.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/tr.h"
#include "gui/update/updateserver.h"
#include "gui/widgets/bitmapimage.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/toolbutton.h"

namespace {

// Created once on first use and then shared, so the page chosen in Printer Setup carries over to
// Print and the preview.
QPrinter& SharedPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}
}  // namespace


// Parented to the window, so it is destroyed with it; Connect runs after CreateActions because it
// wires the signals of the actions made there.
TViewCommands::TViewCommands(QWidget* window, TImageView* view) : QObject(window), fWindow(window), fView(view) {
    setObjectName("ViewCommands");
    SpeedButton3_ = ToolButton(window, "SpeedButton3_", "zoom", true);
    SpeedButton4_ = ToolButton(window, "SpeedButton4_", "scroll", true);
    // Shows 100% until the first ZoomFeedback writes the view's actual zoom.
    EdZoomPrepare = new QLineEdit("100%", window);
    EdZoomPrepare->setObjectName("EdZoomPrepare");
    EdZoomPrepare->setFixedWidth(58);
    EdZoomPrepare->setAlignment(Qt::AlignCenter);
    CreateActions();
    Connect();
}

void TViewCommands::CreateActions() {
    QWidget* w = fWindow;
    ActionPrinterSetup = WindowAction(w, "ActionPrinterSetup", "Printer Setup...");
    ActionPrinterPreview = WindowAction(w, "ActionPrinterPreview", "Printer Preview...");
    ActionPrint = WindowAction(w, "ActionPrint", "Print...", QKeySequence::Print);
    ActionZoomToFit = WindowAction(w, "ActionZoomToFit", "Zoom to Fit", QKeySequence("Ctrl+F"));
    ActionFullScreen = WindowAction(w, "ActionFullScreen", "Full Screen", QKeySequence(Qt::Key_F11));
    ActionAlwaysOnTop = WindowAction(w, "ActionAlwaysOnTop", "Always on Top");
    ActionAlwaysOnTop->setCheckable(true);
    ActionTutorial = WindowAction(w, "ActionTutorial", "Watch Tutorial");
    ActionContactUs = WindowAction(w, "ActionContactUs", "Contact Us");
    ActionVisitWebsite = WindowAction(w, "ActionVisitWebsite", "Visit Website");
    ActionAbout = WindowAction(w, "ActionAbout", "About...");

    // One radio group; the tag (the action's data) is the filter value. The rows
    // "Bicubic (WIC)" and "Bilinear (WIC)" keep the tags 15 and 16 of their places.
    static const std::pair<const char*, const char*> kFilters[19] = {
        {"ActionZoomFilter_None", "None"},
        {"ActionZoomFilter_Triangle", "Triangle"},
        {"ActionZoomFilter_Hermite", "Hermite"},
        {"ActionZoomFilter_Bell", "Bell"},
        {"ActionZoomFilter_BSpline", "B-Spline"},
        {"ActionZoomFilter_Lanczos3", "Lanczos 3"},
        {"ActionZoomFilter_Mitchell", "Mitchell"},
        {"ActionZoomFilter_NearestNeighbor", "Nearest Neighbor"},
        {"ActionZoomFilter_Linear", "Linear"},
        {"ActionZoomFilter_FastLinear", "Fast Linear"},
        {"ActionZoomFilter_Bilinear", "Bilinear"},
        {"ActionZoomFilter_Bicubic", "Bicubic"},
        {"ActionZoomFilter_ProjectBW", "Project BW"},
        {"ActionZoomFilter_ProjectWB", "Project WB"},
        {"ActionZoomFilter_NearestNeighborWIC", "Nearest Neighbor (WIC)"},
        {"ActionZoomFilter_BicubicWIC", "Bicubic (WIC)"},
        {"ActionZoomFilter_BilinearWIC", "Bilinear (WIC)"},
        {"ActionZoomFilter_FantWIC", "Fant (WIC)"},
        {"ActionZoomFilter_HighQualityBicubicWIC", "High Quality Bicubic (WIC)"},
    };
    // The submenu's own action stands for it in ActionZoomFilter, which is how Retranslate renames
    // the submenu.
    mnuZoomFilter = new QMenu("Zoom Filter", w);
    mnuZoomFilter->setObjectName("mnuZoomFilter");
    ActionZoomFilter = mnuZoomFilter->menuAction();
    ActionZoomFilter->setObjectName("ActionZoomFilter");
    // An action group is exclusive by default, so checking one filter unchecks the previous one.
    ZoomFilterGroup = new QActionGroup(this);
    for (int tag = 0; tag < 19; ++tag) {
        QAction* a = WindowAction(w, kFilters[tag].first, kFilters[tag].second);
        a->setCheckable(true);
        // The row index is the tag: ActionZoomFilterExecute reads it back as the filter value, and
        // ActionZoomFilters[tag] finds the action again from a stored value.
        a->setData(tag);
        ZoomFilterGroup->addAction(a);
        ActionZoomFilters[tag] = a;
        mnuZoomFilter->addAction(a);
    }
}

// The zoom and scroll buttons, in that order.
std::vector<QToolButton*> TViewCommands::ModeButtons() const { return {SpeedButton3_, SpeedButton4_}; }
QWidget* TViewCommands::ZoomBox() const { return EdZoomPrepare; }

void TViewCommands::FillFileMenu(QMenu* file) const {
    file->addAction(ActionPrinterSetup);
    file->addAction(ActionPrinterPreview);
    file->addAction(ActionPrint);
}

void TViewCommands::FillViewMenu(QMenu* view) const {
    view->addAction(ActionZoomToFit);
    view->addAction(ActionFullScreen);
    view->addSeparator();
    view->addMenu(mnuZoomFilter);
    view->addSeparator();
    view->addAction(ActionAlwaysOnTop);
}

// The update command's action comes from outside, since these commands do not create it.
void TViewCommands::FillHelpMenu(QMenu* help, QAction* checkForUpdates) const {
    help->addAction(ActionTutorial);
    help->addSeparator();
    help->addAction(checkForUpdates);
    help->addSeparator();
    help->addAction(ActionContactUs);
    help->addAction(ActionVisitWebsite);
    help->addSeparator();
    help->addAction(ActionAbout);
}

void TViewCommands::Connect() {
    connect(EdZoomPrepare, &QLineEdit::returnPressed, this, &TViewCommands::EdZoomPrepareEnter);
    // Every way the view's zoom can change refreshes the zoom box.
    connect(fView, &TImageView::ZoomIn, this, &TViewCommands::ZoomFeedback);
    connect(fView, &TImageView::ZoomOut, this, &TViewCommands::ZoomFeedback);
    connect(fView, &TImageView::ZoomChanged, this, &TViewCommands::ZoomFeedback);
    // Tag 0 takes the fit branch of ActionZoomToFitExecute.
    connect(ActionZoomToFit, &QAction::triggered, this, [this] { ActionZoomToFitExecute(0); });
    connect(SpeedButton3_, &QToolButton::clicked, this, &TViewCommands::SpeedButton3_Click);
    connect(SpeedButton4_, &QToolButton::clicked, this, &TViewCommands::SpeedButton4_Click);
    connect(ZoomFilterGroup, &QActionGroup::triggered, this, &TViewCommands::ActionZoomFilterExecute);
    // The same action enters and leaves full screen by toggling the current state.
    connect(ActionFullScreen, &QAction::triggered, this, [this] { SetFullScreen(!fFullScreen); });
    connect(ActionAlwaysOnTop, &QAction::triggered, this, &TViewCommands::ActionAlwaysOnTopExecute);
    connect(ActionAbout, &QAction::triggered, this, &TViewCommands::ActionAboutExecute);
    connect(ActionTutorial, &QAction::triggered, this, [this] { OpenWebPage("/redirect/tutorial-brisca.html"); });
    connect(ActionContactUs, &QAction::triggered, this, [this] { OpenWebPage("/support.html"); });
    connect(ActionVisitWebsite, &QAction::triggered, this, [this] { OpenWebPage(""); });

    // Printer Setup chooses the page (paper, orientation, margins) for the printer that
    // Print and the preview use.
    connect(ActionPrinterSetup, &QAction::triggered, this, [this] {
        QPageSetupDialog dialog(&SharedPrinter(), fWindow);
        dialog.exec();
    });
    connect(ActionPrint, &QAction::triggered, this, [this] {
        QPrintDialog dialog(&SharedPrinter(), fWindow);
        // The dialog prints on the shared printer with whatever the user picked in it.
        if (dialog.exec() == QDialog::Accepted) PrintShownPicture(dialog.printer());
    });
    connect(ActionPrinterPreview, &QAction::triggered, this, [this] {
        QPrintPreviewDialog preview(&SharedPrinter(), fWindow);
        // The preview asks for the page again whenever it redraws, and each time the shown picture
        // is painted anew.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, &TViewCommands::PrintShownPicture);
        preview.exec();
    });
}

void TViewCommands::Retranslate() {
    // Of the filter rows only None is translated; the other filter names stay as they were
    // created.
    const std::pair<QAction*, const char*> plain[] = {
        {ActionTutorial, "Watch Tutorial"},   {ActionZoomToFit, "Zoom to Fit"},  {ActionFullScreen, "Full Screen"},
        {ActionZoomFilter, "Zoom Filter"},    {ActionZoomFilters[0], "None"},    {ActionAlwaysOnTop, "Always on Top"},
        {ActionContactUs, "Contact Us"},      {ActionVisitWebsite, "Visit Website"}, {ActionAbout, "About..."},
    };
    const std::pair<QAction*, const char*> dotted[] = {
        {ActionPrinterSetup, "Printer Setup"}, {ActionPrinterPreview, "Printer Preview"}, {ActionPrint, "Print"}};
    for (const auto& [action, key] : plain) action->setText(Tr(key));
    // The dots are added after translation, so the keys are the plain words.
    for (const auto& [action, key] : dotted) action->setText(Tr(key) + "...");
    SpeedButton3_->setToolTip(Tr("Zoom"));
    SpeedButton4_->setToolTip(Tr("Scroll"));
}

void TViewCommands::LoadSettings(QSettings& s) {
    // The colours are kept as the stored integers and turned into colours with ColorFromTColor
    // when applied.
    IfIntSetting(s, "background_normal", [this](int v) { fBackgroundColor_Normal = v; });
    IfIntSetting(s, "background_fullscreen", [this](int v) { fBackgroundColor_FullScreen = v; });
    IfIntSetting(s, "zoomfilter", [this](int v) {
        // A value outside the 19 filters is ignored and the current filter kept, so ApplySettings
        // can index ActionZoomFilters directly.
        if (v >= 0 && v <= 18) fZoomFilter = v;
    });
    // Only 1 turns it on; any other number turns it off.
    IfIntSetting(s, "StayOnTop", [this](int v) { fStayOnTop = v == 1; });
}

void TViewCommands::SaveSettings(QSettings& s) const {
    s.setValue("background_normal", fBackgroundColor_Normal);
    s.setValue("background_fullscreen", fBackgroundColor_FullScreen);
    s.setValue("zoomfilter", fZoomFilter);
    s.setValue("StayOnTop", fStayOnTop ? 1 : 0);
}

// Pushes the loaded values into the actions, the window and the view, and starts in scroll mode
// with auto fit on.
void TViewCommands::ApplySettings() {
    ActionAlwaysOnTop->setChecked(fStayOnTop);
    if (fZoomFilter >= 0 && fZoomFilter < 19) ActionZoomFilters[fZoomFilter]->setChecked(true);
    // Here the flag is only ever set; a false setting leaves the window flags as they are.
    if (fStayOnTop) fWindow->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    fView->SetBackgroundOuter(ColorFromTColor(fBackgroundColor_Normal));
    fView->SetZoomFilter(TResampleFilter(fZoomFilter));
    fView->SetDelayZoomFilter(true);
    fView->SetMouseInteract(TImageView::miScroll);
    fView->SetAutoFit(true);
}

void TViewCommands::EnableModes(bool enable) {
    SpeedButton3_->setEnabled(enable);
    SpeedButton4_->setEnabled(enable);
}

// Checks the scroll button and runs its click handler, as if the user had pressed it.
void TViewCommands::ScrollMode() {
    SpeedButton4_->setChecked(true);
    SpeedButton4_Click();
}

bool TViewCommands::HandleKey(QKeyEvent* key, bool down) {
    // Acts on the key's release only: Escape leaves full screen and the key is reported as
    // handled; any other key falls through.
    if (!down && key->key() == Qt::Key_Escape && fFullScreen) {
        SetFullScreen(false);
        return true;
    }
    return false;
}

void TViewCommands::PrintShownPicture(QPrinter* printer) {
    const QImage image = BitmapToQImage(fView->IEBitmap());
    // With no picture shown, nothing is printed.
    if (image.isNull()) return;
    QPainter p(printer);
    const QRect page = p.viewport();
    // For example, a 4000x3000 picture on a 3000x4000 page scales to 3000x2250 and is placed 875
    // down, centred.
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(page.x() + (page.width() - size.width()) / 2, page.y() + (page.height() - size.height()) / 2,
                      size.width(), size.height()),
                image);
}

void TViewCommands::EdZoomPrepareEnter() {
    // For example, " 150% " becomes 150 and sets the zoom; "%", text that is not a number, zero or
    // a negative value leave the zoom as it was.
    QString text = EdZoomPrepare->text().trimmed();
    if (text.isEmpty() || text == "%") return;
    if (text.endsWith('%')) text.chop(1);
    bool ok = false;
    const int percent = text.toInt(&ok);
    if (!ok || percent <= 0) return;
    fView->SetZoom(percent);
    ZoomFeedback();  // the zoom in force: the view keeps it within its limits
    fView->setFocus();
}

// The zoom is rounded to a whole percent, so 33.4 shows as 33%.
void TViewCommands::ZoomFeedback() { EdZoomPrepare->setText(QString::number(qRound(fView->Zoom())) + "%"); }

void TViewCommands::ActionZoomToFitExecute(int tag) {
    // Tags 0 and 1 fit the picture; a larger tag is taken as a zoom percentage.
    if (tag < 2)
        fView->Fit();
    else
        fView->SetZoom(tag);
    ZoomFeedback();  // the box never shows a zoom that is no longer in force
    emit ZoomFitted();
}

void TViewCommands::SpeedButton3_Click() {
    // When the window supplies hasPhotos and it reports none, zoom mode is not entered.
    if (hasPhotos && !hasPhotos()) return;
    fView->SetMouseInteract(TImageView::miZoom);
    fView->Deselect();
    fView->ShowHint(false);
}

void TViewCommands::SpeedButton4_Click() {
    fView->SetMouseInteract(TImageView::miScroll);
    fView->Deselect();
    fView->ShowHint(false);
}

void TViewCommands::ActionZoomFilterExecute(QAction* sender) {
    // The tag stored in CreateActions is the filter value, and it is remembered for SaveSettings.
    fZoomFilter = sender->data().toInt();
    fView->SetZoomFilter(TResampleFilter(fZoomFilter));
    fView->SetDelayZoomFilter(true);
}

void TViewCommands::SetFullScreen(bool enable) {
    // Repeated calls with the same state do nothing, so the saved state and geometry are not
    // overwritten.
    if (enable == fFullScreen) return;
    QWidget& w = *fWindow;
    if (enable) {
        for (QWidget* c : fChrome) c->hide();
        // State and geometry are saved before the switch, so leaving full screen can restore them.
        prevws = w.windowState();
        prevrect = w.geometry();
        fFullScreen = true;
        // The monitor that holds most of the window.
        QScreen* monitor = w.screen();
        // The screen under the frame's centre is taken when there is one, else the window's
        // current screen.
        if (QScreen* at = QGuiApplication::screenAt(w.frameGeometry().center())) monitor = at;
        // Maximised is cleared so that full screen replaces it; leaving full screen brings it back
        // from the saved state.
        w.setWindowState((w.windowState() & ~Qt::WindowMaximized) | Qt::WindowFullScreen);
        if (monitor) w.setGeometry(monitor->geometry());
        fView->SetBackgroundOuter(ColorFromTColor(fBackgroundColor_FullScreen));
    } else {
        for (QWidget* c : fChrome) c->show();
        fFullScreen = false;
        fView->SetBackgroundOuter(ColorFromTColor(fBackgroundColor_Normal));
        // A window that was maximised returns maximised; otherwise it goes back to its saved
        // rectangle.
        if (prevws & Qt::WindowMaximized) {
            w.setWindowState(Qt::WindowMaximized);
        } else {
            w.setWindowState(Qt::WindowNoState);
            w.setGeometry(prevrect);
        }
    }
    // Listeners learn the new state; the main window resizes its layout when full screen ends.
    emit FullScreenChanged(fFullScreen);
    // The view gets its new size once the layout has settled: it fits the photo then.
    fView->AutoFitAfterLayout();
    ZoomFeedback();
}

void TViewCommands::ActionAlwaysOnTopExecute() {
    // The stored choice and the menu check flip together, and the change is saved through
    // SettingsChanged.
    fStayOnTop = !fStayOnTop;
    ActionAlwaysOnTop->setChecked(fStayOnTop);
    const bool visible = fWindow->isVisible();
    fWindow->setWindowFlag(Qt::WindowStaysOnTopHint, fStayOnTop);
    if (visible) fWindow->show();  // a changed window flag hides the window
    emit SettingsChanged();
}

// An empty path opens the website's start page.
void TViewCommands::OpenWebPage(const QString& path) {
    // A browser that fails to open is not reported.
    QDesktopServices::openUrl(QUrl(WebsiteAddress() + path));
}

void TViewCommands::ActionAboutExecute() {
    // The About text gives the title, the version and the website address on separate lines.
    const QString text = kApplicationTitle + "\r\n" + Tr("Version:") + " " + kProgramVersionText + "\r\n\r\n" +
                         Tr("Visit Website") + ": " + WebsiteAddress();
    ShowTranslatedMessage(text, TMsgDlgType::mtInformation, QMessageBox::Ok);
}

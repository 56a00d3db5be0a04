// The main window's controls, actions and menu, built once at creation.
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QPainter>
#include <QVBoxLayout>

#include "gui/app/mainform.h"
#include "gui/app/titlestrip.h"
#include "gui/photo/livehistogram.h"
#include "gui/widgets/categorypanel.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"

namespace {

// The white line icons, with a dimmed copy for the disabled state (the style's own
// greying leaves white nearly white).
QIcon LineIcon(const char* name) {
    const QIcon source(QString(":/icons/%1.svg").arg(name));
    QIcon icon;
    for (int side : {22, 44}) {
        const QPixmap normal = source.pixmap(side, side);
        QPixmap dimmed(normal.size());
        dimmed.fill(Qt::transparent);
        QPainter p(&dimmed);
        p.setOpacity(0.3);
        p.drawPixmap(0, 0, normal);
        p.end();
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(dimmed, QIcon::Disabled);
    }
    return icon;
}

QToolButton* ToolButton(QWidget* parent, const char* name, const char* icon, bool checkable) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(LineIcon(icon));
    b->setIconSize(QSize(22, 22));
    b->setFixedSize(32, 32);
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QAction* Action(QObject* parent, const char* name, const char* caption, const QKeySequence& shortcut = {}) {
    auto* a = new QAction(QString::fromUtf8(caption), parent);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    return a;
}

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet("color: #4d4844;");
    line->setFixedHeight(24);
    return line;
}

}  // namespace

void TMainForm::CreateActions() {
    ActionExportAllToFolder = Action(this, "ActionExportAllToFolder", "Export Marked Photos...", QKeySequence("Ctrl+Alt+E"));
    ActionExportAdjustments = Action(this, "ActionExportAdjustments", "Backup All Adjustments...");
    ActionPrinterSetup = Action(this, "ActionPrinterSetup", "Printer Setup...");
    ActionPrinterPreview = Action(this, "ActionPrinterPreview", "Printer Preview...");
    ActionPrint = Action(this, "ActionPrint", "Print...", QKeySequence::Print);
    ActionExit = Action(this, "ActionExit", "Exit", QKeySequence("Alt+F4"));
    ActionRotate0 = Action(this, "ActionRotate0", "Rotate");
    ActionTurnNone = Action(this, "ActionTurnNone", "None");
    ActionTurnLeft = Action(this, "ActionTurnLeft", "Rotate Left");
    ActionTurnRight = Action(this, "ActionTurnRight", "Rotate Right");
    TurnGroup = new QActionGroup(this);
    for (QAction* a : {ActionTurnNone, ActionTurnLeft, ActionTurnRight}) {
        a->setCheckable(true);
        TurnGroup->addAction(a);
    }
    ActionTurnNone->setChecked(true);
    ActionCrop = Action(this, "ActionCrop", "Crop...");
    ActionShowChannels = Action(this, "ActionShowChannels", "Show Channels...");
    ActionHistogram = Action(this, "ActionHistogram", "Show Histogram...");
    ActionGeneralEXIFIPTCInfo = Action(this, "ActionGeneralEXIFIPTCInfo", "General/EXIF/IPTC Info");
    ActionZoomToFit = Action(this, "ActionZoomToFit", "Zoom to Fit", QKeySequence("Ctrl+F"));
    ActionFullScreen = Action(this, "ActionFullScreen", "Full Screen", QKeySequence(Qt::Key_F11));
    ActionZoomFilter = Action(this, "ActionZoomFilter", "Zoom Filter");
    ActionAlwaysOnTop = Action(this, "ActionAlwaysOnTop", "Always on Top");
    ActionAlwaysOnTop->setCheckable(true);
    ActionLanguage0 = Action(this, "ActionLanguage0", "Language");
    ActionAddLanguage = Action(this, "ActionAddLanguage", "Add Language...");
    ActionTutorial = Action(this, "ActionTutorial", "Watch Tutorial");
    ActionCheckForUpdates = Action(this, "ActionCheckForUpdates", "Check Updates");
    ActionContactUs = Action(this, "ActionContactUs", "Contact Us");
    ActionVisitWebsite = Action(this, "ActionVisitWebsite", "Visit Website");
    ActionAbout = Action(this, "ActionAbout", "About...");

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
    ZoomFilterGroup = new QActionGroup(this);
    for (int tag = 0; tag < 19; ++tag) {
        QAction* a = Action(this, kFilters[tag].first, kFilters[tag].second);
        a->setCheckable(true);
        a->setData(tag);
        ZoomFilterGroup->addAction(a);
        ActionZoomFilters[tag] = a;
    }
    LanguageGroup = new QActionGroup(this);
    for (QAction* a : findChildren<QAction*>()) addAction(a);  // shortcuts work in full screen too
}

void TMainForm::CreateMenu() {
    QMenuBar* bar = ActionMainMenuBar1;
    mnuFile = bar->addMenu("File");
    mnuFile->addAction(ActionExportAllToFolder);
    mnuFile->addSeparator();
    mnuFile->addAction(ActionExportAdjustments);
    mnuFile->addSeparator();
    mnuFile->addAction(ActionPrinterSetup);
    mnuFile->addAction(ActionPrinterPreview);
    mnuFile->addAction(ActionPrint);
    mnuFile->addSeparator();
    mnuFile->addAction(ActionExit);

    mnuImage = bar->addMenu("Image");
    mnuRotate = mnuImage->addMenu("Rotate");
    delete ActionRotate0;  // the submenu's own action stands for it
    ActionRotate0 = mnuRotate->menuAction();
    ActionRotate0->setObjectName("ActionRotate0");
    mnuRotate->addAction(ActionTurnNone);
    mnuRotate->addAction(ActionTurnLeft);
    mnuRotate->addAction(ActionTurnRight);
    mnuImage->addAction(ActionCrop);
    mnuImage->addSeparator();
    mnuImage->addAction(ActionShowChannels);
    mnuImage->addAction(ActionHistogram);
    mnuImage->addSeparator();
    mnuImage->addAction(ActionGeneralEXIFIPTCInfo);

    mnuView = bar->addMenu("View");
    mnuView->addAction(ActionZoomToFit);
    mnuView->addAction(ActionFullScreen);
    mnuView->addSeparator();
    mnuZoomFilter = mnuView->addMenu("Zoom Filter");
    delete ActionZoomFilter;
    ActionZoomFilter = mnuZoomFilter->menuAction();
    ActionZoomFilter->setObjectName("ActionZoomFilter");
    for (QAction* a : ActionZoomFilters) mnuZoomFilter->addAction(a);
    mnuView->addSeparator();
    mnuView->addAction(ActionAlwaysOnTop);
    mnuView->addSeparator();
    mnuLanguage = mnuView->addMenu("Language");
    delete ActionLanguage0;
    ActionLanguage0 = mnuLanguage->menuAction();
    ActionLanguage0->setObjectName("ActionLanguage0");

    mnuHelp = bar->addMenu("Help");
    mnuHelp->addAction(ActionTutorial);
    mnuHelp->addSeparator();
    mnuHelp->addAction(ActionCheckForUpdates);
    mnuHelp->addSeparator();
    mnuHelp->addAction(ActionContactUs);
    mnuHelp->addAction(ActionVisitWebsite);
    mnuHelp->addSeparator();
    mnuHelp->addAction(ActionAbout);
}

void TMainForm::CreateLayout() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    TitleBarPanel1 = new TTitleStrip(central);
    TitleBarPanel1->setObjectName("TitleBarPanel1");
    ActionMainMenuBar1 = TitleBarPanel1->MenuBar();
    ActionMainMenuBar1->setObjectName("ActionMainMenuBar1");
    column->addWidget(TitleBarPanel1);

    SplitterBottom = new QSplitter(Qt::Vertical, central);
    SplitterBottom->setObjectName("SplitterBottom");
    SplitterBottom->setHandleWidth(3);
    SplitterBottom->setChildrenCollapsible(false);
    column->addWidget(SplitterBottom, 1);

    SplitterMain = new QSplitter(Qt::Horizontal, SplitterBottom);
    SplitterMain->setObjectName("SplitterMain");
    SplitterMain->setHandleWidth(3);
    SplitterMain->setChildrenCollapsible(false);

    CreateLeftPanel();
    SplitterMain->addWidget(panelLeft);

    panelCenter = new QWidget(SplitterMain);
    panelCenter->setObjectName("panelCenter");
    auto* centre = new QVBoxLayout(panelCenter);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    CreateToolbar();
    centre->addWidget(panelToolbar);
    NewImageView = new TImageView(panelCenter);
    NewImageView->setObjectName("NewImageView");
    centre->addWidget(NewImageView, 1);
    SplitterMain->addWidget(panelCenter);

    panelRight = new QWidget(SplitterMain);
    panelRight->setObjectName("panelRight");
    auto* right = new QVBoxLayout(panelRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(1);
    LiveHistogram = new TLiveHistogram(panelRight);
    right->addWidget(LiveHistogram);
    CategoryPanelGroup1 = new TCategoryPanelGroup(panelRight);
    CategoryPanelGroup1->setObjectName("CategoryPanelGroup1");
    right->addWidget(CategoryPanelGroup1);
    CreateAdjustmentPanels();
    panelRight->setEnabled(false);  // until the first photo has loaded
    SplitterMain->addWidget(panelRight);

    SplitterMain->setStretchFactor(0, 0);
    SplitterMain->setStretchFactor(1, 1);
    SplitterMain->setStretchFactor(2, 0);
    SplitterMain->setSizes({329, 1295 - 329 - 269, 269});
    SplitterBottom->addWidget(SplitterMain);

    CreateBottomPanel();
    SplitterBottom->addWidget(panelBottom);
    SplitterBottom->setStretchFactor(0, 1);
    SplitterBottom->setStretchFactor(1, 0);
    SplitterBottom->setSizes({800 - 38 - 120, 120});

    setCentralWidget(central);
}

void TMainForm::CreateLeftPanel() {
    panelLeft = new QWidget(SplitterMain);
    panelLeft->setObjectName("panelLeft");
    panelLeft->setMinimumWidth(120);
    auto* layout = new QVBoxLayout(panelLeft);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    edPath_ = new QLineEdit(panelLeft);
    edPath_->setObjectName("edPath_");
    edPath_->setReadOnly(true);
    layout->addWidget(edPath_);
    IEFolderTree1 = new TIEFolderTree(panelLeft);
    IEFolderTree1->setObjectName("IEFolderTree1");
    layout->addWidget(IEFolderTree1, 1);
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(6);
    Label73 = new QLabel("Sort:", panelLeft);
    Label73->setObjectName("Label73");
    cmbSort = new QComboBox(panelLeft);
    cmbSort->setObjectName("cmbSort");
    Label89 = new QLabel("Filter:", panelLeft);
    Label89->setObjectName("Label89");
    FilterComboBox1 = new QComboBox(panelLeft);
    FilterComboBox1->setObjectName("FilterComboBox1");
    FilterComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FilterComboBox1->setMinimumContentsLength(10);
    lists->addWidget(Label73, 0, 0);
    lists->addWidget(cmbSort, 0, 1);
    lists->addWidget(Label89, 1, 0);
    lists->addWidget(FilterComboBox1, 1, 1);
    lists->setColumnStretch(1, 1);
    layout->addLayout(lists);
}

void TMainForm::CreateToolbar() {
    panelToolbar = new QWidget(panelCenter);
    panelToolbar->setObjectName("panelToolbar");
    panelToolbar->setFixedHeight(40);
    // A narrow window clips the tool strip rather than squeezing the side panels.
    panelToolbar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(panelToolbar);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    btPrevious_ = ToolButton(panelToolbar, "btPrevious_", "previous", false);
    btNext_ = ToolButton(panelToolbar, "btNext_", "next", false);
    SpeedButton5_ = ToolButton(panelToolbar, "SpeedButton5_", "mark", true);
    SpeedButton6_ = ToolButton(panelToolbar, "SpeedButton6_", "markall", true);
    SpeedButton3_ = ToolButton(panelToolbar, "SpeedButton3_", "zoom", true);
    SpeedButton4_ = ToolButton(panelToolbar, "SpeedButton4_", "scroll", true);
    EdZoomPrepare = new QLineEdit("100%", panelToolbar);
    EdZoomPrepare->setObjectName("EdZoomPrepare");
    EdZoomPrepare->setFixedWidth(58);
    EdZoomPrepare->setAlignment(Qt::AlignCenter);
    btTurnLeft = ToolButton(panelToolbar, "btTurnLeft", "rotateleft", true);
    btTurnRight = ToolButton(panelToolbar, "btTurnRight", "rotateright", true);
    btCrop = ToolButton(panelToolbar, "btCrop", "crop", true);
    btAutoEnhance1 = ToolButton(panelToolbar, "btAutoEnhance1", "enhance1", true);
    btAutoEnhance2 = ToolButton(panelToolbar, "btAutoEnhance2", "enhance2", true);
    btAutoEnhance3 = ToolButton(panelToolbar, "btAutoEnhance3", "enhance3", true);
    btResetAllAdjustments = ToolButton(panelToolbar, "btResetAllAdjustments", "reset", false);
    btBeforeAfter = ToolButton(panelToolbar, "btBeforeAfter", "beforeafter", true);

    // Zoom, scroll and crop are one radio group; scroll is down at start.
    auto* modes = new QButtonGroup(panelToolbar);
    modes->setExclusive(true);
    for (QToolButton* b : {SpeedButton3_, SpeedButton4_, btCrop}) modes->addButton(b);
    SpeedButton4_->setChecked(true);

    for (QWidget* w : std::initializer_list<QWidget*>{btPrevious_, btNext_}) row->addWidget(w);
    row->addWidget(Separator(panelToolbar));
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton5_, SpeedButton6_}) row->addWidget(w);
    row->addWidget(Separator(panelToolbar));
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton3_, SpeedButton4_, EdZoomPrepare}) row->addWidget(w);
    row->addWidget(Separator(panelToolbar));
    for (QWidget* w : std::initializer_list<QWidget*>{btTurnLeft, btTurnRight, btCrop}) row->addWidget(w);
    row->addWidget(Separator(panelToolbar));
    for (QWidget* w : std::initializer_list<QWidget*>{btAutoEnhance1, btAutoEnhance2, btAutoEnhance3}) row->addWidget(w);
    row->addWidget(Separator(panelToolbar));
    row->addWidget(btBeforeAfter);
    row->addStretch(1);
    row->addWidget(btResetAllAdjustments);
}

void TMainForm::CreateBottomPanel() {
    panelBottom = new QWidget(SplitterBottom);
    panelBottom->setObjectName("panelBottom");
    panelBottom->setMinimumHeight(60);
    auto* layout = new QVBoxLayout(panelBottom);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FolderThumbView1 = new TFolderThumbView(panelBottom);
    FolderThumbView1->setObjectName("FolderThumbView1");
    layout->addWidget(FolderThumbView1, 1);

    lblNoFiles2 = new QLabel("There are no photos here", this);
    lblNoFiles2->setObjectName("lblNoFiles2");
    lblNoFiles2->setStyleSheet("background: #2d3134; color: #939393; font-size: 13px; padding: 10px 18px;");
    lblNoFiles2->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblNoFiles2->hide();

    panelStatus = new QWidget(panelBottom);
    panelStatus->setObjectName("panelStatus");
    panelStatus->setFixedHeight(25);
    auto* status = new QHBoxLayout(panelStatus);
    status->setContentsMargins(6, 0, 6, 0);
    status->setSpacing(12);
    lblImageInfo = new QLabel(panelStatus);
    lblImageInfo->setObjectName("lblImageInfo");
    lblMarkedCount = new QLabel(panelStatus);
    lblMarkedCount->setObjectName("lblMarkedCount");
    // What the user must know about the open photo: damaged, or its adjustments unsaved.
    lblPhotoNote = new QLabel(panelStatus);
    lblPhotoNote->setObjectName("lblPhotoNote");
    lblPhotoNote->setStyleSheet("color: #f0a848;");
    lblPhotoNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long reason never widens the window
    ProgressBarExport = new QProgressBar(panelStatus);
    ProgressBarExport->setObjectName("ProgressBarExport");
    ProgressBarExport->setFixedWidth(200);
    ProgressBarExport->setMaximumHeight(14);
    ProgressBarExport->setTextVisible(false);
    ProgressBarExport->hide();
    SpeedButton62 = ToolButton(panelStatus, "SpeedButton62", "cancel", false);
    SpeedButton62->setFixedSize(22, 22);
    SpeedButton62->setIconSize(QSize(14, 14));
    SpeedButton62->hide();
    status->addWidget(lblImageInfo);
    status->addWidget(lblMarkedCount);
    status->addWidget(lblPhotoNote, 1);
    status->addStretch(1);
    status->addWidget(ProgressBarExport);
    status->addWidget(SpeedButton62);
    layout->addWidget(panelStatus);
}

// Folder browsing: the folder tree drives the thumbnail strip, a selected thumbnail
// opens in the image view, and the status line and commands follow the strip.
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QSignalBlocker>

#include "gui/app/folders.h"
#include "gui/browse/folderchooser.h"
#include "gui/app/mainform.h"
#include "gui/app/titlestrip.h"
#include "gui/photo/openphoto.h"
#include "engine/effects/effectslist.h"
#include "gui/i18n/messages.h"
#include "engine/i18n/textformat.h"
#include "gui/i18n/tr.h"
#include "engine/i18n/translation.h"
#include "engine/imageio/imageio.h"
#include "gui/panel/adjustmentpanel.h"
#include "engine/update/versionpage.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/histogrambox.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"

void TMainForm::ConnectBrowsing() {
    connect(IEFolderTree1, &TIEFolderTree::FolderChanged, this, [this](const QString& path) {
        if (!Photo->SaveBeforeLeaving()) {
            // The user stays on the photo: the tree goes back to its folder.
            const QSignalBlocker quiet(IEFolderTree1);
            IEFolderTree1->SetFolder(FolderThumbView1->Folder());
            return;
        }
        edPath_->setText(path);
        fOpenFile_RecentFolder = edPath_->text();
        FolderThumbView1->SetFolder(path);
    });
    // After a click in the tree the arrow keys step through the photos.
    connect(IEFolderTree1, &TIEFolderTree::MouseReleased, this, [this] { FolderThumbView1->setFocus(Qt::MouseFocusReason); });
    connect(FolderThumbView1, &TFolderThumbView::ContentsChanged, this, [this] {
        // While no folder is open the strip's own hint says what to do instead.
        lblNoFiles2->setVisible(FolderThumbView1->ImageCount() == 0 && FolderThumbView1->FolderOpen());
        FormResize();
        // A filter or a refresh changes the count without a folder change.
        UpdateControlsState();
    });
    connect(FolderThumbView1, &TFolderThumbView::FolderChanged, this, [this] {
        UpdateControlsState();
        if (FolderThumbView1->ImageCount() == 0) {
            strCaptionAdd_CardPrepare.clear();
            UpdateTitle();
        }
    });
    // Leaving a photo saves it first; when that fails the user may stay on it.
    FolderThumbView1->MayLeaveSelection = [this] { return Photo->SaveBeforeLeaving(); };
    connect(FolderThumbView1, &TFolderThumbView::SelectionChanging, this, [this] {
        if (NewImageView->HasSelection()) AdjustmentPanel->EndCropSelection();
    });
    connect(FolderThumbView1, &TFolderThumbView::Resized, this, [this] {
        UpdateThumbnailSize();
        FormResize();
    });
    connect(FolderThumbView1, &TFolderThumbView::ImageSelected, this, &TMainForm::OpenPhoto);
    connect(FolderThumbView1, &TFolderThumbView::CheckChanged, this, &TMainForm::UpdateControlsState);
    connect(FolderThumbView1, &QListWidget::itemSelectionChanged, this, &TMainForm::UpdateControlsState);

    connect(cmbSort, &QComboBox::activated, this, [this](int index) {
        if (SkipChangeEvent) return;
        if (index >= iesbNone && index <= iesbEditDate) FolderThumbView1->SetSortBy(TThumbSortBy(index));
        FolderThumbView1->SetSelectedIndex(0);
    });
    connect(FilterComboBox1, &QComboBox::activated, this, [this](int index) {
        FolderThumbView1->SetFileTypesMask(FilterComboBox1->itemData(index).toString());
    });

    connect(btNext_, &QToolButton::clicked, this, [this] {
        if (FolderThumbView1->ImageCount() == 0) return;
        const int i = FolderThumbView1->SelectedIndex();
        if (i < FolderThumbView1->ImageCount() - 1) FolderThumbView1->SetSelectedIndex(i + 1);
        UpdateControlsState();
    });
    connect(btPrevious_, &QToolButton::clicked, this, [this] {
        if (FolderThumbView1->ImageCount() == 0) return;
        const int i = FolderThumbView1->SelectedIndex();
        if (i > 0) FolderThumbView1->SetSelectedIndex(i - 1);
        UpdateControlsState();
    });
    connect(SpeedButton5_, &QToolButton::clicked, this, [this](bool down) {
        if (FolderThumbView1->ImageCount() == 0 || FolderThumbView1->SelectedIndex() < 0) return;
        for (QListWidgetItem* item : FolderThumbView1->selectedItems()) item->setCheckState(down ? Qt::Checked : Qt::Unchecked);
        FolderThumbView1->viewport()->update();
        UpdateControlsState();
    });
    connect(SpeedButton6_, &QToolButton::clicked, this, [this](bool down) {
        if (FolderThumbView1->ImageCount() == 0 || FolderThumbView1->SelectedIndex() < 0) return;
        for (int i = 0; i < FolderThumbView1->ImageCount(); ++i) FolderThumbView1->SetChecked(i, down);
        UpdateControlsState();
    });
    // A drag moves the splitter many times: a failure goes to the status line, not a box each time.
    connect(SplitterBottom, &QSplitter::splitterMoved, this, [this] { Photo->SaveQuietly(); });

    ActionOpenFolder = new QAction("Open Folder...", this);
    ActionOpenFolder->setObjectName("ActionOpenFolder");
    ActionOpenFolder->setShortcut(QKeySequence("Ctrl+O"));
    ActionRefresh = new QAction("Refresh", this);
    ActionRefresh->setObjectName("ActionRefresh");
    ActionRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    for (QAction* a : {ActionOpenFolder, ActionRefresh}) addAction(a);  // the shortcuts work in full screen too
    mnuFile->insertAction(mnuFile->actions().value(0), ActionOpenFolder);
    mnuFile->insertSeparator(mnuFile->actions().value(1));
    mnuView->insertAction(mnuView->actions().value(0), ActionRefresh);
    mnuView->insertSeparator(mnuView->actions().value(1));
    connect(ActionOpenFolder, &QAction::triggered, this, [this] {
        const QString start = FolderThumbView1->Folder().isEmpty() ? fOpenFile_RecentFolder : FolderThumbView1->Folder();
        const QString folder = ChooseFolder(this, Tr("Open Folder"), start);
        if (folder.isEmpty()) return;
        // The photo is left first: one question when it cannot be saved.
        if (!Photo->SaveBeforeLeaving()) return;
        IEFolderTree1->SetFolder(folder);
        // A folder the tree does not show (a hidden one) is still listed.
        if (QDir::cleanPath(FolderThumbView1->Folder()) != QDir::cleanPath(folder)) {
            edPath_->setText(QDir::cleanPath(folder));
            fOpenFile_RecentFolder = edPath_->text();
            FolderThumbView1->SetFolder(QDir::cleanPath(folder));
        }
        FolderThumbView1->setFocus();
    });
    connect(ActionRefresh, &QAction::triggered, this, [this] {
        FolderThumbView1->Refresh();
        UpdateControlsState();
    });
}

void TMainForm::TranslateBrowsing() {
    ActionOpenFolder->setText(Tr("Open Folder") + "...");
    ActionRefresh->setText(Tr("Refresh"));
    IEFolderTree1->Retranslate();
    FolderThumbView1->SetNoFolderHint(QString::fromStdString(FormatText(
        Translate("Choose a folder on the left, or use %s."), {(Tr("File") + " > " + ActionOpenFolder->text()).toStdString()})));
}

void TMainForm::UpdateTitle() {
    TitleBarPanel1->SetTitle(strCaptionAdd_CardPrepare + kApplicationTitle + " " + kProgramVersionText);
    setWindowTitle(strCaptionAdd_CardPrepare + kApplicationTitle);
}

void TMainForm::UpdateControlsState() {
    const int n = FolderThumbView1->ImageCount();
    const bool any = n > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{btPrevious_, btNext_, SpeedButton5_, SpeedButton6_, btTurnLeft,
                                                      btTurnRight, btCrop, SpeedButton3_, SpeedButton4_})
        w->setEnabled(any);
    panelRight->setEnabled(any && !NewImageView->IEBitmap().IsEmpty());
    for (QAction* a : {ActionRotate0, ActionCrop, ActionGeneralEXIFIPTCInfo, ActionExportAllToFolder, ActionShowChannels,
                       ActionHistogram})
        a->setEnabled(any);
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
    const int checked = FolderThumbView1->CheckedCount();
    lblMarkedCount->setText(QString::fromStdString(
        FormatText(Translate("Marked: %s from %s"), {std::to_string(checked), std::to_string(n)})));
    SpeedButton6_->setChecked(checked == n);
    SpeedButton5_->setChecked(FolderThumbView1->Checked(FolderThumbView1->SelectedIndex()));
    PostRealignPanels();
}

void TMainForm::UpdateThumbnailSize() {
    int h = FolderThumbView1->viewport()->height();
    if (FolderThumbView1->horizontalScrollBar()->isVisible()) h = FolderThumbView1->height() - FolderThumbView1->horizontalScrollBar()->height();
    h = std::max(32, h - 4);
    FolderThumbView1->SetThumbSize(std::max(32, h));
}

void TMainForm::ApplySortIndex() {
    // The stored index is shown once the list has its entries, then forgotten.
    if (fSortingIndex >= 0 && fSortingIndex < cmbSort->count()) {
        const QSignalBlocker block(cmbSort);
        cmbSort->setCurrentIndex(fSortingIndex);
        fSortingIndex = -1;
    }
}

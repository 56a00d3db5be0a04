/*
 * TFormImageInfo shows a photo's general, EXIF and IPTC details as name/value rows in three tab
 * grids. SetPhoto or Execute stores the file name, the parameters and a shared copy of the image.
 * Each showing of the dialog runs FormShow, which retranslates the captions and fills the grids.
 * Filling the General grid writes "..." as the unique-colour count and starts counting on a worker
 * thread; when that finishes, the matching row gets the number and UniqueColorsCounted is emitted.
 * The value columns follow the grid widths through resizeEvent and the event filter.
 */
#include "gui/inspect/formimageinfo.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "gui/i18n/localeformat.h"
#include "gui/i18n/tr.h"

namespace {

// The finished count finds its row by comparing each label's text to this exact string.
constexpr const char* kUniqueColorsLabel = "Number of Unique Colors:";
// Shown while the colours are being counted.
constexpr const char* kCounting = "...";

// A read-only grid: whole rows are selected one at a time, and rows are a fixed 18 pixels with no
// row header. Column 1's starting width of 270 is later replaced by FitValueColumn.
QTableWidget* MakeGrid(QWidget* parent, const char* name) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setColumnCount(2);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setWordWrap(false);
    grid->setColumnWidth(0, 200);
    grid->setColumnWidth(1, 270);
    return grid;
}

// Back to the header and one empty row.
void ResetGrid(QTableWidget* grid) {
    // The header is translated on each reset, so a refill follows the current language.
    grid->clearContents();
    grid->setRowCount(1);
    grid->setHorizontalHeaderLabels({Tr("Name"), Tr("Value")});
}

// The rows, then `emptyRows` empty rows below them; a grid without rows keeps one
// empty row.
void FillGrid(QTableWidget* grid, const std::vector<TInfoRow>& rows, int emptyRows = 0) {
    // e.g. 61 rows with emptyRows 1 give 62 rows, the last one empty; an empty rows vector leaves
    // the single empty row and ignores emptyRows.
    ResetGrid(grid);
    if (rows.empty()) return;
    grid->setRowCount(int(rows.size()) + emptyRows);
    for (int i = 0; i < int(rows.size()); ++i) {
        grid->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(rows[size_t(i)].Label)));
        grid->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(rows[size_t(i)].Value)));
    }
}

}  // namespace

TFormImageInfo::TFormImageInfo(QWidget* parent) : QDialog(parent) {
    setObjectName("FormImageInfo");
    setWindowTitle("General/EXIF/IPTC Info");
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");

    auto* general = new QWidget;
    general->setObjectName("tabGeneral");
    StringGridGeneral = MakeGrid(general, "StringGridGeneral");
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(StringGridGeneral);

    auto* exif = new QWidget;
    exif->setObjectName("tabEXIF");
    chEXIF = new QCheckBox("Enable EXIF information tags", exif);
    chEXIF->setObjectName("chEXIF");
    StringGridEXIF = MakeGrid(exif, "StringGridEXIF");
    auto* exifLayout = new QVBoxLayout(exif);
    exifLayout->addWidget(chEXIF);
    exifLayout->addWidget(StringGridEXIF);

    auto* iptc = new QWidget;
    iptc->setObjectName("tabIPTC");
    cmbIPTC = new QComboBox(iptc);
    cmbIPTC->setObjectName("cmbIPTC");
    cmbIPTC->addItems({"Show Photoshop IPTC Fields", "Show Raw IPTC Fields"});
    StringGridIPTC = MakeGrid(iptc, "StringGridIPTC");
    auto* iptcLayout = new QVBoxLayout(iptc);
    iptcLayout->addWidget(cmbIPTC, 0, Qt::AlignLeft);
    iptcLayout->addWidget(StringGridIPTC);

    PageControl1->addTab(general, "General");
    PageControl1->addTab(exif, "EXIF");
    PageControl1->addTab(iptc, "IPTC");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(PageControl1);
    for (QTableWidget* grid : {StringGridGeneral, StringGridEXIF, StringGridIPTC}) {
        ResetGrid(grid);
        // Filtering the grids lets eventFilter see their resize events.
        grid->installEventFilter(this);
    }
    resize(616, 424);

    connect(cmbIPTC, &QComboBox::currentIndexChanged, this, &TFormImageInfo::cmbIPTCChange);
    connect(chEXIF, &QCheckBox::clicked, this, &TFormImageInfo::chEXIFClick);
    connect(&fCounting, &QFutureWatcher<int64_t>::finished, this, [this] {
        // A future that finished without a result leaves the grid as it is; otherwise every row
        // labelled kUniqueColorsLabel gets the number.
        if (fCounting.future().resultCount() == 0) return;
        const QString count = QString::number(fCounting.result());
        for (int row = 0; row < StringGridGeneral->rowCount(); ++row) {
            const QTableWidgetItem* label = StringGridGeneral->item(row, 0);
            if (label && label->text() == kUniqueColorsLabel) StringGridGeneral->item(row, 1)->setText(count);
        }
        emit UniqueColorsCounted();
    });
}

// The worker captures the shared pointer by value, so the bitmap stays alive until the count ends,
// even after a later SetPhoto replaces fImage.
void TFormImageInfo::SetPhoto(const QString& fileName, const TIOParams& params, const TIEBitmap& image) {
    fFileName = fileName.toStdString();
    fParams = params;
    // The count reads the image on a worker, which may outlive this photo.
    fImage = std::make_shared<const TIEBitmap>(image);
}

// exec shows the dialog modally, and its showEvent runs FormShow, so the grids are filled from the
// photo set just before.
void TFormImageInfo::Execute(const QString& fileName, const TIOParams& params, const TIEBitmap& image) {
    SetPhoto(fileName, params, image);
    exec();
}

void TFormImageInfo::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFormImageInfo::FormShow() {
    setWindowTitle(Tr("General/EXIF/IPTC Info"));
    PageControl1->setTabText(0, Tr("General"));
    chEXIF->setText(Tr("Enable EXIF information tags"));
    FillEXIF();
    FillIPTC();
    FillGeneral();
    {
        // Signals are blocked, so setting the captions and index 0 does not reach cmbIPTCChange;
        // the Photoshop view is then filled explicitly below.
        const QSignalBlocker block(cmbIPTC);
        cmbIPTC->setItemText(0, Tr("Show Photoshop IPTC Fields"));
        cmbIPTC->setItemText(1, Tr("Show Raw IPTC Fields"));
        cmbIPTC->setCurrentIndex(0);
    }
    FillIPTC();
    FormResize();
}

void TFormImageInfo::FillEXIF() {
    // 61 rows and an empty one; labels with empty values when the photo has no EXIF.
    FillGrid(StringGridEXIF, IEEXIFRows(fFileName, fParams, LocaleDisplayFormat()), 1);
    // setChecked emits no clicked signal, so chEXIFClick is called to enable or disable the grid
    // to match.
    chEXIF->setChecked(fParams.EXIF.HasEXIFData);
    chEXIFClick();
}

void TFormImageInfo::FillIPTC() {
    // The index is -1 only when the combo has no items; index 1 asks for the raw IPTC fields,
    // index 0 for the Photoshop ones.
    if (cmbIPTC->currentIndex() < 0) return;
    FillGrid(StringGridIPTC, IEIPTCRows(fFileName, fParams, cmbIPTC->currentIndex() == 1));
}

void TFormImageInfo::FillGeneral() {
    std::vector<TInfoRow> rows = IEGeneralRows(fFileName, fParams, kCounting, LocaleDisplayFormat());
    for (TInfoRow& r : IEColourProfileRows(fParams)) rows.push_back(std::move(r));
    FillGrid(StringGridGeneral, rows);
    // Without a photo, an empty bitmap is counted. setFuture makes the watcher follow only this
    // count, so an earlier count still running no longer reaches the finished handler.
    const auto image = fImage ? fImage : std::make_shared<const TIEBitmap>();
    fCounting.setFuture(QtConcurrent::run([image] { return IEUniqueColors(*image); }));
}

void TFormImageInfo::cmbIPTCChange() { FillIPTC(); }

void TFormImageInfo::chEXIFClick() { StringGridEXIF->setEnabled(chEXIF->isChecked()); }

void TFormImageInfo::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

namespace {
void FitValueColumn(QTableWidget* grid) {
    // e.g. a grid 520 wide with column 0 at 200 gives 520 - 200 - 50 = 270; the value column never
    // drops below 40.
    grid->setColumnWidth(1, std::max(40, grid->width() - grid->columnWidth(0) - 50));
}
}  // namespace

void TFormImageInfo::FormResize() {
    for (QTableWidget* grid : {StringGridGeneral, StringGridEXIF, StringGridIPTC}) FitValueColumn(grid);
}

bool TFormImageInfo::eventFilter(QObject* watched, QEvent* event) {
    // A tab that was hidden gets its size only when it is first shown: its grid
    // follows the same rule then.
    if (event->type() == QEvent::Resize)
        for (QTableWidget* grid : {StringGridGeneral, StringGridEXIF, StringGridIPTC})
            if (watched == grid) FitValueColumn(grid);
    return QDialog::eventFilter(watched, event);
}

void TFormImageInfo::keyPressEvent(QKeyEvent* event) {
    // Escape closes the dialog through close() and is not passed on to QDialog's own key handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

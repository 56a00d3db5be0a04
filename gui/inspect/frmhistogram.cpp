/*
 * Builds the histogram window, counts a copy of an image on a worker thread and hands the counts
 * to the histogram box when they arrive. The two lists choose the box's channel set and drawing
 * style by index. FormShow retranslates the texts on each showing. A finished count also emits
 * Counted, whether or not it gave a result.
 */
#include "gui/inspect/frmhistogram.h"

#include <QGridLayout>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "gui/i18n/tr.h"

namespace {

// The channel sets of the channel list, by index.
constexpr TIEHistogramChannels kChannelSets[] = {hcGray, hcRGB, hcRed, hcGreen, hcBlue, hcHue};
// Entry i names kChannelSets[i]; TranslateItems and ComboBox1Change both rely on this matching
// order.
const char* const kChannelTexts[] = {"RGB (Gray)", "RGB (All)", "Red", "Green", "Blue", "Hue"};
// Entry i is THistogramStyle(i); the constructor selects entry hsCombined, and ComboBox2Change
// accepts indices 0 to hsCombined.
const char* const kStyleTexts[] = {"Bars", "Lines", "Combined"};

// Replaces a list's item texts with their translations, keeping the selection.
template <size_t N>
void TranslateItems(QComboBox* list, const char* const (&texts)[N]) {
    // With signals blocked, rewriting the texts and restoring the index never reaches the change
    // handlers.
    const QSignalBlocker block(list);
    const int index = list->currentIndex();
    for (size_t i = 0; i < N; ++i) list->setItemText(int(i), Tr(texts[i]));
    list->setCurrentIndex(index);
}

}  // namespace

TfrmHistogram::TfrmHistogram(QWidget* parent) : QDialog(parent) {
    setObjectName("frmHistogram");
    setWindowTitle("Histogram");
    HistogramBox1 = new THistogramBox(this);
    HistogramBox1->setObjectName("HistogramBox1");
    HistogramBox1->setFixedHeight(140);
    Label1 = new QLabel("Channel:", this);
    Label1->setObjectName("Label1");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    for (const char* text : kChannelTexts) ComboBox1->addItem(text);
    Label2 = new QLabel("Style:", this);
    Label2->setObjectName("Label2");
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName("ComboBox2");
    for (const char* text : kStyleTexts) ComboBox2->addItem(text);
    Button1 = new QPushButton("Close", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(6);
    grid->addWidget(HistogramBox1, 0, 0, 1, 4);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(ComboBox1, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(ComboBox2, 2, 1);
    grid->addWidget(Button1, 2, 3);
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(1, 120);
    // A fixed-size dialog of the design's client size.
    setFixedSize(320, 219);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmHistogram::ComboBox1Change);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TfrmHistogram::ComboBox2Change);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(&fCounting, &QFutureWatcher<TIEHistogram>::finished, this, [this] {
        // A count that gives no result leaves the box empty, as SetImage cleared it.
        if (fCounting.future().resultCount() > 0) HistogramBox1->SetHistogram(fCounting.result());
        emit Counted();
    });

    // FormCreate.
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(hsCombined);
    ComboBox1Change(ComboBox1->currentIndex());
    ComboBox2Change(ComboBox2->currentIndex());
}

void TfrmHistogram::Execute(QWidget* parent, const TIEBitmap& image) {
    // The form lives on the stack and is destroyed when exec returns; the worker's copy is held by
    // its own shared pointer, so a count still running stays valid.
    TfrmHistogram form(parent);
    form.SetImage(image);
    form.exec();
}

void TfrmHistogram::SetImage(const TIEBitmap& image) {
    // Clears the old counts first, so a new image never shows the previous one's histogram.
    HistogramBox1->Clear();
    // The count holds its own copy: it may finish after the window is gone and the
    // photo has changed.
    auto copy = std::make_shared<const TIEBitmap>(image);
    // setFuture points the watcher at the new count; the lambda captures the shared copy by value.
    fCounting.setFuture(QtConcurrent::run([copy] { return IEHistogram(*copy); }));
}

void TfrmHistogram::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmHistogram::FormShow() {
    // Centred on the screen.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    setWindowTitle(Tr("Histogram"));
    Label1->setText(Tr("Channel:"));
    TranslateItems(ComboBox1, kChannelTexts);
    Label2->setText(Tr("Style:"));
    TranslateItems(ComboBox2, kStyleTexts);
    Button1->setText(Tr("Close"));
}

void TfrmHistogram::ComboBox1Change(int index) {
    // An index outside the table, such as -1 from an empty list, leaves the channel set unchanged.
    if (index >= 0 && index < int(std::size(kChannelSets))) HistogramBox1->SetChannels(kChannelSets[index]);
}

void TfrmHistogram::ComboBox2Change(int index) {
    if (index >= 0 && index <= hsCombined) HistogramBox1->SetStyle(THistogramStyle(index));
}

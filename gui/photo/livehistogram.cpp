/*
 * Builds the panel as a fixed-height box of red, green and blue histogram lines inside the
 * foldable panel's content. It then draws the counts it is given, or empties the box on null.
 */
#include "gui/photo/livehistogram.h"

#include <QVBoxLayout>

#include "gui/i18n/tr.h"
#include "gui/widgets/histogrambox.h"

TLiveHistogram::TLiveHistogram(QWidget* parent) : TCategoryPanel(Tr("Histogram"), parent), fBox(new THistogramBox) {
    setObjectName("LiveHistogram");
    fBox->setObjectName("hbLiveHistogram");
    fBox->SetChannels(hcRGB);
    fBox->SetStyle(hsLines);
    fBox->setFixedHeight(72);
    auto* layout = new QVBoxLayout(Content());
    layout->setContentsMargins(6, 2, 6, 6);
    layout->addWidget(fBox);
}

void TLiveHistogram::ShowCounts(std::shared_ptr<const TIEHistogram> counts) {
    if (counts)
        fBox->SetHistogram(*counts);
    else
        fBox->Clear();
}

void TLiveHistogram::Retranslate() { SetCaption(Tr("Histogram")); }

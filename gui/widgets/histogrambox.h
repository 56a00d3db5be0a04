#pragma once
// THistogramBox: display-only histograms of an image. It draws the channels chosen
// (grey level, red, green and blue, or hue) from counts the engine made, in one of
// three styles: bars, lines, or both together.
#include <QWidget>

#include "engine/processing/histogram.h"

enum THistogramStyle { hsBars, hsLines, hsCombined };

class THistogramBox : public QWidget {
    Q_OBJECT
public:
    explicit THistogramBox(QWidget* parent = nullptr);
    // Counts the bitmap's red, green and blue values on this thread (a small image).
    void SetBitmap(const TIEBitmap& bitmap);
    // Shows counts made elsewhere (a large image is counted on a worker).
    void SetHistogram(const TIEHistogram& histogram);
    void Clear();
    bool HasData() const { return fHasData; }
    const TIEHistogram& Histogram() const { return fCounts; }

    TIEHistogramChannels Channels() const { return fChannels; }
    void SetChannels(TIEHistogramChannels channels);
    THistogramStyle Style() const { return fStyle; }
    void SetStyle(THistogramStyle style);

    QSize sizeHint() const override { return {200, 60}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TIEHistogram fCounts;
    bool fHasData = false;
    TIEHistogramChannels fChannels = hcRGB;
    THistogramStyle fStyle = hsBars;
};

#pragma once
// THistogramBox: display-only red, green and blue histograms of an image, drawn as
// filled lines over the background.
#include <QWidget>
#include <array>

#include "processing/bitmap.h"

class THistogramBox : public QWidget {
    Q_OBJECT
public:
    explicit THistogramBox(QWidget* parent = nullptr);
    // Counts the bitmap's values (empty bitmap: no histogram).
    void SetBitmap(const TIEBitmap& bitmap);
    void Clear();
    QSize sizeHint() const override { return {200, 60}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::array<std::array<uint32_t, 256>, 3> fCounts{};  // red, green, blue
    bool fHasData = false;
};

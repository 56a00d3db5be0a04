#pragma once
// TLiveHistogram: the compact red, green and blue histogram of the picture as the view
// shows it, at the top of the right-hand column. The counts are made off the GUI
// thread (by the render worker with each picture, or by the open photo when it shows
// one it rendered itself) and handed here; this part only draws them. It folds like
// the adjustment panels; the window keeps the fold in its settings.
#include <memory>

#include "engine/processing/histogram.h"
#include "gui/widgets/categorypanel.h"

class THistogramBox;

class TLiveHistogram : public TCategoryPanel {
    Q_OBJECT
public:
    explicit TLiveHistogram(QWidget* parent = nullptr);
    // The counts of the picture now shown; null: no photo shows (the box empties).
    void ShowCounts(std::shared_ptr<const TIEHistogram> counts);
    const THistogramBox& Box() const { return *fBox; }
    void Retranslate();

private:
    THistogramBox* fBox;
};

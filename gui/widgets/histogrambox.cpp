#include "widgets/histogrambox.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

THistogramBox::THistogramBox(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void THistogramBox::Clear() {
    fHasData = false;
    update();
}

void THistogramBox::SetBitmap(const TIEBitmap& bitmap) {
    for (auto& c : fCounts) c.fill(0);
    fHasData = false;
    if (!bitmap.IsEmpty() && bitmap.PixelFormat() == ie24RGB) {
        for (int y = 0; y < bitmap.Height(); ++y) {
            const TRGB* row = bitmap.Row24(y);
            for (int x = 0; x < bitmap.Width(); ++x) {
                ++fCounts[0][row[x].r];
                ++fCounts[1][row[x].g];
                ++fCounts[2][row[x].b];
            }
        }
        fHasData = true;
    }
    update();
}

void THistogramBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (!fHasData) return;
    uint32_t peak = 1;
    for (const auto& c : fCounts) peak = std::max(peak, *std::max_element(c.begin() + 1, c.end() - 1));
    const QColor colors[3] = {QColor(230, 60, 60, 110), QColor(60, 200, 60, 110), QColor(70, 110, 240, 110)};
    const int inset = 6;
    const double w = width() - 2 * inset, h = height() - 2;
    p.setRenderHint(QPainter::Antialiasing);
    for (int ch = 0; ch < 3; ++ch) {
        QPainterPath path;
        path.moveTo(inset, h + 1);
        for (int i = 0; i < 256; ++i) {
            const double v = std::min(1.0, double(fCounts[ch][i]) / peak);
            path.lineTo(inset + i * w / 255.0, h + 1 - v * h);
        }
        path.lineTo(inset + w, h + 1);
        path.closeSubpath();
        p.fillPath(path, colors[ch]);
    }
}

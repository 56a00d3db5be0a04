/*
 * Draws a TIEHistogram's counts. SetBitmap counts a bitmap's RGB values here and SetHistogram
 * takes finished counts; each setter only stores its value and repaints. paintEvent sets one scale
 * over all chosen channels, then draws each channel in kDrawOrder as a filled staircase (per-bin
 * coloured bars for hue), as a polyline, or as both.
 */
#include "gui/widgets/histogrambox.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <bit>

namespace {

// Channels drawn later paint over earlier ones, so grey lies underneath and hue on top.
constexpr TIEHistogramChannel kDrawOrder[] = {hcGray, hcRed, hcGreen, hcBlue, hcHue};

// Red, green and blue get fixed colours; grey and hue take the palette's text colour.
QColor ChannelColor(TIEHistogramChannel channel, const QPalette& palette) {
    switch (channel) {
        case hcRed: return QColor(230, 60, 60);
        case hcGreen: return QColor(60, 200, 60);
        case hcBlue: return QColor(70, 110, 240);
        case hcHue:
        case hcGray: break;
    }
    return palette.color(QPalette::WindowText);
}

// The colour of a hue bin, for the hue histogram's bars.
QColor HueColor(int bin) { return QColor::fromHslF(float((bin + 0.5) / 256.0), 0.9f, 0.5f); }

}  // namespace

THistogramBox::THistogramBox(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void THistogramBox::Clear() {
    fHasData = false;
    update();
}

void THistogramBox::SetBitmap(const TIEBitmap& bitmap) {
    if (bitmap.IsEmpty()) {
        Clear();
        return;
    }
    SetHistogram(IEHistogram(bitmap, hcRGB));
}

void THistogramBox::SetHistogram(const TIEHistogram& histogram) {
    fCounts = histogram;
    fHasData = true;
    update();
}

void THistogramBox::SetChannels(TIEHistogramChannels channels) {
    fChannels = channels;
    update();
}

void THistogramBox::SetStyle(THistogramStyle style) {
    fStyle = style;
    update();
}

void THistogramBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (!fHasData) return;
    // The tallest value sets the scale; the end values (clipped shadows and highlights)
    // often stand far above the rest, so they only count when nothing else does, and are
    // cut at the top otherwise.
    uint64_t peak = 0, endPeak = 0;
    for (TIEHistogramChannel ch : kDrawOrder) {
        if (!(fChannels & ch)) continue;
        const TIEHistogramCounts& c = fCounts.Counts(ch);
        // Only bins 1 to 254 set peak; bins 0 and 255 feed endPeak.
        peak = std::max(peak, *std::max_element(c.begin() + 1, c.end() - 1));
        endPeak = std::max({endPeak, c.front(), c.back()});
    }
    // Example: with counts only in bins 0 and 255, the larger end sets the scale; all-zero counts
    // leave nothing to draw.
    if (peak == 0) peak = endPeak;
    if (peak == 0) return;

    const int inset = 6;
    // One pixel is spared above and below, and base is the line the bars rise from. A width of 268
    // leaves w 256, so each bin is one pixel wide.
    const double w = width() - 2 * inset, h = height() - 2, base = h + 1;
    const double step = w / 256.0;
    // peak lands at y 1 (base minus h), and larger counts, such as the clipped ends, stop there.
    auto top = [&](uint64_t count) { return base - std::min(1.0, double(count) / double(peak)) * h; };
    const bool several = std::popcount(unsigned(fChannels)) > 1;
    const bool bars = fStyle != hsLines, lines = fStyle != hsBars;
    p.setRenderHint(QPainter::Antialiasing);
    for (TIEHistogramChannel ch : kDrawOrder) {
        if (!(fChannels & ch)) continue;
        const TIEHistogramCounts& c = fCounts.Counts(ch);
        const QColor color = ChannelColor(ch, palette());
        if (bars) {
            // Overlapping channels show through each other; in the combined style the bars
            // are lighter so that the line stands out.
            const int alpha = fStyle == hsCombined ? 90 : several ? 120 : 220;
            if (ch == hcHue) {
                for (int i = 0; i < 256; ++i) {
                    QColor hue = HueColor(i);
                    hue.setAlpha(alpha);
                    // The extra half pixel overlaps the next bar so that no seam shows between
                    // bins.
                    p.fillRect(QRectF(inset + i * step, top(c[i]), step + 0.5, base - top(c[i])), hue);
                }
            } else {
                QPainterPath path;
                path.moveTo(inset, base);
                for (int i = 0; i < 256; ++i) {
                    path.lineTo(inset + i * step, top(c[i]));
                    path.lineTo(inset + (i + 1) * step, top(c[i]));
                }
                path.lineTo(inset + w, base);
                path.closeSubpath();
                QColor fill = color;
                fill.setAlpha(alpha);
                p.fillPath(path, fill);
            }
        }
        if (lines) {
            QPainterPath path;
            for (int i = 0; i < 256; ++i) {
                // The line passes through bin centres, half a step in from each bar edge.
                const QPointF at(inset + (i + 0.5) * step, top(c[i]));
                if (i == 0)
                    path.moveTo(at);
                else
                    path.lineTo(at);
            }
            p.setPen(QPen(color, 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
    }
}

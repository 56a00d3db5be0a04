/*
 * Maps values between the range fMin..fMax and widget x coordinates, keeping kGripHalf pixels free
 * at each end so the end grips' triangles stay inside the widget. Painting draws the tick scale
 * and one triangle per grip. A press picks the nearest grip within reach, each move drags it
 * through SetGripsPos, which clamps the position and emits the change, and a release ends the
 * drag.
 */
#include "gui/widgets/rulerbox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kGripHalf = 6;  // half the width of a grip triangle
}

TRulerBox::TRulerBox(double minimum, double maximum, int grips, QWidget* parent)
    : QWidget(parent), fMin(minimum), fMax(maximum), fGrips(grips, minimum), fColors(grips, QColor(220, 220, 220)) {
    setMinimumHeight(26);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double TRulerBox::PosToX(double pos) const {
    const double w = width() - 2 * kGripHalf;
    // Example: width 212 and range 0..100 give w = 200, so position 50 lands at x = 6 + 100 = 106.
    return kGripHalf + (pos - fMin) / (fMax - fMin) * w;
}

double TRulerBox::XToPos(double x) const {
    // The width is at least 1, so a very narrow widget never divides by zero or a negative width;
    // the result is clamped into the range.
    const double w = std::max(1, width() - 2 * kGripHalf);
    return std::clamp(fMin + (x - kGripHalf) / w * (fMax - fMin), fMin, fMax);
}

void TRulerBox::SetGripsPos(int grip, double pos) {
    if (grip < 0 || grip >= fGrips.size()) return;
    pos = std::clamp(pos, fMin, fMax);
    // An unchanged position neither repaints nor emits, so setting the same value twice reports it
    // once.
    if (fGrips[grip] == pos) return;
    fGrips[grip] = pos;
    update();
    emit RulerPosChange(grip, pos);
}

void TRulerBox::SetGripColor(int grip, const QColor& color) {
    if (grip >= 0 && grip < fColors.size()) fColors[grip] = color;
    update();
}

void TRulerBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tick = palette().color(QPalette::WindowText);
    p.setPen(tick);
    const double span = fMax - fMin;
    // Tick spacing follows the span: 0..360 gives 30, 0..255 gives 16, 0..100 gives 10; every
    // fourth tick from fMin is drawn longer.
    const double step = span > 300 ? 30 : (span > 100 ? 16 : 10);
    for (double v = fMin; v <= fMax + 1e-9; v += step) {
        const double x = PosToX(v);
        const bool major = std::fmod(v - fMin, step * 4) < 1e-9;
        p.drawLine(QPointF(x, 2), QPointF(x, major ? 9 : 6));
    }
    p.drawLine(QPointF(PosToX(fMin), 2), QPointF(PosToX(fMax), 2));
    for (int i = 0; i < fGrips.size(); ++i) {
        const double x = PosToX(fGrips[i]);
        QPainterPath tri;
        tri.moveTo(x, 11);
        tri.lineTo(x - kGripHalf, height() - 3);
        tri.lineTo(x + kGripHalf, height() - 3);
        tri.closeSubpath();
        p.fillPath(tri, fColors[i]);
        p.setPen(QColor(20, 20, 20));
        p.drawPath(tri);
    }
}

void TRulerBox::mousePressEvent(QMouseEvent* event) {
    double best = 1e9;
    fDragged = -1;
    for (int i = 0; i < fGrips.size(); ++i) {
        const double d = std::abs(PosToX(fGrips[i]) - event->position().x());
        // Only a grip within kGripHalf + 2 = 8 pixels of the press is taken; of several, the
        // closest, and the earlier one on a tie. A press elsewhere leaves fDragged at -1, so moves
        // do nothing.
        if (d <= kGripHalf + 2 && d < best) {
            best = d;
            fDragged = i;
        }
    }
}

void TRulerBox::mouseMoveEvent(QMouseEvent* event) {
    if (fDragged >= 0) SetGripsPos(fDragged, XToPos(event->position().x()));
}

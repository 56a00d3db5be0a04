/*
 * Paints a strip 12 pixels high that stretches across its width and blends from the begin colour
 * to the end colour, with 6 pixels left clear at each side.
 */
#include "gui/widgets/gradientbar.h"

#include <QLinearGradient>
#include <QPainter>

TIEGradientBar::TIEGradientBar(const QColor& begin, const QColor& end, QWidget* parent)
    : QWidget(parent), fBegin(begin), fEnd(end) {
    setFixedHeight(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TIEGradientBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int inset = 6;  // lines up with the grips of the ruler above
    QLinearGradient g(inset, 0, width() - inset, 0);
    g.setColorAt(0, fBegin);
    g.setColorAt(1, fEnd);
    p.fillRect(rect().adjusted(inset, 0, -inset, 0), g);
}

/*
 * Edits four point lists, one per channel, each kept in increasing x within 0..255. Mouse handlers
 * change only the shown channel's list and emit Change, while reading text, switching channel or
 * setting the source image only repaint. Painting draws the luminance histogram, a grid, the
 * diagonal and a natural cubic spline through the shown points, sampled at every x from 0 to 255.
 * ToWidget and ToCurve map between the 0..255 curve square and the widget, inside a fixed margin.
 */
#include "gui/widgets/curveeditor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>

namespace {
constexpr int kMargin = 6;
// Every channel starts and is reset to this straight line; IsIdentity compares each curve against
// it point for point.
const QVector<QPoint> kIdentity{{0, 0}, {255, 255}};
}  // namespace

TColorCurveEditor::TColorCurveEditor(QWidget* parent) : QWidget(parent) {
    fCurves.fill(kIdentity);
    setMinimumSize(150, 150);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TColorCurveEditor::SetChannel(int channel) {
    // An out-of-range channel is pinned to the nearest valid one; for example, 7 becomes 3 and -1
    // becomes 0.
    fChannel = std::clamp(channel, 0, 3);
    update();
}

void TColorCurveEditor::ResetAllCurves() {
    fCurves.fill(kIdentity);
    update();
    emit Change();
}

QString TColorCurveEditor::WriteCurveToStr() const {
    QStringList curves;
    for (const QVector<QPoint>& c : fCurves) {
        QStringList items;
        for (const QPoint& p : c) items << QString::number(p.x()) << QString::number(p.y());
        curves << items.join(',');
    }
    // Four identity curves give "0,0,255,255|0,0,255,255|0,0,255,255|0,0,255,255".
    return curves.join('|');
}

void TColorCurveEditor::ReadCurveFromStr(const QString& text) {
    // Each part that yields at least two points replaces its channel, while shorter or absent
    // parts leave that channel unchanged. Numbers that fail to parse read as 0, values are clamped
    // to 0..255, an odd trailing item is dropped, and points beyond kMaxPoints are ignored.
    const QStringList curves = text.trimmed().split('|');
    for (int k = 0; k < 4 && k < curves.size(); ++k) {
        const QStringList items = curves[k].trimmed().split(',');
        QVector<QPoint> points;
        for (int j = 0; j + 1 < items.size() && points.size() < kMaxPoints; j += 2)
            points.push_back({std::clamp(items[j].trimmed().toInt(), 0, 255), std::clamp(items[j + 1].trimmed().toInt(), 0, 255)});
        if (points.size() >= 2) fCurves[size_t(k)] = points;
    }
    update();
}

bool TColorCurveEditor::IsIdentity() const {
    return std::all_of(fCurves.begin(), fCurves.end(), [](const QVector<QPoint>& c) { return c == kIdentity; });
}

void TColorCurveEditor::SetSourceImage(const TIEBitmap& image) {
    fHistogram.fill(0);
    // Only 24-bit RGB images feed the histogram. The weights 77 + 150 + 29 add up to 256, so >> 8
    // yields 0..255; white gives 255 * 256 >> 8 = 255.
    fHasHistogram = !image.IsEmpty() && image.PixelFormat() == ie24RGB;
    if (fHasHistogram)
        for (int y = 0; y < image.Height(); ++y) {
            const TRGB* row = image.Row24(y);
            for (int x = 0; x < image.Width(); ++x) ++fHistogram[(row[x].r * 77 + row[x].g * 150 + row[x].b * 29) >> 8];
        }
    update();
}

QPointF TColorCurveEditor::ToWidget(QPointF c) const {
    const double w = width() - 2 * kMargin, h = height() - 2 * kMargin;
    return {kMargin + c.x() / 255.0 * w, kMargin + (255.0 - c.y()) / 255.0 * h};
}

QPoint TColorCurveEditor::ToCurve(QPointF p) const {
    // Width and height are kept at least 1 so a tiny widget causes no division by zero, and the
    // results are clamped into the curve square.
    const double w = std::max(1, width() - 2 * kMargin), h = std::max(1, height() - 2 * kMargin);
    return {std::clamp(int(std::lround((p.x() - kMargin) / w * 255.0)), 0, 255),
            std::clamp(int(std::lround(255.0 - (p.y() - kMargin) / h * 255.0)), 0, 255)};
}

// The curve through the points as a natural cubic spline, sampled at 0..255, for
// drawing only.
QVector<double> TColorCurveEditor::Interpolated(int channel) const {
    const QVector<QPoint>& pts = fCurves[size_t(channel)];
    const int n = int(pts.size());
    // Second derivatives stay 0 at both ends, which makes the spline natural. With only two
    // points, nothing is solved and the curve is a straight line.
    QVector<double> second(n, 0.0);
    if (n > 2) {
        QVector<double> diag(n, 0.0), rhs(n, 0.0), upper(n, 0.0);
        for (int i = 1; i < n - 1; ++i) {
            // Spacings are at least 1 so two points sharing an x cannot divide by zero.
            const double h0 = std::max(1, pts[i].x() - pts[i - 1].x()), h1 = std::max(1, pts[i + 1].x() - pts[i].x());
            diag[i] = 2 * (h0 + h1);
            upper[i] = h1;
            rhs[i] = 6 * ((pts[i + 1].y() - pts[i].y()) / h1 - (pts[i].y() - pts[i - 1].y()) / h0);
            if (i > 1) {
                const double m = h0 / diag[i - 1];
                diag[i] -= m * upper[i - 1];
                rhs[i] -= m * rhs[i - 1];
            }
        }
        for (int i = n - 2; i >= 1; --i) second[i] = (rhs[i] - upper[i] * second[i + 1]) / diag[i];
    }
    QVector<double> out(256);
    for (int x = 0; x < 256; ++x) {
        double y;
        // Left of the first point and right of the last, the curve stays flat at their y.
        if (x <= pts.front().x()) {
            y = pts.front().y();
        } else if (x >= pts.back().x()) {
            y = pts.back().y();
        } else {
            int i = 0;
            while (i < n - 2 && x > pts[i + 1].x()) ++i;
            const double h = std::max(1, pts[i + 1].x() - pts[i].x());
            const double a = (pts[i + 1].x() - x) / h, b = (x - pts[i].x()) / h;
            // a and b are the linear weights across the segment; the cubic term adds the bend from
            // the second derivatives at both ends.
            y = a * pts[i].y() + b * pts[i + 1].y() + ((a * a * a - a) * second[i] + (b * b * b - b) * second[i + 1]) * h * h / 6.0;
        }
        // The spline can overshoot between points, so samples are clamped to the drawable range.
        out[x] = std::clamp(y, 0.0, 255.0);
    }
    return out;
}

void TColorCurveEditor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(kMargin, kMargin, width() - 2 * kMargin, height() - 2 * kMargin);
    if (fHasHistogram) {
        // The brightness histogram, scaled to its highest inner bar.
        const uint32_t peak = std::max<uint32_t>(1, *std::max_element(fHistogram.begin() + 1, fHistogram.end() - 1));
        QPainterPath hist;
        hist.moveTo(area.bottomLeft());
        for (int i = 0; i < 256; ++i)
            hist.lineTo(area.left() + i * area.width() / 255.0,
                        area.bottom() - std::min(1.0, double(fHistogram[size_t(i)]) / peak) * area.height() * 0.9);
        hist.lineTo(area.bottomRight());
        hist.closeSubpath();
        p.fillPath(hist, QColor(128, 128, 128, 60));
    }
    p.setPen(QPen(palette().color(QPalette::Midlight), 1, Qt::DotLine));
    for (int i = 1; i < 4; ++i) {
        p.drawLine(QPointF(area.left() + area.width() * i / 4, area.top()), QPointF(area.left() + area.width() * i / 4, area.bottom()));
        p.drawLine(QPointF(area.left(), area.top() + area.height() * i / 4), QPointF(area.right(), area.top() + area.height() * i / 4));
    }
    p.drawLine(area.bottomLeft(), area.topRight());
    const QColor colors[4] = {palette().color(QPalette::Text), QColor(235, 80, 80), QColor(80, 210, 80), QColor(90, 140, 255)};
    const QVector<double> ys = Interpolated(fChannel);
    QPainterPath path;
    for (int x = 0; x < 256; ++x) {
        const QPointF w = ToWidget(QPointF(x, ys[x]));
        if (x == 0)
            path.moveTo(w);
        else
            path.lineTo(w);
    }
    p.setPen(QPen(colors[fChannel], 1.6));
    p.drawPath(path);
    p.setBrush(colors[fChannel]);
    for (const QPoint& pt : fCurves[size_t(fChannel)]) p.drawEllipse(ToWidget(pt), 3.5, 3.5);
}

void TColorCurveEditor::mousePressEvent(QMouseEvent* event) {
    QVector<QPoint>& pts = fCurves[size_t(fChannel)];
    const QPoint c = ToCurve(event->position());
    int hit = -1;
    // The last point within 6 pixels wins, since the loop keeps overwriting hit.
    for (int i = 0; i < pts.size(); ++i)
        if (QLineF(ToWidget(pts[i]), event->position()).length() <= 6) hit = i;
    if (event->button() == Qt::RightButton) {
        // A right click removes only inner points, so every curve keeps its two end points.
        if (hit > 0 && hit < pts.size() - 1) {
            pts.remove(hit);
            update();
            emit Change();
        }
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (hit < 0) {
        // A click away from every point, at an x already in use, moves that point's y instead of
        // adding a second point with the same x. Otherwise the click inserts in x order, unless
        // the curve already holds kMaxPoints.
        auto same = std::find_if(pts.begin(), pts.end(), [&](const QPoint& p) { return p.x() == c.x(); });
        if (same != pts.end()) {
            same->setY(c.y());
            hit = int(same - pts.begin());
        } else {
            if (pts.size() >= kMaxPoints) return;
            auto at = std::find_if(pts.begin(), pts.end(), [&](const QPoint& p) { return p.x() > c.x(); });
            hit = int(at - pts.begin());
            pts.insert(at, c);
        }
        update();
        emit Change();
    }
    // A press on an existing point only starts a drag; Change waits until the point actually
    // moves.
    fDragged = hit;
}

void TColorCurveEditor::mouseMoveEvent(QMouseEvent* event) {
    if (fDragged < 0) return;
    QVector<QPoint>& pts = fCurves[size_t(fChannel)];
    QPoint c = ToCurve(event->position());
    // x is kept strictly between the neighbours; neighbours at 10 and 20 limit it to 11..19.
    // max(lo, hi) keeps the range valid when the neighbours are adjacent.
    const int lo = fDragged > 0 ? pts[fDragged - 1].x() + 1 : 0;
    const int hi = fDragged < pts.size() - 1 ? pts[fDragged + 1].x() - 1 : 255;
    c.setX(std::clamp(c.x(), lo, std::max(lo, hi)));
    // A move that lands on the same point neither repaints nor signals.
    if (pts[fDragged] == c) return;
    pts[fDragged] = c;
    update();
    emit Change();
}

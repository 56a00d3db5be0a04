#pragma once
// TColorCurveEditor: the tone curve control. It keeps four curves (master, red,
// green, blue) of 2 to 32 control points in 0..255 and shows one of them, the
// present channel. A click adds a point (or moves the one at the same x), dragging
// moves it, a right click removes it; the first and last points stay. Every change
// of the points emits Change. The curves travel as text: for each curve "x0,y0,x1,
// y1,..." and the four curves joined by "|". Behind the curve the editor shows the
// histogram of its source image.
#include <QPoint>
#include <QVector>
#include <QWidget>
#include <array>

#include "engine/processing/bitmap.h"

class TColorCurveEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPoints = 32;

    explicit TColorCurveEditor(QWidget* parent = nullptr);

    int Channel() const { return fChannel; }
    void SetChannel(int channel);  // 0 master, 1 red, 2 green, 3 blue; no Change event
    void ResetAllCurves();         // emits Change
    QString WriteCurveToStr() const;
    void ReadCurveFromStr(const QString& text);  // no Change event
    bool IsIdentity() const;
    // The image whose histogram shows behind the curves (an empty one shows none).
    void SetSourceImage(const TIEBitmap& image);
    const QVector<QPoint>& Points(int channel) const { return fCurves[size_t(channel)]; }
    QSize sizeHint() const override { return {200, 200}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return w; }

signals:
    void Change();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override { fDragged = -1; }

private:
    QPointF ToWidget(QPointF curve) const;
    QPoint ToCurve(QPointF widget) const;
    QVector<double> Interpolated(int channel) const;

    std::array<QVector<QPoint>, 4> fCurves;
    int fChannel = 0;
    int fDragged = -1;
    std::array<uint32_t, 256> fHistogram{};
    bool fHasHistogram = false;
};

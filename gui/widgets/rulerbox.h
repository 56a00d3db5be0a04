#pragma once
// TRulerBox: a horizontal scale from a minimum to a maximum with draggable grips
// (triangles under the scale). Moving a grip, by the mouse or from the program,
// reports the grip and its new position.
#include <QVector>
#include <QWidget>

class TRulerBox : public QWidget {
    Q_OBJECT
public:
    TRulerBox(double minimum, double maximum, int grips, QWidget* parent = nullptr);
    int GripsCount() const { return int(fGrips.size()); }
    double GripsPos(int grip) const { return fGrips.value(grip); }
    // Moves a grip (kept inside the scale) and emits RulerPosChange when it moved.
    void SetGripsPos(int grip, double pos);
    void SetGripColor(int grip, const QColor& color);
    QSize sizeHint() const override { return {200, 30}; }

signals:
    void RulerPosChange(int grip, double pos);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override { fDragged = -1; }

private:
    double XToPos(double x) const;
    double PosToX(double pos) const;

    double fMin, fMax;
    QVector<double> fGrips;
    QVector<QColor> fColors;
    int fDragged = -1;
};

#pragma once
// TIEGradientBar: a display-only bar running from one colour to another.
#include <QColor>
#include <QWidget>

class TIEGradientBar : public QWidget {
    Q_OBJECT
public:
    TIEGradientBar(const QColor& begin, const QColor& end, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 12}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fBegin, fEnd;
};

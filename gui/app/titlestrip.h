#pragma once
// The 38-pixel dark strip at the top of the main window: the logo, the menu bar and
// the centred window title. Pressing its free area (or the menu bar's) moves the
// window; a double click there maximises or restores it.
#include <QColor>
#include <QWidget>
#include <cstdint>

class QMenuBar;
class QLabel;

// A colour written as 0x00BBGGRR, blue in the high byte (the order the strip's colours
// are given in): 0x4D4844 is #44484D.
QColor ColorFromBGR(uint32_t bgr);

class TTitleStrip : public QWidget {
    Q_OBJECT
public:
    explicit TTitleStrip(QWidget* parent = nullptr);
    QMenuBar* MenuBar() const { return fMenuBar; }
    void SetTitle(const QString& title);
    QString Title() const { return fTitle; }

    // The strip's colours: background, a menu item under the mouse, a pressed one.
    static QColor Background() { return ColorFromBGR(0x242220); }
    static QColor Hover() { return ColorFromBGR(0x6B6B6B); }
    static QColor Pressed() { return ColorFromBGR(0x4D4844); }

signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* fLogo;
    QMenuBar* fMenuBar;
    QString fTitle;
};

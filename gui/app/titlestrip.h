#pragma once
// The 38-pixel dark strip at the top of the main window: the logo, the menu bar and
// the centred window title. Pressing its free area (or the menu bar's) moves the
// window; a double click there maximises or restores it.
#include <QWidget>

class QMenuBar;
class QLabel;

class TTitleStrip : public QWidget {
    Q_OBJECT
public:
    explicit TTitleStrip(QWidget* parent = nullptr);
    QMenuBar* MenuBar() const { return fMenuBar; }
    void SetTitle(const QString& title);
    QString Title() const { return fTitle; }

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

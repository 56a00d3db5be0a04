/*
 * Draws a custom title strip that stands in for the window's title bar: the constructor lays out
 * the logo and a non-native menu bar at the left, paintEvent fills the background and draws the
 * title, presses start a system move and double clicks emit DoubleClicked. An event filter on the
 * menu bar gives its empty space the same behaviour, so the whole strip apart from the menu items
 * drags the window.
 */
#include "gui/app/titlestrip.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

void StartMove(QWidget* w) {
    // The window manager carries out the move; while the window has no native handle nothing
    // happens.
    if (QWindow* handle = w->window()->windowHandle()) handle->startSystemMove();
}
}  // namespace

// For example, the background 0x242220 gives red 0x20, green 0x22 and blue 0x24.
QColor ColorFromBGR(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

TTitleStrip::TTitleStrip(QWidget* parent) : QWidget(parent), fLogo(new QLabel(this)), fMenuBar(new QMenuBar(this)) {
    setFixedHeight(38);
    setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(6);
    fLogo->setPixmap(QIcon(":/icons/logo.svg").pixmap(24, 24));
    layout->addWidget(fLogo);
    // Keeps the menus inside the strip instead of handing them to a platform menu bar.
    fMenuBar->setNativeMenuBar(false);
    // The menu bar in the strip's colours, over the window's general style.
    fMenuBar->setStyleSheet(QString("QMenuBar { background: %1; color: #ffffff; }"
                                    "QMenuBar::item { padding: 4px 9px; background: transparent; }"
                                    "QMenuBar::item:selected { background: %2; }"
                                    "QMenuBar::item:pressed { background: %3; }")
                                .arg(Background().name(), Hover().name(), Pressed().name()));
    fMenuBar->installEventFilter(this);
    layout->addWidget(fMenuBar, 0, Qt::AlignVCenter);
    layout->addStretch(1);
}

void TTitleStrip::SetTitle(const QString& title) {
    fTitle = title;
    update();
}

void TTitleStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Background());
    QFont f = fMenuBar->font();
    f.setPointSize(9);
    p.setFont(f);
    p.setPen(Qt::white);
    // Centred in the strip, but never over the menu bar.
    QRect area = rect();
    const int menuRight = fMenuBar->geometry().right() + 12;
    const int textWidth = p.fontMetrics().horizontalAdvance(fTitle);
    // For example, a strip 800 wide, a menu ending at 200 and a title 500 wide: 400 minus 250 is
    // 150, which is under 212, so the title is centred between 212 and 800.
    if (area.center().x() - textWidth / 2 < menuRight) area.setLeft(menuRight), area.setWidth(std::max(0, width() - menuRight));
    p.drawText(area, Qt::AlignCenter, p.fontMetrics().elidedText(fTitle, Qt::ElideMiddle, area.width()));
}

void TTitleStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) StartMove(this);
}

void TTitleStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit DoubleClicked();
}

bool TTitleStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fMenuBar && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* me = static_cast<QMouseEvent*>(event);
        // actionAt returns null outside any menu item, so only the bar's empty area moves the
        // window.
        if (me->button() == Qt::LeftButton && !fMenuBar->actionAt(me->pos())) {
            if (event->type() == QEvent::MouseButtonDblClick)
                emit DoubleClicked();
            else
                StartMove(this);
            // Consumed, so the menu bar does not also react to the press.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

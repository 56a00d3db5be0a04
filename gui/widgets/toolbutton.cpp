/*
 * Makes the window's tool buttons, each with an icon whose disabled look is a copy drawn by hand
 * at 30% opacity for every rendered size.
 */
#include "gui/widgets/toolbutton.h"

#include <QPainter>
#include <QPixmap>

QIcon LineIcon(const char* name) {
    const QIcon source(QString(":/icons/%1.svg").arg(name));
    QIcon icon;
    // Both sizes go into the icon so that a display with twice the pixel density picks a sharp
    // 44-pixel pixmap for the 22-pixel icon size.
    for (int side : {22, 44}) {
        const QPixmap normal = source.pixmap(side, side);
        QPixmap dimmed(normal.size());
        dimmed.fill(Qt::transparent);
        QPainter p(&dimmed);
        p.setOpacity(0.3);
        p.drawPixmap(0, 0, normal);
        p.end();
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(dimmed, QIcon::Disabled);
    }
    return icon;
}

QToolButton* ToolButton(QWidget* parent, const char* name, const char* icon, bool checkable) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(LineIcon(icon));
    b->setIconSize(QSize(22, 22));
    b->setFixedSize(32, 32);
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

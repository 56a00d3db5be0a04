#pragma once
// A fresh folder of small distinct PNG photos (p1.png, p2.png, ...) in the test's
// temporary folder, for the window tests.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

inline QString MakeFolder(const QString& name, int photos) {
    const QString dir = QDir::tempPath() + "/" + name;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (int i = 1; i <= photos; ++i) {
        QImage image(120, 80, QImage::Format_RGB888);
        image.fill(QColor(30 * i, 100, 220 - 20 * i));
        image.save(QString("%1/p%2.png").arg(dir).arg(i));
    }
    return dir;
}

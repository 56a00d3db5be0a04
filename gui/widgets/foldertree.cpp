#include "gui/widgets/foldertree.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>

TIEFolderTree::TIEFolderTree(QWidget* parent) : QTreeView(parent), fModel(new QFileSystemModel(this)) {
    fModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    fModel->setRootPath(QDir::rootPath());
    fModel->setReadOnly(true);
    setModel(fModel);
    for (int c = 1; c < fModel->columnCount(); ++c) hideColumn(c);
    header()->hide();
    setRootIndex(fModel->index(QDir::rootPath()));
    setAnimated(false);
    setFrameShape(QFrame::NoFrame);
    setUniformRowHeights(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        const QString path = fModel->filePath(current);
        if (path.isEmpty() || path == fFolder) return;
        fFolder = path;
        emit FolderChanged(path);
    });
}

void TIEFolderTree::SetFolder(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QModelIndex index = fModel->index(clean);
    if (!index.isValid()) return;
    for (QModelIndex i = index.parent(); i.isValid(); i = i.parent()) expand(i);
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
    if (fFolder != clean) {
        fFolder = clean;
        emit FolderChanged(clean);
    }
}

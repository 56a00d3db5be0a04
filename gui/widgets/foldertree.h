#pragma once
// TIEFolderTree: the tree of the file system's folders (no files), rooted at "/",
// refreshed by the file system model as folders come and go.
#include <QTreeView>

class QFileSystemModel;

class TIEFolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit TIEFolderTree(QWidget* parent = nullptr);
    QString Folder() const { return fFolder; }
    // Expands to and selects the folder; emits FolderChanged when it differs.
    void SetFolder(const QString& path);

signals:
    void FolderChanged(const QString& path);

private:
    QFileSystemModel* fModel;
    QString fFolder;
};

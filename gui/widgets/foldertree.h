#pragma once
// TIEFolderTree: the folders (no files) under the places a file chooser starts from:
// Home, Pictures, Desktop, the mounted volumes, then the file system's root. Folders
// are listed when first expanded and follow the file system while they are listed.
#include <QTreeView>

class TFolderTreeModel;

class TIEFolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit TIEFolderTree(QWidget* parent = nullptr);
    QString Folder() const { return fFolder; }
    // Expands to and selects the folder (under the nearest place that holds it); emits
    // FolderChanged when it differs.
    void SetFolder(const QString& path);
    // The places' paths, top to bottom.
    QStringList Places() const;
    // The places' captions in the current language.
    void Retranslate();

signals:
    void FolderChanged(const QString& path);
    // A mouse button was released over the tree.
    void MouseReleased();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TFolderTreeModel* fModel;
    QString fFolder;
};

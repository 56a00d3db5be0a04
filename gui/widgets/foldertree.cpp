/*
 * Shows a folder tree over a lazily filled model. The top level holds fixed places: home, the
 * pictures and desktop folders, mounts under /media, /run/media and /mnt, and the file system
 * root. A folder's sub-folders are listed once, when it is expanded or when SetFolder walks
 * through it, and listed folders are watched and reconciled when they change on disk. The view
 * reports the current folder through FolderChanged, both for user selection and for SetFolder, and
 * only when the path differs from the last one reported.
 */
#include "gui/widgets/foldertree.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QMouseEvent>
#include <QMultiHash>
#include <QStandardPaths>
#include <QStorageInfo>
#include <memory>
#include <vector>

#include "gui/i18n/tr.h"
#include "gui/widgets/thumbnailstrip.h"

namespace {

// The volumes a user mounts or plugs in: what is mounted under /media, /run/media and
// /mnt; a base folder that holds something but has no mount of its own is shown itself.
QStringList VolumePaths() {
    QStringList volumes;
    const QStringList bases = {"/media", "/run/media", "/mnt"};
    for (const QString& base : bases) {
        QStringList mounted;
        for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
            if (v.isValid() && v.rootPath().startsWith(base + "/")) mounted << v.rootPath();
        mounted.sort();
        if (!mounted.isEmpty())
            volumes << mounted;
        else if (QFileInfo(base).isDir() && !QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
            volumes << base;
    }
    return volumes;
}

}  // namespace

// The tree's model: the places at the top level, each folder's sub-folders listed on
// first expansion (natural name order, hidden folders left out) and re-listed when
// the file system reports a change in a listed folder.
class TFolderTreeModel : public QAbstractItemModel {
public:
    // Each node owns its children. row must equal the node's index in its parent's children and is
    // renumbered whenever that vector changes. listed tells whether the children came from a scan.
    struct TNode {
        QString path, caption;
        TNode* parent = nullptr;
        int row = 0;
        bool listed = false;
        std::vector<std::unique_ptr<TNode>> children;
    };

    // Home is the only place captioned from a key; the pictures and desktop folders are skipped
    // when they are missing or the same as home. The root comes last.
    explicit TFolderTreeModel(QObject* parent) : QAbstractItemModel(parent), fWatcher(new QFileSystemWatcher(this)) {
        connect(fWatcher, &QFileSystemWatcher::directoryChanged, this, &TFolderTreeModel::Relist);
        const QString home = QDir::homePath();
        AddPlace(home, "Home");
        for (auto location : {QStandardPaths::PicturesLocation, QStandardPaths::DesktopLocation}) {
            const QString path = QStandardPaths::writableLocation(location);
            if (!path.isEmpty() && QDir::cleanPath(path) != QDir::cleanPath(home) && QFileInfo(path).isDir()) AddPlace(path, {});
        }
        for (const QString& volume : VolumePaths()) AddPlace(volume, {});
        AddPlace(QDir::rootPath(), {});
    }

    // Captions from English keys follow the current language.
    void Retranslate() {
        // Only places recorded in fKeys get new captions, and a single dataChanged covers every
        // top-level row.
        for (const auto& place : fRoot.children)
            if (!fKeys.value(place.get()).isEmpty()) place->caption = Tr(fKeys.value(place.get()));
        if (!fRoot.children.empty()) emit dataChanged(index(0, 0), index(int(fRoot.children.size()) - 1, 0));
    }

    QStringList Places() const {
        QStringList paths;
        for (const auto& place : fRoot.children) paths << place->path;
        return paths;
    }

    QString FilePath(const QModelIndex& index) const { return index.isValid() ? Node(index)->path : QString(); }

    // The index of a folder under the deepest place that holds it, listing the folders
    // on the way; invalid when the folder does not exist.
    QModelIndex IndexOf(const QString& path) {
        // With places /home/u and /, the path /home/u/Pictures picks /home/u as the longest
        // holding place. The endsWith('/') check keeps the root's prefix "/" rather than "//".
        const QString clean = QDir::cleanPath(QDir(path).absolutePath());
        if (!QFileInfo(clean).isDir()) return {};
        TNode* best = nullptr;
        for (const auto& place : fRoot.children) {
            const QString p = place->path;
            const bool holds = clean == p || clean.startsWith(p.endsWith('/') ? p : p + "/");
            if (holds && (!best || p.size() > best->path.size())) best = place.get();
        }
        if (!best) return {};
        TNode* node = best;
        // The walk lists each level before looking for the next step, so every node on the way has
        // children to search.
        while (node->path != clean) {
            List(node);
            TNode* next = Child(node, clean);
            if (!next) {
                // Made a moment ago, before the file system's notice came.
                Relist(node->path);
                next = Child(node, clean);
            }
            if (!next) return {};  // a hidden folder on the way
            node = next;
        }
        return createIndex(node->row, 0, node);
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        // Each index carries its TNode pointer; fRoot is the invisible parent of the places.
        const TNode* p = parent.isValid() ? Node(parent) : &fRoot;
        if (column != 0 || row < 0 || row >= int(p->children.size())) return {};
        return createIndex(row, 0, p->children[row].get());
    }
    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid()) return {};
        const TNode* p = Node(child)->parent;
        // Places have fRoot as parent, which maps to the invalid index.
        return p == &fRoot ? QModelIndex() : createIndex(p->row, 0, const_cast<TNode*>(p));
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return int((parent.isValid() ? Node(parent) : &fRoot)->children.size());
    }
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    bool hasChildren(const QModelIndex& parent = {}) const override {
        const TNode* n = parent.isValid() ? Node(parent) : &fRoot;
        // An unlisted node claims children so the view draws an expander; once listed, only real
        // children count.
        return !n->listed || !n->children.empty();  // unknown until listed
    }
    bool canFetchMore(const QModelIndex& parent) const override { return parent.isValid() && !Node(parent)->listed; }
    // The view calls this when an unlisted node is expanded, and List fills it once.
    void fetchMore(const QModelIndex& parent) override {
        if (parent.isValid()) List(Node(parent));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const TNode* n = Node(index);
        switch (role) {
            case Qt::DisplayRole: return n->caption;
            case Qt::ToolTipRole: return n->path;
            case Qt::DecorationRole: {
                static const QFileIconProvider icons;
                // Only the root place gets the computer icon; every other node gets a folder icon.
                return icons.icon(n->parent == &fRoot && n->path == QDir::rootPath() ? QFileIconProvider::Computer
                                                                                   : QFileIconProvider::Folder);
            }
            default: return {};
        }
    }

private:
    static TNode* Node(const QModelIndex& index) { return static_cast<TNode*>(index.internalPointer()); }

    // The child of a node on the way to a folder below it.
    static TNode* Child(const TNode* node, const QString& folder) {
        for (const auto& child : node->children)
            if (folder == child->path || folder.startsWith(child->path + "/")) return child.get();
        return nullptr;
    }

    void AddPlace(const QString& path, const QString& key) {
        auto node = std::make_unique<TNode>();
        node->path = QDir::cleanPath(path);
        // A place is captioned by its translated key, by its path for the root, or else by its
        // last path component.
        node->caption = !key.isEmpty() ? Tr(key) : (node->path == QDir::rootPath() ? node->path : QFileInfo(node->path).fileName());
        node->parent = &fRoot;
        node->row = int(fRoot.children.size());
        if (!key.isEmpty()) fKeys.insert(node.get(), key);
        fRoot.children.push_back(std::move(node));
    }

    static QStringList SubFolders(const QString& path) {
        // Without a Hidden filter, hidden folders are left out; names are sorted in natural order,
        // which Relist's insertion search relies on.
        QStringList names = QDir(path).entryList(QDir::AllDirs | QDir::NoDotAndDotDot);
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return NaturalCompare(a, b) < 0; });
        return names;
    }

    QModelIndex IndexOfNode(TNode* n) const { return n == &fRoot ? QModelIndex() : createIndex(n->row, 0, n); }

    void List(TNode* node) {
        if (node->listed) return;
        node->listed = true;
        const QStringList names = SubFolders(node->path);
        const QString base = node->path.endsWith('/') ? node->path : node->path + "/";
        if (!names.isEmpty()) {
            // Inserting rows 0..n-1 is valid only because an unlisted node has no children yet.
            beginInsertRows(IndexOfNode(node), 0, int(names.size()) - 1);
            for (const QString& name : names) {
                auto child = std::make_unique<TNode>();
                child->path = base + name;
                child->caption = name;
                child->parent = node;
                child->row = int(node->children.size());
                node->children.push_back(std::move(child));
            }
            endInsertRows();
        }
        // Even an empty folder is registered and watched, so sub-folders created later appear
        // through Relist.
        fListed.insert(node->path, node);
        fWatcher->addPath(node->path);
    }

    // A listed folder changed on disk: sub-folders that went leave, new ones join in
    // their sorted places, the rest (and their expansion) stay.
    void Relist(const QString& path) {
        // The same folder can be listed under two places, for example under home and under the
        // root, so each of its nodes is reconciled on its own.
        for (TNode* node : fListed.values(path)) {
            const QStringList names = SubFolders(node->path);
            // Removal runs backwards so the indexes not yet checked stay valid, and later rows are
            // renumbered before endRemoveRows.
            for (int i = int(node->children.size()) - 1; i >= 0; --i) {
                if (names.contains(node->children[i]->caption)) continue;
                beginRemoveRows(IndexOfNode(node), i, i);
                // Forget runs before the erase so the watches of the removed branch are released
                // while its nodes still exist.
                Forget(node->children[i].get());
                node->children.erase(node->children.begin() + i);
                for (int r = i; r < int(node->children.size()); ++r) node->children[r]->row = r;
                endRemoveRows();
            }
            const QString base = node->path.endsWith('/') ? node->path : node->path + "/";
            for (const QString& name : names) {
                // The scan stops at the first child that does not sort before name; equality means
                // the folder is already present. With children a and c, name b stops at c and is
                // inserted at row 1.
                int at = 0;
                bool present = false;
                for (; at < int(node->children.size()); ++at) {
                    const int c = NaturalCompare(node->children[at]->caption, name);
                    present = c == 0;
                    if (c >= 0) break;
                }
                if (present) continue;
                beginInsertRows(IndexOfNode(node), at, at);
                auto child = std::make_unique<TNode>();
                child->path = base + name;
                child->caption = name;
                child->parent = node;
                node->children.insert(node->children.begin() + at, std::move(child));
                for (int r = at; r < int(node->children.size()); ++r) node->children[r]->row = r;
                endInsertRows();
            }
        }
    }

    // A folder leaves the tree with everything listed under it.
    void Forget(TNode* node) {
        for (const auto& child : node->children) Forget(child.get());
        if (node->listed) {
            fListed.remove(node->path, node);
            // A watch is dropped only when no other listed node has the same path.
            if (!fListed.contains(node->path)) fWatcher->removePath(node->path);
        }
    }

    TNode fRoot;
    QHash<const TNode*, QString> fKeys;  // places captioned from a translated key
    QMultiHash<QString, TNode*> fListed;  // a folder may be listed under two places
    QFileSystemWatcher* fWatcher;
};

TIEFolderTree::TIEFolderTree(QWidget* parent) : QTreeView(parent), fModel(new TFolderTreeModel(this)) {
    setModel(fModel);
    header()->hide();
    setAnimated(false);
    setFrameShape(QFrame::NoFrame);
    setUniformRowHeights(true);
    // When SetFolder's setCurrentIndex lands here, FolderChanged is emitted here, and SetFolder's
    // own check then finds fFolder already equal, so the signal fires once.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        const QString path = fModel->FilePath(current);
        if (path.isEmpty() || path == fFolder) return;
        fFolder = path;
        emit FolderChanged(path);
    });
}

QStringList TIEFolderTree::Places() const { return fModel->Places(); }

void TIEFolderTree::Retranslate() { fModel->Retranslate(); }

void TIEFolderTree::SetFolder(const QString& path) {
    const QModelIndex index = fModel->IndexOf(path);
    if (!index.isValid()) return;
    const QString clean = fModel->FilePath(index);
    // IndexOf has already listed every ancestor, so expanding them triggers no further fetch.
    for (QModelIndex i = index.parent(); i.isValid(); i = i.parent()) expand(i);
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
    if (fFolder != clean) {
        fFolder = clean;
        emit FolderChanged(clean);
    }
}

void TIEFolderTree::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler runs first so any selection change is done before MouseReleased goes out.
    QTreeView::mouseReleaseEvent(event);
    emit MouseReleased();
}

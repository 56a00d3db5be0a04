#pragma once
// The main window's parts and controls as a test reaches them: by object name, or
// through the part that owns them.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QTimer>
#include <QMenuBar>
#include <QToolButton>
#include <vector>

#include "gui/app/mainform.h"
#include "gui/app/titlestrip.h"
#include "gui/app/viewcommands.h"
#include "gui/export/adjustmentsbackup.h"
#include "gui/export/exportmarked.h"
#include "gui/export/folderformatdialog.h"
#include "gui/i18n/languagemenu.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/panel/rawpanel.h"
#include "gui/photo/adjustmentclipboard.h"
#include "gui/photo/adjustmenthistory.h"
#include "gui/photo/livehistogram.h"
#include "gui/photo/openphoto.h"
#include "gui/widgets/categorypanel.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"

// The window's object of this type and name, looked for first among the main window's
// own controls (its other windows may use the same names); a missing one ends the test
// run, since every later step would fail on it.
template <typename T>
T* Child(const QObject& form, const char* name) {
    if (const auto* window = qobject_cast<const QMainWindow*>(&form); window && window->centralWidget())
        if (T* own = window->centralWidget()->findChild<T*>(name)) return own;
    T* child = form.findChild<T*>(name);
    if (!child) qFatal("The window has no %s named %s", T::staticMetaObject.className(), name);
    return child;
}

inline TImageView* View(const QObject& form) { return Child<TImageView>(form, "NewImageView"); }
inline TOpenPhoto* PhotoOf(const QObject& form) { return Child<TOpenPhoto>(form, "Photo"); }
inline TFolderThumbView* Strip(const QObject& form) { return Child<TFolderThumbView>(form, "FolderThumbView1"); }
inline TAdjustmentPanel* Panel(const QObject& form) { return Child<TAdjustmentPanel>(form, "AdjustmentPanel"); }
inline TRAWPanel* RAWPanelOf(const QObject& form) { return Child<TRAWPanel>(form, "RAWPanel"); }
inline TIEFolderTree* Tree(const QObject& form) { return Child<TIEFolderTree>(form, "IEFolderTree1"); }
inline TViewCommands* ViewCommandsOf(const QObject& form) { return Child<TViewCommands>(form, "ViewCommands"); }
inline TLanguageMenu* Languages(const QObject& form) { return Child<TLanguageMenu>(form, "LanguageMenu"); }
inline QAction* ActionOf(const QObject& form, const char* name) { return Child<QAction>(form, name); }
inline QToolButton* ButtonOf(const QObject& form, const char* name) { return Child<QToolButton>(form, name); }
inline QLabel* LabelOf(const QObject& form, const char* name) { return Child<QLabel>(form, name); }
inline QMenu* MenuOf(const QObject& form, const char* name) { return Child<QMenu>(form, name); }
// The tool strip's edit tools: turn left and right, crop, the three auto-enhance methods.
inline std::vector<QToolButton*> EditTools(const QObject& form) {
    std::vector<QToolButton*> tools;
    for (const char* name : {"btTurnLeft", "btTurnRight", "btCrop", "btAutoEnhance1", "btAutoEnhance2", "btAutoEnhance3"})
        tools.push_back(ButtonOf(form, name));
    return tools;
}
// View > Zoom Filter's item with this tag (its place in the menu).
inline QAction* ZoomFilterAction(const QObject& form, int tag) {
    const QList<QAction*> items = MenuOf(form, "mnuZoomFilter")->actions();
    if (tag < 0 || tag >= items.size()) qFatal("No zoom filter %d", tag);
    return items[tag];
}

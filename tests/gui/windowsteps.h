#pragma once
// Steps the window tests take as the user does: show the window, list a folder, open
// one of its photos; and the sidecar a photo's adjustments are kept in.
#include <QString>
#include <QWidget>
#include <QtTest>

#include "engine/photo/photokey.h"
#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "gui/photo/openphoto.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/thumbnailstrip.h"
#include "guitest.h"
#include "windowparts.h"

// Before each window test: message boxes recorded afresh, and no sidecars left from the
// test before.
inline void StartWithoutSidecars(TMessageLog& log) {
    log.Install();
    log.Clear();
    QDir(SidecarFolder()).removeRecursively();
}

// Shows a window and waits until it is on screen.
inline void Show(QWidget& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// Lists a folder in the strip and waits for its `count` photos.
inline void ShowFolder(TMainForm& form, const QString& dir, int count) {
    Tree(form)->SetFolder(dir);
    QTRY_COMPARE(Strip(form)->ImageCount(), count);
}

// Selects a photo in the strip and waits until it is open (it decodes off the GUI
// thread; a RAW photo takes a while).
inline void Select(TMainForm& form, int index) {
    Strip(form)->SetSelectedIndex(index);
    QTRY_VERIFY_WITH_TIMEOUT(!PhotoOf(form)->IsOpening(), 30000);
}

// The usual start of a window test: the window on screen, a folder of `count` photos
// listed, and the photo at `index` open.
inline void ShowAndOpen(TMainForm& form, const QString& dir, int count, int index = 0) {
    Show(form);
    if (QTest::currentTestFailed()) return;
    ShowFolder(form, dir, count);
    if (QTest::currentTestFailed()) return;
    Select(form, index);
}

// The sidecar of a photo in the program's sidecar folder: ".zadi" for the adjustments,
// ".nder" for the RAW settings.
inline QString SidecarOf(const QString& photo, const char* extension = ".zadi") {
    return SidecarFolder() + "/" + QString::fromStdString(GetFileMD5Hash(photo.toStdString())) + extension;
}

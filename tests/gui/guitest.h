#pragma once
// Shared set-up of the GUI tests: every test program runs offscreen in a fresh
// temporary HOME with its own XDG and temporary folders, so that nothing touches
// the user's files, and with the program's translation file beside it.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include "gui/app/resources.h"
#include "gui/app/startup.h"
#include "gui/app/style.h"
#include "gui/i18n/messages.h"

// Records every message box instead of showing it, answering with `answer`.
struct TMessageLog {
    struct TBox {
        QString title, text;
        QStringList buttons;
    };
    QList<TBox> boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QList<QMessageBox::StandardButton> answers;  // given in turn, before `answer`

    void Install() {
        SetMessageBoxHook([this](QMessageBox& box) {
            TBox b{box.windowTitle(), box.text(), {}};
            for (QAbstractButton* button : box.buttons()) b.buttons << button->text();
            boxes << b;
            return answers.isEmpty() ? answer : answers.takeFirst();
        });
    }
    void Clear() {
        boxes.clear();
        answers.clear();
    }
};

inline int RunGuiTest(QObject& test, int argc, char** argv) {
    QTemporaryDir home;
    const QString root = home.path();
    for (const char* sub : {"/config", "/data", "/cache", "/tmp", "/runtime"}) QDir().mkpath(root + sub);
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    qputenv("TMPDIR", (root + "/tmp").toUtf8());
    qputenv("BRISCA_UPDATE_SERVER", "http://127.0.0.1:9");  // nothing listens there
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitBriscaResources();
    ApplyPhotoEditorStyle(app);
    QApplication::setApplicationName("Brisca");
    return QTest::qExec(&test, argc, argv);
}

#define BRISCA_GUI_TEST_MAIN(TestClass)               \
    int main(int argc, char** argv) {                 \
        TestClass test;                               \
        return RunGuiTest(test, argc, argv);          \
    }

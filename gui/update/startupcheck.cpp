/*
 * Starts the update check at program start. If a version is offered, it opens the new-version
 * window without blocking, and closes the main window when that window finishes with Tag 0.
 */
#include "gui/update/startupcheck.h"

#include <QWidget>

#include "gui/update/newversion.h"
#include "gui/update/updatecheck.h"

void StartStartupUpdateCheck(QWidget& mainWindow) {
    auto* check = new TUpdateCheck(&mainWindow);
    QObject::connect(check, &TUpdateCheck::Finished, &mainWindow, [&mainWindow, check](bool offered) {
        // Deferred, because the check is still emitting this signal.
        check->deleteLater();
        if (!offered) return;
        auto* form = new TfrmNewVersion(&mainWindow);
        form->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(form, &QDialog::finished, &mainWindow, [&mainWindow, form] {
            if (form->Tag() == 0) mainWindow.close();
        });
        form->open();
    });
    check->Start();
}

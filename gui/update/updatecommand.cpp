/*
 * Adds the Check Updates action to the window. Each run starts a TUpdateCheck, then shows the
 * new-version window, the refusal as a warning, or a no-updates notice; closing the new-version
 * window never ends the program.
 */
#include "gui/update/updatecommand.h"

#include <QAction>
#include <QWidget>

#include "gui/i18n/messages.h"
#include "gui/i18n/tr.h"
#include "gui/update/newversion.h"
#include "gui/update/updatecheck.h"

TUpdateCommand::TUpdateCommand(QWidget* window) : QObject(window), fWindow(window) {
    setObjectName("UpdateCommand");
    ActionCheckForUpdates = new QAction("Check Updates", window);
    ActionCheckForUpdates->setObjectName("ActionCheckForUpdates");
    window->addAction(ActionCheckForUpdates);
    connect(ActionCheckForUpdates, &QAction::triggered, this, &TUpdateCommand::ActionCheckForUpdatesExecute);
}

void TUpdateCommand::Retranslate() { ActionCheckForUpdates->setText(Tr("Check Updates")); }

void TUpdateCommand::ActionCheckForUpdatesExecute() {
    // One check at a time: a second request while one runs gets the same answer.
    if (fWindow->findChild<TUpdateCheck*>("menuUpdateCheck")) return;
    auto* check = new TUpdateCheck(fWindow);
    check->setObjectName("menuUpdateCheck");
    connect(check, &TUpdateCheck::Finished, this, [this, check](bool offered, const QString& refusal) {
        // The name is cleared at once because deleteLater is deferred, and findChild would
        // otherwise still block a new check.
        check->setObjectName({});
        check->deleteLater();
        if (offered) {
            auto* form = new TfrmNewVersion(fWindow);
            form->setAttribute(Qt::WA_DeleteOnClose);
            form->open();
        } else if (!refusal.isEmpty()) {
            ShowTranslatedMessage(refusal, TMsgDlgType::mtWarning, QMessageBox::Ok);
        } else {
            ShowTranslatedMessage(Tr("There are no available updates."), TMsgDlgType::mtInformation, QMessageBox::Ok);
        }
    });
    check->Start();
}

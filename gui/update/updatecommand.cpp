// Help > Check Updates: the check on demand; the program goes on whatever is chosen.
#include "gui/app/mainform.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/tr.h"
#include "gui/update/newversion.h"
#include "gui/update/updatecheck.h"

void TMainForm::ActionCheckForUpdatesExecute() {
    // One check at a time: a second request while one runs gets the same answer.
    if (findChild<TUpdateCheck*>("menuUpdateCheck")) return;
    auto* check = new TUpdateCheck(this);
    check->setObjectName("menuUpdateCheck");
    connect(check, &TUpdateCheck::Finished, this, [this, check](bool offered, const QString& refusal) {
        check->setObjectName({});
        check->deleteLater();
        if (offered) {
            auto* form = new TfrmNewVersion(this);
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

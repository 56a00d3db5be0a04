// Help > Check Updates: the check on demand; the program goes on whatever is chosen.
#include "app/mainform.h"
#include "i18n/messages.h"
#include "i18n/translation.h"
#include "update/newversion.h"

void TMainForm::ActionCheckForUpdatesExecute() {
    if (CheckForNewVersion()) {
        TfrmNewVersion form(this);
        form.exec();
    } else {
        ShowTranslatedMessage(QString::fromStdString(Translate("There are no available updates.")),
                              TMsgDlgType::mtInformation, QMessageBox::Ok);
    }
}

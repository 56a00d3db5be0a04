// Help > Check Updates: the check on demand; the program goes on whatever is chosen.
#include "gui/app/mainform.h"
#include "gui/i18n/messages.h"
#include "engine/i18n/translation.h"
#include "gui/update/newversion.h"

void TMainForm::ActionCheckForUpdatesExecute() {
    if (CheckForNewVersion()) {
        TfrmNewVersion form(this);
        form.exec();
    } else {
        ShowTranslatedMessage(QString::fromStdString(Translate("There are no available updates.")),
                              TMsgDlgType::mtInformation, QMessageBox::Ok);
    }
}

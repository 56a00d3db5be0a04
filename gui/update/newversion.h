#pragma once
// The window that offers the new version and downloads its installer. The download
// never blocks: the window goes on from the transfer's end. The installer runs only
// when the file on disk has the published size and checksum and a good signature by a
// release key (engine/update/installercheck.h).
#include <QDialog>
#include <QFile>
#include <QString>
#include <functional>

#include "engine/update/installercheck.h"

class QLabel;
class QProgressBar;
class QPushButton;
class TUpdateTransfer;

// The state shared by the check and the window.
struct TUpdateState {
    bool UpdateRequired = false;  // set once, never cleared while the program runs
    QString Message;
    TInstallerExpectation Installer;  // what the version page says of the installer
};
TUpdateState& UpdateState();

// Makes the verified installer executable and starts it (argument vector, no shell).
// Tests replace it.
using TInstallerStarter = std::function<bool(const QString& path)>;
void SetInstallerStarter(TInstallerStarter starter);

class TfrmNewVersion : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNewVersion(QWidget* parent = nullptr);
    // 1: the program goes on; 0: it ends (set when shown, cleared on close when an
    // update is required or was started).
    int Tag() const { return fTag; }

    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QPushButton* btUpdateNow;
    QPushButton* btCancel;

    void btUpdateNowClick();
    void btCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void FormClose();
    QString WriteToInstaller(const QByteArray& chunk);
    void DownloadFinished(QString failure);
    void Fail(const QString& failure);

    int fTag = 1;
    QFile fInstaller;
    TUpdateTransfer* fTransfer = nullptr;  // while a download runs
};

// The path of the downloaded installer.
QString InstallerDownloadPath();

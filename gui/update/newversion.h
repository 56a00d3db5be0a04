#pragma once
// The update check against the maker's web server, and the window that offers the
// new version and downloads its installer. The installer runs only when its SHA-256
// matches the checksum that the version page publishes.
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QNetworkReply;

// The state shared by the check and the window.
struct TUpdateState {
    bool UpdateRequired = false;  // set once, never cleared while the program runs
    QString Message;
    QString Sha256;
};
TUpdateState& UpdateState();

// Fetches the version and changes pages and composes the message; true when there is
// a newer or a required version. Never throws; every failure means "nothing new".
bool CheckForNewVersion();

// GET of a page with the program's user agent, up to 10 redirects and a 10-second
// limit without data; false on any failure.
bool FetchPage(const QString& url, QByteArray& body);

// Starts the verified installer (argument vector, no shell). Tests replace it.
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
    bool Download(const QString& path, QString& failure);

    int fTag = 1;
    bool fCancelRequested = false;
    QNetworkReply* fReply = nullptr;
};

// The path of the downloaded installer.
QString InstallerDownloadPath();

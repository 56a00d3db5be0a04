#include "gui/update/newversion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/app/folders.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/tr.h"
#include "engine/i18n/translation.h"
#include "gui/update/updateserver.h"
#include "engine/update/versionpage.h"

namespace {

const QByteArray kUserAgent = "Mozilla/4.0 (compatible; MyApp)";
constexpr int kReadTimeoutMs = 10000;


QNetworkRequest Request(const QString& url) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    request.setTransferTimeout(kReadTimeoutMs);
    return request;
}

QNetworkAccessManager& Network() {
    static QNetworkAccessManager* manager = new QNetworkAccessManager(qApp);
    return *manager;
}

TInstallerStarter& Starter() {
    static TInstallerStarter starter = [](const QString& path) {
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return QProcess::startDetached(path, {});
    };
    return starter;
}

}  // namespace

TUpdateState& UpdateState() {
    static TUpdateState state;
    return state;
}

void SetInstallerStarter(TInstallerStarter starter) { Starter() = std::move(starter); }

QString InstallerDownloadPath() { return QDir::tempPath() + "/brisca_update.exe"; }

bool FetchPage(const QString& url, QByteArray& body) {
    QNetworkReply* reply = Network().get(Request(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    const bool ok = reply->error() == QNetworkReply::NoError;
    if (ok) body = reply->readAll();
    reply->deleteLater();
    return ok;
}

bool CheckForNewVersion() {
    try {
        const QString server = UpdateServerAddress();
        QByteArray versionPage, changesPage;
        if (!FetchPage(server + "/download/version/brisca-version.html", versionPage)) return false;
        if (!FetchPage(server + "/download/version/brisca-changes.html", changesPage)) return false;
        const auto offer = ComposeUpdateOffer(versionPage.toStdString(), changesPage.toStdString());
        if (!offer) return false;
        TUpdateState& state = UpdateState();
        if (offer->Required) state.UpdateRequired = true;
        state.Message = QString::fromStdString(offer->Message);
        state.Sha256 = QString::fromStdString(offer->Sha256);
        return true;
    } catch (...) {
        return false;
    }
}

TfrmNewVersion::TfrmNewVersion(QWidget* parent) : QDialog(parent) {
    setObjectName("frmNewVersion");
    resize(420, 189);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(":/icons/logo.svg").pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    top->addWidget(icon);
    top->addWidget(Label1, 1);
    layout->addLayout(top, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    btUpdateNow = new QPushButton(this);
    btUpdateNow->setObjectName("btUpdateNow");
    btCancel = new QPushButton(this);
    btCancel->setObjectName("btCancel");
    buttons->addStretch(1);
    buttons->addWidget(btUpdateNow);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    connect(btUpdateNow, &QPushButton::clicked, this, &TfrmNewVersion::btUpdateNowClick);
    connect(btCancel, &QPushButton::clicked, this, &TfrmNewVersion::btCancelClick);
    FormShow();
}

void TfrmNewVersion::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmNewVersion::FormShow() {
    fTag = 1;
    setWindowTitle(" " + kApplicationTitle);
    btUpdateNow->setText(Tr("Update Now"));
    btCancel->setText(UpdateState().UpdateRequired ? Tr("Exit") : Tr("Skip"));
    Label1->setText(UpdateState().Message);
}

void TfrmNewVersion::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void TfrmNewVersion::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TfrmNewVersion::FormClose() {
    if (UpdateState().UpdateRequired) fTag = 0;
}

void TfrmNewVersion::btCancelClick() {
    if (btCancel->text() == Tr("Abort")) {
        fCancelRequested = true;
        if (fReply) fReply->abort();
        return;
    }
    close();
}

bool TfrmNewVersion::Download(const QString& path, QString& failure) {
    // The name in the shared temporary folder is fixed: drop an old copy and create the
    // file anew, so that nothing another user placed there (a link) is written through.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        failure = file.errorString();
        return false;
    }
    QCryptographicHash sha(QCryptographicHash::Sha256);
    QNetworkRequest request = Request(UpdateServerAddress() + "/download/brisca.exe");
    request.setTransferTimeout(0);  // a long download may pause; Abort ends it
    fReply = Network().get(request);
    QEventLoop loop;
    connect(fReply, &QNetworkReply::readyRead, this, [&] {
        const QByteArray chunk = fReply->readAll();
        sha.addData(chunk);
        file.write(chunk);
    });
    connect(fReply, &QNetworkReply::downloadProgress, this, [&](qint64 received, qint64) {
        if (fCancelRequested) return;
        const QByteArray encoding = fReply->rawHeader("Transfer-Encoding").toLower();
        const qint64 length = fReply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (!encoding.contains("chunked") && length > 0) {
            ProgressBar1->setValue(int(received * 100 / length));
            ProgressBar1->repaint();
        }
    });
    connect(fReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray rest = fReply->readAll();
    sha.addData(rest);
    file.write(rest);
    file.close();
    const bool networkOk = fReply->error() == QNetworkReply::NoError;
    const QString networkError = fReply->errorString();
    fReply->deleteLater();
    fReply = nullptr;
    if (fCancelRequested) {
        failure = Tr("Download is cancelled. Please download manually.");
        return false;
    }
    if (!networkOk) {
        failure = networkError;
        return false;
    }
    if (!QFile::exists(path)) {
        failure = Tr("Cannot find downloaded file.");
        return false;
    }
    // Only an installer whose checksum the version page vouches for is ever run.
    const QString expected = UpdateState().Sha256;
    if (expected.isEmpty() || QString::fromLatin1(sha.result().toHex()) != expected) {
        QFile::remove(path);
        failure = "The downloaded file does not match the published SHA-256 checksum.";
        return false;
    }
    return true;
}

void TfrmNewVersion::btUpdateNowClick() {
    UpdateState().UpdateRequired = true;
    fCancelRequested = false;
    btCancel->setText(Tr("Abort"));
    btUpdateNow->setEnabled(false);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    ProgressBar1->repaint();
    QCoreApplication::processEvents();
    const QString path = InstallerDownloadPath();
    QString failure;
    bool ok = Download(path, failure);
    if (ok && !Starter()(path)) {
        failure = "The installer could not be started.";
        ok = false;
    }
    if (!ok) {
        ShowPlainMessage(QMessageBox::Critical,
                         Tr("Failed to download update. Please download manually on website.") + "\r\n\r\n" + failure);
        QDesktopServices::openUrl(QUrl(WebsiteAddress()));
    }
    close();
}

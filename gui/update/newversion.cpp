#include "gui/update/newversion.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "engine/i18n/textformat.h"
#include "engine/i18n/translation.h"
#include "engine/update/releasekeys.h"
#include "gui/app/folders.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/tr.h"
#include "gui/update/updateserver.h"
#include "gui/update/updatetransfer.h"

namespace {

// The installer's size when the version page does not give it, and the most it may
// give: far above any real installer, far below what would strain the disk.
constexpr qint64 kUndeclaredInstallerBytes = 512LL << 20;
constexpr qint64 kMaxInstallerBytes = 2LL << 30;

TInstallerStarter& Starter() {
    static TInstallerStarter starter = [](const QString& path) {
        if (!QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser))
            return false;
        return QProcess::startDetached(path, {});
    };
    return starter;
}

QString Formatted(const char* text, const QString& a, const QString& b) {
    return QString::fromStdString(FormatText(Translate(text), {a.toStdString(), b.toStdString()}));
}

}  // namespace

TUpdateState& UpdateState() {
    static TUpdateState state;
    return state;
}

void SetInstallerStarter(TInstallerStarter starter) { Starter() = std::move(starter); }

QString InstallerDownloadPath() { return QDir::tempPath() + "/brisca_update.exe"; }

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

// While a download runs, closing the window (its close box, Esc) cancels the download;
// the window closes when the transfer has ended.
void TfrmNewVersion::closeEvent(QCloseEvent* event) {
    if (fTransfer) {
        event->ignore();
        btCancelClick();
        return;
    }
    FormClose();
    QDialog::closeEvent(event);
}

void TfrmNewVersion::done(int result) {
    if (fTransfer) return btCancelClick();
    FormClose();
    QDialog::done(result);
}

void TfrmNewVersion::FormClose() {
    if (UpdateState().UpdateRequired) fTag = 0;
}

void TfrmNewVersion::btCancelClick() {
    if (fTransfer) {
        fTransfer->Abort(Tr("Download is cancelled. Please download manually."));
        return;
    }
    close();
}

void TfrmNewVersion::btUpdateNowClick() {
    if (fTransfer) return;
    UpdateState().UpdateRequired = true;
    btCancel->setText(Tr("Abort"));
    btUpdateNow->setEnabled(false);
    ProgressBar1->setValue(0);
    ProgressBar1->show();

    // The name in the shared temporary folder is fixed: drop an old copy and create the
    // file anew, so that nothing another user placed there (a link) is written through.
    // Unbuffered, so that a failing write (a full disk) is seen at the chunk it hit.
    const QString path = InstallerDownloadPath();
    QFile::remove(path);
    fInstaller.setFileName(path);
    if (!fInstaller.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return Fail(Formatted("Cannot write the downloaded file %s: %s", path, fInstaller.errorString()));

    const TInstallerExpectation& expected = UpdateState().Installer;
    const qint64 maxBytes =
        expected.Size ? qint64(std::min<uint64_t>(*expected.Size, kMaxInstallerBytes)) : kUndeclaredInstallerBytes;
    // No time limit and no idle limit: a long download may pause, and Abort ends it.
    const TUpdateTransfer::TLimits limits{maxBytes, QDeadlineTimer(QDeadlineTimer::Forever), 0};
    fTransfer = new TUpdateTransfer(
        QUrl(UpdateServerAddress() + "/download/brisca.exe"), limits,
        [this](const QByteArray& chunk) { return WriteToInstaller(chunk); }, this);
    connect(fTransfer, &TUpdateTransfer::Progress, this, [this](qint64 received, qint64 length) {
        if (length > 0) ProgressBar1->setValue(int(std::min<qint64>(received * 100 / length, 100)));
    });
    connect(fTransfer, &TUpdateTransfer::Finished, this, &TfrmNewVersion::DownloadFinished);
    fTransfer->Start();
}

// Writes the whole chunk or says why not. A short write is retried, so that the system's
// reason (a full disk) comes with the write that fails outright.
QString TfrmNewVersion::WriteToInstaller(const QByteArray& chunk) {
    for (qint64 done = 0; done < chunk.size();) {
        const qint64 written = fInstaller.write(chunk.constData() + done, chunk.size() - done);
        if (written <= 0)
            return Formatted("Cannot write the downloaded file %s: %s", fInstaller.fileName(),
                             fInstaller.errorString());
        done += written;
    }
    return {};
}

void TfrmNewVersion::DownloadFinished(QString failure) {
    fTransfer->deleteLater();
    fTransfer = nullptr;
    const QString path = fInstaller.fileName();
    fInstaller.close();
    if (failure.isEmpty() && fInstaller.error() != QFileDevice::NoError)
        failure = Formatted("Cannot write the downloaded file %s: %s", path, fInstaller.errorString());
    if (failure.isEmpty() && !QFile::exists(path)) failure = Tr("Cannot find downloaded file.");
    // The file as it lies on disk, not the bytes that arrived, is what would run.
    if (failure.isEmpty())
        failure = QString::fromStdString(CheckInstallerFile(path.toStdString(), UpdateState().Installer,
                                                            ReleasePublicKeys(ExtraUpdatePublicKey().toStdString())));
    if (failure.isEmpty() && !Starter()(path)) failure = Tr("The installer could not be started.");
    if (!failure.isEmpty()) return Fail(failure);
    close();
}

void TfrmNewVersion::Fail(const QString& failure) {
    QFile::remove(InstallerDownloadPath());
    ShowPlainMessage(QMessageBox::Critical,
                     Tr("Failed to download update. Please download manually on website.") + "\r\n\r\n" + failure);
    QDesktopServices::openUrl(QUrl(WebsiteAddress()));
    close();
}

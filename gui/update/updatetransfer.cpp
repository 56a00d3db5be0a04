#include "gui/update/updatetransfer.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "engine/i18n/textformat.h"
#include "gui/i18n/tr.h"
#include "gui/update/updateserver.h"

namespace {

const QByteArray kUserAgent = "Mozilla/4.0 (compatible; MyApp)";
constexpr int kMaxRedirects = 10;
// What the network layer may hold for us before we read it: a flood stays in the
// socket, not in memory.
constexpr qint64 kReadBufferBytes = 256 * 1024;

QNetworkAccessManager& Network() {
    static QNetworkAccessManager* manager = new QNetworkAccessManager(qApp);
    return *manager;
}

QString RefusedAddress(const QUrl& url) {
    return QString::fromStdString(FormatText(Translate("The update server must be reached over HTTPS: %s"),
                                             {url.toDisplayString().toStdString()}));
}

}  // namespace

TUpdateTransfer::TUpdateTransfer(const QUrl& url, TLimits limits, TSink sink, QObject* parent)
    : QObject(parent), fUrl(url), fLimits(limits), fSink(std::move(sink)) {}

TUpdateTransfer::~TUpdateTransfer() {
    if (fReply) {
        fReply->disconnect(this);
        fReply->abort();
        fReply->deleteLater();
    }
}

void TUpdateTransfer::Start() {
    if (!IsAllowedUpdateUrl(fUrl)) {
        // Said later, as for every other end, so the caller sees one order of events.
        QTimer::singleShot(0, this, [this] { Stop(RefusedAddress(fUrl)); });
        return;
    }
    QNetworkRequest request(fUrl);
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    // Every redirect is checked like the first address (https may not lead to http).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(fLimits.IdleMs);
    fReply = Network().get(request);
    fReply->setReadBufferSize(kReadBufferBytes);
    connect(fReply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
        if (IsAllowedUpdateUrl(target))
            emit fReply->redirectAllowed();
        else
            Stop(RefusedAddress(target));
    });
    connect(fReply, &QNetworkReply::metaDataChanged, this, [this] {
        const qint64 length = fReply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > fLimits.MaxBytes) Stop(Tr("The update server sent more than was expected."));
    });
    connect(fReply, &QNetworkReply::readyRead, this, &TUpdateTransfer::OnReadyRead);
    connect(fReply, &QNetworkReply::finished, this, &TUpdateTransfer::OnFinished);
    // The whole exchange is bounded, not only the pauses between bytes: a server that
    // drips one byte at a time never trips an idle limit.
    if (!fLimits.Deadline.isForever()) {
        fTimer = new QTimer(this);
        fTimer->setSingleShot(true);
        connect(fTimer, &QTimer::timeout, this, [this] { Stop(Tr("The update server took too long to answer.")); });
        fTimer->start(std::max<qint64>(0, fLimits.Deadline.remainingTime()));
    }
}

void TUpdateTransfer::Abort(const QString& reason) { Stop(reason); }

void TUpdateTransfer::OnReadyRead() {
    if (fDone || !fReply) return;
    const QByteArray chunk = fReply->readAll();
    if (chunk.isEmpty()) return;
    fReceived += chunk.size();
    if (fReceived > fLimits.MaxBytes) return Stop(Tr("The update server sent more than was expected."));
    if (const QString failure = fSink(chunk); !failure.isEmpty()) return Stop(failure);
    const QByteArray encoding = fReply->rawHeader("Transfer-Encoding").toLower();
    const qint64 length = fReply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    emit Progress(fReceived, !encoding.contains("chunked") && length > 0 ? length : 0);
}

void TUpdateTransfer::OnFinished() {
    if (fDone) return;
    OnReadyRead();  // what arrived with the end
    if (fDone) return;
    if (fReply->error() != QNetworkReply::NoError) return Stop(fReply->errorString());
    Stop({});
}

// Ends the transfer once: with a reason it aborts the reply, and Finished tells the
// outcome.
void TUpdateTransfer::Stop(const QString& reason) {
    if (fDone) return;
    fDone = true;
    fFailure = reason;
    if (fTimer) fTimer->stop();
    if (fReply) {
        fReply->disconnect(this);
        if (!fReply->isFinished()) fReply->abort();
        fReply->deleteLater();
        fReply = nullptr;
    }
    emit Finished(fFailure);
}

#pragma once
// One GET from the update server, bounded in size and in time, that never blocks:
// the caller hears of its end through Finished. Each received chunk goes to a sink
// at once, so at most one chunk is held in memory besides what the sink keeps.
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkReply;
class QTimer;

class TUpdateTransfer : public QObject {
    Q_OBJECT
public:
    struct TLimits {
        qint64 MaxBytes = 0;                                // the body may not be longer
        QDeadlineTimer Deadline = QDeadlineTimer::Forever;  // the whole exchange ends by then
        int IdleMs = 0;                                     // longest pause without data; 0: none
    };
    // Takes a chunk of the body; returns an empty text to go on, or the reason to stop.
    using TSink = std::function<QString(const QByteArray& chunk)>;

    TUpdateTransfer(const QUrl& url, TLimits limits, TSink sink, QObject* parent = nullptr);
    ~TUpdateTransfer() override;

    // Sends the request; Finished follows later, never from within Start.
    void Start();
    // Stops the transfer; Finished follows with `reason`.
    void Abort(const QString& reason);

signals:
    // bytes received so far; the declared length when the server gives one and the
    // body is not chunked, else 0.
    void Progress(qint64 received, qint64 declaredLength);
    // An empty failure means the whole body reached the sink.
    void Finished(const QString& failure);

private:
    void OnReadyRead();
    void OnFinished();
    void Stop(const QString& reason);

    QUrl fUrl;
    TLimits fLimits;
    TSink fSink;
    QNetworkReply* fReply = nullptr;
    QTimer* fTimer = nullptr;
    qint64 fReceived = 0;
    QString fFailure;
    bool fDone = false;
};

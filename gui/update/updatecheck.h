#pragma once
// The version check: fetches the version page and then the changes page from the
// update server, without blocking, and composes the offer. The whole check is bounded
// in time (UpdateCheckTimeLimitMs) and each page in size.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

class TUpdateCheck : public QObject {
    Q_OBJECT
public:
    explicit TUpdateCheck(QObject* parent = nullptr);
    // Begins the check; Finished follows later, once.
    void Start();

signals:
    // offered: a newer or a required version exists, and UpdateState() holds it.
    // refusal: set when the configured server address itself is refused (plain HTTP to
    // another machine). Any other failure (no answer, too slow, too long, unreadable)
    // means nothing new, without a word.
    void Finished(bool offered, const QString& refusal);

private:
    using TNext = void (TUpdateCheck::*)(const QString& failure);
    void Fetch(const char* path, TNext next);
    void VersionPageDone(const QString& failure);
    void ChangesPageDone(const QString& failure);

    QDeadlineTimer fDeadline;
    QByteArray fBody;  // the page being fetched
    QByteArray fVersionPage;
};

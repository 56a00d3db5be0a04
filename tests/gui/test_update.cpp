// The update check and the installer download against a local HTTP server that can
// also misbehave: drip, flood, truncate, or publish a wrong signature.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include "engine/i18n/translation.h"
#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "gui/update/newversion.h"
#include "gui/update/startupcheck.h"
#include "gui/update/updatecheck.h"
#include "gui/update/updateserver.h"
#include "guitest.h"
#include "windowparts.h"

namespace {

// A small HTTP/1.1 server: one response per path, served whole or in one of the ways
// a broken or hostile server would.
class TPageServer : public QObject {
public:
    // Qt Test case that drives the update check and the installer download against TPageServer, a
    // local HTTP server whose answer for each path a test sets. initTestCase points the program at
    // that server and at the public half of a test-owned Ed25519 key through environment
    // variables, catches opened URLs, and swaps the installer starter for a recorder. A test fills
    // pages, uses RunCheck to wait for Finished, then opens a TfrmNewVersion and presses its
    // buttons. VerifyNothingRan asserts what a refused download must leave behind. init resets the
    // shared update state, the pages and the time-limit setting before each test.
    enum class TMode {
        Whole,     // the body, then close
        Truncate,  // declares the body's length, sends its first third, closes
        Drip,      // declares the body's length, sends one byte every DripMs
        Flood,     // no declared length: the body, then filler until the client goes (at most kFloodCap)
    };
    // With the defaults a response is a 200 with an empty body served whole, so brace initialisers
    // in the tests may leave out trailing fields.
    struct TResponse {
        TResponse(QByteArray status = "200 OK", QByteArray body = {}, QByteArray extraHeaders = {},
                  TMode mode = TMode::Whole)
            : status(status), body(body), extraHeaders(extraHeaders), mode(mode) {}
        QByteArray status;
        QByteArray body;
        QByteArray extraHeaders;
        TMode mode;
    };
    // The gap between dripped bytes. AbortStopsTheDownload waits two of these before aborting.
    static constexpr int kDripMs = 300;
    // 64 << 20 is 64 MiB. Flood stops there even if the client keeps reading.
    static constexpr qint64 kFloodCap = 64 << 20;
    // Keyed by request path; a path that is not here gets a 404 with the body "missing".
    QMap<QByteArray, TResponse> pages;
    // The User-Agent value of the latest complete request: the text after the 11 characters of
    // "user-agent:", trimmed.
    QByteArray lastUserAgent;
    // Filler bytes written by the latest Flood response; it is set to 0 each time a flood starts.
    qint64 floodSent = 0;

    // Port 0 lets the system pick a free port, which Address reports. Each accepted socket is
    // answered once its request head is complete and deletes itself on disconnect.
    TPageServer() {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
                // A Drip timer is a child of its socket, so it goes with it.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Address() const { return QString("http://127.0.0.1:%1").arg(server.serverPort()); }

private:
    // Bytes gather per socket until the blank line that ends the headers, and any request body is
    // ignored. The path is the second word of the request line: "GET /download/brisca.exe
    // HTTP/1.1" gives "/download/brisca.exe".
    void Answer(QTcpSocket* socket) {
        QByteArray& request = buffers[socket];
        request += socket->readAll();
        // The head is not complete yet; the next readyRead calls again with more bytes.
        if (!request.contains("\r\n\r\n")) return;
        const QList<QByteArray> lines = request.split('\n');
        // value(1) gives an empty path for a malformed request line, which then gets the 404.
        const QByteArray path = lines[0].split(' ').value(1);
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("user-agent:")) lastUserAgent = line.mid(11).trimmed();
        // Once the request is taken, the buffer for this socket is dropped.
        buffers.remove(socket);
        const TResponse r = pages.value(path, TResponse{"404 Not Found", "missing", {}, TMode::Whole});
        // Each extraHeaders line must end in "\r\n" itself, as the Location lines in the tests do.
        const QByteArray head = "HTTP/1.1 " + r.status + "\r\nConnection: close\r\n" + r.extraHeaders;
        const QByteArray length = "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        switch (r.mode) {
            case TMode::Whole:
                socket->write(head + length + "\r\n" + r.body);
                socket->disconnectFromHost();
                break;
            case TMode::Truncate:
                // The full length is declared but only a third is sent: a 380000-byte installer is
                // declared whole and only 126666 bytes arrive before the close.
                socket->write(head + length + "\r\n" + r.body.left(r.body.size() / 3));
                socket->disconnectFromHost();
                break;
            case TMode::Drip: {
                socket->write(head + length + "\r\n");
                // The shared counter is what each tick of the timer advances.
                auto* timer = new QTimer(socket);
                auto sent = std::make_shared<qsizetype>(0);
                connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = r.body] {
                    // When every byte is out, the timer stops but the connection stays open; only
                    // the declared length tells the client the body is complete.
                    if (*sent >= body.size()) return timer->stop();
                    // One byte per tick: a 106-byte page takes about 32 s at 300 ms a byte.
                    socket->write(body.mid((*sent)++, 1));
                });
                timer->start(kDripMs);
                break;
            }
            case TMode::Flood: {
                // No Content-Length is sent here, so nothing but the close could mark the end of
                // the body.
                floodSent = 0;
                socket->write(head + "\r\n" + r.body);
                const QByteArray filler(64 * 1024, 'x');
                // Keeps at most 4 × 64 KiB = 256 KiB queued. Filler is only added as the client
                // drains it, so the rate follows the client's reading and the server's memory
                // stays bounded.
                auto more = [this, socket, filler] {
                    if (socket->state() != QAbstractSocket::ConnectedState) return;
                    if (floodSent >= kFloodCap) return socket->disconnectFromHost();
                    if (socket->bytesToWrite() > 4 * filler.size()) return;
                    socket->write(filler);
                    floodSent += filler.size();
                };
                // bytesWritten fires as queued data leaves, which calls more again; the direct
                // call after it starts the flow.
                connect(socket, &QTcpSocket::bytesWritten, socket, more);
                more();
                break;
            }
        }
    }

    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> buffers;
};

// A release key pair of the test's own; the program is told its public half.
struct TSigningKey {
    // A new Ed25519 key is made for each object, so releaseKey and strangerKey differ.
    std::shared_ptr<EVP_PKEY> key{EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free};
    // Exports the public key as DER SubjectPublicKeyInfo in Base64. With a null der pointer,
    // i2d_PUBKEY allocates the buffer, which is freed after it is copied.
    QByteArray PublicBase64() const {
        unsigned char* der = nullptr;
        const int length = i2d_PUBKEY(key.get(), &der);
        const QByteArray out = QByteArray(reinterpret_cast<char*>(der), length).toBase64();
        OPENSSL_free(der);
        return out;
    }
    // Ed25519 signs the message itself, so no digest is given to EVP_DigestSignInit.
    QByteArray SignBase64(const QByteArray& message) const {
        std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get());
        // An Ed25519 signature is 64 bytes.
        QByteArray signature(64, '\0');
        size_t length = signature.size();
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
        return signature.toBase64();
    }
};

// Paths under the server address where the tests place the version page, the change list and the
// installer.
const QByteArray kVersionPath = "/download/version/brisca-version.html";
const QByteArray kChangesPath = "/download/version/brisca-changes.html";
const QByteArray kInstallerPath = "/download/brisca.exe";

// The version page that publishes `installer`, signed by `signer`.
QByteArray PublishedPage(const QByteArray& installer, const TSigningKey& signer) {
    // The page has four lines: the version line, the installer's SHA-256 in hex, its size in
    // bytes, and a Base64 signature over the installer bytes. An 80000-byte installer gives "size
    // 80000".
    const QByteArray sha = QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex();
    return "25/20\nsha256 " + sha + "\nsize " + QByteArray::number(installer.size()) + "\nsig " +
           signer.SignBase64(installer) + "\n";
}

// answered is true when Finished came within 30 s. offered and refusal are its two arguments, and
// ms is the time until the wait ended.
struct TCheckResult {
    bool answered = false;
    bool offered = false;
    QString refusal;
    qint64 ms = 0;
};

// The spy is attached before Start, so the Finished signal is recorded.
TCheckResult RunCheck() {
    TUpdateCheck check;
    QSignalSpy spy(&check, &TUpdateCheck::Finished);
    QElapsedTimer clock;
    clock.start();
    check.Start();
    TCheckResult result;
    result.answered = spy.wait(30000);
    result.ms = clock.elapsed();
    if (result.answered) {
        result.offered = spy[0][0].toBool();
        result.refusal = spy[0][1].toString();
    }
    return result;
}

// Returns the first visible TfrmNewVersion child of parent, or null; hidden ones are not counted.
TfrmNewVersion* OpenNewVersionWindow(QWidget& parent) {
    for (TfrmNewVersion* form : parent.findChildren<TfrmNewVersion*>())
        if (form->isVisible()) return form;
    return nullptr;
}

}  // namespace

class TestUpdate : public QObject {
    Q_OBJECT
    TMessageLog log;
    std::unique_ptr<TPageServer> server;  // made once the application exists
    TPageServer& web() { return *server; }
    TSigningKey releaseKey, strangerKey;
    // Paths passed to the recording installer starter.
    QStringList started;
    // URLs passed to the https and http handlers instead of a browser.
    QList<QUrl> opened;

    // Presses Update Now and waits for the window to close.
    void Download(TfrmNewVersion& form) {
        QSignalSpy closed(&form, &QDialog::finished);
        form.btUpdateNow->click();
        QVERIFY(closed.wait(30000));
    }
    // reason is matched by containment, so an empty reason accepts any error text after the fixed
    // opening.
    void VerifyNothingRan(const QString& reason) {
        QVERIFY(started.isEmpty());
        QVERIFY(!QFileInfo::exists(InstallerDownloadPath()));
        QCOMPARE(log.boxes.size(), 1);
        const QString text = log.boxes[0].text;
        QVERIFY2(text.startsWith("Failed to download update. Please download manually on website.\r\n\r\n"),
                 qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].scheme(), QString("https"));
    }

public slots:
    void OpenUrl(const QUrl& url) { opened << url; }

private slots:
    // The environment is set before any check reads it. The URL handlers stop real browsers from
    // opening. The starter only records the path and reports success.
    void initTestCase() {
        QVERIFY(PrepareSettingsFolder());
        server = std::make_unique<TPageServer>();
        qputenv("BRISCA_UPDATE_SERVER", web().Address().toUtf8());
        qputenv("BRISCA_UPDATE_PUBLIC_KEY", releaseKey.PublicBase64());
        QDesktopServices::setUrlHandler("https", this, "OpenUrl");
        QDesktopServices::setUrlHandler("http", this, "OpenUrl");
        SetInstallerStarter([this](const QString& path) {
            started << path;
            return true;
        });
    }
    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
    }
    void init() {
        log.Install();
        log.Clear();
        started.clear();
        opened.clear();
        // UpdateState is the state the check fills and the offer window reads; it is reset so that
        // no earlier offer leaks in.
        UpdateState() = TUpdateState{};
        web().pages.clear();
        // Mixes "\r\n" and "\n" and has blank lines; NewerVersionOffersSkip expects them joined
        // with "\r\n" and the blank lines dropped.
        web().pages[kChangesPath] = {"200 OK", "Faster export\r\n\r\nNew icons\n\n", {}, TPageServer::TMode::Whole};
        // Removing the key puts the check back on its default time limit.
        OpenSettings()->remove("UpdateCheckTimeLimitMs");
    }

    // 25 is read as 2.5, newer than the program's 2.4, so it is offered. With "/20" the update is
    // not required, so the window offers Skip.
    void NewerVersionOffersSkip() {
        web().pages[kVersionPath] = {"200 OK", "25/20\r\n"};
        QVERIFY(RunCheck().offered);
        QCOMPARE(web().lastUserAgent, QByteArray("Mozilla/4.0 (compatible; MyApp)"));
        QVERIFY(!UpdateState().UpdateRequired);
        TfrmNewVersion form;
        form.show();
        QCOMPARE(form.windowTitle(), QString(" Brisca"));
        QCOMPARE(form.btCancel->text(), QString("Skip"));
        QCOMPARE(form.btUpdateNow->text(), QString("Update Now"));
        QCOMPARE(form.Label1->text(),
                 QString("The new version 2.5 is available\r\n\r\nWhat's new:\r\nFaster export\r\nNew icons\r\n"));
        QVERIFY(!form.ProgressBar1->isVisible());
        form.btCancel->click();
        // Skip leaves Tag 1, and the main window stays open after Skip.
        QCOMPARE(form.Tag(), 1);
    }

    void ObsoleteVersionOffersExitAndEnds() {
        // With "/25" the same 2.5 becomes required.
        web().pages[kVersionPath] = {"200 OK", "25/25"};
        QVERIFY(RunCheck().offered);
        QVERIFY(UpdateState().UpdateRequired);
        TfrmNewVersion form;
        form.show();
        QCOMPARE(form.btCancel->text(), QString("Exit"));
        QVERIFY(
            form.Label1->text().startsWith("This version of the software is out of date. You must download the "
                                           "current version 2.5 to continue"));
        form.close();
        // Closing a required offer leaves Tag 0, and the main window goes away after Exit.
        QCOMPARE(form.Tag(), 0);
    }

    void NothingNewOrUnreadableShowsNothing() {
        // Each of these is answered but not offered and not refused: older versions, a decimal
        // point, a missing slash, text, and an empty page.
        for (const char* page : {"24/0", "9/0", "2.5/2", "25", "abc/def", ""}) {
            web().pages[kVersionPath] = {"200 OK", page};
            const TCheckResult result = RunCheck();
            QVERIFY2(result.answered && !result.offered && result.refusal.isEmpty(), page);
        }
        // A newer version in an error response is not offered.
        web().pages[kVersionPath] = {"500 Internal Server Error", "25/20"};
        QVERIFY(!RunCheck().offered);
        // Redirects are followed.
        web().pages[kVersionPath] = {"302 Found", "", "Location: /moved.html\r\n"};
        web().pages["/moved.html"] = {"200 OK", "26/0"};
        QVERIFY(RunCheck().offered);
        QVERIFY(UpdateState().Message.contains("2.6"));
        // No server at all.
        qputenv("BRISCA_UPDATE_SERVER", "http://127.0.0.1:9");
        QVERIFY(!RunCheck().offered);
        qputenv("BRISCA_UPDATE_SERVER", web().Address().toUtf8());

        web().pages[kVersionPath] = {"200 OK", "24/0"};
        TMainForm main;
        // A check from the menu reports "no updates" in a box, while RunCheck alone shows nothing.
        ActionOf(main, "ActionCheckForUpdates")->trigger();
        QTRY_COMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].text, QString("There are no available updates."));
    }

    // Plain HTTP is for this machine only; elsewhere, and on any redirect, HTTPS. The
    // refused addresses are never contacted (".invalid" names resolve nowhere).
    void PlainHttpAwayFromThisMachineIsRefused() {
        // HTTPS is allowed anywhere, and plain HTTP only for loopback names and addresses.
        for (const char* address :
             {"https://brisca.invalid", "http://127.0.0.1:8080", "http://localhost/x", "http://[::1]:80"})
            QVERIFY2(IsAllowedUpdateUrl(QUrl(address)), address);
        // Refused: plain HTTP to other hosts, other schemes, and an empty URL.
        for (const char* address : {"http://brisca.invalid", "http://10.0.0.1", "ftp://127.0.0.1", "file:///tmp/x", ""})
            QVERIFY2(!IsAllowedUpdateUrl(QUrl(address)), address);

        qputenv("BRISCA_UPDATE_SERVER", "http://brisca.invalid");
        const TCheckResult refused = RunCheck();
        QVERIFY(refused.answered && !refused.offered);
        // The refusal names the address that was refused.
        QCOMPARE(refused.refusal, QString("The update server must be reached over HTTPS: http://brisca.invalid"));
        {
            TMainForm main;
            ActionOf(main, "ActionCheckForUpdates")->trigger();
            QTRY_COMPARE(log.boxes.size(), 1);
            QCOMPARE(log.boxes[0].text, refused.refusal);
        }
        qputenv("BRISCA_UPDATE_SERVER", web().Address().toUtf8());

        // A redirect from the local server to plain HTTP elsewhere is refused too.
        web().pages[kVersionPath] = {"302 Found", "", "Location: http://brisca.invalid/version.html\r\n"};
        const TCheckResult redirected = RunCheck();
        QVERIFY(redirected.answered && !redirected.offered);
    }

    void SignedInstallerIsStarted() {
        // "installer bytes " is 16 characters, so the installer is 80000 bytes.
        const QByteArray installer = QByteArray("installer bytes ").repeated(5000);
        web().pages[kVersionPath] = {"200 OK", PublishedPage(installer, releaseKey)};
        web().pages[kInstallerPath] = {"200 OK", installer};
        QVERIFY(RunCheck().offered);
        TfrmNewVersion form;
        form.show();
        Download(form);
        // The downloaded file was handed to the starter exactly once.
        QCOMPARE(started, QStringList{InstallerDownloadPath()});
        QFile file(InstallerDownloadPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), installer);
        QVERIFY(log.boxes.isEmpty());
        QCOMPARE(form.ProgressBar1->value(), 100);
        QCOMPARE(form.Tag(), 0);  // an update was started: the program ends
    }

    // Each row gives the version page, the mode the installer is served in (as an int), and text
    // the error box must contain.
    void UnverifiedInstallerIsNeverRun_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reason");
        const QByteArray installer = QByteArray("the real installer ").repeated(20000);
        const QByteArray sha = QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex();
        const QByteArray size = "\nsize " + QByteArray::number(installer.size());
        const QByteArray good = PublishedPage(installer, releaseKey);
        const int whole = int(TPageServer::TMode::Whole);
        // This row has the checksum and size but no sig line.
        QTest::newRow("checksum only, no signature") << QByteArray("25/20\nsha256 " + sha + size) << whole
                                                     << "The update server published no signature for the installer";
        QTest::newRow("nothing published") << QByteArray("25/20\n") << whole << "no signature";
        QTest::newRow("signed by another key")
            << PublishedPage(installer, strangerKey) << whole << "The installer is not signed by the maker of Brisca";
        // A valid signature by the right key, but over "other" rather than the installer bytes.
        QTest::newRow("signature of other bytes")
            << QByteArray("25/20\nsig " + releaseKey.SignBase64("other") + size) << whole << "not signed by the maker";
        // The network layer's own words; what matters is that nothing ran.
        QTest::newRow("truncated by the server") << good << int(TPageServer::TMode::Truncate) << "";
        // Declared 380000 bytes, the server sends without end: cut at the declared size.
        QTest::newRow("flooded by the server")
            << good << int(TPageServer::TMode::Flood) << "The update server sent more than was expected.";
    }
    // Built the same way as in the data function, so the good page's checksum, size and signature
    // match these bytes.
    void UnverifiedInstallerIsNeverRun() {
        QFETCH(QByteArray, page);
        QFETCH(int, mode);
        QFETCH(QString, reason);
        const QByteArray installer = QByteArray("the real installer ").repeated(20000);
        web().pages[kVersionPath] = {"200 OK", page};
        web().pages[kInstallerPath] = {"200 OK", installer, {}, TPageServer::TMode(mode)};
        QVERIFY(RunCheck().offered);
        TfrmNewVersion form;
        form.show();
        Download(form);
        VerifyNothingRan(reason);
        QCOMPARE(form.Tag(), 0);
        // The count stays below the server's own cap, so the program stopped reading by itself.
        if (TPageServer::TMode(mode) == TPageServer::TMode::Flood) QVERIFY(web().floodSent < TPageServer::kFloodCap);
    }

    // A temporary folder that fills up: the file on disk is short although every byte
    // arrived, and it never runs. Needs a small tmpfs, so it runs where mounting is allowed.
    void FullTemporaryFolderNeverRuns() {
        QTemporaryDir mountPoint;
        // Mounting needs privileges; without them the test is skipped.
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint.path()}) != 0)
            QSKIP("mounting a small tmpfs is not permitted here");
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", mountPoint.path().toUtf8());
        // The guard restores TMPDIR and unmounts on every exit, including the early returns of
        // failed checks.
        const auto restore = qScopeGuard([&] {
            qputenv("TMPDIR", oldTemp);
            QProcess::execute("umount", {mountPoint.path()});
        });
        // 18 characters × 20000 = 360000 bytes, far more than the 64 KiB mount holds.
        const QByteArray installer = QByteArray("a large installer ").repeated(20000);
        web().pages[kVersionPath] = {"200 OK", PublishedPage(installer, releaseKey)};
        web().pages[kInstallerPath] = {"200 OK", installer};
        QVERIFY(RunCheck().offered);
        TfrmNewVersion form;
        form.show();
        Download(form);
        VerifyNothingRan("Cannot write the downloaded file " + InstallerDownloadPath() + ": No space left on device");
    }

    void AbortStopsTheDownload() {
        // 15 characters × 100 = 1500 bytes; at one byte every 300 ms this would take 450 s, so the
        // abort always comes first.
        const QByteArray installer = QByteArray("slow installer ").repeated(100);
        web().pages[kVersionPath] = {"200 OK", PublishedPage(installer, releaseKey)};
        web().pages[kInstallerPath] = {"200 OK", installer, {}, TPageServer::TMode::Drip};
        QVERIFY(RunCheck().offered);
        TfrmNewVersion form;
        form.show();
        QSignalSpy closed(&form, &QDialog::finished);
        form.btUpdateNow->click();
        // While a download runs, the cancel button reads Abort.
        QCOMPARE(form.btCancel->text(), QString("Abort"));
        QVERIFY(form.isVisible());  // the download runs beside the window
        // Waits two drip intervals so that some bytes have arrived before aborting.
        QTest::qWait(2 * TPageServer::kDripMs);
        form.btCancel->click();
        // Counted without waiting: the abort closes the window before click returns.
        QCOMPARE(closed.size(), 1);
        VerifyNothingRan("Download is cancelled. Please download manually.");
    }

    // The whole check is bounded, not the pause between bytes: a page dripped one byte at
    // a time gives up at the time limit; a page without end is cut at its size limit.
    void SlowOrEndlessPagesAreCut() {
        // The dripped page is 106 bytes and needs about 32 s. An answer between 1.4 s and 4 s
        // shows the 1.5 s limit covers the whole check.
        OpenSettings()->setValue("UpdateCheckTimeLimitMs", 1500);
        web().pages[kVersionPath] = {"200 OK", "25/20\n" + QByteArray(100, ' '), {}, TPageServer::TMode::Drip};
        TCheckResult result = RunCheck();
        QVERIFY(result.answered && !result.offered);
        QVERIFY2(result.ms >= 1400 && result.ms < 4000, qPrintable(QString::number(result.ms)));

        // A flood that starts like a good page: taking it whole would offer 2.5.
        OpenSettings()->setValue("UpdateCheckTimeLimitMs", 20000);
        web().pages[kVersionPath] = {"200 OK", "25/20\n", {}, TPageServer::TMode::Flood};
        result = RunCheck();
        QVERIFY(result.answered && !result.offered);
        // 16 << 20 is 16 MiB; the check stops reading well before that.
        QVERIFY2(web().floodSent < 16 << 20, qPrintable(QString::number(web().floodSent)));
    }

    // At start-up the window is there at once; the offer comes over it when the answer does.
    void StartupCheckNeverHoldsTheWindow() {
        // A required "25/25" page dripped so slowly that the 1.5 s limit ends the check first.
        OpenSettings()->setValue("UpdateCheckTimeLimitMs", 1500);
        web().pages[kVersionPath] = {"200 OK", "25/25\n" + QByteArray(100, ' '), {}, TPageServer::TMode::Drip};
        {
            TMainForm main;
            main.show();
            QElapsedTimer clock;
            clock.start();
            StartStartupUpdateCheck(main);
            // Starting the check returns within 500 ms instead of waiting for the answer.
            QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
            QTest::qWait(2500);  // the drip never finishes the page: the check gives up, silently
            QVERIFY(main.isVisible());
            QVERIFY(!OpenNewVersionWindow(main));
            QVERIFY(log.boxes.isEmpty());
        }
        struct TCase {
            const char* page;
            bool ends;
        };
        // Skip on "25/20" keeps the main window; Exit on "25/25" hides it.
        for (const TCase& c : {TCase{"25/20", false}, TCase{"25/25", true}}) {
            UpdateState() = TUpdateState{};
            web().pages[kVersionPath] = {"200 OK", c.page};
            TMainForm main;
            main.show();
            StartStartupUpdateCheck(main);
            // The offer is not there yet right after the start; it arrives later through the event
            // loop.
            QVERIFY(!OpenNewVersionWindow(main));
            QTRY_VERIFY(OpenNewVersionWindow(main));
            OpenNewVersionWindow(main)->btCancel->click();  // Skip, or Exit
            QTRY_VERIFY(!OpenNewVersionWindow(main));
            QCOMPARE(main.isVisible(), !c.ends);
        }
    }
};

BRISCA_GUI_TEST_MAIN(TestUpdate)
#include "test_update.moc"

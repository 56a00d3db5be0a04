// The update check and the installer download against a local HTTP server.
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include "gui/app/mainform.h"
#include "guitest.h"
#include "engine/i18n/translation.h"
#include "gui/update/newversion.h"

namespace {

// A small HTTP/1.1 server: one canned response per path.
class TPageServer : public QObject {
public:
    struct TResponse {
        QByteArray status = "200 OK";
        QByteArray body;
        QByteArray extraHeaders;
    };
    QMap<QByteArray, TResponse> pages;
    QByteArray lastUserAgent;

    TPageServer() {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Address() const { return QString("http://127.0.0.1:%1").arg(server.serverPort()); }

private:
    void Answer(QTcpSocket* socket) {
        QByteArray& request = buffers[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n")) return;
        const QList<QByteArray> lines = request.split('\n');
        const QByteArray path = lines[0].split(' ').value(1);
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("user-agent:")) lastUserAgent = line.mid(11).trimmed();
        buffers.remove(socket);
        const TResponse r = pages.value(path, TResponse{"404 Not Found", "missing", {}});
        socket->write("HTTP/1.1 " + r.status + "\r\nContent-Length: " + QByteArray::number(r.body.size()) +
                      "\r\nConnection: close\r\n" + r.extraHeaders + "\r\n" + r.body);
        socket->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> buffers;
};

const QByteArray kVersionPath = "/download/version/brisca-version.html";
const QByteArray kChangesPath = "/download/version/brisca-changes.html";
const QByteArray kInstallerPath = "/download/brisca.exe";

}  // namespace

class TestUpdate : public QObject {
    Q_OBJECT
    TMessageLog log;
    std::unique_ptr<TPageServer> server;  // made once the application exists
    TPageServer& web() { return *server; }
    QStringList started;
    QList<QUrl> opened;

public slots:
    void OpenUrl(const QUrl& url) { opened << url; }

private slots:
    void initTestCase() {
        server = std::make_unique<TPageServer>();
        qputenv("BRISCA_UPDATE_SERVER", web().Address().toUtf8());
        QDesktopServices::setUrlHandler("https", this, "OpenUrl");
        QDesktopServices::setUrlHandler("http", this, "OpenUrl");
        SetInstallerStarter([this](const QString& path) {
            started << path;
            return true;
        });
        web().pages[kChangesPath] = {"200 OK", "Faster export\r\n\r\nNew icons\n\n", {}};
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
        UpdateState() = TUpdateState{};
    }

    void NewerVersionOffersSkip() {
        web().pages[kVersionPath] = {"200 OK", "25/20\r\n", {}};
        QVERIFY(CheckForNewVersion());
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
        QCOMPARE(form.Tag(), 1);
    }

    void ObsoleteVersionOffersExitAndEnds() {
        web().pages[kVersionPath] = {"200 OK", "25/25", {}};
        QVERIFY(CheckForNewVersion());
        QVERIFY(UpdateState().UpdateRequired);
        TfrmNewVersion form;
        form.show();
        QCOMPARE(form.btCancel->text(), QString("Exit"));
        QVERIFY(form.Label1->text().startsWith("This version of the software is out of date. You must download the "
                                               "current version 2.5 to continue"));
        form.close();
        QCOMPARE(form.Tag(), 0);
    }

    void NothingNewOrUnreadableShowsNothing() {
        for (const char* page : {"24/0", "9/0", "2.5/2", "25", "abc/def", ""}) {
            web().pages[kVersionPath] = {"200 OK", page, {}};
            QVERIFY2(!CheckForNewVersion(), page);
        }
        web().pages[kVersionPath] = {"500 Internal Server Error", "25/20", {}};
        QVERIFY(!CheckForNewVersion());
        // Redirects are followed.
        web().pages[kVersionPath] = {"302 Found", "", "Location: /moved.html\r\n"};
        web().pages["/moved.html"] = {"200 OK", "26/0", {}};
        QVERIFY(CheckForNewVersion());
        QVERIFY(UpdateState().Message.contains("2.6"));
        // No server at all.
        qputenv("BRISCA_UPDATE_SERVER", "http://127.0.0.1:9");
        QVERIFY(!CheckForNewVersion());
        qputenv("BRISCA_UPDATE_SERVER", web().Address().toUtf8());

        web().pages[kVersionPath] = {"200 OK", "24/0", {}};
        TMainForm main;
        main.ActionCheckForUpdates->trigger();
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].text, QString("There are no available updates."));
    }

    void VerifiedInstallerIsStarted() {
        const QByteArray installer = QByteArray("installer bytes ") .repeated(5000);
        const QByteArray sha = QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex();
        web().pages[kVersionPath] = {"200 OK", "25/20\nsha256 " + sha.toUpper() + "\n", {}};
        web().pages[kInstallerPath] = {"200 OK", installer, {}};
        QVERIFY(CheckForNewVersion());
        TfrmNewVersion form;
        form.show();
        form.btUpdateNow->click();
        QCOMPARE(started, QStringList{InstallerDownloadPath()});
        QFile file(InstallerDownloadPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), installer);
        QVERIFY(log.boxes.isEmpty());
        QCOMPARE(form.ProgressBar1->value(), 100);
        QCOMPARE(form.Tag(), 0);  // an update was started: the program ends after start-up
    }

    void UnverifiedInstallerIsNeverRun() {
        const QByteArray installer = "not what was published";
        const QByteArray wrong = QCryptographicHash::hash("something else", QCryptographicHash::Sha256).toHex();
        for (const QByteArray& page : {QByteArray("25/20\nsha256 " + wrong), QByteArray("25/20\n")}) {
            log.Clear();
            opened.clear();
            UpdateState() = TUpdateState{};
            web().pages[kVersionPath] = {"200 OK", page, {}};
            web().pages[kInstallerPath] = {"200 OK", installer, {}};
            QVERIFY(CheckForNewVersion());
            TfrmNewVersion form;
            form.show();
            form.btUpdateNow->click();
            QVERIFY(started.isEmpty());
            QVERIFY(!QFileInfo::exists(InstallerDownloadPath()));
            QCOMPARE(log.boxes.size(), 1);
            QVERIFY(log.boxes[0].text.startsWith("Failed to download update. Please download manually on website.\r\n\r\n"));
            QCOMPARE(opened.size(), 1);
            QCOMPARE(opened[0].scheme(), QString("https"));
            QCOMPARE(form.Tag(), 0);
        }
    }
};

BRISCA_GUI_TEST_MAIN(TestUpdate)
#include "test_update.moc"

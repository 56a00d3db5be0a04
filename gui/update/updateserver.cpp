/*
 * Works out the update server's base address, the website address, the extra public key and the
 * check's time limit from the environment or the settings, with built-in defaults.
 */
#include "gui/update/updateserver.h"

#include <QHostAddress>
#include <QSettings>
#include <QUrl>

#include "gui/app/folders.h"

namespace {
const QString kDefaultServer = QStringLiteral("https://www.brisca-photo.example");
constexpr int kDefaultCheckTimeLimitMs = 20000;

QString WithoutSlash(QString address) {
    while (address.endsWith('/')) address.chop(1);
    return address;
}

// The setting, or the environment variable when it is set.
QString Configured(const char* environment, const QString& setting) {
    const QString fromEnvironment = qEnvironmentVariable(environment);
    // A non-empty environment variable wins over the setting.
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return OpenSettings()->value(setting).toString();
}
}  // namespace

QString UpdateServerAddress() {
    const QString configured = Configured("BRISCA_UPDATE_SERVER", "UpdateServer");
    return configured.isEmpty() ? kDefaultServer : WithoutSlash(configured);
}

QString WebsiteAddress() {
    QUrl url(UpdateServerAddress());
    url.setScheme("https");
    url.setPort(-1);
    return WithoutSlash(url.toString());
}

bool IsAllowedUpdateUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == "https") return true;
    if (scheme != "http") return false;
    const QString host = url.host().toLower();
    // Allows "localhost" by name or a loopback IP literal; any other name parses to a null
    // address, which is not loopback.
    return host == "localhost" || QHostAddress(host).isLoopback();
}

QString ExtraUpdatePublicKey() { return Configured("BRISCA_UPDATE_PUBLIC_KEY", "UpdatePublicKey"); }

int UpdateCheckTimeLimitMs() {
    bool ok = false;
    const int value = OpenSettings()->value("UpdateCheckTimeLimitMs").toInt(&ok);
    // A missing, non-numeric, zero or negative setting falls back to 20000 ms.
    return ok && value > 0 ? value : kDefaultCheckTimeLimitMs;
}

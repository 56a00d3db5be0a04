#include "gui/update/updateserver.h"

#include <QSettings>
#include <QUrl>

#include "gui/app/folders.h"

namespace {
const QString kDefaultServer = QStringLiteral("https://www.brisca-photo.example");

QString WithoutSlash(QString address) {
    while (address.endsWith('/')) address.chop(1);
    return address;
}
}  // namespace

QString UpdateServerAddress() {
    const QString fromEnvironment = qEnvironmentVariable("BRISCA_UPDATE_SERVER");
    if (!fromEnvironment.isEmpty()) return WithoutSlash(fromEnvironment);
    const QString fromSettings = OpenSettings()->value("UpdateServer").toString();
    if (!fromSettings.isEmpty()) return WithoutSlash(fromSettings);
    return kDefaultServer;
}

QString WebsiteAddress() {
    QUrl url(UpdateServerAddress());
    url.setScheme("https");
    url.setPort(-1);
    return WithoutSlash(url.toString());
}

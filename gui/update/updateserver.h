#pragma once
// The maker's web server: version pages, the installer and the web pages. Its base
// address is the "UpdateServer" setting, or BRISCA_UPDATE_SERVER in the environment
// (tests point it at a local server), or the built-in HTTPS address.
#include <QString>

class QUrl;

QString UpdateServerAddress();  // without a trailing "/"
QString WebsiteAddress();       // the home page, over HTTPS

// Whether the updater may fetch from the address: HTTPS anywhere, plain HTTP only on
// this machine (a local test or mirror server), so that nobody on the way can swap
// the pages or the installer. Applies to every redirect too.
bool IsAllowedUpdateUrl(const QUrl& url);

// The extra release public key: the "UpdatePublicKey" setting, or
// BRISCA_UPDATE_PUBLIC_KEY in the environment (PEM text or its base64 body).
QString ExtraUpdatePublicKey();

// The longest the whole version check (both pages) may take, from the
// "UpdateCheckTimeLimitMs" setting, 20 seconds by default.
int UpdateCheckTimeLimitMs();

#pragma once
// The maker's web server: version pages, the installer and the web pages. Its base
// address is the "UpdateServer" setting, or BRISCA_UPDATE_SERVER in the environment
// (tests point it at a local server), or the built-in HTTPS address.
#include <QString>

QString UpdateServerAddress();  // without a trailing "/"
QString WebsiteAddress();       // the home page, over HTTPS

/*
 * Fetches the version page, then the changes page, through TUpdateTransfer into one shared buffer,
 * and composes the offer into UpdateState(). Each step names the next member to call when its
 * transfer ends. Any failure ends with Finished(false) and no refusal text.
 */
#include "gui/update/updatecheck.h"

#include <QTimer>
#include <QUrl>

#include "engine/i18n/textformat.h"
#include "engine/i18n/translation.h"
#include "engine/update/versionpage.h"
#include "gui/update/newversion.h"
#include "gui/update/updateserver.h"
#include "gui/update/updatetransfer.h"

namespace {
// Both pages are a few lines; anything longer is not the maker's page.
constexpr qint64 kMaxPageBytes = 64 * 1024;
// The longest pause without data on one page.
constexpr int kIdleMs = 10000;
}  // namespace

TUpdateCheck::TUpdateCheck(QObject* parent) : QObject(parent) {}

void TUpdateCheck::Start() {
    // Set once here and passed to both fetches, so the limit covers the whole check rather than
    // each page.
    fDeadline = QDeadlineTimer(UpdateCheckTimeLimitMs());
    const QUrl server(UpdateServerAddress());
    if (!IsAllowedUpdateUrl(server)) {
        const QString refusal = QString::fromStdString(FormatText(
            Translate("The update server must be reached over HTTPS: %s"), {server.toDisplayString().toStdString()}));
        // Emitted from a zero timer so that Finished always comes after Start has returned, as on
        // every other path.
        QTimer::singleShot(0, this, [this, refusal] { emit Finished(false, refusal); });
        return;
    }
    Fetch("/download/version/brisca-version.html", &TUpdateCheck::VersionPageDone);
}

void TUpdateCheck::Fetch(const char* path, TNext next) {
    // The version page was copied out in VersionPageDone before this second fetch clears the
    // buffer.
    fBody.clear();
    auto* transfer = new TUpdateTransfer(
        QUrl(UpdateServerAddress() + path), {kMaxPageBytes, fDeadline, kIdleMs},
        [this](const QByteArray& chunk) {
            fBody += chunk;
            return QString();
        },
        this);
    connect(transfer, &TUpdateTransfer::Finished, this, [this, transfer, next](const QString& failure) {
        transfer->deleteLater();
        (this->*next)(failure);
    });
    transfer->Start();
}

void TUpdateCheck::VersionPageDone(const QString& failure) {
    if (!failure.isEmpty()) return emit Finished(false, {});
    fVersionPage = fBody;
    Fetch("/download/version/brisca-changes.html", &TUpdateCheck::ChangesPageDone);
}

void TUpdateCheck::ChangesPageDone(const QString& failure) {
    if (!failure.isEmpty()) return emit Finished(false, {});
    std::optional<TUpdateOffer> offer;
    try {
        offer = ComposeUpdateOffer(fVersionPage.toStdString(), fBody.toStdString());
    } catch (...) {
        offer.reset();
    }
    if (!offer) return emit Finished(false, {});
    TUpdateState& state = UpdateState();
    // Only ever set, never cleared, so an earlier required update stays required.
    if (offer->Required) state.UpdateRequired = true;
    state.Message = QString::fromStdString(offer->Message);
    state.Installer = {offer->Size, offer->Sha256, offer->Signature};
    emit Finished(true, {});
}

// Listing a folder in the thumbnail strip with and without the "edited" badges: the
// time until every thumbnail shows, and with badges the time until they are found
// (first listing: every photo hashed; listing again: keys from the session cache).
// Prints figures; asserts nothing.
// usage: bench_strip_badges [FOLDER] [ROUNDS]   (default /tmp/brisca-bench-data/folder12mp, 3)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/photo/photokey.h"
#include "gui/widgets/thumbnailstrip.h"

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Lists the folder; returns the milliseconds until the thumbnails and the badges are in.
std::pair<double, double> List(const QString& folder, const QString& sidecars) {
    TFolderThumbView strip;
    strip.resize(1200, 140);
    strip.SetSidecarFolder(sidecars);
    QSignalSpy thumbs(&strip, &TFolderThumbView::ThumbnailsLoaded);
    QSignalSpy badges(&strip, &TFolderThumbView::EditedBadgesFound);
    QElapsedTimer clock;
    clock.start();
    strip.SetFolder(folder);
    thumbs.wait(600000);
    const double thumbsMs = clock.nsecsElapsed() / 1e6;
    if (sidecars.isEmpty()) return {thumbsMs, 0};
    if (badges.isEmpty()) badges.wait(600000);
    return {thumbsMs, clock.nsecsElapsed() / 1e6};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? argv[1] : "/tmp/brisca-bench-data/folder12mp";
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTemporaryDir zov;
    // Every tenth photo has adjustments.
    const QStringList photos = QDir(folder).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    for (int i = 0; i < photos.size(); i += 10) {
        QFile f(zov.path() + "/" + QString::fromStdString(GetFileMD5Hash((folder + "/" + photos[i]).toStdString())) + ".zadi");
        f.open(QIODevice::WriteOnly);
    }
    std::vector<double> plain, withThumbs, firstBadges, cachedThumbs, cachedBadges;
    for (int r = 0; r < rounds; ++r) {
        plain.push_back(List(folder, {}).first);
        if (r == 0) {
            const auto [t, b] = List(folder, zov.path());  // keys computed
            withThumbs.push_back(t);
            firstBadges.push_back(b);
        }
        const auto [t, b] = List(folder, zov.path());  // keys from the session cache
        cachedThumbs.push_back(t);
        cachedBadges.push_back(b);
    }
    std::printf("%d photos in %s, medians of %d rounds (ms)\n", int(photos.size()), qPrintable(folder), rounds);
    std::printf("thumbnails, no badges:                 %8.0f\n", Median(plain));
    std::printf("thumbnails, badges (first listing):    %8.0f   badges found at %8.0f\n", Median(withThumbs),
                Median(firstBadges));
    std::printf("thumbnails, badges (listed again):     %8.0f   badges found at %8.0f\n", Median(cachedThumbs),
                Median(cachedBadges));
    return 0;
}

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/imageio/imageio.h"
#include "engine/photo/photokey.h"
#include "engine/photo/photokeycache.h"

// The strip's loader decodes thumbnails and hashes the listed photos through one
// session cache on a worker thread, while other threads decode and export photos.
// Several threads doing that work at once must each get what one thread alone gets.
TEST(ThumbnailLoading, KeysAndThumbnailsFromSeveralThreadsAtOnce) {
    const std::string data = BRISCA_TEST_DATA;
    std::vector<std::string> photos = {data + "/exif_iptc.jpg", data + "/rgb16.tif"};
    const std::string cr2 = "/usr/share/doc/rawtran/IMG_5952.CR2";
    if (std::filesystem::exists(cr2)) photos.push_back(cr2);

    std::vector<std::string> keys;
    std::vector<TIEBitmap> thumbs(photos.size());
    for (size_t i = 0; i < photos.size(); ++i) {
        keys.push_back(GetFileMD5Hash(photos[i]));
        ASSERT_TRUE(IELoadThumbnail(photos[i], 160, 160, thumbs[i])) << photos[i];
    }

    TPhotoKeyCache cache;
    constexpr int kThreads = 3;
    std::vector<std::vector<std::string>> failures(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // Each thread starts at another photo, so different photos are in flight at once.
                for (size_t n = 0; n < photos.size(); ++n) {
                    const size_t i = (n + size_t(t)) % photos.size();
                    TIEBitmap thumb;
                    if (cache.Key(photos[i]) != keys[i]) failures[t].push_back("key of " + photos[i]);
                    if (!IELoadThumbnail(photos[i], 160, 160, thumb) || !thumb.SameImage(thumbs[i]))
                        failures[t].push_back("thumbnail of " + photos[i]);
                }
            });
    }
    for (const auto& f : failures) EXPECT_TRUE(f.empty()) << f.front();
    for (size_t i = 0; i < photos.size(); ++i) EXPECT_EQ(cache.Key(photos[i]), keys[i]);
}

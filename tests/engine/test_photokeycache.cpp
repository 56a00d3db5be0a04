/*
 * Checks that TPhotoKeyCache::Key returns what GetFileMD5Hash gives. A second call for an
 * unchanged file must not compute again, as Computed shows. A changed file must be hashed anew,
 * and a removed file must give an empty key.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/photo/photokey.h"
#include "engine/photo/photokeycache.h"

namespace fs = std::filesystem;

TEST(PhotoKeyCache, ComputesOnceAndAgainWhenTheFileChanges) {
    const fs::path file = fs::temp_directory_path() / ("brisca-keycache-" + std::to_string(::getpid()) + ".jpg");
    std::ofstream(file, std::ios::binary) << "first bytes";
    TPhotoKeyCache cache;
    const std::string first = cache.Key(file.string());
    EXPECT_EQ(first, GetFileMD5Hash(file.string()));
    EXPECT_EQ(cache.Key(file.string()), first);
    EXPECT_EQ(cache.Computed(), 1);

    // Same size, new content and time: a new key.
    std::ofstream(file, std::ios::binary) << "other bytes";
    // "first bytes" and "other bytes" are both 11 bytes, so the size does not change. Moving the
    // write time 5 seconds ahead makes the times differ even where the clock is coarse.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    EXPECT_EQ(cache.Key(file.string()), GetFileMD5Hash(file.string()));
    EXPECT_NE(cache.Key(file.string()), first);
    // Two Key calls after the change count as one computation: the first stores the key and the
    // second reuses it.
    EXPECT_EQ(cache.Computed(), 2);

    fs::remove(file);
    // After removal the cache must not return the key it stored for the old content.
    EXPECT_EQ(cache.Key(file.string()), "");
}

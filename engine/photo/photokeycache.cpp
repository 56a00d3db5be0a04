/*
 * Returns a file's photo key from a per-path map, hashing again only when the file's size or
 * modification time differs from its entry; Computed counts each hash that was stored.
 */
#include "engine/photo/photokeycache.h"

#include <filesystem>

#include "engine/photo/photokey.h"

namespace fs = std::filesystem;

std::string TPhotoKeyCache::Key(const std::string& path) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return GetFileMD5Hash(path);  // missing ("") or not a regular file: no caching
    const int64_t modified = fs::last_write_time(path, ec).time_since_epoch().count();
    if (ec) return GetFileMD5Hash(path);
    {
        const std::lock_guard<std::mutex> hold(fLock);
        const auto it = fEntries.find(path);
        if (it != fEntries.end() && it->second.size == size && it->second.modified == modified) return it->second.key;
    }
    // Hashed outside the lock, so two threads may hash the same path at once; both are counted and
    // the later store wins.
    TEntry entry{size, modified, GetFileMD5Hash(path)};
    const std::lock_guard<std::mutex> hold(fLock);
    ++fComputed;
    std::string key = entry.key;
    fEntries[path] = std::move(entry);
    return key;
}

int64_t TPhotoKeyCache::Computed() const {
    const std::lock_guard<std::mutex> hold(fLock);
    return fComputed;
}

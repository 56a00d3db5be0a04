#pragma once
// Photo keys remembered for a session, for work that asks for the keys of many files
// again and again (the strip's "edited" badges of every listed photo). An entry holds
// the file's size and modification time with its key, and is computed again as soon as
// either differs, so a file changed in place never keeps its old key.
//
// Threading: every member may be called from any thread; hashing runs outside the lock.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class TPhotoKeyCache {
public:
    // The key of the file (GetFileMD5Hash), from the cache while the file's size and
    // modification time are unchanged. "" for a file that does not exist.
    std::string Key(const std::string& path);

    // How many keys were computed rather than taken from the cache.
    int64_t Computed() const;

private:
    struct TEntry {
        uintmax_t size = 0;
        int64_t modified = 0;  // nanoseconds since the epoch of the file clock
        std::string key;
    };
    mutable std::mutex fLock;
    std::unordered_map<std::string, TEntry> fEntries;
    int64_t fComputed = 0;
};

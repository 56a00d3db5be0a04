/*
 * Keeps at most one pending save per photo key, in the order kept, and retries them through
 * SavePhotoSidecars, dropping each entry that was written or whose files the user took.
 */
#include "engine/photo/unsavedadjustments.h"

#include <algorithm>

void TUnsavedAdjustmentsList::Keep(TUnsavedAdjustments entry) {
    Take(entry.key);
    fEntries.push_back(std::move(entry));
}

std::optional<TUnsavedAdjustments> TUnsavedAdjustmentsList::Take(const std::string& key) {
    const auto it = std::find_if(fEntries.begin(), fEntries.end(), [&](const auto& e) { return e.key == key; });
    if (it == fEntries.end()) return std::nullopt;
    TUnsavedAdjustments entry = std::move(*it);
    fEntries.erase(it);
    return entry;
}

void TUnsavedAdjustmentsList::WriteAll(const TSidecarStore& store,
                                       const std::function<bool(const TUnsavedAdjustments&)>& keepOurs) {
    for (auto it = fEntries.begin(); it != fEntries.end();) {
        try {
            SavePhotoSidecars(store, it->key, it->changes, it->seen, [&] { return keepOurs(*it); });
            it = fEntries.erase(it);
        } catch (const std::exception& e) {
            // A failure keeps the entry with the new reason, its `seen` holding the stamps of any
            // file written before the error.
            it->reason = e.what();
            ++it;
        }
    }
}

// The window's save of a photo it keeps open: it writes what changed, asks before it
// writes over a sidecar another program changed meanwhile, and keeps what it could not
// write until a later try succeeds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/stream.h"
#include "engine/photo/photosave.h"
#include "engine/photo/unsavedadjustments.h"

namespace fs = std::filesystem;

namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";

struct Folder {
    Folder() : path(fs::temp_directory_path() / ("brisca-photosave-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

}  // namespace

TEST(PhotoSave, AsksOnlyWhenAFileItWritesChangedBehindItsBack) {
    Folder folder;
    const TSidecarStore store(folder.path.string());
    const std::string adjustments = store.AdjustmentPath(kKey), raw = store.RAWPath(kKey);
    TPhotoSidecarsSeen seen = TPhotoSidecarsSeen::Now(store, kKey);
    int asked = 0;
    auto answer = [&](bool keepOurs) {
        return [&asked, keepOurs] {
            ++asked;
            return keepOurs;
        };
    };

    // As the window left them: written without a question, twice in a row.
    EXPECT_EQ(SavePhotoSidecars(store, kKey, {Bytes("first"), Bytes("raw1")}, seen, answer(false)),
              TPhotoSaveOutcome::Written);
    EXPECT_EQ(SavePhotoSidecars(store, kKey, {Bytes("second"), std::nullopt}, seen, answer(false)),
              TPhotoSaveOutcome::Written);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Read(adjustments), "second");

    // Another program pastes: taking the file's leaves it as that program wrote it.
    store.SaveAdjustmentBytes(kKey, Bytes("pasted"));
    EXPECT_EQ(SavePhotoSidecars(store, kKey, {Bytes("window"), std::nullopt}, seen, answer(false)),
              TPhotoSaveOutcome::TookTheFiles);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Read(adjustments), "pasted");
    // What was taken counts as seen: the next save of the window asks nothing.
    EXPECT_EQ(SavePhotoSidecars(store, kKey, {Bytes("window"), std::nullopt}, seen, answer(false)),
              TPhotoSaveOutcome::Written);
    EXPECT_EQ(asked, 1);

    // A deletion behind its back (a reset elsewhere) is a change too; keeping ours writes.
    fs::remove(adjustments);
    EXPECT_EQ(SavePhotoSidecars(store, kKey, {Bytes("kept"), std::nullopt}, seen, answer(true)),
              TPhotoSaveOutcome::Written);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Read(adjustments), "kept");

    // A change of the RAW sidecar does not concern a save of the adjustments alone.
    store.SaveRAWParameters(kKey, [](TIEStream& s) { s.Write("other", 5); });
    EXPECT_EQ(SavePhotoSidecars(store, kKey, {Bytes(""), std::nullopt}, seen, answer(false)),
              TPhotoSaveOutcome::Written);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(fs::exists(adjustments));  // nothing switched on: no adjustment sidecar
    EXPECT_EQ(Read(raw), "other");
}

TEST(PhotoSave, UnsavedAdjustmentsWaitUntilTheFolderCanBeWritten) {
    Folder folder;
    // A sidecar folder that is a file cannot be written by anyone, root included.
    const fs::path zov = folder.path / "zov";
    std::ofstream(zov) << "not a folder";
    const TSidecarStore store(zov.string());

    TUnsavedAdjustments entry{kKey, "/photos/a.jpg", {Bytes("turned"), std::nullopt}, {}, ""};
    try {
        SavePhotoSidecars(store, kKey, entry.changes, entry.seen, [] { return true; });
        FAIL() << "written into a file";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(store.AdjustmentPath(kKey)), std::string::npos) << e.what();
        entry.reason = e.what();
    }
    TUnsavedAdjustmentsList unsaved;
    unsaved.Keep(entry);
    unsaved.Keep(entry);  // the same photo left twice is one entry
    unsaved.WriteAll(store, [](const TUnsavedAdjustments&) { return true; });
    ASSERT_EQ(unsaved.Entries().size(), 1u);
    EXPECT_NE(unsaved.Entries()[0].reason.find("Not a directory"), std::string::npos) << unsaved.Entries()[0].reason;

    // The folder becomes writable: the next try writes and empties the list.
    fs::remove(zov);
    fs::create_directory(zov);
    unsaved.WriteAll(store, [](const TUnsavedAdjustments&) { return true; });
    EXPECT_TRUE(unsaved.Empty());
    EXPECT_EQ(Read(store.AdjustmentPath(kKey)), "turned");
    EXPECT_FALSE(unsaved.Take(kKey));
}

/*
 * Exercises the sidecar store, which keeps per-photo adjustment and RAW-parameter files in one
 * folder. Its keys come from GetFileMD5Hash of the photo, so copies share a key and changed bytes
 * give a new one. SaveAdjustmentsOfPhoto reads a TOpenPhotoState to decide whether to write,
 * delete or skip each sidecar. The adjustment file exists only while something is switched on, and
 * the RAW file is written only for a RAW photo with a pending change, which the save then clears.
 * Also covered are RAW detection by extension, Reset, failed writes, damaged files and
 * HoldsAnySidecar.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/base/atomicfile.h"
#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/effects/effectslist.h"
#include "engine/imageio/imageio.h"
#include "engine/photo/photokey.h"
#include "engine/photo/sidecarstore.h"
#include "view_double.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    // Unique per-test folder built from the process id and a counter, removed with its contents on
    // destruction.
    TempDir() : path(fs::temp_directory_path() / ("brisca-" + std::to_string(::getpid()) + "-" + std::to_string(++n))) {
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    fs::path path;
    static inline int n = 0;
};

// Writes the bytes verbatim in binary mode, replacing any existing file.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

TEST(Sidecars, RawTestUsesTheLastExtensionIgnoringCase) {
    struct Case { const char* name; bool raw; };
    // Only the text after the final dot of the file name counts, compared without regard to case.
    // A name with no dot, or with the RAW extension on a folder, is not RAW.
    for (const Case& c : {Case{"X.NEF", true}, Case{"/a/b/photo.cr2", true}, Case{"photo.tar.Dng", true},
                          Case{"photo.nef.jpg", false}, Case{"photo.jpg", false}, Case{"nef", false},
                          Case{"photo.cr", false}, Case{"photo.3FR", true}, Case{"dir.nef/photo", false}})
        EXPECT_EQ(IEIsRAWFileName(c.name), c.raw) << c.name;
}

TEST(Sidecars, CopiedAndRenamedPhotosShareTheirAdjustments) {
    TempDir dir;
    fs::create_directories(dir / "ZOV");
    const TSidecarStore store(dir / "ZOV");
    WriteFile(dir / "IMG_1.jpg", "photo bytes");
    TIEBitmap shown = PatternBitmap(4, 4);
    TestView view(shown);
    SetEffectsChain_Enabled(shown, true);
    EffectsChain(shown).Items(EffectsChain(shown).Add(peTempTintSat)).TempTintSat_Temp = 30;
    // The key depends only on the file's bytes, so the renamed copy in another folder below finds
    // the same adjustments.
    TOpenPhotoState photo{GetFileMD5Hash(dir / "IMG_1.jpg"), false, false};
    // With an empty RAW writer, only the adjustment chain is saved.
    SaveAdjustmentsOfPhoto(store, photo, &EffectsChain(shown), {});
    EXPECT_TRUE(fs::exists(store.AdjustmentPath(photo.key)));
    EXPECT_FALSE(fs::exists(store.RAWPath(photo.key)));  // a non-RAW photo never gets one

    fs::create_directories(dir / "elsewhere");
    fs::copy_file(dir / "IMG_1.jpg", dir / "elsewhere/renamed.JPG");
    TIEBitmap other = PatternBitmap(4, 4);
    // The load returns true and fills the chain of a different bitmap, switching that chain on.
    ASSERT_TRUE(store.LoadAdjustments(GetFileMD5Hash(dir / "elsewhere/renamed.JPG"), EffectsChain(other)));
    EXPECT_TRUE(EffectsChain_Enabled(other));
    ASSERT_EQ(EffectsChain(other).Count(), 1);
    EXPECT_EQ(EffectsChain(other).Item(0).TempTintSat_Temp, 30);

    // Changed bytes: a new key, no adjustments; the chain is switched off.
    WriteFile(dir / "IMG_1.jpg", "photo bytes with new metadata");
    // An unknown key returns false and turns off a chain that was switched on before.
    EXPECT_FALSE(store.LoadAdjustments(GetFileMD5Hash(dir / "IMG_1.jpg"), EffectsChain(other)));
    EXPECT_FALSE(EffectsChain_Enabled(other));
}

TEST(Sidecars, NothingSwitchedOnDeletesTheAdjustmentSidecar) {
    TempDir dir;
    const TSidecarStore store(dir.path.string());
    TIEImageEffectsList chain;
    const int i = chain.Add(peCrop);
    chain.Items(i).Crop_Left = 5;
    TOpenPhotoState photo{"KEY", false, false};
    // The new crop item counts as switched on, so this save writes KEY.zadi; once it is disabled,
    // the next save removes the file.
    SaveAdjustmentsOfPhoto(store, photo, &chain, {});
    EXPECT_TRUE(fs::exists(dir / "KEY.zadi"));
    chain.Items(i).Enabled = false;
    SaveAdjustmentsOfPhoto(store, photo, &chain, {});
    EXPECT_FALSE(fs::exists(dir / "KEY.zadi"));
    SaveAdjustmentsOfPhoto(store, photo, nullptr, {});  // no sidecar and nothing to save: fine
    TOpenPhotoState none;
    SaveAdjustmentsOfPhoto(store, none, &chain, {});  // before the first photo: nothing
    // The folder is still empty, so neither the null-chain call nor the default-state call created
    // a file.
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(Sidecars, RawParametersAreWrittenOnlyAfterAChange) {
    TempDir dir;
    const TSidecarStore store(dir.path.string());
    int writes = 0;
    auto writer = [&](TIEStream& s) {
        ++writes;
        iestream::WriteText(s, "params");
    };
    TOpenPhotoState photo{"RAWKEY", true, false};
    // rawSettingsChanged is false, so the writer is not called and no RAW sidecar appears.
    SaveAdjustmentsOfPhoto(store, photo, nullptr, writer);
    EXPECT_FALSE(fs::exists(store.RAWPath("RAWKEY")));
    photo.rawSettingsChanged = true;
    SaveAdjustmentsOfPhoto(store, photo, nullptr, writer);
    EXPECT_TRUE(fs::exists(store.RAWPath("RAWKEY")));
    // A successful RAW write clears the pending flag, which is why the third save does not call
    // the writer again.
    EXPECT_FALSE(photo.rawSettingsChanged);
    SaveAdjustmentsOfPhoto(store, photo, nullptr, writer);
    EXPECT_EQ(writes, 1);
    std::string read;
    EXPECT_TRUE(store.LoadRAWParameters("RAWKEY", [&](TIEStream& s) { read = iestream::ReadText(s); }));
    EXPECT_EQ(read, "params");
    // A missing RAW sidecar returns false without calling the reader.
    EXPECT_FALSE(store.LoadRAWParameters("OTHER", [&](TIEStream&) { FAIL(); }));
}

TEST(Sidecars, ResetDeletesBothSidecars) {
    TempDir dir;
    const TSidecarStore store(dir.path.string());
    WriteFile(store.AdjustmentPath("K"), "x");
    WriteFile(store.RAWPath("K"), "y");
    WriteFile(store.AdjustmentPath("OTHER"), "z");
    store.Reset("K");
    EXPECT_FALSE(fs::exists(store.AdjustmentPath("K")));
    EXPECT_FALSE(fs::exists(store.RAWPath("K")));
    EXPECT_TRUE(fs::exists(store.AdjustmentPath("OTHER")));  // no other photo's data is touched
    store.Reset("K");                                          // nothing left: no error
}

TEST(Sidecars, AFailedWriteKeepsTheGoodSidecar) {
    TempDir dir;
    const TSidecarStore store(dir.path.string());
    TIEImageEffectsList chain;
    chain.Add(peLevels);
    // A RAW photo with a pending change: the throwing writer must leave the flag set, no RAW file
    // and the adjustment file at its earlier size.
    TOpenPhotoState photo{"K", true, true};
    // Written first, so a known good file exists whose size can be compared after the failed save.
    store.SaveAdjustments("K", &chain);
    const auto good = fs::file_size(store.AdjustmentPath("K"));
    EXPECT_THROW(SaveAdjustmentsOfPhoto(store, photo, &chain,
                                        [](TIEStream& s) {
                                            iestream::WriteInt32(s, 1);
                                            throw std::runtime_error("No space left on device");
                                        }),
                 std::runtime_error);
    EXPECT_TRUE(photo.rawSettingsChanged);  // not saved, so still pending
    EXPECT_FALSE(fs::exists(store.RAWPath("K")));
    EXPECT_EQ(fs::file_size(store.AdjustmentPath("K")), good);
    for (const auto& e : fs::directory_iterator(dir.path))  // no temporary file left behind
        EXPECT_EQ(e.path().extension(), ".zadi") << e.path();
    // Runs only where /dev/full exists; a target beneath it cannot be written, and the error must
    // reach the caller.
    if (fs::exists("/dev/full")) {
        // A full disk is reported, not swallowed.
        EXPECT_THROW(IEWriteFileAtomically("/dev/full/x", [](TIEStream& s) { iestream::WriteInt32(s, 1); }),
                     std::runtime_error);
    }
}

TEST(Sidecars, ADamagedSidecarRaisesItsStreamError) {
    TempDir dir;
    const TSidecarStore store(dir.path.string());
    // Eleven bytes the chain reader cannot finish. The message must quote the sidecar path and end
    // with the stream's own error text.
    WriteFile(store.AdjustmentPath("BAD"), std::string("\x07\0\0\0IECHAIN", 11));
    TIEBitmap b = PatternBitmap(2, 2);
    try {
        store.LoadAdjustments("BAD", EffectsChain(b));
        ADD_FAILURE();
    } catch (const EIEException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The adjustment sidecar \"" + store.AdjustmentPath("BAD") + "\" cannot be read: File stream is corrupt");
    }
}

TEST(Sidecars, AFolderHoldsSidecarsWhenAnythingIsNamedLikeOne) {
    struct Case {
        std::vector<std::string> files;
        bool holds;
    };
    // A bare ".zadi" and "A.zadi.tmp" do not count, while a stem with a sidecar extension does,
    // even when it names a folder.
    for (const Case& c : {Case{{}, false}, Case{{"notes.txt", "IMG_1.jpg", ".zadi", "A.zadi.tmp"}, false},
                          Case{{"notes.txt", "0123.zadi"}, true}, Case{{"0123.nder"}, true},
                          Case{{"sub.zadi/"}, true}}) {
        TempDir dir;
        for (const std::string& f : c.files) {
            if (f.back() == '/') fs::create_directories(dir / f);
            else WriteFile(dir / f, "x");
        }
        EXPECT_EQ(TSidecarStore(dir.path.string()).HoldsAnySidecar(), c.holds) << testing::PrintToString(c.files);
    }
    TempDir dir;
    WriteFile(dir / "file", "x");
    // A missing path, or a regular file in place of the folder, gives false rather than an error.
    EXPECT_FALSE(TSidecarStore(dir / "missing").HoldsAnySidecar());
    EXPECT_FALSE(TSidecarStore(dir / "file").HoldsAnySidecar());
}

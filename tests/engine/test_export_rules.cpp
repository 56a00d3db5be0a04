/*
 * Tests the export rules: output paths built from folder, source name and extension, the "keep
 * both" rename, extensions read from format list entries, target sizes in each size mode, the
 * overwrite policy that remembers "to all" answers, and backup of the sidecar folder. Each backup
 * test builds its own tree under the temporary directory with Touch and removes it at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/export/backup.h"
#include "engine/export/naming.h"
#include "engine/export/overwrite.h"

namespace fs = std::filesystem;

// Only the text after the last dot is replaced ("a.b.tif" keeps "a.b"), a trailing slash on the
// folder is not doubled, spaces and letter case in the name stay, and a name without an extension
// gets one appended.
TEST(ExportNaming, OnlyTheLastExtensionIsReplaced) {
    struct Case { const char* folder; const char* source; const char* ext; const char* out; };
    for (const Case& c : {Case{"/out", "/photos/photo.cr2", ".jpg", "/out/photo.jpg"},
                          Case{"/out", "a.b.tif", ".jpg", "/out/a.b.jpg"},
                          Case{"/out/", "/p/IMG 1.JPG", ".png", "/out/IMG 1.png"},
                          Case{"/out", "/p/noext", ".tif", "/out/noext.tif"}})
        EXPECT_EQ(ExportOutputPath(c.folder, c.source, c.ext), c.out) << c.source;
    EXPECT_EQ(ExportOutputPath("", "", ""), "");
}

// KeepBothPath inserts " New" before the extension again and again while the exists callback
// reports the name as taken; a free name comes back unchanged.
TEST(ExportNaming, KeepBothAddsNewUntilTheNameIsFree) {
    std::set<std::string> existing{"/o/a.jpg", "/o/a New.jpg"};
    auto exists = [&](const std::string& p) { return existing.count(p) > 0; };
    EXPECT_EQ(KeepBothPath("/o/a.jpg", ".jpg", exists), "/o/a New New.jpg");
    EXPECT_EQ(KeepBothPath("/o/b.jpg", ".jpg", exists), "/o/b.jpg");
}

// The extension is read from the "(*.ext)" pattern and lower-cased, so "*.DICOM" gives ".dicom";
// an entry without the pattern gives an empty string.
TEST(ExportNaming, FormatEntryExtensions) {
    EXPECT_EQ(FormatEntryExtension("JPG - JPG/JPEG Format(*.jpg)"), ".jpg");
    EXPECT_EQ(FormatEntryExtension("J2K - JPEG2000 Code Stream (*.j2k)"), ".j2k");
    EXPECT_EQ(FormatEntryExtension("DICOM - Medical Image (*.DICOM)"), ".dicom");
    EXPECT_EQ(FormatEntryExtension("no pattern"), "");
}

TEST(ExportNaming, TargetSizes) {
    struct Case { TExportSizeMode mode; int fw, fh, w, h, tw, th; };
    // Percent sizes round halves to even: 50% of 3001 is 1500.5, giving 1500; 75% of 1002 is
    // 751.5, giving 752. Pixels mode takes the box as given whatever the photo's shape, and
    // NoChange keeps the photo's own size.
    for (const Case& c : {Case{TExportSizeMode::Percent, 50, 50, 3001, 2001, 1500, 1000},
                          Case{TExportSizeMode::Percent, 100, 100, 3001, 2001, 3001, 2001},
                          Case{TExportSizeMode::Pixels, 800, 600, 2000, 3000, 800, 600},
                          Case{TExportSizeMode::NoChange, 800, 600, 2000, 3000, 2000, 3000},
                          Case{TExportSizeMode::Percent, 25, 75, 1002, 1002, 250, 752}}) {
        const TExportSize s = ExportTargetSize(c.mode, c.fw, c.fh, c.w, c.h);
        EXPECT_EQ(s.width, c.tw);
        EXPECT_EQ(s.height, c.th);
    }
}

// With the aspect lock each photo fits the box with its own proportions; a photo of
// the box's shape meets it exactly, a smaller one grows to it, nothing leaves it.
TEST(ExportNaming, FitWithinTheBox) {
    struct Case { int fw, fh, w, h, tw, th; };
    for (const Case& c : {Case{1600, 1067, 1067, 1600, 712, 1067},   // portrait in a landscape box (711.56)
                          Case{1600, 1067, 3522, 2348, 1600, 1067},  // 1066.67: as the dialog's lock shows it
                          Case{1600, 1066, 3522, 2348, 1599, 1066},  // the box a little wider than 3:2
                          Case{1600, 1067, 1600, 1067, 1600, 1067},
                          Case{1600, 1067, 4800, 3201, 1600, 1067},  // the box's shape, three times over
                          Case{800, 600, 400, 300, 800, 600},
                          Case{800, 800, 3000, 2000, 800, 533},
                          Case{800, 800, 2000, 3000, 533, 800},
                          Case{3, 3, 4, 2, 3, 2},  // 1.5 rounds to the even 2
                          Case{100, 100, 10000, 10, 100, 1}}) {  // never below one pixel
        // Every expected size is the photo scaled by the smaller of box/width and box/height. For
        // 1600 x 1066 with a 3522 x 2348 photo the height ratio 1066/2348 is smaller, so the width
        // is 3522 × 1066/2348 ≈ 1599.0, giving 1599.
        const TExportSize s = ExportTargetSize(TExportSizeMode::Fit, c.fw, c.fh, c.w, c.h);
        EXPECT_EQ(s.width, c.tw) << c.w << "x" << c.h << " in " << c.fw << "x" << c.fh;
        EXPECT_EQ(s.height, c.th) << c.w << "x" << c.h << " in " << c.fw << "x" << c.fh;
    }
}

// Yes and No apply to one file and ask every time. After NoToAll the next call returns false
// without calling the asker, so asked stays 3. Reset forgets that answer, and YesToAll then writes
// without asking.
TEST(ExportOverwrite, ToAllAnswersAreRememberedForTheRun) {
    int asked = 0;
    TOverwritePolicy p;
    // The returned lambda holds asked by reference and the answer by value, so it still works
    // after answer returns and counts each time it is asked.
    auto answer = [&](TOverwriteAnswer a) {
        return [&asked, a] {
            ++asked;
            return a;
        };
    };
    EXPECT_TRUE(p.ShouldWrite(answer(TOverwriteAnswer::Yes)));
    EXPECT_FALSE(p.ShouldWrite(answer(TOverwriteAnswer::No)));
    EXPECT_FALSE(p.ShouldWrite(answer(TOverwriteAnswer::NoToAll)));
    EXPECT_FALSE(p.ShouldWrite(answer(TOverwriteAnswer::Yes)));  // not asked again
    EXPECT_EQ(asked, 3);
    p.Reset();
    EXPECT_TRUE(p.ShouldWrite(answer(TOverwriteAnswer::YesToAll)));
    EXPECT_TRUE(p.ShouldWrite(answer(TOverwriteAnswer::No)));
    EXPECT_EQ(asked, 4);
}

namespace {
// Parent folders are created first so the stream can open the file.
void Touch(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}
std::string Read(const fs::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

// Targets are refused when they fall on, inside or above the ZOV folder, even when the paths
// differ only in letter case or in a trailing slash.
TEST(Backup, RefusesTargetsInsideTheSidecarFolder) {
    const fs::path root = fs::temp_directory_path() / "brisca-backup-check";
    fs::create_directories(root / "Docs/Brisca/ZOV/sub");
    const std::string zov = (root / "Docs/Brisca/ZOV").string();
    EXPECT_TRUE(IsInsideSidecarFolder(zov, BackupTarget((root / "Docs/Brisca").string())));  // its parent
    EXPECT_TRUE(IsInsideSidecarFolder(zov, BackupTarget((root / "Docs/Brisca/ZOV/sub").string())));
    EXPECT_TRUE(IsInsideSidecarFolder(zov, BackupTarget((root / "docs/BRISCA").string())));  // letter case
    EXPECT_TRUE(IsInsideSidecarFolder(zov + "/", BackupTarget((root / "Docs/Brisca/").string())));
    EXPECT_FALSE(IsInsideSidecarFolder(zov, BackupTarget((root / "Backup").string())));
    // ZOV2 shares ZOV's text as a prefix but is a sibling folder, so paths must be compared by
    // component.
    EXPECT_FALSE(IsInsideSidecarFolder(zov, (root / "Docs/Brisca/ZOV2").string()));
    fs::remove_all(root);
}

TEST(Backup, CopiesTheTreeAndReplacesAnOlderBackup) {
    const fs::path root = fs::temp_directory_path() / "brisca-backup-copy";
    fs::remove_all(root);
    const fs::path zov = root / "Docs/Brisca/ZOV";
    Touch(zov / "AAA.zadi", "chain");
    Touch(zov / "AAA.nder", "raw");
    Touch(zov / "sub/deep/B.zadi", "deep");
    const std::string target = BackupTarget((root / "Backup").string());
    Touch(fs::path(target) / "gone.zadi", "an older backup");
    // Files and subfolders are copied at any depth, and gone.zadi disappears, so an older backup
    // is replaced rather than merged into.
    BackupSidecarFolder(zov.string(), target);
    EXPECT_EQ(Read(fs::path(target) / "AAA.zadi"), "chain");
    EXPECT_EQ(Read(fs::path(target) / "AAA.nder"), "raw");
    EXPECT_EQ(Read(fs::path(target) / "sub/deep/B.zadi"), "deep");
    EXPECT_FALSE(fs::exists(fs::path(target) / "gone.zadi"));
    size_t entries = 0;
    for (auto it = fs::recursive_directory_iterator(root / "Backup"); it != fs::recursive_directory_iterator(); ++it)
        ++entries;
    EXPECT_EQ(entries, 6u);  // ZOV, 2 files, sub, deep, B.zadi: nothing left over

    // An empty (even missing) sidecar folder gives an empty backup.
    fs::remove_all(zov);
    // A missing sidecar folder is created again, and the backup ends up empty.
    BackupSidecarFolder(zov.string(), target);
    EXPECT_TRUE(fs::exists(zov));
    EXPECT_TRUE(fs::is_empty(target));
    fs::remove_all(root);
}

TEST(Backup, AFailedCopyLeavesTheOlderBackupInPlace) {
    // Permission bits do not stop root from reading, so the failure below could not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads unreadable files";
    const fs::path root = fs::temp_directory_path() / "brisca-backup-fail";
    fs::remove_all(root);
    const fs::path zov = root / "ZOV";
    Touch(zov / "A.zadi", "new");
    Touch(zov / "locked.zadi", "x");
    fs::permissions(zov / "locked.zadi", fs::perms::none);
    const std::string target = BackupTarget((root / "Backup").string());
    Touch(fs::path(target) / "A.zadi", "old");
    // The unreadable file makes the copy throw. A.zadi must still read "old", so the older backup
    // may only be replaced once the new copy has succeeded.
    EXPECT_THROW(BackupSidecarFolder(zov.string(), target), std::runtime_error);
    EXPECT_EQ(Read(fs::path(target) / "A.zadi"), "old");
    fs::permissions(zov / "locked.zadi", fs::perms::owner_all);
    fs::remove_all(root);
}

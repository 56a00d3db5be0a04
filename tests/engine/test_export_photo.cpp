/*
 * Tests single-photo export and batch export from the planning of output names to the files left
 * on disk. Each test makes its own temporary folder through ExportDir and writes source images
 * with SavePattern or raw bytes. It then drives TExportPlanner, WriteExportPhoto or RunExportBatch
 * and reads the outputs back with Bytes or LoadBack. Adjustment and RAW sidecars are looked up by
 * the MD5 hash of the photo's bytes through TSidecarStore, so a copied or renamed file finds the
 * same sidecar. The batch tests run once with one worker and once with several, and require both
 * runs to leave the same files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <mutex>

#include "engine/effects/effectslist.h"
#include "engine/export/exportbatch.h"
#include "engine/export/exportphoto.h"
#include "engine/imageio/imageio.h"
#include "engine/photo/photokey.h"
#include "engine/photo/sidecarstore.h"
#include "engine/processing/resample_filters.h"
#include "view_double.h"

namespace fs = std::filesystem;

namespace {

// The test data folder comes from a compile-time definition.
const std::string kData = BRISCA_TEST_DATA;
// The RAW test is skipped when this file is absent.
const std::string kCR2 = "/usr/share/doc/rawtran/IMG_5952.CR2";

// A fresh temporary folder per instance, named from the process id and a counter, so tests running
// in separate processes, and several instances within one test, never share files. Its sidecar
// subfolder ZOV and output subfolder out exist before any test writes, and everything is removed
// on destruction.
struct ExportDir {
    // n is incremented before use, so every instance in the process gets a different suffix; the
    // loop in ToAllAnswersHoldForTheLaterPhotos relies on this for a clean folder per answer.
    ExportDir() : path(fs::temp_directory_path() / ("brisca-export-" + std::to_string(::getpid()) + "-" + std::to_string(++n))) {
        fs::create_directories(path / "ZOV");
        fs::create_directories(path / "out");
    }
    ~ExportDir() { fs::remove_all(path); }
    // Joins a relative name, which may hold subfolders such as "out/c.jpg", onto the folder and
    // returns a string, which is the form the export calls take.
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    // Outputs go to out and sidecars to ZOV, with every other option left at the TExportOptions
    // defaults.
    TExportOptions Options(const std::string& extension = ".png") const {
        TExportOptions o;
        o.outputFolder = *this / "out";
        o.outputExtension = extension;
        o.sidecarFolder = *this / "ZOV";
        return o;
    }
    fs::path path;
    // Shared by all instances in the process.
    static inline int n = 0;
};

std::string Bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// One byte is enough for the planner to see the name as taken.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Writes PatternBitmap at the given size with default save parameters; later tests check the
// read-back width and height against w and h.
void SavePattern(const std::string& path, int w, int h) { IESaveToFile(path, PatternBitmap(w, h), TIOParams()); }

// Saves an adjustment sidecar for the photo: a warmer temperature, which changes every pixel.
void SaveWarmerSidecar(const std::string& sidecarFolder, const std::string& photo) {
    TIEImageEffectsList chain;
    TIEImageEffect& e = chain.Items(chain.Add(peTempTintSat));
    e.TempTintSat_Temp = 40;
    // The key is the hash of the photo's current bytes, so the photo must already be written, and
    // only files with identical bytes share this sidecar.
    TSidecarStore(sidecarFolder).SaveAdjustments(GetFileMD5Hash(photo), &chain);
}

// Fills params with what the reader finds in the file, such as EXIF and IPTC, which the metadata
// test compares.
TIEBitmap LoadBack(const std::string& path, TIOParams& params) {
    TIEBitmap b;
    IELoadFromFile(path, b, params);
    return b;
}

}  // namespace

TEST(ExportPlan, NamesAreSettledInTheOrderOfTheRun) {
    ExportDir dir;
    TExportOptions o = dir.Options(".jpg");
    // With keepBoth set, a taken name gets " New" before the extension, repeated until the name is
    // free. Names planned earlier in the run count as taken, as well as files already on disk.
    o.keepBoth = true;
    Touch(dir / "out/c.jpg");
    Touch(dir / "out/c New.jpg");
    // keepBoth must settle every conflict without the overwrite callback; any call fails the test.
    TExportPlanner planner(o, [](const std::string&) -> TOverwriteAnswer {
        ADD_FAILURE() << "keep both never asks";
        return TOverwriteAnswer::No;
    });
    // a.jpg and a.png both end in a.jpg: the second keeps both although nothing is written yet.
    struct Case { const char* source; const char* output; };
    // Order matters because the planner remembers each name it hands out. a.png finds a.jpg
    // planned, so it gets "a New.jpg". a.JPG then takes "a New New.jpg", because the output
    // extension replaces the source's whatever its case. c.tif finds both c.jpg and "c New.jpg" on
    // disk. Only the last extension of x.b.tif is replaced.
    for (const Case& c : {Case{"/p/a.jpg", "out/a.jpg"}, Case{"/p/a.png", "out/a New.jpg"},
                          Case{"/q/a.JPG", "out/a New New.jpg"}, Case{"/p/c.tif", "out/c New New.jpg"},
                          Case{"/p/photo.cr2", "out/photo.jpg"}, Case{"/p/x.b.tif", "out/x.b.jpg"}}) {
        const TExportPlan plan = planner.Plan(c.source);
        EXPECT_EQ(plan.outputPath, dir / c.output) << c.source;
        EXPECT_TRUE(plan.write);
    }
}

TEST(ExportPlan, ToAllAnswersHoldForTheLaterPhotos) {
    for (const TOverwriteAnswer answer : {TOverwriteAnswer::NoToAll, TOverwriteAnswer::YesToAll}) {
        ExportDir dir;
        // Outputs 1, 2 and 4 already exist; 3 has none.
        for (const char* f : {"out/1.png", "out/2.png", "out/4.png"}) Touch(dir / f);
        std::vector<std::string> asked;
        // Records each name the planner asks about and gives the same to-all answer every time.
        TExportPlanner planner(dir.Options(), [&](const std::string& name) {
            asked.push_back(name);
            return answer;
        });
        std::vector<bool> writes;
        for (const char* f : {"/p/1.jpg", "/p/2.jpg", "/p/3.jpg", "/p/4.jpg"}) writes.push_back(planner.Plan(f).write);
        EXPECT_EQ(asked, std::vector<std::string>{"1.png"});  // the bare file name, once
        const bool yes = answer == TOverwriteAnswer::YesToAll;
        // Trace: 1 conflicts and asks. 2 and 4 conflict but reuse the held answer without asking.
        // 3 has no conflict and is written whatever the answer.
        EXPECT_EQ(writes, (std::vector<bool>{yes, yes, true, yes}));  // 3 has no conflict
    }
}

TEST(ExportPhoto, CopiedAndRenamedPhotosAreExportedWithTheirSidecars) {
    ExportDir dir;
    TExportOptions o = dir.Options();
    SavePattern(dir / "IMG_1.png", 40, 30);
    // The sidecar is saved before the copy, so the copy's identical bytes hash to the same key and
    // renamed.png is exported with the same adjustment.
    SaveWarmerSidecar(o.sidecarFolder, dir / "IMG_1.png");
    fs::create_directories(dir / "copy");
    fs::copy_file(dir / "IMG_1.png", dir / "copy/renamed.png");

    for (const char* f : {"IMG_1.png", "copy/renamed.png"}) {
        // Each output takes the source's file name inside out.
        const TExportResult r = WriteExportPhoto(o, TIOParams(), dir / f, dir / ("out/" + fs::path(f).filename().string()));
        ASSERT_EQ(r.status, TExportStatus::Written) << r.message;
    }
    // Identical bytes mean both files went through the same warm adjustment.
    EXPECT_EQ(Bytes(dir / "out/IMG_1.png"), Bytes(dir / "out/renamed.png"));
    // Without its sidecar the photo comes out as it went in.
    o.sidecarFolder = dir / "empty";
    ASSERT_EQ(WriteExportPhoto(o, TIOParams(), dir / "IMG_1.png", dir / "out/plain.png").status, TExportStatus::Written);
    // With no adjustment and default save parameters, the PNG written back is byte for byte the
    // source file.
    EXPECT_EQ(Bytes(dir / "out/plain.png"), Bytes(dir / "IMG_1.png"));
    // This confirms that the sidecar used above changed the output.
    EXPECT_NE(Bytes(dir / "out/plain.png"), Bytes(dir / "out/IMG_1.png"));
}

TEST(ExportPhoto, ResizesToExactlyTheTarget) {
    ExportDir dir;
    SavePattern(dir / "wide.bmp", 3001, 2001);
    SavePattern(dir / "portrait.bmp", 30, 50);
    struct Case { const char* source; TExportSizeMode mode; int fw, fh, w, h; };
    // Trace: 3001 x 2001 at 50% gives 1500.5 x 1000.5, written as 1500 x 1000. Pixels forces 80 x
    // 60 on the 30 x 50 portrait although its aspect differs. 100% keeps 30 x 50, and NoChange
    // ignores the 80 x 60 it is given.
    for (const Case& c : {Case{"wide.bmp", TExportSizeMode::Percent, 50, 50, 1500, 1000},
                          Case{"portrait.bmp", TExportSizeMode::Pixels, 80, 60, 80, 60},
                          Case{"portrait.bmp", TExportSizeMode::Percent, 100, 100, 30, 50},
                          Case{"portrait.bmp", TExportSizeMode::NoChange, 80, 60, 30, 50}}) {
        TExportOptions o = dir.Options(".bmp");
        o.sizeMode = c.mode;
        o.sizeWidth = c.fw;
        o.sizeHeight = c.fh;
        // Every case writes the same path; WriteExportPhoto is called directly, without a planner,
        // so nothing asks before overwriting.
        const TExportResult r = WriteExportPhoto(o, TIOParams(), dir / c.source, dir / "out/sized.bmp");
        ASSERT_EQ(r.status, TExportStatus::Written) << r.message;
        TIOParams p;
        const TIEBitmap b = LoadBack(r.outputPath, p);
        EXPECT_EQ(b.Width(), c.w) << c.source << " " << c.fw;
        EXPECT_EQ(b.Height(), c.h) << c.source << " " << c.fh;
    }
}

// A photo without adjustments that shrinks to half or less decodes reduced: its pixels
// differ a little from those of a full decode, never its size. With an adjustment
// sidecar, even one that changes nothing, the photo develops at full size.
TEST(ExportPhoto, OnlyAPhotoWithoutAdjustmentsShrinksOnLoad) {
    ExportDir dir;
    TIOParams quality;
    quality.JPEG_Quality = 95;
    IESaveToFile(dir / "big.jpg", PatternBitmap(400, 300), quality);
    quality.JPEG_Quality = 94;  // another photo key
    // Without a different quality the two files would have the same bytes and so the same hash
    // key, and the sidecar below would apply to big.jpg as well.
    IESaveToFile(dir / "adjusted.jpg", PatternBitmap(400, 300), quality);
    TIEImageEffectsList nothing;
    // The only effect is disabled, so the chain changes no pixel, yet its presence alone must
    // force a full-size development.
    nothing.Items(nothing.Add(peTempTintSat)).Enabled = false;
    nothing.SaveToFile(TSidecarStore(dir / "ZOV").AdjustmentPath(GetFileMD5Hash(dir / "adjusted.jpg")));

    TIOParams p;
    // The references are a full decode followed by the high-quality bicubic resize to 100 x 75.
    TIEBitmap full = LoadBack(dir / "big.jpg", p), fullAdjusted = LoadBack(dir / "adjusted.jpg", p);
    IEResizeTo(full, 100, 75, kHighQualityBicubic);
    IEResizeTo(fullAdjusted, 100, 75, kHighQualityBicubic);
    TExportOptions o = dir.Options(".bmp");
    o.sizeMode = TExportSizeMode::Pixels;
    o.sizeWidth = 100;
    o.sizeHeight = 75;
    for (const char* name : {"big", "adjusted"}) {
        const TExportResult r = WriteExportPhoto(o, TIOParams(), dir / (std::string(name) + ".jpg"),
                                                 dir / (std::string("out/") + name + ".bmp"));
        ASSERT_EQ(r.status, TExportStatus::Written) << r.message;
    }
    const TIEBitmap shrunk = LoadBack(dir / "out/big.bmp", p), developed = LoadBack(dir / "out/adjusted.bmp", p);
    EXPECT_EQ(shrunk.Width(), 100);
    EXPECT_EQ(shrunk.Height(), 75);
    // big.jpg took the reduced decode, so its pixels differ from the reference while its size
    // matches.
    EXPECT_FALSE(shrunk.SameImage(full));
    // An exact match shows that the adjusted photo went through a full decode and the same resize
    // as the reference.
    EXPECT_TRUE(developed.SameImage(fullAdjusted));
}

// The output record gives the format options only; the photo keeps its own metadata,
// and its pixels are turned upright with orientation 1 written.
TEST(ExportPhoto, OutputIsUprightWithTheOutputOptionsAndThePhotosMetadata) {
    ExportDir dir;
    TIOParams source;
    LoadBack(kData + "/exif_iptc.jpg", source);
    // EXIF orientation 6 means the stored pixels are turned a quarter turn from upright.
    ASSERT_EQ(source.EXIF.Orientation, 6);
    ASSERT_FALSE(source.IPTC.empty());

    TExportOptions o = dir.Options(".jpg");
    o.outputParams.JPEG_Quality = 40;
    o.outputParams.EXIF.Make = "Not this camera";  // what a whole-record copy would write
    // A whole-record copy of the output parameters would drop the photo's IPTC here.
    o.outputParams.IPTC.clear();
    const TExportResult r = WriteExportPhoto(o, TIOParams(), kData + "/exif_iptc.jpg", dir / "out/exif.jpg");
    ASSERT_EQ(r.status, TExportStatus::Written) << r.message;
    TIOParams out;
    const TIEBitmap b = LoadBack(r.outputPath, out);
    // The stored 64 x 48 image comes out 48 x 64 once turned upright.
    EXPECT_EQ(b.Width(), 48);
    EXPECT_EQ(b.Height(), 64);
    EXPECT_EQ(out.EXIF.Orientation, 1);
    EXPECT_EQ(out.EXIF.Make, source.EXIF.Make);
    EXPECT_EQ(out.IPTC, source.IPTC);
    // The quality is estimated from the written file, hence the tolerance of 2.
    EXPECT_NEAR(out.JPEG_EstimatedQuality, 40, 2);
}

TEST(ExportPhoto, AFailedPhotoIsReportedAndNothingIsWritten) {
    ExportDir dir;
    const TExportOptions o = dir.Options();
    SavePattern(dir / "damaged.png", 8, 8);
    // The sidecar gets a few bytes that the chain loader rejects, as the expected message below
    // shows.
    std::ofstream(TSidecarStore(o.sidecarFolder).AdjustmentPath(GetFileMD5Hash(dir / "damaged.png")), std::ios::binary)
        << std::string("\x07\0\0\0IECHAIN", 11);
    std::ofstream(dir / "notanimage.jpg") << "not an image";
    struct Case { std::string source, output, message; };
    // The path is worked out again so the expected message can quote it.
    const std::string sidecar = TSidecarStore(o.sidecarFolder).AdjustmentPath(GetFileMD5Hash(dir / "damaged.png"));
    for (const Case& c :
         {Case{dir / "damaged.png", dir / "out/damaged.png",
               "The adjustment sidecar \"" + sidecar + "\" cannot be read: File stream is corrupt"},
          Case{dir / "missing.png", dir / "out/missing.png", kImageNotLoaded + std::string(" The file does not exist.")},
          Case{dir / "notanimage.jpg", dir / "out/notanimage.png",
               kImageNotLoaded + std::string(" It is not an image format Brisca reads.")}}) {
        const TExportResult r = WriteExportPhoto(o, TIOParams(), c.source, c.output);
        EXPECT_EQ(r.status, TExportStatus::Failed) << c.source;
        EXPECT_EQ(r.message, c.message);
        // On failure no output file may be left, even a partial one.
        EXPECT_FALSE(fs::exists(c.output));
    }
    // Without any sidecar in the folder the photo's key is never worked out; the
    // failures read the same.
    TExportOptions bare = o;
    bare.sidecarFolder = dir / "no sidecars";
    for (const char* name : {"missing.png", "notanimage.jpg"}) {
        // o's sidecar folder holds a sidecar, so the key would be computed there; for missing.png
        // there are no bytes to hash. Both runs must give the same message.
        const TExportResult withKey = WriteExportPhoto(o, TIOParams(), dir / name, dir / "out/x.png");
        const TExportResult r = WriteExportPhoto(bare, TIOParams(), dir / name, dir / "out/x.png");
        EXPECT_EQ(r.status, TExportStatus::Failed);
        EXPECT_EQ(r.message, withKey.message);
    }
    // An output folder that is not there: the write fails with a reason.
    SavePattern(dir / "good.png", 8, 8);
    // The folder nowhere is never created, so only the save can fail; the test checks just that a
    // reason is given.
    const TExportResult r = WriteExportPhoto(o, TIOParams(), dir / "good.png", dir / "nowhere/good.png");
    EXPECT_EQ(r.status, TExportStatus::Failed);
    EXPECT_FALSE(r.message.empty());
}

TEST(ExportPhoto, AnOutputTooLargeForTheFormatIsRefusedFromTheHeader) {
    ExportDir dir;
    // A PNG header of 65535 x 1 whose pixel data is nonsense: refused for its size,
    // so before any pixel was decoded.
    const std::string wide = dir / "wide.png";
    {
        std::ofstream f(wide, std::ios::binary);
        f << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xff\xff\0\0\0\x01\x08\x02\0\0\0", 29)
          << std::string("\0\0\0\0\0\0\0\x04IDATjunk", 16);
    }
    SavePattern(dir / "small.png", 8, 8);
    struct Case { std::string source, extension; TExportSizeMode mode; int w, h; std::string message; };
    // Trace: NoChange and 100% keep the header's 65535 wide, above the 65500 limit. Pixels asks
    // 70000 x 10 of an 8 x 8 photo, so the requested size alone is refused.
    for (const Case& c : {Case{wide, ".jpg", TExportSizeMode::NoChange, 0, 0, "65535 x 1 pixels"},
                          Case{wide, ".jpg", TExportSizeMode::Percent, 100, 100, "65535 x 1 pixels"},
                          Case{dir / "small.png", ".jpg", TExportSizeMode::Pixels, 70000, 10, "70000 x 10 pixels"}}) {
        TExportOptions o = dir.Options(c.extension);
        o.sizeMode = c.mode;
        o.sizeWidth = c.w;
        o.sizeHeight = c.h;
        const TExportResult r = WriteExportPhoto(o, TIOParams(), c.source, dir / ("out/x" + c.extension));
        EXPECT_EQ(r.status, TExportStatus::Failed);
        // The message gives the output size and the JPEG limit.
        EXPECT_EQ(r.message, "The image is " + c.message + "; a JPEG file holds at most 65500 pixels a side");
        EXPECT_FALSE(fs::exists(dir / ("out/x" + c.extension)));
    }
    // Halved, it fits; and a PNG output has no such limit, so the damaged data decides.
    TExportOptions half = dir.Options(".jpg");
    half.sizeMode = TExportSizeMode::Percent;
    half.sizeWidth = half.sizeHeight = 50;
    // Halved, the width is about 32768, under the limit, so any failure comes from the junk pixel
    // data and must not mention 65500.
    EXPECT_EQ(WriteExportPhoto(half, TIOParams(), wide, dir / "out/y.jpg").message.find("65500"), std::string::npos);
    // A PNG output has no size limit, so the limit must not be named here either.
    EXPECT_EQ(WriteExportPhoto(dir.Options(".png"), TIOParams(), wide, dir / "out/y.png").message.find("65500"),
              std::string::npos);
}

TEST(ExportPhoto, ARawPhotoIsDevelopedWithItsRawSidecar) {
    if (!fs::exists(kCR2)) GTEST_SKIP() << "no CR2";
    ExportDir dir;
    TIOParams base;
    base.SetDefaultRAWParameters();
    base.RAW_HalfSize = true;
    TExportOptions o = dir.Options(".bmp");
    // With no RAW sidecar, the caller's base parameters decode the photo.
    ASSERT_EQ(WriteExportPhoto(o, base, kCR2, dir / "out/default.bmp").status, TExportStatus::Written);
    TIOParams brighter = base;
    brighter.RAW_Bright = 2.0;
    // The RAW sidecar is a saved TIOParams record at RAWPath under the photo's hash; its brighter
    // setting must take effect over base.
    brighter.SaveToFile(TSidecarStore(o.sidecarFolder).RAWPath(GetFileMD5Hash(kCR2)));
    ASSERT_EQ(WriteExportPhoto(o, base, kCR2, dir / "out/sidecar.bmp").status, TExportStatus::Written);

    TIOParams p;
    const TIEBitmap a = LoadBack(dir / "out/default.bmp", p), b = LoadBack(dir / "out/sidecar.bmp", p);
    ASSERT_EQ(a.Width(), b.Width());
    long long sumA = 0, sumB = 0;
    // Samples the green channel of every 16th pixel in each direction and requires the sidecar run
    // to be more than 25% brighter. With integer division, for example, sumA 1000 needs sumB above
    // 1250.
    for (int y = 0; y < a.Height(); y += 16)
        for (int x = 0; x < a.Width(); x += 16) {
            sumA += a.Pixel24(x, y).g;
            sumB += b.Pixel24(x, y).g;
        }
    EXPECT_GT(sumB, sumA + sumA / 4);
}

// Two workers write the same files as one; a photo that writes over an earlier photo's
// output waits for it, so the later photo's pixels are what remains.
TEST(ExportBatch, ParallelRunWritesTheFilesOfASequentialOne) {
    ExportDir dir;
    const std::vector<std::string> names = {"a.png", "b.png", "c.png", "d.png", "e.png"};
    for (size_t i = 0; i < names.size(); ++i) {
        SavePattern(dir / names[i], 60 + int(i) * 7, 40 + int(i) * 3);
        // a, c and e get warm sidecars; the others are plain, so the outputs differ in content as
        // well as size.
        if (i % 2 == 0) SaveWarmerSidecar(dir / "ZOV", dir / names[i]);
    }
    for (const int workers : {1, 2}) {
        const std::string out = dir / ("out" + std::to_string(workers));
        fs::create_directories(out);
        TExportOptions o = dir.Options(".bmp");
        o.outputFolder = out;
        o.sizeMode = TExportSizeMode::Percent;
        o.sizeWidth = o.sizeHeight = 75;
        std::vector<TExportPlan> plans;
        // Plans are built by hand with write set, so no planner is involved.
        for (const std::string& n : names) plans.push_back({dir / n, out + "/" + fs::path(n).stem().string() + ".bmp", true});
        // This later plan writes e.png over a.png's output, so a.bmp must end equal to e.bmp.
        plans.push_back({dir / "e.png", out + "/a.bmp", true});  // over a.png's output
        // A plan with write false is reported Skipped and writes nothing.
        plans.push_back({dir / "b.png", out + "/skipped.bmp", false});
        std::vector<int> reported(plans.size(), 0);
        // Each plan index must be reported exactly once.
        RunExportBatch(plans, o, TIOParams(), {workers, 1}, [&](size_t k, const TExportResult& r) {
            ++reported[k];
            EXPECT_EQ(r.status, k + 1 == plans.size() ? TExportStatus::Skipped : TExportStatus::Written) << r.message;
        });
        EXPECT_EQ(reported, std::vector<int>(plans.size(), 1));
        EXPECT_EQ(Bytes(out + "/a.bmp"), Bytes(out + "/e.bmp"));
        EXPECT_FALSE(fs::exists(out + "/skipped.bmp"));
    }
    // The one-worker and two-worker runs must leave byte-identical files.
    for (const char* f : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"})
        EXPECT_EQ(Bytes(dir / ("out1/" + std::string(f))), Bytes(dir / ("out2/" + std::string(f)))) << f;
}

// A cancellation starts no further photo; the photos already started are finished and
// reported, and a photo waiting for one that now never runs does not hang the run.
TEST(ExportBatch, CancelledRunStartsNoFurtherPhoto) {
    ExportDir dir;
    const std::vector<std::string> names = {"a.png", "b.png", "c.png", "d.png"};
    for (size_t i = 0; i < names.size(); ++i) SavePattern(dir / names[i], 40 + int(i), 30);
    for (const int workers : {1, 2}) {
        const std::string out = dir / ("cancel" + std::to_string(workers));
        fs::create_directories(out);
        TExportOptions o = dir.Options(".bmp");
        o.outputFolder = out;
        std::vector<TExportPlan> plans;
        for (const std::string& n : names) plans.push_back({dir / n, out + "/" + fs::path(n).stem().string() + ".bmp", true});
        plans.push_back({dir / "a.png", out + "/b.bmp", true});  // waits for b.png's photo
        std::atomic<int> reported{0};
        std::vector<int> done(plans.size(), 0);
        TExportBatchSettings settings{workers, 1};
        // Polled before each photo starts; it turns true as soon as any photo has been reported.
        settings.cancelled = [&] { return reported.load() > 0; };
        RunExportBatch(plans, o, TIOParams(), settings, [&](size_t k, const TExportResult& r) {
            EXPECT_EQ(r.status, TExportStatus::Written) << r.message;
            ++done[k];
            ++reported;
        });
        // The first photo done cancels the run. One worker finishes a.png and stops; with
        // two, a.png and b.png start together and either may finish first, after which
        // the other worker, if it has not yet begun, starts nothing.
        EXPECT_GE(done[0] + done[1], 1);
        if (workers == 1) {
            EXPECT_EQ(done[0], 1);
        }
        // c, d and the extra plan never run.
        EXPECT_EQ(done[2] + done[3] + done[4], 0);
        // At most one photo per worker is started before the cancel is seen.
        EXPECT_LE(reported.load(), workers);
        for (size_t k = 0; k < names.size(); ++k)
            EXPECT_EQ(fs::exists(plans[k].outputPath), done[k] == 1) << plans[k].outputPath;
    }
}

// A photo that fails leaves its output name to the photos after it, whatever the
// number of workers: a.jpg cannot be decoded, so a.tif is written as a.jpg, and the
// files are those of a run that goes one photo after the other.
TEST(ExportBatch, AFailedPhotoLeavesItsNameToTheNextOne) {
    ExportDir dir;
    std::ofstream(dir / "a.jpg") << "not a JPEG";
    SavePattern(dir / "a.tif", 30, 20);
    SavePattern(dir / "b.png", 20, 30);
    SavePattern(dir / "b.bmp", 24, 24);
    const std::vector<std::string> sources = {dir / "a.jpg", dir / "a.tif", dir / "b.png", dir / "b.bmp"};
    for (const bool keepBoth : {false, true}) {
        std::map<int, std::set<std::string>> listings;
        for (const int workers : {1, 3}) {
            const std::string out = dir / ("out-" + std::to_string(keepBoth) + std::to_string(workers));
            TExportOptions o = dir.Options(".png");
            o.outputFolder = out;
            o.keepBoth = keepBoth;
            fs::create_directories(out);
            // Conflicts are answered No, so without keepBoth b.bmp, which also maps to b.png, is
            // skipped.
            TExportPlanner planner(o, [](const std::string&) { return TOverwriteAnswer::No; });
            std::vector<TExportResult> results(sources.size());
            // This form takes sources and the planner, so names are settled during the run. A
            // photo's failure must be known before the next photo with the same stem is named.
            RunExportBatch(sources, planner, TIOParams(), {workers, 1},
                           [&](size_t k, const TExportResult& r) { results[k] = r; });
            EXPECT_EQ(results[0].status, TExportStatus::Failed);
            EXPECT_EQ(results[1].status, TExportStatus::Written) << results[1].message;
            // a.jpg failed, so a.tif inherits a.png.
            EXPECT_EQ(results[1].outputPath, out + "/a.png");
            EXPECT_EQ(results[3].status, keepBoth ? TExportStatus::Written : TExportStatus::Skipped);
            EXPECT_EQ(results[3].outputPath, out + (keepBoth ? "/b New.png" : "/b.png"));
            // Each entry pairs a file name with its bytes, so the comparison covers both names and
            // content.
            for (const auto& e : fs::directory_iterator(out))
                listings[workers].insert(e.path().filename().string() + ":" + Bytes(e.path()));
            TIOParams p;
            // Width 30 confirms that a.png holds a.tif's pixels.
            EXPECT_EQ(LoadBack(out + "/a.png", p).Width(), 30);
        }
        EXPECT_EQ(listings[1], listings[3]);
    }
}

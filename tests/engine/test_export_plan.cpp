/*
 * Tests the text form of an export plan and how plans are made and split. FormatExportPlan and
 * ParseExportPlan must round-trip any path, key or reason, whatever bytes it holds, and damaged
 * text must be refused with an EIEException naming the line. InExportPart must put each photo in
 * exactly one part and keep a group's photos in the same part. MakeExportPlan must give photos
 * that touch one output file a shared group, flag overwrites and record failures with a reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/base/ieexception.h"
#include "engine/export/exportplanfile.h"
#include "engine/export/exportplanning.h"

namespace fs = std::filesystem;

namespace {

// Fields hold tabs, newlines, carriage returns, backslashes, control bytes, a byte above 0x7f and
// an embedded NUL, to exercise the escaping of every field.
TExportPlanFile Sample() {
    TExportPlanFile plan;
    plan.options.outputFolder = "/out/tab\there";
    plan.options.outputExtension = ".png";
    plan.options.sizeMode = TExportSizeMode::Percent;
    plan.options.sizeWidth = 50;
    plan.options.sizeHeight = 25;
    plan.options.keepBoth = true;
    plan.options.sidecarFolder = "/zov\\back";
    plan.overwriteAppeared = true;
    // The NUL is appended separately because a string literal would end at it.
    const std::string odd = std::string("/p/line\nfeed\r\x01\x7f \xff\xfe\\t-") + '\0' + "z.jpg";
    // The fourth photo is in group 0 with the first and writes the first's output name with "
    // New", marked as replacing.
    plan.photos = {
        {TPlannedAction::Write, 0, odd, "/out/line\nfeed.png", false, "0123456789ABCDEF0123456789ABCDEF", ""},
        {TPlannedAction::Skip, 1, "/p/b.jpg", "/out/b.png", false, "", ""},
        {TPlannedAction::Fail, 2, "/p/c.jpg", "", false, "", "This image could not be loaded.\tWhy:\nnot an image"},
        {TPlannedAction::Write, 0, "-", "/out/line\nfeed New.png", true, "", ""},
    };
    return plan;
}

}  // namespace

TEST(ExportPlanFile, AnyPathAndReasonSurvivesTheRoundTrip) {
    const TExportPlanFile plan = Sample();
    const std::string text = FormatExportPlan(plan);
    // One record a line: nothing of a field breaks the line structure.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10 + 4);
    const TExportPlanFile back = ParseExportPlan(text);
    // Formatting what was parsed must give the same text, so the format has one spelling per plan.
    EXPECT_EQ(FormatExportPlan(back), text);
    EXPECT_EQ(back.options.outputFolder, plan.options.outputFolder);
    EXPECT_EQ(back.options.sidecarFolder, plan.options.sidecarFolder);
    EXPECT_EQ(back.options.sizeMode, TExportSizeMode::Percent);
    EXPECT_TRUE(back.options.keepBoth);
    EXPECT_TRUE(back.overwriteAppeared);
    ASSERT_EQ(back.photos.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(back.photos[k].source, plan.photos[k].source);
        EXPECT_EQ(back.photos[k].output, plan.photos[k].output);
        EXPECT_EQ(back.photos[k].reason, plan.photos[k].reason);
        EXPECT_EQ(back.photos[k].key, plan.photos[k].key);
        EXPECT_EQ(back.photos[k].replaces, plan.photos[k].replaces);
        EXPECT_EQ(back.photos[k].group, plan.photos[k].group);
    }
    // Every size mode, with its sizes, comes back as it was planned.
    for (const TExportSizeMode mode :
         {TExportSizeMode::NoChange, TExportSizeMode::Pixels, TExportSizeMode::Percent, TExportSizeMode::Fit}) {
        TExportPlanFile sized = Sample();
        sized.options.sizeMode = mode;
        const TExportPlanFile read = ParseExportPlan(FormatExportPlan(sized));
        EXPECT_EQ(read.options.sizeMode, mode);
        // Sizes are checked only for modes that use them.
        if (mode != TExportSizeMode::NoChange) {
            EXPECT_EQ(read.options.sizeWidth, 50);
        }
    }
}

TEST(ExportPlanFile, ADamagedPlanIsRefusedNamingTheLine) {
    const std::string good = FormatExportPlan(Sample());
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        // Only the first occurrence is replaced.
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case { std::string text; const char* says; };
    for (const Case& c : {Case{"", "not a Brisca export plan"},
                          Case{replaced("plan\t1", "plan\t2"), "line 1: the plan has version 2"},
                          Case{good.substr(0, good.size() - 1), "line 14: the line has no line break"},
                          Case{good.substr(0, good.rfind("write")), "line 12: the plan ends after 3 of 4 photos"},
                          Case{good + "x\n", "line 15: there is more after \"end\""},
                          Case{replaced("photos\t4", "photos\t5"), "expected a photo"},
                          Case{replaced("skip\t1", "skip\t3"), "line 11: the group 3 is not an earlier line"},
                          Case{replaced("\\n", "\\q"), "unknown escape \\q"},
                          Case{replaced("keep-both\tyes", "keep-both\tmaybe"), "line 5: \"maybe\" is neither"}}) {
        // Each case must throw an EIEException whose text contains the expected words.
        try {
            ParseExportPlan(c.text);
            ADD_FAILURE() << "accepted: " << c.says;
        } catch (const EIEException& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(ExportPlanFile, PartsCoverEveryLineOnce) {
    TExportPlanFile plan = Sample();
    for (size_t parts = 1; parts <= 4; ++parts)
        for (const TPlannedPhoto& p : plan.photos) {
            int in = 0;
            // Each photo must fall in exactly one of the parts for every count from 1 to 4.
            for (size_t k = 0; k < parts; ++k) in += InExportPart(p, k, parts);
            EXPECT_EQ(in, 1);
        }
    // Lines of one group share a part, whatever the number of parts.
    for (size_t parts = 1; parts <= 4; ++parts)
        for (size_t k = 0; k < parts; ++k) EXPECT_EQ(InExportPart(plan.photos[0], k, parts), InExportPart(plan.photos[3], k, parts));
}

// Photos that touch one file are written in one part, in the plan's order; the rest
// spread over the parts by line.
TEST(ExportPlanning, PhotosWritingOneFileShareAGroup) {
    const fs::path dir = fs::temp_directory_path() / ("brisca-plan-" + std::to_string(::getpid()));
    fs::create_directories(dir / "in");
    // A small PNG and a copy under other names; the content is not decoded.
    const char png[] = "\x89PNG\r\n\x1A\n....";
    for (const char* name : {"a.png", "a.tif", "b.png", "c.png"}) std::ofstream(dir / "in" / name) << png;
    std::ofstream(dir / "in" / "bad.png") << "not an image";
    TExportOptions o;
    o.outputFolder = (dir / "out").string();
    o.sidecarFolder = (dir / "none").string();
    const std::vector<std::string> sources = {(dir / "in/a.png").string(), (dir / "in/b.png").string(),
                                              (dir / "in/a.tif").string(), (dir / "in/bad.png").string(),
                                              (dir / "in/c.png").string()};
    const TExportPlanFile plan =
        MakeExportPlan(o, "", true, sources, [](const std::string&) { return TOverwriteAnswer::YesToAll; }, 1);
    ASSERT_EQ(plan.photos.size(), 5u);
    EXPECT_EQ(plan.photos[0].output, o.outputFolder + "/a.jpg");
    EXPECT_EQ(plan.photos[2].output, o.outputFolder + "/a.jpg");
    // a.tif maps to a.jpg like a.png, and the YesToAll answer lets it overwrite that name, so it
    // is marked as replacing.
    EXPECT_TRUE(plan.photos[2].replaces);
    EXPECT_FALSE(plan.photos[0].replaces);
    std::vector<size_t> groups;
    for (const TPlannedPhoto& p : plan.photos) groups.push_back(p.group);
    // a.tif joins group 0 with a.png; every other photo is a group of its own, numbered by its
    // index, including the failed bad.png.
    EXPECT_EQ(groups, (std::vector<size_t>{0, 1, 0, 3, 4}));
    EXPECT_EQ(plan.photos[3].action, TPlannedAction::Fail);
    EXPECT_NE(plan.photos[3].reason.find("not an image format"), std::string::npos) << plan.photos[3].reason;
    EXPECT_TRUE(plan.photos[0].key.empty());  // no sidecar folder: no keys
    fs::remove_all(dir);
}

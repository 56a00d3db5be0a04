/*
 * Checks how TImageProc runs an effects list over a bitmap: the progress callback fires once per
 * record, the finish callback fires once, and disabled records leave the pixels as they were. It
 * also checks which error each missing input raises and which effect kinds ApplyEffect reports as
 * handled.
 */
#include <gtest/gtest.h>

#include "engine/base/ieexception.h"
#include "engine/effects/effectslist.h"
#include "engine/effects/imageproc.h"
#include "view_double.h"

TEST(Dispatcher, ListReportsProgressPerRecordAndSkipsDisabledOnes) {
    TIEBitmap b = PatternBitmap(8, 8);
    const TIEBitmap before = b;
    TIEImageEffectsList list;
    for (int i = 0; i < 3; ++i) list.Items(list.Add(peLevels)).Enabled = false;
    TImageProc proc(&b);
    std::vector<int> progress;
    int finished = 0;
    proc.OnProgress = [&](int p) { progress.push_back(p); };
    proc.OnFinishWork = [&] { ++finished; };
    proc.ApplyPreviews(nullptr, &list);
    // With three records, progress is i*100/3 rounded before each one: 0, 33.33 gives 33 and 66.67
    // gives 67. No final 100 is reported.
    EXPECT_EQ(progress, (std::vector<int>{0, 33, 67}));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(b.SameImage(before));
}

TEST(Dispatcher, Errors) {
    TImageProc proc;
    TIEImageEffectsList list;
    try {
        // With both the list and the bitmap missing, the list is reported first. The second call
        // passes a list, so it reaches the bitmap check.
        proc.ApplyPreviews(nullptr, static_cast<const TIEImageEffectsList*>(nullptr));
        ADD_FAILURE();
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Invalid Source");
    }
    try {
        proc.ApplyPreviews(nullptr, &list);
        ADD_FAILURE();
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Invalid Destination");
    }
}

TEST(Dispatcher, HandledKinds) {
    TIEBitmap b = PatternBitmap(4, 4);
    // Kinds 0 to 24 are tried. Only 1 to 22 are expected to be handled; 0, 23 and 24 must return
    // false.
    for (int kind = 0; kind <= 24; ++kind) {
        TIEImageEffect e;
        e.Operation = TPreviewEffect(kind);
        e.HSL_Col_Enabled = false;
        EXPECT_EQ(TImageProc::ApplyEffect(b, e), kind >= 1 && kind <= 22) << kind;
    }
}

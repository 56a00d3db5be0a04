// Every operation that splits its rows among threads gives the same result whatever the
// number of threads: each row of the table runs under several counts and must match its
// one-thread result to the byte (colour, alpha and palette) or to the count.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "colour_fixtures.h"
#include "engine/effects/effect.h"
#include "engine/processing/autoenhance.h"
#include "engine/processing/canvas.h"
#include "engine/processing/color.h"
#include "engine/processing/curves.h"
#include "engine/processing/geometry_flip_rotate.h"
#include "engine/processing/histogram.h"
#include "engine/effects/imageproc.h"
#include "engine/processing/levels.h"
#include "engine/processing/parallel.h"
#include "engine/processing/resample.h"
#include "engine/processing/resample_filters.h"
#include "geometry_fixtures.h"
#include "typical_chain.h"

namespace {

// What a row gives: an image, or counts for the operations that only read one.
struct TResult {
    TIEBitmap image;
    std::vector<uint64_t> counts;
    bool Same(const TResult& other) const { return image.SameImage(other.image) && counts == other.counts; }
};

struct TRow {
    std::string name;
    std::function<TResult()> run;
};

// A row that applies op to a copy of the fixture. The result must differ from the
// fixture, so that a row cannot pass by doing nothing.
TRow OnCopy(std::string name, TIEBitmap fixture, std::function<void(TIEBitmap&)> op) {
    return {name, [name, fixture = std::move(fixture), op = std::move(op)] {
        TIEBitmap b = fixture;
        op(b);
        EXPECT_FALSE(b.SameImage(fixture)) << name << " left the image as it was";
        return TResult{std::move(b), {}};
    }};
}

// The typical chain of a finished photo, rendered as a whole.
void RenderTypicalChain(TIEBitmap& photo, bool enhance) {
    SetEffectsChain_Enabled(photo, true);
    FillTypicalChain(EffectsChain(photo), enhance);
    EffectsChain(photo).Apply();
}

std::vector<TRow> Rows() {
    std::vector<TRow> rows;
    const TIEBitmap noise = RandomBitmap(97, 61, ie24RGB, 7);
    rows.push_back(OnCopy("colour curve", noise, [](TIEBitmap& b) {
        TIEColorCurve curve;
        curve.ReadCurveFromStr("0,30,255,220|0,255,255,0|0,0,64,128,255,255|10,0,200,255");
        curve.ApplyCurve(b);
    }));
    rows.push_back(OnCopy("levels", RandomBitmap(50, 77, ie24RGB, 7),
                          [](TIEBitmap& b) { AdjustLevels(b, 20, 150, 230, 5, 250, 0, 0, 0, 50, 77); }));
    rows.push_back(OnCopy("radial stretch, alpha", RandomBitmap(37, 52, ie24RGB, 11, true), [](TIEBitmap& b) {
        RadialStretch(b, {0.2, -0.1, 0.05, 0.85}, {-0.15, 0, 0, 1.15}, {0.05, 0.1, -0.2, 1.05});
    }));

    rows.push_back(OnCopy("fast linear resample, alpha", RandomBitmap(997, 613, ie24RGB, 3, true), [](TIEBitmap& b) {
        TIEBitmap out;
        IEResampleFastLinear(b, out, 401, 250);
        b = std::move(out);
    }));
    rows.push_back(OnCopy("Lanczos3 resample, alpha", RandomBitmap(301, 199, ie24RGB, 5, true), [](TIEBitmap& b) {
        TIEBitmap out;
        IEResampleTo(b, out, 123, 457, rfLanczos3);
        b = std::move(out);
    }));

    rows.push_back(OnCopy("colour steps", RandomPixels(257, 190, 99), [](TIEBitmap& b) {
        HSLvar(b, 25, 10, -15, 200, 40, IEWholeRect(b));
        AdjustSaturation(b, 40);
        IntensityRGBByRange(b, ieirMidtones, 20, 0, -20, IEWholeRect(b));
        Colorize(b, 30, 40, 1.1);
    }));
    rows.push_back(OnCopy("brightness record", RandomPixels(300, 200, 5),
                          [](TIEBitmap& b) { TImageProc::ApplyEffect(b, BrightnessRecord()); }));

    const TIEBitmap withAlpha = RandomBitmap(301, 203, ie24RGB, 11, true);
    rows.push_back(OnCopy("rotate 7.3 on white", withAlpha, [](TIEBitmap& b) { Rotate(b, 7.3, ierFast, 0xFFFFFF); }));
    rows.push_back(OnCopy("rotate -93.5 transparent", withAlpha,
                          [](TIEBitmap& b) { Rotate(b, -93.5, ierFast, clTransparentMarker); }));
    rows.push_back(OnCopy("rotate 90", withAlpha, [](TIEBitmap& b) { Rotate(b, 90, ierFast, 0); }));
    rows.push_back(OnCopy("flip horizontal", withAlpha, [](TIEBitmap& b) { Flip(b, fdHorizontal); }));
    rows.push_back(OnCopy("rotate and crop", withAlpha,
                          [](TIEBitmap& b) { RotateAndCrop(b, -2.5, ierFast, 1.3, iecaAngledPhoto); }));

    const TIEBitmap mixed = MixedPhoto(230, 170, 21);
    rows.push_back(OnCopy("auto enhance 1", mixed, [](TIEBitmap& b) { AutoImageEnhance1(b, 64, 20, 25, 2); }));
    rows.push_back(OnCopy("auto enhance 1, copy = image", mixed, [](TIEBitmap& b) {  // window search
        TIEBitmap part = MixedPhoto(60, 40, 5);
        AutoImageEnhance1(part, 300, 20, 25, 2);
        b = part;
    }));
    rows.push_back(OnCopy("auto enhance 3", mixed, [](TIEBitmap& b) { AutoImageEnhance3(b, 0.35, 80); }));
    rows.push_back(OnCopy("auto white", mixed, [](TIEBitmap& b) { WhiteBalance_AutoWhite(b); }));

    for (bool enhance : {false, true})
        rows.push_back(OnCopy(enhance ? "typical chain with enhancement" : "typical chain", SyntheticPhoto(80, 60),
                              [enhance](TIEBitmap& b) { RenderTypicalChain(b, enhance); }));

    rows.push_back({"histogram", [] {
                        const TIEHistogram h = IEHistogram(RandomPixels(97, 61, 7));
                        TResult r;
                        for (const TIEHistogramCounts* c : {&h.Gray, &h.Red, &h.Green, &h.Blue, &h.Hue})
                            r.counts.insert(r.counts.end(), c->begin(), c->end());
                        return r;
                    }});
    return rows;
}

}  // namespace

TEST(ThreadCount, EveryOperationGivesTheSameResultOnAnyNumberOfThreads) {
    for (const TRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        TResult one;
        {
            IEThreadScope scope(1);
            one = row.run();
        }
        for (int threads : {2, 3, 4, 8}) {
            IEThreadScope scope(threads);
            EXPECT_TRUE(row.run().Same(one)) << threads << " threads";
        }
    }
}

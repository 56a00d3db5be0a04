/*
 * Tests TIEColorCurve, whose text form has up to four '|'-separated lines of x,y pairs for master,
 * red, green and blue, in the order the probes show. Each line becomes a byte table from a cubic
 * spline, truncated and clipped. The tests cover parsing and writing the text, where a faulty line
 * throws after the lines read before it are kept. They also cover the spline against a plain
 * reference, point editing with a 32-point limit, application of each colour's curve before the
 * master, levels tables against their formula, and both record kinds rendered through ApplyEffect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/base/ieexception.h"
#include "engine/base/rounding.h"
#include "engine/effects/effect.h"
#include "engine/processing/curves.h"
#include "engine/effects/imageproc.h"
#include "engine/processing/levels.h"

namespace {

// Four straight lines from (0,0) to (255,255); a new curve writes exactly this text.
constexpr const char* Identity = "0,0,255,255|0,0,255,255|0,0,255,255|0,0,255,255";

// The same seed always gives the same bytes, so failures can be repeated.
TIEBitmap RandomImage(int w, int h, uint32_t seed = 7) {
    TIEBitmap b(w, h, ie24RGB);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < b.ByteSize(); ++i) b.Bits()[i] = uint8_t(rng());
    return b;
}

// Index 0 is the master curve and 1..3 are red, green and blue, as the worked cases show.
TIECurveChannel Ch(int k) { return TIECurveChannel(k); }

}  // namespace

TEST(ColorCurve, TablesOfWorkedCurves) {
    struct Probe { int channel, x, value; };
    struct Case { const char* text; std::vector<Probe> probes; };
    // Two points give a straight line: in the third case, 128 maps to (128 - 64) / (192 - 64) *
    // 255 = 127.5, which truncates to 127. A text with one line sets only the master curve.
    const Case cases[] = {
        // Inverted red through single precision: 189.99998 truncates to 189.
        {"0,0,255,255|0,255,255,0|0,0,255,255|0,0,255,255", {{1, 0, 255}, {1, 255, 0}, {1, 65, 189}, {0, 65, 65}}},
        {"0,0,128,160,255,255", {{0, 0, 0}, {0, 64, 86}, {0, 128, 160}, {0, 192, 213}, {0, 255, 255}}},
        // Before the first point the first y, after the last the value at the last point.
        {"64,0,192,255", {{0, 0, 0}, {0, 63, 0}, {0, 64, 0}, {0, 128, 127}, {0, 192, 255}, {0, 193, 255}, {0, 255, 255}}},
        // A coordinate that is not an integer reads as 0.
        {"0,0,128,x,255,255", {{0, 128, 0}}},
    };
    for (const Case& c : cases) {
        TIEColorCurve curve;
        curve.ReadCurveFromStr(c.text);
        for (const Probe& p : c.probes) EXPECT_EQ(curve.Evaluate(Ch(p.channel), p.x), p.value) << c.text << " @" << p.x;
    }
}

TEST(ColorCurve, IdentityTextsGiveIdentityTables) {
    // A midpoint on the diagonal, a trailing '|' and a trailing CR LF must all still give identity
    // on every channel.
    for (const char* text : {Identity, "0,0,128,128,255,255", "0,0,255,255|", "0,0,255,255\r\n"}) {
        TIEColorCurve curve;
        curve.ReadCurveFromStr(text);
        for (int k = 0; k < 4; ++k)
            for (int v = 0; v < 256; ++v) ASSERT_EQ(curve.Evaluate(Ch(k), v), v) << text;
    }
}

TEST(ColorCurve, TextRoundTripsAndMissingLinesKeepTheirCurves) {
    TIEColorCurve curve;
    EXPECT_EQ(curve.WriteCurveToStr(), Identity);
    curve.ReadCurveFromStr("0,0,255,255|0,0,100,50,255,255|0,10,255,245|5,0,250,255");
    EXPECT_EQ(curve.WriteCurveToStr(), "0,0,255,255|0,0,100,50,255,255|0,10,255,245|5,0,250,255");
    // The green table is saved so that a shorter text can be shown to leave it alone.
    const auto green = curve.Table(ieccGreen);
    // Two lines: master and red change, green and blue stay; an odd last item is dropped.
    curve.ReadCurveFromStr("0,0,255,200|0,0,255,255,77");
    // Lines missing from the new text keep the curves already read instead of resetting to
    // identity.
    EXPECT_EQ(curve.WriteCurveToStr(), "0,0,255,200|0,0,255,255|0,10,255,245|5,0,250,255");
    EXPECT_EQ(curve.Table(ieccGreen), green);
}

TEST(ColorCurve, MatchesStraightforwardSpline) {
    // The spline written out once more as the definition reads, in plain arrays.
    const std::vector<std::pair<int, int>> pts = {{0, 12}, {40, 70}, {90, 60}, {150, 200}, {210, 180}, {255, 250}};
    const int n = int(pts.size());
    // P[0] and P[n-1] stay 0, which makes the spline natural at both ends. The arrays hold 32
    // entries, matching the 32-point limit shown later.
    float h[32] = {}, d[32] = {}, r[32] = {}, P[32] = {};
    for (int i = 0; i <= n - 2; ++i) {
        h[i] = float(pts[i + 1].first - pts[i].first);
        if (i >= 1) {
            // The diagonal term is 2 * (h[i-1] + h[i]), and r holds six times the change in slope
            // across point i.
            d[i] = float(2.0 * (pts[i + 1].first - pts[i - 1].first));
            r[i] = float(6.0 * (double(pts[i + 1].second - pts[i].second) / h[i] -
                                double(pts[i].second - pts[i - 1].second) / h[i - 1]));
        }
    }
    // Forward elimination of the tridiagonal system; each step is cast to float so that rounding
    // follows single precision.
    for (int i = 2; i <= n - 2; ++i) {
        r[i] = float(r[i] - double(r[i - 1]) * h[i - 1] / d[i - 1]);
        d[i] = float(d[i] - double(h[i - 1]) * h[i - 1] / d[i - 1]);
    }
    // Back substitution starts from P[n-1] = 0.
    for (int i = n - 2; i >= 1; --i) P[i] = float((r[i] - double(h[i]) * P[i + 1]) / d[i]);
    uint8_t lut[256];
    // Neighbouring segments share a knot, so its X is written twice and the later segment's value
    // is kept.
    for (int i = 1; i < n; ++i)
        for (int X = pts[i - 1].first; X <= pts[i].first; ++X) {
            const int a = i - 1;
            const float t = float(double(X - pts[a].first) / h[a]);
            const float s = float(1.0 - t);
            const float S = float(double(t) * pts[a + 1].second + double(s) * pts[a].second +
                                  double(h[a]) * h[a] *
                                      ((double(t) * t * t - t) * P[a + 1] + (double(s) * s * s - s) * P[a]) / 6);
            // Truncation rather than rounding is what turns 189.99998 into 189 in the worked
            // cases.
            lut[X] = ie::Clamp255(ie::Trunc(S));
        }
    std::string text;
    // Builds a single line, so only the master curve takes these points.
    for (auto [x, y] : pts) text += (text.empty() ? "" : ",") + std::to_string(x) + "," + std::to_string(y);
    TIEColorCurve curve;
    curve.ReadCurveFromStr(text);
    for (int v = 0; v < 256; ++v) ASSERT_EQ(curve.Evaluate(ieccRGB, v), lut[v]) << v;
}

TEST(ColorCurve, UnreadableCurveRaisesAndKeepsWhatWasRead) {
    TIEColorCurve curve;
    // Two points at the same x divide by a zero interval.
    try {
        // The second line has two points at x 128, which gives a zero interval.
        curve.ReadCurveFromStr("0,0,255,200|0,0,128,10,128,20,255,255|0,255,255,0");
        FAIL() << "no exception";
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Unsupported curve format");
    }
    EXPECT_EQ(curve.Evaluate(ieccRGB, 255), 200);  // read before the fault
    EXPECT_EQ(curve.Evaluate(ieccRed, 128), 128);  // the faulty curve stays as it was
    EXPECT_EQ(curve.Evaluate(ieccGreen, 0), 0);    // never reached
    // Excess lines and points, out-of-range and huge numbers never fail.
    std::string many;
    // Forty diagonal points, more than the 32 a line keeps, with a trailing comma.
    for (int i = 0; i < 40; ++i) many += std::to_string(i * 6) + "," + std::to_string(i * 6) + ",";
    EXPECT_NO_THROW(curve.ReadCurveFromStr(many + "|0,0,999,-5|||0,0,255,255|1,1,2,2"));
    EXPECT_EQ(curve.PointCount(ieccRGB), 32);
    // x 999 is clipped to 255 while y -5 is kept as read; the table clips instead, so red at 255
    // evaluates to 0.
    EXPECT_EQ(curve.Point(ieccRed, 1), (TIECurvePoint{255, -5}));
    EXPECT_EQ(curve.Evaluate(ieccRed, 255), 0);
    EXPECT_EQ(curve.PointCount(ieccGreen), 2);  // an empty line reads as the straight line
    // A number beyond 32 bits reads as 0; a backward segment is skipped.
    EXPECT_NO_THROW(curve.ReadCurveFromStr("5,0,99999999999,3"));
    // The oversized number reads as 0, so the second point is (0, 3), behind x 5, and the parse
    // does not throw.
    EXPECT_EQ(curve.Point(ieccRGB, 1), (TIECurvePoint{0, 3}));
}

TEST(ColorCurve, EditorPointOperations) {
    TIEColorCurve curve;
    // On red's two-point identity line, x 128 is inserted at index 1, and AddPoint returns that
    // index.
    EXPECT_EQ(curve.AddPoint(ieccRed, 128, 200), 1);
    EXPECT_EQ(curve.Evaluate(ieccRed, 128), 200);
    EXPECT_EQ(curve.AddPoint(ieccRed, 128, 150), 1);  // same x replaces
    EXPECT_EQ(curve.PointCount(ieccRed), 3);
    EXPECT_EQ(curve.WriteCurveToStr(), "0,0,255,255|0,0,128,150,255,255|0,0,255,255|0,0,255,255");
    // x 300 is held one below the right neighbour 255, giving 254, while y 100 is kept.
    EXPECT_TRUE(curve.MovePoint(ieccRed, 1, 300, 100));  // x stays inside its neighbours
    EXPECT_EQ(curve.Point(ieccRed, 1), (TIECurvePoint{254, 100}));
    // Neither endpoint can be removed: index 0 and, with three points, index 2.
    EXPECT_FALSE(curve.RemovePoint(ieccRed, 0));
    EXPECT_FALSE(curve.RemovePoint(ieccRed, 2));
    EXPECT_TRUE(curve.RemovePoint(ieccRed, 1));
    // After the removal only two points remain, so index 1 is now an endpoint.
    EXPECT_FALSE(curve.RemovePoint(ieccRed, 1));
    // Blue starts with 2 points; 30 more with distinct x below 255 make 32.
    for (int i = 1; i <= 30; ++i) EXPECT_GE(curve.AddPoint(ieccBlue, i * 8, i * 8), 0);
    EXPECT_EQ(curve.AddPoint(ieccBlue, 3, 3), -1);  // a 33rd point is refused
    TIEColorCurve copy;
    // Writing a 32-point line and reading it back must give the same table.
    copy.ReadCurveFromStr(curve.WriteCurveToStr());
    EXPECT_EQ(copy.Table(ieccBlue), curve.Table(ieccBlue));
}

TEST(ColorCurve, ApplyRunsChannelThenMaster) {
    TIEColorCurve curve;
    // The master lifts 0 to 30 and lowers 255 to 220, red is inverted, green is bent and blue
    // starts at x 10.
    curve.ReadCurveFromStr("0,30,255,220|0,255,255,0|0,0,64,128,255,255|10,0,200,255");
    const TIEBitmap source = RandomImage(97, 61);
    TIEBitmap one = source;
    curve.ApplyCurve(one);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            const TRGB s = source.Pixel24(x, y), d = one.Pixel24(x, y);
            // Each channel goes through its own curve first and the master second; the master is
            // not identity here, so the order shows in the result.
            ASSERT_EQ(d.r, curve.Evaluate(ieccRGB, curve.Evaluate(ieccRed, s.r)));
            ASSERT_EQ(d.g, curve.Evaluate(ieccRGB, curve.Evaluate(ieccGreen, s.g)));
            ASSERT_EQ(d.b, curve.Evaluate(ieccRGB, curve.Evaluate(ieccBlue, s.b)));
        }
    // Other formats are brought to 24-bit first, never read past a row.
    TIEBitmap gray(5, 3, ie8g);
    curve.ApplyCurve(gray);
    EXPECT_EQ(gray.PixelFormat(), ie24RGB);
}

TEST(Levels, WorkedTables) {
    struct Case { int s, m, hi, os, oh; std::vector<std::pair<int, int>> probes; };
    // In the first case input 50..200 is stretched to 0..255 and clipped beyond. Swapping the
    // outputs inverts, so 100 becomes 155. A midtone below 128 brightens, as 64 becomes 198, and
    // one above 128 darkens.
    const Case cases[] = {
        {50, 128, 200, 0, 255, {{50, 0}, {125, 128}, {200, 255}, {40, 0}, {230, 255}}},
        {0, 128, 255, 255, 0, {{0, 255}, {255, 0}, {100, 155}}},
        {0, 64, 255, 0, 255, {{0, 0}, {64, 198}, {128, 225}, {255, 255}}},
        {0, 192, 255, 0, 255, {{64, 16}, {128, 63}, {255, 255}}},
    };
    for (const Case& c : cases) {
        const auto T = IELevelsTable(c.s, c.m, c.hi, c.os, c.oh);
        for (auto [i, v] : c.probes) EXPECT_EQ(T[i], v) << c.s << "," << c.m << "," << c.hi << " @" << i;
    }
    const auto id = IELevelsTable(0, 128, 255, 0, 255);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(id[i], i);
}

TEST(Levels, MatchesFormulaPerPixelAndChannelSelection) {
    const TIEBitmap source = RandomImage(64, 40, 3);
    // The table written out once more as the definition reads.
    auto reference = [](int i) {
        const int S = 30, M = 90, Hi = 220, OS = 10, OH = 240;
        const double b = M / 255.0;
        const double m = std::min((1 - 2 * b) * 9 + 1, 9.99);
        double D = double(i - S) / (Hi - S) * 255;
        D = std::pow(std::max(0.0, D) / 255, 1 / m) * 255;
        return ie::Clamp255(ie::Round(D / 255 * (OH - OS) + OS));
    };
    // Channel 0 changes all three colours, while 1, 2 and 3 change only red, green or blue.
    for (int channel = 0; channel <= 3; ++channel) {
        TIEBitmap b = source;
        AdjustLevels(b, 30, 90, 220, 10, 240, channel, 0, 0, b.Width(), b.Height());
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                const TRGB s = source.Pixel24(x, y), d = b.Pixel24(x, y);
                ASSERT_EQ(d.r, channel == 0 || channel == 1 ? reference(s.r) : s.r);
                ASSERT_EQ(d.g, channel == 0 || channel == 2 ? reference(s.g) : s.g);
                ASSERT_EQ(d.b, channel == 0 || channel == 3 ? reference(s.b) : s.b);
            }
    }
    // 32-bit keeps the fourth byte; other formats and Highlight = Shadow stay as they are.
    TIEBitmap b32(3, 2, ie32RGB);
    std::fill(b32.Bits(), b32.Bits() + b32.ByteSize(), uint8_t(100));
    AdjustLevels(b32, 0, 128, 255, 255, 0, 0, 0, 0, 3, 2);
    // Byte 8 of the row is a colour byte of the third pixel, so the inverted output turns 100 into
    // 155; byte 11 is that pixel's fourth byte and is kept.
    EXPECT_EQ(b32.Scanline(1)[8], 155);
    EXPECT_EQ(b32.Scanline(1)[11], 100);
    TIEBitmap g(3, 2, ie8g), same = source, flat = source;
    AdjustLevels(g, 0, 128, 255, 255, 0, 0, 0, 0, 3, 2);
    EXPECT_EQ(g.Bits()[0], 0);
    // Shadow equal to Highlight makes Hi - S zero in the formula above; the call leaves the image
    // unchanged.
    AdjustLevels(flat, 80, 128, 80, 0, 255, 0, 0, 0, 64, 40);
    EXPECT_TRUE(flat.SameImage(same));
}

TEST(CurveLevelsRouting, RecordsRenderThroughApplyEffect) {
    const TIEBitmap source = RandomImage(20, 10);
    TIEImageEffect curveRecord(peColorCurve);
    // Only the master and red lines are given; red is inverted and the master is identity.
    curveRecord.ColorCurve_CurvePoints = "0,0,255,255|0,255,255,0";
    TIEColorCurve inverted;
    inverted.ReadCurveFromStr("0,255,255,0");
    TIEBitmap b = source;
    EXPECT_TRUE(TImageProc::ApplyEffect(b, curveRecord));
    EXPECT_EQ(b.Pixel24(3, 4).r, inverted.Evaluate(ieccRGB, source.Pixel24(3, 4).r));
    EXPECT_EQ(b.Pixel24(3, 4).g, source.Pixel24(3, 4).g);

    // A malformed text renders with the curves read before the fault.
    curveRecord.ColorCurve_CurvePoints = "0,255,255,0|0,0,9,9,9,5,255,255";
    b = source;
    EXPECT_TRUE(TImageProc::ApplyEffect(b, curveRecord));
    EXPECT_EQ(b.Pixel24(3, 4).g, inverted.Evaluate(ieccRGB, source.Pixel24(3, 4).g));
    // An empty text leaves every curve at identity.
    curveRecord.ColorCurve_CurvePoints = "";
    b = source;
    EXPECT_TRUE(TImageProc::ApplyEffect(b, curveRecord));
    EXPECT_TRUE(b.SameImage(source));

    // The levels defaults, 0, 128 and 255 in, are kept; swapping the outputs inverts, and Channel
    // 2 limits this to green.
    TIEImageEffect levels(peLevels);
    levels.Levels_OutShadow = 255;
    levels.Levels_OutHighlight = 0;
    levels.Levels_Channel = 2;
    b = source;
    EXPECT_TRUE(TImageProc::ApplyEffect(b, levels));
    EXPECT_EQ(b.Pixel24(7, 2).g, 255 - source.Pixel24(7, 2).g);
    EXPECT_EQ(b.Pixel24(7, 2).r, source.Pixel24(7, 2).r);
}

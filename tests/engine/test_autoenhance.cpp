/*
 * Checks the automatic enhancement effects against plain reference versions written out in the
 * anonymous namespace, one pixel or one line at a time, and requires bit-exact agreement through
 * SameImage. ReferenceEnhance1 mirrors AutoImageEnhance1, ReferenceGaussLine a single line of
 * IERecursiveGaussianLines, ReferenceEnhance3 (built on ReferenceGaussLine) AutoImageEnhance3, and
 * ReferenceAutoWhite WhiteBalance_AutoWhite. Further tests cover edge inputs (uniform, flat,
 * alpha, bad gamma, dark) and the routing of a peAutoEnhance record through
 * TImageProc::ApplyEffect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/base/ieexception.h"
#include "engine/base/rounding.h"
#include "engine/effects/effect.h"
#include "geometry_fixtures.h"
#include "engine/processing/autoenhance.h"
#include "engine/processing/colorspace.h"
#include "engine/effects/imageproc.h"
#include "engine/processing/recursive_gaussian.h"

namespace {

// Channel 0 is blue, 1 green and 2 red; SetChan writes through the same choice.
uint8_t Chan(const TRGB& p, int c) { return c == 0 ? p.b : (c == 1 ? p.g : p.r); }
void SetChan(TRGB& p, int c, uint8_t v) { (c == 0 ? p.b : (c == 1 ? p.g : p.r)) = v; }

// Local equalisation one pixel at a time, exactly as it reads.
// step: the copy's pixel step when it is not Trunc(W / N).
TIEBitmap ReferenceEnhance1(TIEBitmap img, int N, int slope, int cut, int k, int step = 0) {
    const int W = img.Width(), H = img.Height();
    // Example: W = 40, N = 16 gives Trunc(2.5) = 2, so a 40 x 30 image gets a 20 x 15 copy; W =
    // 200 gives 12 and a 16 x 10 copy.
    const int e = step ? step : std::max(1, int(ie::Trunc(double(W) / N)));
    const int w = W / e, h = H / e;
    // r is the difference scaled by tan(slope) and clipped at cut percent of the full-range value
    // s * 255.
    const double s = std::tan(slope * M_PI / 180), Lm = cut / 100.0 * s * 255;
    auto r = [&](int delta) { return std::clamp(s * delta, -Lm, Lm); };
    std::vector<TRGB> copy(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            copy[size_t(y) * w + x] = img.Pixel24(std::min<int>(W - 1, int(ie::Trunc(double(x) * W / w))),
                                                  std::min<int>(H - 1, int(ie::Trunc(double(y) * H / h))));
    // The huge weight at zero distance makes a pixel's own term nearly vanish and avoids dividing
    // by zero.
    auto D = [](int i, int j) { return i == 0 && j == 0 ? 1000000.0f : float(std::sqrt(double(i * i + j * j))); };
    std::vector<float> R(size_t(w) * h * 3);
    float mn[3] = {100000, 100000, 100000}, mx[3] = {-100000, -100000, -100000};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const int v = Chan(copy[size_t(y) * w + x], c);
                double m = 0;
                // m is the largest clipped difference of this value from any copy pixel, so norm
                // bounds |sum| and res lies in [-1, 1].
                for (const TRGB& q : copy) m = std::max(m, std::fabs(r(v - Chan(q, c))));
                double sum = 0, norm = 0;
                for (int i = 0; i < h; ++i)
                    for (int j = 0; j < w; ++j) {
                        const double d = D(std::abs(y - i), std::abs(x - j));
                        sum += r(v - Chan(copy[size_t(i) * w + j], c)) / d;
                        norm += m / d;
                    }
                // norm is 0 only when m is 0, that is when every copy pixel has this channel
                // value; sum is then 0 too and res becomes 0.
                if (norm == 0) norm = 1;
                const float res = float(sum / norm);
                R[(size_t(y) * w + x) * 3 + c] = res;
                mn[c] = std::min(mn[c], res);
                mx[c] = std::max(mx[c], res);
            }
    std::vector<TRGB> enh(copy.size());
    for (size_t i = 0; i < copy.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            // Each channel's results are stretched to 0..255; when they are all equal, R - mn is 0
            // and every pixel gets 0.
            const double scale = mx[c] == mn[c] ? 255 : 255 / (double(mx[c]) - mn[c]);
            SetChan(enh[i], c, ie::Clamp255(ie::Round(scale * (R[i * 3 + c] - double(mn[c])))));
        }
    // ratio maps a full-size pixel to its copy cell: with W = 40 and w = 20, pixel x = 5 falls in
    // cell 2.
    const double ratio = double(W) / w;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int cy = int(ie::Trunc(y / ratio)), cx = int(ie::Trunc(x / ratio));
            for (int c = 0; c < 3; ++c) {
                const int v = Chan(img.Pixel24(x, y), c);
                // The search covers copy rows cy - 1..cy + 1 and columns cx - k..cx + k, looking
                // for the nearest copy value at or above v and the nearest at or below it; ties
                // keep the first one found.
                int up = -1, upE = 0, lo = -1, loE = 0;
                for (int i = std::max(0, cy - 1); i <= std::min(h - 1, cy + 1); ++i)
                    for (int j = std::max(0, cx - k); j <= std::min(w - 1, cx + k); ++j) {
                        const int q = Chan(copy[size_t(i) * w + j], c), qe = Chan(enh[size_t(i) * w + j], c);
                        if (q >= v && (up < 0 || q - v < up - v)) up = q, upE = qe;
                        if (q <= v && (lo < 0 || v - q < v - lo)) lo = q, loE = qe;
                    }
                // Missing neighbours default to the ends of the range, mapping 255 to 255 above
                // and 0 to 0 below.
                if (up < 0) up = upE = 255;
                if (lo < 0) lo = loE = 0;
                // v is placed linearly between the enhanced values of its two neighbours; max(1,
                // ...) covers up == lo, where the result is loE.
                SetChan(img.Pixel24(x, y), c,
                        ie::Clamp255(ie::Round(double((v - lo) * (upE - loE)) / std::max(1, up - lo) + loE)));
            }
        }
    return img;
}

// One line of the recursive Gaussian, scalar, straight from the recurrences.
void ReferenceGaussLine(const TIERecursiveGaussian& c, std::vector<float>& line, double offset) {
    const int N = int(line.size());
    const double a1 = c.a1, a2 = c.a2, a3 = c.a3, B = c.B;
    std::vector<float> w(N + 3), v(N + 2);
    // Three copies of line[0] / B are the forward recurrence's steady state for a constant
    // line[0], since B equals 1 - a1 - a2 - a3.
    w[0] = w[1] = w[2] = float(line[0] / B);
    for (int n = 0; n < N; ++n) w[n + 3] = float(line[n] + a1 * w[n + 2] + a2 * w[n + 1] + a3 * w[n]);
    // wp and vp are the forward and backward steady values for a constant line[N - 1]; c.M turns
    // the last three forward values' deviations from wp into the backward pass's three starting
    // values.
    const float wp = float(line[N - 1] / (1 - a1 - a2 - a3)), vp = float(wp / (1 - a1 - a2 - a3));
    const float e[3] = {float(double(w[N + 2]) - wp), float(double(w[N + 1]) - wp), float(double(w[N]) - wp)};
    for (int r = 0; r < 3; ++r)
        v[N - 1 + r] = float(B * B * (c.M[r][0] * double(e[0]) + c.M[r][1] * double(e[1]) + c.M[r][2] * double(e[2]) + vp));
    // The backward pass runs right to left, scaling the forward output by B squared.
    for (int n = N - 2; n >= 0; --n) v[n] = float(B * B * w[n + 3] + a1 * v[n + 1] + a2 * v[n + 2] + a3 * v[n + 3]);
    for (int n = 0; n < N; ++n) line[n] = float(v[n] + offset);
}

// Tone mapping on an explicitly bordered grid, blurs done line by line.
TIEBitmap ReferenceEnhance3(TIEBitmap img, double gamma, int sat) {
    // The luminance grid gets 8 zero columns at the left (the + 8 in every index) and 8 zero rows
    // below the image.
    const int W = img.Width(), H = img.Height(), Wp = W + 8, Hp = H + 8;
    std::vector<float> L(size_t(Wp) * Hp, 0.0f);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const TRGB p = img.Pixel24(x, y);
            // Luminance is truncated to 0..255 and then scaled to 0..1.
            L[size_t(y) * Wp + x + 8] = float(ie::Clamp255(ie::Trunc(0.299 * p.r + 0.587 * p.g + 0.114 * p.b)) / 255.0);
        }
    auto sum = [](const std::vector<float>& g) {
        double s = 0;
        for (float v : g) s += v;
        return s;
    };
    // Rows are blurred with no offset, then columns with the offset added once per sample.
    auto blur = [&](const std::vector<float>& in, double sigma, double offset) {
        const TIERecursiveGaussian c = IERecursiveGaussianCoefficients(sigma);
        std::vector<float> out = in;
        for (int y = 0; y < Hp; ++y) {
            std::vector<float> line(out.begin() + size_t(y) * Wp, out.begin() + size_t(y + 1) * Wp);
            ReferenceGaussLine(c, line, 0);
            std::copy(line.begin(), line.end(), out.begin() + size_t(y) * Wp);
        }
        for (int x = 0; x < Wp; ++x) {
            std::vector<float> line(Hp);
            for (int y = 0; y < Hp; ++y) line[y] = out[size_t(y) * Wp + x];
            ReferenceGaussLine(c, line, offset);
            for (int y = 0; y < Hp; ++y) out[size_t(y) * Wp + x] = line[y];
        }
        return out;
    };
    auto adapt = [](const std::vector<float>& V, std::vector<float> X) {
        // Where V + X > 0 the value becomes (X + 1) V / (V + X), else 0; V = 0.5 and X = 0.5 give
        // 0.75.
        for (size_t i = 0; i < X.size(); ++i) X[i] = double(V[i]) + X[i] > 0 ? float((X[i] + 1.0) * V[i] / (double(V[i]) + X[i])) : 0.0f;
        return X;
    };
    // The offset is half the grid sum divided by (Wp - 1)(Hp - 1), not by the cell count.
    const double area = double(Wp - 1) * (Hp - 1);
    // Two adaptation passes: sigma 3 on the luminance, then sigma 1.5 on the first result.
    const std::vector<float> A1 = adapt(L, blur(L, 3, 0.5 * sum(L) / area));
    const std::vector<float> A2 = adapt(A1, blur(A1, 1.5, 0.5 * sum(A1) / area));
    auto P = [](int i) { return i == 0 ? 1.0 : double(ie::Clamp255(ie::Round(std::pow(i / 255.0, 1 / 2.2) * 255))); };
    auto Q = [&](int i) { return ie::Clamp255(ie::Round(std::pow(i / 255.0, 1 / gamma) * 255)); };
    const double d = sat / 100.0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            TRGB& p = img.Pixel24(x, y);
            const size_t at = size_t(y) * Wp + x + 8;
            // f is the ratio of the adapted luminance (on the 0..255 scale) to the encoded
            // original luminance.
            const double f = A2[at] * 255.0 / P(int(ie::Trunc(L[at] * 255.0)));
            auto ch = [&](int c) { return int(Q(ie::Clamp255(ie::Trunc(P(c) * f)))); };
            const int r = ch(p.r), g = ch(p.g), b = ch(p.b);
            // Each channel becomes Y + d (channel - Y), since 0.7 r - 0.59 g - 0.11 b equals r -
            // Y: d = 1 leaves the channel as it is, d = 0 gives gray.
            const double Y = 0.3 * r + 0.59 * g + 0.11 * b;
            p.r = ie::Clamp255(ie::Round((0.7 * r - 0.59 * g - 0.11 * b) * d + Y));
            p.g = ie::Clamp255(ie::Round((-0.3 * r + 0.41 * g - 0.11 * b) * d + Y));
            p.b = ie::Clamp255(ie::Round((-0.3 * r - 0.59 * g + 0.89 * b) * d + Y));
        }
    return img;
}

TIEBitmap ReferenceAutoWhite(TIEBitmap img) {
    double sum[3] = {0, 0, 0};
    int64_t n = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const TRGB p = img.Pixel24(x, y);
            double H, S, L;
            RGBToHSL(p, H, S, L);
            // Pixels whose hue lies in any of these three bands are never averaged.
            const bool band = (H >= 0.01 && H <= 0.04) || (H >= 0.35 && H <= 0.5) || (H >= 0.57 && H <= 0.59);
            // Only pale (saturation under 0.3) and bright (lightness over 0.7) pixels are
            // averaged.
            if (S < 0.3 && L > 0.7 && !band) {
                for (int c = 0; c < 3; ++c) sum[c] += Chan(p, c);
                ++n;
            }
        }
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            for (int c = 0; c < 3; ++c) {
                // Each channel is scaled so its average over those pixels reaches 255; with no
                // such pixel the factor is 1 and the image stays as it was.
                const double factor = 255 / (n ? sum[c] / n : 255.0);
                SetChan(img.Pixel24(x, y), c, ie::Clamp255(ie::Trunc(Chan(img.Pixel24(x, y), c) * factor)));
            }
    return img;
}

}  // namespace

// Third case: Trunc(150 / 25) = 6, so the copy is 25 x 15 with six full pixels per cell.
TEST(AutoEnhance1, MatchesTheDefinitionWithSearchAndTableTransfer) {
    struct Case { int w, h, N, slope, cut, k; };
    // 40 x 30 with N = 16: copy 20 x 15, two full pixels per cell (window search);
    // 200 x 120: copy 16 x 10, 12.5 per cell (per-cell tables).
    for (const Case& c : {Case{40, 30, 16, 20, 25, 2}, Case{200, 120, 16, 20, 25, 1}, Case{150, 90, 25, 35, 60, 3}}) {
        SCOPED_TRACE(c.w);
        TIEBitmap img = MixedPhoto(c.w, c.h, 7);
        const TIEBitmap want = ReferenceEnhance1(img, c.N, c.slope, c.cut, c.k);
        AutoImageEnhance1(img, c.N, c.slope, c.cut, c.k);
        EXPECT_TRUE(img.SameImage(want));
    }
}

TEST(AutoEnhance1, TallImageTakesACoarserCopy) {
    // 40 x 2000 with N = 16 would give a 20 x 1000 copy (20 000 pixels compared with each
    // other); the copy is capped at 4 N^2 = 1024 pixels: step 9, copy 4 x 222.
    TIEBitmap img = MixedPhoto(40, 2000, 17);
    // The step is passed explicitly because the reference does not cap the copy; 9 is the smallest
    // step whose copy fits, as 8 gives 5 x 250 = 1250 pixels.
    const TIEBitmap want = ReferenceEnhance1(img, 16, 20, 25, 1, /*step=*/9);
    AutoImageEnhance1(img, 16, 20, 25, 1);
    EXPECT_TRUE(img.SameImage(want));
}

// Every clipped difference is 0, so each channel stretches to 0 and the interpolation (up == lo ==
// v) writes loE = 0 in every pixel.
TEST(AutoEnhance1, UniformImageBecomesBlack) {
    TIEBitmap b(200, 100);
    b.Fill(MakeColor(120, 130, 140));
    AutoImageEnhance1(b, 64, 20, 25, 2);
    TIEBitmap black(200, 100);
    EXPECT_TRUE(b.SameImage(black));
}

TEST(AutoEnhance1, AlphaAndFlatImagesAreLeftAlone) {
    TIEBitmap b = RandomBitmap(64, 48, ie24RGB, 4, /*alpha=*/true);
    const TIEBitmap alpha = b.AlphaChannel();
    AutoImageEnhance1(b, 16, 20, 25, 2);
    EXPECT_TRUE(b.AlphaChannel().SameImage(alpha));
    // Too flat for a copy row: nothing to compare with, unchanged.
    TIEBitmap flat = RandomBitmap(500, 3, ie24RGB, 5), before = flat;
    // Trunc(500 / 64) = 7 and 3 / 7 = 0 copy rows.
    AutoImageEnhance1(flat, 64, 20, 25, 2);
    EXPECT_TRUE(flat.SameImage(before));
}

// Because B equals 1 - a1 - a2 - a3, a constant line must come out unchanged, and a unit impulse
// must keep a total mass of 1.
TEST(RecursiveGaussian, KeepsConstantsAndSpreadsAnImpulseBySigma) {
    for (double sigma : {1.5, 3.0, 5.0}) {
        SCOPED_TRACE(sigma);
        const TIERecursiveGaussian c = IERecursiveGaussianCoefficients(sigma);
        EXPECT_NEAR(double(c.B), 1 - double(c.a1) - c.a2 - c.a3, 1e-6);
        std::vector<float> flat(50, 0.4f);
        IERecursiveGaussianLines(c, flat.data(), flat.data(), 50, 1, 1, false, 0);
        for (float v : flat) ASSERT_NEAR(v, 0.4f, 1e-5);
        std::vector<float> impulse(201, 0.0f);
        impulse[100] = 1;
        IERecursiveGaussianLines(c, impulse.data(), impulse.data(), 201, 1, 1, false, 0);
        double mass = 0, var = 0;
        for (int i = 0; i < 201; ++i) {
            mass += impulse[i];
            var += (i - 100.0) * (i - 100.0) * impulse[i];
        }
        EXPECT_NEAR(mass, 1.0, 1e-4);
        // The third-order approximation spreads a little wider than sigma.
        EXPECT_GT(std::sqrt(var), sigma);
        EXPECT_LT(std::sqrt(var), 1.2 * sigma);
    }
}

TEST(RecursiveGaussian, LanesGiveTheScalarResultAndOffsetIsAdded) {
    const TIERecursiveGaussian c = IERecursiveGaussianCoefficients(3);
    const int n = 23, lanes = 11;  // one block of 8 and three single lanes
    std::vector<float> grid(size_t(n) * lanes);
    // Sample i of lane l lies at i * lanes + l, so the lanes are interleaved.
    for (size_t i = 0; i < grid.size(); ++i) grid[i] = float((i * 37 % 101) / 100.0);
    std::vector<float> out(grid.size());
    IERecursiveGaussianLines(c, grid.data(), out.data(), n, lanes, lanes, true, 0.125);
    for (int l = 0; l < lanes; ++l) {
        std::vector<float> line(n);
        for (int i = 0; i < n; ++i) line[i] = grid[size_t(i) * lanes + l];
        ReferenceGaussLine(c, line, 0.125);
        // Exact float equality: the lane code must do the same operations in the same order as the
        // scalar recurrence.
        for (int i = 0; i < n; ++i) ASSERT_EQ(out[size_t(i) * lanes + l], line[i]) << l << "," << i;
    }
}

TEST(AutoEnhance3, MatchesTheDefinition) {
    struct Case { int w, h; double gamma; int sat; };
    for (const Case& c : {Case{37, 21, 0.35, 80}, Case{70, 90, 1.0, 100}, Case{20, 9, 2.5, 130}}) {
        SCOPED_TRACE(c.w);
        TIEBitmap img = MixedPhoto(c.w, c.h, 3);
        const TIEBitmap want = ReferenceEnhance3(img, c.gamma, c.sat);
        AutoImageEnhance3(img, c.gamma, c.sat);
        EXPECT_TRUE(img.SameImage(want));
    }
}

TEST(AutoEnhance3, RejectsGammaOfZeroOrLess) {
    // NaN must be rejected as well, and the image must be left unchanged when the exception is
    // thrown.
    for (double g : {0.0, -1.0, double(NAN)}) {
        TIEBitmap b = SmoothPhoto(10, 10), before = b;
        try {
            AutoImageEnhance3(b, g, 80);
            FAIL() << g;
        } catch (const EIEException& e) {
            EXPECT_STREQ(e.what(), "Invalid Gamma value");
        }
        EXPECT_TRUE(b.SameImage(before));
    }
}

TEST(AutoWhite, ScalesChannelsSoBrightNeutralsBecomeWhite) {
    TIEBitmap b(3, 1);
    b.Pixel24(0, 0) = TRGB{230, 235, 240};  // bright, nearly neutral: averaged
    b.Pixel24(1, 0) = TRGB{230, 231, 240};  // same lightness, but a skin hue: ignored
    b.Pixel24(2, 0) = TRGB{10, 20, 30};     // dark: ignored
    WhiteBalance_AutoWhite(b);
    EXPECT_EQ(b.Pixel24(2, 0), (TRGB{11, 21, 31}));  // x 255/230, 255/235, 255/240, truncated
    // Pixel 0 becomes 255 in each channel.
    EXPECT_EQ(b.Pixel24(1, 0).g, 250);              // Trunc(231 * 255 / 235)

    TIEBitmap dark = RandomBitmap(30, 20, ie24RGB, 8);
    // After dividing, every byte is at most 85, so lightness stays under 0.7, no pixel is averaged
    // and every factor is 1.
    for (size_t i = 0; i < dark.ByteSize(); ++i) dark.Bits()[i] /= 3;
    const TIEBitmap before = dark;
    WhiteBalance_AutoWhite(dark);
    EXPECT_TRUE(dark.SameImage(before));

    TIEBitmap mixed = MixedPhoto(97, 41, 12);
    const TIEBitmap want = ReferenceAutoWhite(mixed);
    WhiteBalance_AutoWhite(mixed);
    EXPECT_TRUE(mixed.SameImage(want));
}

TEST(AutoEnhance, RecordRouting) {
    const TIEBitmap src = MixedPhoto(130, 50, 2);
    struct Case {
        int method, quality;
        std::function<void(TIEBitmap&)> expected;
    };
    // Methods 0 and 7 at quality 5 give the same AutoImageEnhance1 call, method -1 at quality 0
    // uses N = 16 and k = 1, method 1 runs AutoImageEnhance3 with gamma 0.35 and saturation 80,
    // method 4 runs the auto white balance, and method 2 leaves the image as it was.
    const std::vector<Case> cases = {
        {0, 5, [](TIEBitmap& b) { AutoImageEnhance1(b, 64, 20, 25, 2); }},
        {7, 5, [](TIEBitmap& b) { AutoImageEnhance1(b, 64, 20, 25, 2); }},
        {-1, 0, [](TIEBitmap& b) { AutoImageEnhance1(b, 16, 20, 25, 1); }},
        {1, 5, [](TIEBitmap& b) { AutoImageEnhance3(b, 0.35, 80); }},
        {4, 5, [](TIEBitmap& b) { WhiteBalance_AutoWhite(b); }},
        {2, 5, [](TIEBitmap&) {}},
    };
    for (const Case& c : cases) {
        TIEImageEffect e(peAutoEnhance);
        e.AutoEnhance_Method = c.method;
        e.AutoEnhance1_Quality = c.quality;
        TIEBitmap got = src, want = src;
        EXPECT_TRUE(TImageProc::ApplyEffect(got, e));
        c.expected(want);
        EXPECT_TRUE(got.SameImage(want)) << "method " << c.method;
    }
    // An 8-bit gray image routed to the white balance comes back as 24-bit RGB.
    TIEBitmap gray = RandomBitmap(40, 30, ie8g, 6);
    TIEImageEffect e(peAutoEnhance);
    e.AutoEnhance_Method = 4;
    TImageProc::ApplyEffect(gray, e);
    EXPECT_EQ(gray.PixelFormat(), ie24RGB);
}

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/base/ieexception.h"
#include "engine/color/iccprofile.h"
#include "engine/imageio/imageio.h"
#include "engine/processing/parallel.h"
#include "engine/processing/resample_filters.h"

namespace {

const std::string kData = BRISCA_TEST_DATA;
const std::string kCR2 = "/usr/share/doc/rawtran/IMG_5952.CR2";

std::string Temp(const std::string& name) { return testing::TempDir() + "io_" + name; }

// A small image with distinct, non-uniform pixels and, when asked, a varied alpha plane.
TIEBitmap Pattern(int w, int h, bool alpha) {
    TIEBitmap b(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Pixel24(x, y) = TRGB{uint8_t(x * 37 + y), uint8_t(y * 53 + 7), uint8_t(x * y * 11)};
    if (alpha)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.AlphaChannel().Scanline(y)[x] = uint8_t(x * 20 + y * 3);
    return b;
}

void CopyPrefix(const std::string& from, const std::string& to, size_t bytes) {
    std::ifstream in(from, std::ios::binary);
    std::vector<char> data(bytes);
    in.read(data.data(), std::streamsize(bytes));
    std::ofstream(to, std::ios::binary).write(data.data(), in.gcount());
}

}  // namespace

TEST(ImageIO, LosslessFormatsRoundTripExactly) {
    struct Case {
        const char* name;
        bool alpha;
        TIOTIFFCompression tiff = ioTIFF_LZW;
    };
    for (const Case& c : {Case{"a.png", true}, Case{"b.png", false}, Case{"a.tif", true}, Case{"b.tif", false},
                          Case{"c.tif", false, ioTIFF_UNCOMPRESSED}, Case{"d.tif", true, ioTIFF_ZIP},
                          Case{"e.tif", false, ioTIFF_PACKBITS}, Case{"f.bmp", false}, Case{"g.ppm", false},
                          Case{"h.tga", false}, Case{"i.psd", false}, Case{"j.dcm", false}}) {
        const TIEBitmap image = Pattern(13, 7, c.alpha);
        TIOParams out;
        out.TIFF_Compression = c.tiff;
        out.PNG_Interlaced = c.name[0] == 'b';
        IESaveToFile(Temp(c.name), image, out);
        TIEBitmap back;
        TIOParams in;
        IELoadFromFile(Temp(c.name), back, in);
        EXPECT_TRUE(back.SameImage(image)) << c.name;
        EXPECT_EQ(in.Width, 13) << c.name;
    }
}

TEST(ImageIO, LoadsByContentNotByName) {
    IESaveToFile(Temp("real.png"), Pattern(5, 4, false), TIOParams{});
    std::filesystem::copy_file(Temp("real.png"), Temp("named.jpg"), std::filesystem::copy_options::overwrite_existing);
    TIEBitmap b;
    TIOParams p;
    IELoadFromFile(Temp("named.jpg"), b, p);
    EXPECT_EQ(p.FileType, ioPNG);
    EXPECT_TRUE(b.SameImage(Pattern(5, 4, false)));
}

TEST(ImageIO, SixteenBitTiffKeepsTheHighByte) {
    TIEBitmap b;
    TIOParams p;
    IELoadFromFile(kData + "/rgb16.tif", b, p);
    ASSERT_EQ(b.Width(), 6);
    EXPECT_EQ(p.BitsPerSample, 16);
    // Red = (x * 10000 + y * 300) >> 8, green = (y * 15000 + 77) >> 8, blue = 0xAB.
    const TRGB px = b.Pixel24(3, 2);
    EXPECT_EQ(px.r, (3 * 10000 + 2 * 300) >> 8);
    EXPECT_EQ(px.g, (2 * 15000 + 77) >> 8);
    EXPECT_EQ(px.b, 0xAB);
}

TEST(ImageIO, OrientationTurnsPixelsOnlyWhenEnabled) {
    TIEBitmap b;
    TIOParams p;
    IELoadFromFile(kData + "/exif_iptc.jpg", b, p);
    EXPECT_EQ(b.Width(), 64);
    EXPECT_EQ(p.EXIF.Orientation, 6);
    const TIEBitmap stored = b;
    p.EnableAdjustOrientation = true;
    IELoadFromFile(kData + "/exif_iptc.jpg", b, p);
    ASSERT_EQ(b.Width(), 48);
    EXPECT_EQ(p.Width, 48);
    EXPECT_EQ(b.Pixel24(47, 0), stored.Pixel24(0, 0));  // the stored top-left is now top-right
    EXPECT_EQ(b.Pixel24(0, 63), stored.Pixel24(63, 47));
}

TEST(ImageIO, ReadsExifAndIptcAndExportKeepsThemWithOrientationOne) {
    TIEBitmap b;
    TIOParams p;
    p.EnableAdjustOrientation = true;
    IELoadFromFile(kData + "/exif_iptc.jpg", b, p);
    EXPECT_TRUE(p.EXIF.HasEXIFData);
    EXPECT_EQ(p.EXIF.Make, "Brisca");
    EXPECT_EQ(p.EXIF.ExposureTime, 0.004);
    EXPECT_EQ(p.EXIF.FNumber, 2.8);
    EXPECT_EQ(p.EXIF.GPSLatitudeRef, "N");
    EXPECT_EQ(p.EXIF.XPTitle, "Tour");
    ASSERT_FALSE(p.IPTC.empty());
    EXPECT_EQ(p.IPTC.front().Data, "Tower");
    for (const char* name : {"keep.jpg", "keep.tif", "keep.png"}) {
        IESaveToFile(Temp(name), b, p);
        TIEBitmap again;
        TIOParams q;
        IELoadFromFile(Temp(name), again, q);
        EXPECT_EQ(q.EXIF.Orientation, 1) << name;
        EXPECT_EQ(q.EXIF.Model, "Test Cam") << name;
        EXPECT_EQ(q.EXIF.ExposureTime, 0.004) << name;
        EXPECT_EQ(q.EXIF.ExifImageWidth, 48) << name;
        EXPECT_NE(q.XMPPacket.find("Tower title"), std::string::npos) << name;
        if (std::string(name) != "keep.png") {
            EXPECT_EQ(q.IPTC, p.IPTC) << name;
        }
    }
}

TEST(ImageIO, LimitedFormatsAdaptInsteadOfFailing) {
    const TIEBitmap big = Pattern(600, 300, false);
    std::string note;
    IESaveToFile(Temp("big.ico"), big, TIOParams{}, &note);
    EXPECT_NE(note.find("256 x 128"), std::string::npos) << note;
    TIEBitmap b;
    TIOParams p;
    IELoadFromFile(Temp("big.ico"), b, p);
    EXPECT_EQ(b.Width(), 256);
    EXPECT_EQ(b.Height(), 128);
    // A GIF of far more than 256 colours is quantised.
    IESaveToFile(Temp("many.gif"), big, TIOParams{}, &note);
    IELoadFromFile(Temp("many.gif"), b, p);
    EXPECT_EQ(b.Width(), 600);
    EXPECT_THROW(IESaveToFile(Temp("x.unknown"), big, TIOParams{}), EIEException);
    // Files are written under a temporary name and renamed: none of this test's is left
    // behind (other tests may be writing theirs at the same time).
    for (const auto& entry : std::filesystem::directory_iterator(testing::TempDir()))
        for (const char* mine : {".io_big.", ".io_many.", ".io_x."})
            EXPECT_NE(entry.path().filename().string().rfind(mine, 0), 0u) << entry.path();
}

TEST(ImageIO, DamagedFilesRaiseTheLoadMessage) {
    IESaveToFile(Temp("whole.png"), Pattern(40, 30, true), TIOParams{});
    IESaveToFile(Temp("whole.tif"), Pattern(40, 30, false), TIOParams{});
    IESaveToFile(Temp("whole.gif"), Pattern(40, 30, false), TIOParams{});
    std::vector<std::pair<std::string, size_t>> cases = {
        {kData + "/exif_iptc.jpg", 20}, {kData + "/exif_iptc.jpg", 700}, {Temp("whole.png"), 60},
        {Temp("whole.png"), 300},       {Temp("whole.tif"), 8},          {Temp("whole.tif"), 2000},
        {Temp("whole.gif"), 30},        {kData + "/rgb16.tif", 100},
    };
    if (std::filesystem::exists(kCR2)) cases.push_back({kCR2, 200000});
    for (const auto& [file, bytes] : cases) {
        const std::string cut = Temp("cut") + std::filesystem::path(file).extension().string();
        CopyPrefix(file, cut, bytes);
        TIEBitmap b;
        TIOParams p;
        try {
            IELoadFromFile(cut, b, p);  // a decoder may recover part of the image
        } catch (const EIELoadError& e) {
            EXPECT_EQ(e.Headline(), kImageNotLoaded) << file << " " << bytes;
            // A camera RAW file cut short may still have its preview, which it carries.
            EXPECT_TRUE(e.Reason() == TIELoadFailure::Damaged || e.Reason() == TIELoadFailure::PreviewOnly)
                << file << " " << bytes << ": " << e.what();
        }
    }
    std::ofstream(Temp("garbage.bin")) << "not an image at all";
    TIEBitmap b;
    TIOParams p;
    IELoadFromFile(kData + "/exif_iptc.jpg", b, p);
    const TIEBitmap before = b;
    EXPECT_THROW(IELoadFromFile(Temp("garbage.bin"), b, p), EIEException);
    EXPECT_TRUE(b.SameImage(before));  // a failed load changes nothing
    EXPECT_EQ(p.FileName, kData + "/exif_iptc.jpg");
    EXPECT_EQ(p.EXIF.Make, "Brisca");
    EXPECT_THROW(IELoadFromFile(Temp("missing.png"), b, p), EIEException);
    EXPECT_FALSE(IELoadThumbnail(Temp("garbage.bin"), 100, 100, b));
}

TEST(ImageIO, RawFileNamesByExtension) {
    EXPECT_TRUE(IEIsRAWFileName("/a/PHOTO.CR2"));
    EXPECT_TRUE(IEIsRAWFileName("x.nef"));
    EXPECT_FALSE(IEIsRAWFileName("photo.cr2.jpg"));
    EXPECT_FALSE(IEIsRAWFileName("/a.cr2/photo"));
    EXPECT_FALSE(IEIsRAWFileName("cr2"));
}

TEST(ImageIO, ThumbnailsFitTheBox) {
    TIEBitmap t;
    ASSERT_TRUE(IELoadThumbnail(kData + "/exif_iptc.jpg", 20, 20, t));
    EXPECT_LE(t.Width(), 20);
    EXPECT_LE(t.Height(), 20);
    EXPECT_EQ(t.Height(), 20);  // turned upright: portrait
    if (!std::filesystem::exists(kCR2)) GTEST_SKIP() << "no CR2";
    ASSERT_TRUE(IELoadThumbnail(kCR2, 160, 120, t));
    EXPECT_EQ(t.Width(), 160);
    EXPECT_LE(t.Height(), 120);
}

// The strip shows thumbnails in the screen's colours: it learns the profile their
// pixels are in, for a JPEG (read quickly, reduced) and for any other file.
TEST(ImageIO, ThumbnailsTellTheirColourProfile) {
    TIEBitmap photo(64, 48, ie24RGB);
    photo.Fill(MakeColor(30, 140, 200));
    TIOParams tagged;
    tagged.ICC_Profile = iecolor::AdobeRGBProfile();
    for (const char* name : {"tagged.jpg", "tagged.png"}) {
        SCOPED_TRACE(name);
        IESaveToFile(Temp(name), photo, tagged);
        TIEBitmap t;
        std::vector<uint8_t> profile;
        ASSERT_TRUE(IELoadThumbnail(Temp(name), 16, 16, t, &profile));
        EXPECT_EQ(profile, iecolor::AdobeRGBProfile());
    }
    TIEBitmap t;
    std::vector<uint8_t> profile{1};
    ASSERT_TRUE(IELoadThumbnail(kData + "/exif_iptc.jpg", 20, 20, t, &profile));
    EXPECT_TRUE(profile.empty());
}

// Photos decode on several threads at once (an export's workers, the thumbnail
// loader): the camera file developed on each gives the bytes of a decode alone, at
// full size and half size.
TEST(ImageIO, RawDecodesOnSeveralThreadsAtOnce) {
    if (!std::filesystem::exists(kCR2)) GTEST_SKIP() << "no CR2";
    for (bool half : {false, true}) {
        auto decode = [half](TIEBitmap& b) {
            TIOParams p;
            p.SetDefaultRAWParameters();
            p.RAW_HalfSize = half;
            IELoadFromFile(kCR2, b, p);
        };
        TIEBitmap alone;
        decode(alone);
        std::vector<TIEBitmap> each(3);
        {
            std::vector<std::jthread> threads;
            for (TIEBitmap& b : each) threads.emplace_back([&decode, &b] { decode(b); });
        }
        for (const TIEBitmap& b : each) EXPECT_TRUE(b.SameImage(alone)) << "half size " << half;
    }
}

// Under TIEKeepRAWUnpacked the camera file's sensor data is unpacked once and developed
// again with each option set: every development gives the bytes and the record of a
// decode made afresh; a file changed since is read again, and other threads never
// see the kept data.
TEST(ImageIO, RawKeptUnpackedDevelopsAsAFreshDecode) {
    if (!std::filesystem::exists(kCR2)) GTEST_SKIP() << "no CR2";
    const std::string copy = (std::filesystem::temp_directory_path() / "brisca_kept.cr2").string();
    std::filesystem::copy_file(kCR2, copy, std::filesystem::copy_options::overwrite_existing);
    auto decode = [&](const std::function<void(TIOParams&)>& set, bool keep, TIOParams* record = nullptr) {
        TIOParams p;
        p.SetDefaultRAWParameters();
        p.EnableAdjustOrientation = true;
        set(p);
        TIEBitmap b;
        if (keep) {
            const TIEKeepRAWUnpacked kept;
            IELoadFromFile(copy, b, p);
        } else {
            IELoadFromFile(copy, b, p);
        }
        if (record) *record = p;
        return b;
    };
    const std::vector<std::pair<const char*, std::function<void(TIOParams&)>>> sets = {
        {"full size", [](TIOParams&) {}},
        {"half size, bright", [](TIOParams& p) { p.RAW_HalfSize = true, p.RAW_Bright = 1.8; }},
        {"full size, auto WB", [](TIOParams& p) { p.RAW_UseCameraWB = false; }},
        {"half size", [](TIOParams& p) { p.RAW_HalfSize = true; }},
        {"full size, Adobe RGB", [](TIOParams& p) { p.RAW_OutputColorSpace = iercsADOBE; }},
    };
    for (const auto& [name, set] : sets) {
        SCOPED_TRACE(name);
        TIOParams kept, fresh;
        const TIEBitmap a = decode(set, true, &kept);
        const TIEBitmap b = decode(set, false, &fresh);
        EXPECT_TRUE(a.SameImage(b));
        EXPECT_EQ(kept.OriginalWidth, fresh.OriginalWidth);
        EXPECT_EQ(kept.Width, fresh.Width);
        EXPECT_EQ(kept.ICC_Profile, fresh.ICC_Profile);
    }
    // A file changed since (cut short here) is read again, not developed from the kept data.
    decode([](TIOParams&) {}, true);
    std::filesystem::resize_file(copy, std::filesystem::file_size(copy) / 2);
    TIEBitmap b;
    TIOParams p;
    p.SetDefaultRAWParameters();
    {
        const TIEKeepRAWUnpacked kept;
        EXPECT_THROW(IELoadFromFile(copy, b, p), EIELoadError);
    }
    IEDropKeptRAW();
    std::filesystem::remove(copy);
}

// The real camera file decodes with each engine and each option that changes pixels
// giving a different image.
TEST(ImageIO, RawOptionsChangeTheDevelopedImage) {
    if (!std::filesystem::exists(kCR2)) GTEST_SKIP() << "no CR2";
    auto decode = [](const std::function<void(TIOParams&)>& set, TIEImagingEngine engine = ieenAuto) {
        TIOParams p;
        p.SetDefaultRAWParameters();
        p.RAW_HalfSize = true;
        set(p);
        IESetCameraRawEngine(engine);
        TIEBitmap b;
        IELoadFromFile(kCR2, b, p);
        IESetCameraRawEngine(ieenAuto);
        EXPECT_EQ(p.FileType, ioRAW);
        return b;
    };
    const TIEBitmap base = decode([](TIOParams&) {});
    EXPECT_EQ(base.Width(), 3522 / 2 - 0);
    struct Option {
        const char* name;
        std::function<void(TIOParams&)> set;
        TIEImagingEngine engine = ieenAuto;
    };
    const std::vector<Option> options = {
        {"colour space", [](TIOParams& p) { p.RAW_OutputColorSpace = iercsADOBE; }},
        {"highlight", [](TIOParams& p) { p.RAW_Highlight = ieRAWHighlightUnclip; }},
        {"camera WB", [](TIOParams& p) { p.RAW_UseCameraWB = false, p.RAW_UseAutoWB = false; }},
        {"auto WB", [](TIOParams& p) { p.RAW_UseCameraWB = false; }},
        {"auto bright", [](TIOParams& p) { p.RAW_AutoBright = true; }},
        {"gamma", [](TIOParams& p) { p.RAW_Gamma = 1.0; }},
        {"slope", [](TIOParams& p) { p.RAW_GammaToeSlope = 1.0; }},
        {"bright", [](TIOParams& p) { p.RAW_Bright = 2.0; }},
        {"full size", [](TIOParams& p) { p.RAW_HalfSize = false; }},
        {"embedded JPEG", [](TIOParams& p) { p.RAW_GetEmbeddedJpeg = true; }},
        {"thumbnail", [](TIOParams& p) { p.GetThumbnail = true; }},
        {"WIC engine", [](TIOParams&) {}, ieenWIC},
        {"dcraw engine", [](TIOParams&) {}, ieenLegacy},
    };
    for (const Option& o : options) {
        SCOPED_TRACE(o.name);
        const TIEBitmap b = decode(o.set, o.engine);
        EXPECT_FALSE(b.IsEmpty()) << o.name;
        EXPECT_FALSE(b.SameImage(base)) << o.name;
    }
    // Demosaicing only shows at full size.
    auto full = [&](auto set) {
        return decode([&](TIOParams& p) {
            p.RAW_HalfSize = false;
            set(p);
        });
    };
    const TIEBitmap linear = full([](TIOParams&) {});
    EXPECT_FALSE(full([](TIOParams& p) { p.RAW_Interpolation = ieRAWInterpolationAHD; }).SameImage(linear));
    EXPECT_FALSE(full([](TIOParams& p) { p.RAW_FourColorRGB = true; }).SameImage(linear));
}

// A reduced load covers the needed size, upright, and never goes below it; files
// without a reduced decode load whole.
TEST(ImageIO, ReducedLoadsCoverTheNeededSize) {
    struct Case { std::string path; int needW, needH, w, h, seenW, seenH; };
    IESaveToFile(Temp("plain.png"), Pattern(40, 30, false), TIOParams());
    std::vector<Case> cases = {
        // Stored 64 x 48 with orientation 6: upright 48 x 64, at 1/2 24 x 32.
        {kData + "/exif_iptc.jpg", 20, 30, 24, 32, 48, 64},
        {kData + "/exif_iptc.jpg", 13, 17, 24, 32, 48, 64},  // 1/4 falls short: 1/2
        {kData + "/exif_iptc.jpg", 12, 16, 12, 16, 48, 64},
        {kData + "/exif_iptc.jpg", 25, 10, 48, 64, 48, 64},  // more than half: whole
        {Temp("plain.png"), 5, 5, 40, 30, 0, 0},
    };
    if (std::filesystem::exists(kCR2)) cases.push_back({kCR2, 1600, 1067, 1761, 1174, 3522, 2348});  // LibRaw, half size
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.needW) + "x" + std::to_string(c.needH));
        TIOParams p;
        p.SetDefaultRAWParameters();
        p.EnableAdjustOrientation = true;
        int seenW = 0, seenH = 0;
        TIEBitmap b;
        IELoadFromFileReduced(c.path, b, p, [&](int w, int h) {
            seenW = w, seenH = h;
            return TIESize{c.needW, c.needH};
        });
        EXPECT_EQ(b.Width(), c.w);
        EXPECT_EQ(b.Height(), c.h);
        EXPECT_EQ(p.Width, c.w);
        EXPECT_EQ(seenW, c.seenW);
        EXPECT_EQ(seenH, c.seenH);
    }
}

namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

// A JPEG written again without changes, band by band, is the file a load followed by a
// save writes, on one thread or two, whole or cut short (decoded as far as it goes).
TEST(ImageIO, RecodedJpegIsTheFileOfALoadAndASave) {
    TIEBitmap b;
    TIOParams p;
    p.EnableAdjustOrientation = true;
    IELoadFromFile(kData + "/exif_iptc.jpg", b, p);
    IEResizeTo(b, 300, 397);  // several bands, and a height that is no multiple of them
    IESaveToFile(Temp("meta.jpg"), b, p);  // upright, orientation 1, EXIF and IPTC
    CopyPrefix(Temp("meta.jpg"), Temp("short.jpg"), FileBytes(Temp("meta.jpg")).size() * 2 / 3);
    auto output = [](const TIOParams& loaded) {
        TIOParams out = loaded;
        out.JPEG_Quality = 70;
        out.JPEG_Progressive = true;
        out.EXIF.Orientation = 1;
        return std::optional<TIOParams>(out);
    };
    for (int threads : {1, 2}) {
        // A damaged JPEG is not written: the general load marks it, the recode refuses it.
        IEThreadScope scope(threads);
        TIEBitmap loaded;
        TIOParams general, recoded;
        IELoadFromFile(Temp("short.jpg"), loaded, general);
        EXPECT_EQ(general.DamageReason, "The file is damaged: JPEG: Premature end of JPEG file.");
        std::filesystem::remove(Temp("recoded.jpg"));
        try {
            IERecodeJPEG(Temp("short.jpg"), Temp("recoded.jpg"), recoded, output);
            ADD_FAILURE() << "recoded";
        } catch (const EIELoadError& e) {
            EXPECT_EQ(e.Detail(), general.DamageReason);
        }
        EXPECT_FALSE(std::filesystem::exists(Temp("recoded.jpg")));
    }
    for (const std::string source : {Temp("meta.jpg")})
        for (int threads : {1, 2}) {
            SCOPED_TRACE(source + " " + std::to_string(threads));
            IEThreadScope scope(threads);
            TIEBitmap loaded;
            TIOParams general;
            general.EnableAdjustOrientation = true;
            IELoadFromFile(source, loaded, general);
            IESaveToFile(Temp("general.jpg"), loaded, *output(general));
            TIOParams recoded;
            recoded.EnableAdjustOrientation = true;
            ASSERT_TRUE(IERecodeJPEG(source, Temp("recoded.jpg"), recoded, output));
            EXPECT_EQ(FileBytes(Temp("recoded.jpg")), FileBytes(Temp("general.jpg")));
            EXPECT_EQ(recoded.Width, general.Width);
            EXPECT_EQ(recoded.Height, general.Height);
            EXPECT_EQ(recoded.JPEG_EstimatedQuality, general.JPEG_EstimatedQuality);
            EXPECT_EQ(recoded.EXIF.Make, general.EXIF.Make);
            EXPECT_EQ(recoded.IPTC, general.IPTC);
        }
}

// Loads that reuse the thread's read buffer, larger file and smaller file in turn,
// give what loads with a buffer of their own give.
TEST(ImageIO, LoadsThatReuseTheReadBufferMatchFreshLoads) {
    IESaveToFile(Temp("reuse-big.jpg"), Pattern(300, 200, false), TIOParams());
    IESaveToFile(Temp("reuse-small.png"), Pattern(7, 5, true), TIOParams());
    CopyPrefix(Temp("reuse-big.jpg"), Temp("reuse-cut.jpg"), FileBytes(Temp("reuse-big.jpg")).size() / 2);  // decodes as far as it goes
    const std::vector<std::string> order = {Temp("reuse-big.jpg"), Temp("reuse-small.png"), Temp("reuse-cut.jpg"),
                                            kData + "/exif_iptc.jpg", Temp("reuse-big.jpg")};
    std::vector<TIEBitmap> fresh;
    for (const std::string& path : order) {
        TIOParams p;
        fresh.emplace_back();
        IELoadFromFile(path, fresh.back(), p);
    }
    IEReadBufferScope reuse;
    for (size_t i = 0; i < order.size(); ++i) {
        TIOParams p;
        TIEBitmap b;
        IELoadFromFile(order[i], b, p);
        EXPECT_TRUE(b.SameImage(fresh[i])) << order[i];
    }
}

// The stored size comes from the frame header, past the metadata markers and before
// any orientation; anything else has none.
TEST(ImageIO, JpegSizeIsReadFromTheFrameHeader) {
    IESaveToFile(Temp("size.jpg"), Pattern(40, 30, false), TIOParams());
    IESaveToFile(Temp("size.png"), Pattern(40, 30, false), TIOParams());
    CopyPrefix(kData + "/exif_iptc.jpg", Temp("header-cut.jpg"), 200);  // ends inside the EXIF
    struct Case { std::string path; bool found; int w, h; };
    for (const Case& c : {Case{kData + "/exif_iptc.jpg", true, 64, 48}, Case{Temp("size.jpg"), true, 40, 30},
                          Case{Temp("size.png"), false, 0, 0}, Case{Temp("header-cut.jpg"), false, 0, 0},
                          Case{Temp("missing.jpg"), false, 0, 0}}) {
        int w = 0, h = 0;
        EXPECT_EQ(IEReadJPEGSize(c.path, w, h), c.found) << c.path;
        if (c.found) EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h)) << c.path;
    }
}

// What needs more than a decode and a write goes the general way, with nothing written;
// a file that fails to decode once writing began raises the load message.
TEST(ImageIO, RecodeLeavesWhatItCannotDoAlone) {
    IESaveToFile(Temp("plain.png"), Pattern(40, 30, false), TIOParams());
    IESaveToFile(Temp("plain.jpg"), Pattern(40, 30, false), TIOParams());
    auto same = [](const TIOParams& loaded) { return std::optional<TIOParams>(loaded); };
    struct Case { std::string source, target; TIEOutputRecord output; };
    for (const Case& c : {Case{kData + "/exif_iptc.jpg", Temp("turned.jpg"), same},  // orientation 6
                          Case{Temp("plain.png"), Temp("png.jpg"), same},
                          Case{Temp("plain.jpg"), Temp("jpg.png"), same},
                          Case{Temp("missing.jpg"), Temp("missing-out.jpg"), same},
                          Case{Temp("plain.jpg"), Temp("declined.jpg"),
                               [](const TIOParams&) { return std::optional<TIOParams>(); }}}) {
        TIOParams p;
        p.EnableAdjustOrientation = true;
        p.FileName = "unchanged";
        EXPECT_FALSE(IERecodeJPEG(c.source, c.target, p, c.output)) << c.source;
        EXPECT_EQ(p.FileName, "unchanged");
        EXPECT_FALSE(std::filesystem::exists(c.target)) << c.target;
    }
    // A progressive file whose second scan names a component the frame does not have:
    // its header reads, its decoding fails.
    TIOParams progressive;
    progressive.JPEG_Progressive = true;
    IESaveToFile(Temp("progressive.jpg"), Pattern(40, 30, false), progressive);
    std::string broken = FileBytes(Temp("progressive.jpg"));
    const size_t second = broken.find("\xFF\xDA", broken.find("\xFF\xDA") + 2);
    ASSERT_NE(second, std::string::npos);
    broken[second + 5] = 0x7F;
    std::ofstream(Temp("noscan.jpg"), std::ios::binary) << broken;
    TIOParams p;
    try {
        IERecodeJPEG(Temp("noscan.jpg"), Temp("noscan-out.jpg"), p, same);
        ADD_FAILURE() << "a damaged JPEG decoded";
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), kImageNotLoaded);
    }
    EXPECT_FALSE(std::filesystem::exists(Temp("noscan-out.jpg")));
}

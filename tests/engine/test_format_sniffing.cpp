// The loader tells a format by the file's first bytes and refuses content they name
// as no format Brisca reads, without reading further and without letting ImageMagick
// guess at it: an SVG or MVG named .jpg never reaches a reader that would follow its
// references to other files.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/imageio/codecs.h"
#include "engine/imageio/imageio.h"

namespace fs = std::filesystem;

namespace {

std::string Temp(const std::string& name) { return testing::TempDir() + "sniff_" + name; }

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TIEBitmap Pattern(int w, int h) {
    TIEBitmap b(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Pixel24(x, y) = TRGB{uint8_t(x * 37 + y), uint8_t(y * 53 + 7), uint8_t(x * y * 11)};
    return b;
}

void ExpectNotAnImage(const std::string& path) {
    TIEBitmap b;
    TIOParams p;
    try {
        IELoadFromFile(path, b, p);
        ADD_FAILURE() << path << " loaded as " << b.Width() << " x " << b.Height();
    } catch (const EIELoadError& e) {
        EXPECT_EQ(e.Reason(), TIELoadFailure::NotAnImage) << path << ": " << e.what();
        EXPECT_EQ(e.Detail(), kNotAnImageFormat) << path;
    }
}

// Watches files for being opened or read.
class TOpenWatch {
public:
    explicit TOpenWatch(const std::vector<std::string>& paths) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const std::string& p : paths) inotify_add_watch(fd, p.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~TOpenWatch() { ::close(fd); }
    bool AnyOpened() const {
        alignas(inotify_event) char buffer[4096];
        return ::read(fd, buffer, sizeof buffer) > 0;
    }
    const int fd;
};

}  // namespace

TEST(FormatSniffing, ContentOfNoReadableFormatIsRefusedWhateverItsName) {
    const std::string zeros(4096, '\0');
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"zeros.jpg", zeros},
        {"zeros.CR2", zeros},
        {"zeros.tga", zeros},  // Targa has no mark, but zeros are no Targa header
        {"zeros.bmp", zeros},
        {"vector.jpg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>\n"},
        {"vector.tga", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>\n"},
        {"drawing.png", "push graphic-context\nviewbox 0 0 8 8\nimage over 0,0 8,8 'other.png'\npop graphic-context\n"},
        {"script.jpg", "<?xml version=\"1.0\"?><image><read filename=\"other.png\"/></image>"},
        {"page.jpg", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 8 8\nshowpage\n"},
        {"doc.jpg", "%PDF-1.4\n1 0 obj<<>>endobj\n"},
        {"list.jpg", "@/etc/passwd\n"},
        {"words.jpg", "label:hello\n"},
    };
    for (const Case& c : cases) {
        Write(Temp(c.name), c.bytes);
        ExpectNotAnImage(Temp(c.name));
    }
}

TEST(FormatSniffing, AnSVGNamedAsAPhotoNeverReadsTheFilesItNames) {
    const std::string secret = Temp("secret.png"), secretFolder = Temp("secretfolder");
    fs::create_directories(secretFolder);
    IESaveToFile(secret, Pattern(8, 8), TIOParams{});
    IESaveToFile(secretFolder + "/inside.bmp", Pattern(8, 8), TIOParams{});
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                            "width=\"8\" height=\"8\"><image width=\"8\" height=\"8\" xlink:href=\"" +
                            secret + "\"/><image width=\"8\" height=\"8\" href=\"file://" + secretFolder +
                            "/inside.bmp\"/></svg>\n";
    const TOpenWatch watch({secret, secretFolder});
    for (const char* name : {"holiday.jpg", "holiday.png", "holiday.tga", "holiday.bmp", "holiday"}) {
        Write(Temp(name), svg);
        ExpectNotAnImage(Temp(name));
    }
    EXPECT_FALSE(watch.AnyOpened());
}

TEST(FormatSniffing, ImageMagickReadsOnlyTheFormatItIsTold) {
    IESaveToFile(Temp("real.png"), Pattern(8, 8), TIOParams{});
    IESaveToFile(Temp("real.bmp"), Pattern(8, 8), TIOParams{});
    std::ifstream in(Temp("real.png"), std::ios::binary);
    const ieio::Bytes png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    TIEBitmap b;
    TIOParams p;
    // A PNG told to be a BMP is not read as the PNG it is.
    EXPECT_THROW(ieio::LoadMagick(png, "BMP", b, p), EIEException);
    EXPECT_TRUE(b.IsEmpty());
    // Formats Brisca does not read through ImageMagick are refused before it sees them.
    for (const char* format : {"", "PNG", "SVG", "MVG", "MSL", "TEXT", "PS", "EPS", "PDF", "XML", "URL", "HTTP"}) {
        try {
            ieio::LoadMagick(png, format, b, p);
            ADD_FAILURE() << format;
        } catch (const EIELoadError& e) {
            EXPECT_EQ(e.Reason(), TIELoadFailure::NotAnImage) << format;
            EXPECT_EQ(e.Detail(), kNotAnImageFormat) << format;
        }
    }
    // The formats it is there for still read.
    IELoadFromFile(Temp("real.bmp"), b, p);
    EXPECT_TRUE(b.SameImage(Pattern(8, 8)));
}

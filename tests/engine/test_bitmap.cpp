/*
 * Checks how TIEBitmap stores pixels and converts between formats. It covers row lengths per pixel
 * format, the colour byte order used by Pixel24 and Fill, and how IEPreferredFormat and
 * IEEnsureFormat pick a target format. It also checks that conversions round-trip without loss and
 * that an attachment belongs to the bitmap object, not to its pixels.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/processing/bitmap.h"
#include "engine/processing/pixelconvert.h"
#include "view_double.h"

TEST(Bitmap, RowsTopToBottomAndCopiesCarryTheAlphaPlane) {
    TIEBitmap b(5, 3, ie24RGB);
    // Rows have no padding here: 5 pixels x 3 bytes = 15.
    EXPECT_EQ(b.RowLen(), 15u);
    b.Pixel24(4, 2) = TRGB{1, 2, 3};
    // Pixel 4 starts at byte 4 x 3 = 12, which holds TRGB's first field.
    EXPECT_EQ(b.Scanline(2)[12], 1);  // blue first
    EXPECT_EQ(b.Scanline(2)[14], 3);
    b.AlphaChannel().Scanline(1)[1] = 128;
    // Only pixel (1, 1) was written, so 255 at (0, 0) is the value the plane was created with.
    EXPECT_EQ(b.AlphaChannel().Scanline(0)[0], 255);  // created opaque
    TIEBitmap copy = b;
    EXPECT_TRUE(copy.SameImage(b));
    EXPECT_EQ(copy.AlphaChannel().Scanline(1)[1], 128);
    copy.AlphaChannel().Scanline(1)[1] = 1;
    // Writing to the copy's alpha plane leaves the source's plane as it was.
    EXPECT_EQ(b.AlphaChannel().Scanline(1)[1], 128);  // deep copy
    // Nine 1-bit pixels round up to 2 bytes; three 48-bit pixels take 3 x 6 = 18.
    EXPECT_EQ(TIEBitmap(9, 2, ie1g).RowLen(), 2u);
    EXPECT_EQ(TIEBitmap(3, 1, ie48RGB).RowLen(), 18u);
}

TEST(Bitmap, FillUsesTheColourOrder) {
    TIEBitmap b(2, 2, ie24RGB);
    // The low byte 0x11 is red and the high byte 0x33 is blue, so the TRGB reads {0x33, 0x22,
    // 0x11}.
    b.Fill(0x00332211);  // 0x00BBGGRR
    EXPECT_EQ(b.Pixel24(1, 1), (TRGB{0x33, 0x22, 0x11}));
    TIEBitmap g(2, 1, ie8g);
    // A gray bitmap filled with white stores 255 in every byte.
    g.Fill(0xFFFFFF);
    EXPECT_EQ(g.Scanline(0)[1], 255);
}

TEST(Bitmap, PreferredFormatOfTheEntryPoints) {
    // Each case gives a source format, the set of accepted formats and the format expected back;
    // an empty set accepts anything.
    struct Case { TIEPixelFormat from; TIEPixelFormatSet accepted; TIEPixelFormat to; };
    for (const Case& c : {
             Case{ie8g, PFSet(ie24RGB), ie24RGB},  // third entry of its list
             Case{ie24RGB, PFSet(ie24RGB, ie48RGB), ie24RGB},
             Case{ie8g, 0, ie8g},  // empty set: any format
             Case{ie1g, PFSet(ie24RGB, ie16g), ie16g},
             Case{ie48RGB, PFSet(ie24RGB, ieCMYK), ie24RGB},
             Case{ie32RGB, PFSet(ie48RGB, ieCIELab), ie48RGB},
             Case{ie24RGB, PFSet(ie32f, ie1g), ie32f},  // none listed: highest-numbered of the set
             Case{ieCMYK, PFSet(ie32RGB), ie32RGB},
         })
        EXPECT_EQ(IEPreferredFormat(c.from, c.accepted), c.to) << int(c.from);
    // IEEnsureFormat converts in place to the preferred accepted format, so gray 0x80 becomes 0x80
    // in each colour channel.
    TIEBitmap g(3, 2, ie8g);
    g.Fill(0x808080);
    IEEnsureFormat(g, PFSet(ie24RGB));
    EXPECT_EQ(g.PixelFormat(), ie24RGB);
    EXPECT_EQ(g.Pixel24(2, 1), (TRGB{0x80, 0x80, 0x80}));
}

TEST(Bitmap, ConversionsRoundTrip24BitColoursExactly) {
    const TIEBitmap src = PatternBitmap(256, 4);
    // Each of these formats holds every 24-bit colour, so going there and back must reproduce the
    // source byte for byte.
    for (TIEPixelFormat f : {ie48RGB, ie32RGB, ieCMYK}) {
        TIEBitmap b = src;
        b.ConvertTo(f);
        EXPECT_EQ(b.PixelFormat(), f);
        b.ConvertTo(ie24RGB);
        EXPECT_TRUE(b.SameImage(src)) << IEPixelFormatName(f);
    }
    // A ramp of all 256 gray levels, one per column, must survive a round trip through each wider
    // format.
    TIEBitmap gray(256, 1, ie8g);
    for (int x = 0; x < 256; ++x) gray.Scanline(0)[x] = uint8_t(x);
    for (TIEPixelFormat f : {ie16g, ie24RGB, ie32f, ie48RGB}) {
        TIEBitmap b = gray;
        b.ConvertTo(f);
        b.ConvertTo(ie8g);
        EXPECT_TRUE(b.SameImage(gray)) << IEPixelFormatName(f);
    }
    // CIELab is only required to come back within 3 levels of red.
    TIEBitmap lab = src;
    lab.ConvertTo(ieCIELab);
    lab.ConvertTo(ie24RGB);
    EXPECT_NEAR(lab.Pixel24(200, 2).r, src.Pixel24(200, 2).r, 3);
}

namespace {

// Counts the attachments alive, so a test can see which bitmap still holds one.
struct CountedAttachment : TIEBitmapAttachment {
    // The referenced counter must outlive the attachment; here it is declared outside the scope
    // that owns the bitmaps.
    explicit CountedAttachment(int& alive) : fAlive(alive) { ++fAlive; }
    ~CountedAttachment() override { --fAlive; }
    int& fAlive;
};

}  // namespace

TEST(Bitmap, AttachmentStaysWithItsBitmap) {
    int alive = 0;
    {
        TIEBitmap b = PatternBitmap(4, 4);
        auto made = std::make_unique<CountedAttachment>(alive);
        TIEBitmapAttachment* attached = made.get();
        b.SetAttachment(std::move(made));

        // Neither copy construction nor copy assignment carries the attachment over.
        TIEBitmap copy = b;
        EXPECT_EQ(copy.Attachment(), nullptr);  // copies take pixels only
        copy = b;
        EXPECT_EQ(copy.Attachment(), nullptr);

        TIEBitmap other = PatternBitmap(2, 3);
        // SwapImage exchanges pixels and size; each attachment stays on its own bitmap object.
        b.SwapImage(other);
        EXPECT_EQ(b.Attachment(), attached);  // the image moves, the attachment stays
        EXPECT_EQ(other.Attachment(), nullptr);
        EXPECT_EQ(b.Width(), 2);
        // Assign replaces the pixels but keeps b's attachment.
        b.Assign(copy);
        EXPECT_EQ(b.Attachment(), attached);

        // Setting a new attachment destroys the old one, so the live count stays at 1.
        b.SetAttachment(std::make_unique<CountedAttachment>(alive));
        EXPECT_EQ(alive, 1);  // the previous one is dropped
    }
    EXPECT_EQ(alive, 0);  // and the bitmap takes its own with it
}

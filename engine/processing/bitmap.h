#pragma once
// TIEBitmap: the engine's image. Rows run top to bottom, tightly packed; an optional
// alpha plane (one byte per pixel, 255 = opaque) of the same size travels with it.
// A bitmap may carry one attachment from a layer above (its non-destructive
// adjustments live there) and may know the view that displays it.
//
// Threading: a bitmap is not synchronised. Operations may split its rows among
// threads, each thread writing its own rows; everything else runs on one thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/processing/pixelallocator.h"
#include "engine/processing/pixels.h"

class TIEBitmapView;

// What a layer above hangs on a bitmap so that it lives and dies with it: the bitmap
// owns it but never looks inside, copies or swaps it.
class TIEBitmapAttachment {
public:
    virtual ~TIEBitmapAttachment() = default;
};

class TIEBitmap {
public:
    TIEBitmap();
    TIEBitmap(int width, int height, TIEPixelFormat format = ie24RGB);
    ~TIEBitmap();
    // Copies pixels, format, palette and alpha plane; never the attachment or the view link.
    TIEBitmap(const TIEBitmap& other);
    TIEBitmap& operator=(const TIEBitmap& other);

    // Reallocates to the given size and format; the content is zero (alpha plane dropped).
    void Allocate(int width, int height, TIEPixelFormat format = ie24RGB);
    // Copies the image of another bitmap (pixels, format, palette, alpha), keeping this
    // bitmap's attachment and view link.
    void Assign(const TIEBitmap& source);
    void Clear();  // becomes an empty ieNull bitmap
    // Keeps only the w x h rectangle at (x, y), which must lie inside the image, by moving
    // its rows to the front of the pixel memory (no second buffer; the memory keeps its
    // size). Formats of whole bytes per pixel only. The alpha plane is cut the same way.
    void CutInPlace(int x, int y, int w, int h);
    // Exchanges the image data (not attachment or view) with another bitmap.
    void SwapImage(TIEBitmap& other);

    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    bool IsEmpty() const { return fWidth <= 0 || fHeight <= 0; }
    TIEPixelFormat PixelFormat() const { return fFormat; }
    int BitCount() const { return IEBitsPerPixel(fFormat); }
    size_t RowLen() const { return fRowLen; }

    uint8_t* Scanline(int row) { return fPixels.data() + size_t(row) * fRowLen; }
    const uint8_t* Scanline(int row) const { return fPixels.data() + size_t(row) * fRowLen; }
    TRGB* Row24(int row) { return reinterpret_cast<TRGB*>(Scanline(row)); }
    const TRGB* Row24(int row) const { return reinterpret_cast<const TRGB*>(Scanline(row)); }
    TRGB& Pixel24(int x, int y) { return Row24(y)[x]; }
    const TRGB& Pixel24(int x, int y) const { return Row24(y)[x]; }
    uint8_t* Bits() { return fPixels.data(); }
    const uint8_t* Bits() const { return fPixels.data(); }
    size_t ByteSize() const { return fPixels.size(); }

    // Palette of ie8p bitmaps (256 entries).
    std::array<TRGB, 256>& Palette() { return fPalette; }
    const std::array<TRGB, 256>& Palette() const { return fPalette; }

    // Alpha plane.
    bool HasAlphaChannel() const { return fAlpha != nullptr; }
    // The alpha plane (an ie8g bitmap), created fully opaque on first use.
    TIEBitmap& AlphaChannel();
    const TIEBitmap* AlphaChannelIfAny() const { return fAlpha.get(); }
    void RemoveAlphaChannel() { fAlpha.reset(); }

    // Fills every pixel with a colour (0x00BBGGRR); gray formats take the luminance.
    void Fill(TColor color);

    // Converts the pixels to another format in place (no-op when equal).
    void ConvertTo(TIEPixelFormat format);

    // The attachment, if any; setting one drops the previous one.
    TIEBitmapAttachment* Attachment() const { return fAttachment.get(); }
    void SetAttachment(std::unique_ptr<TIEBitmapAttachment> attachment) { fAttachment = std::move(attachment); }

    // The view that displays this bitmap, if any (not owned).
    TIEBitmapView* DisplayView() const { return fView; }
    void SetDisplayView(TIEBitmapView* view) { fView = view; }

    // True when both hold the same format, size, pixels and alpha plane.
    bool SameImage(const TIEBitmap& other) const;

private:
    int fWidth = 0;
    int fHeight = 0;
    TIEPixelFormat fFormat = ieNull;
    size_t fRowLen = 0;
    std::vector<uint8_t, TIEPixelAllocator<uint8_t>> fPixels;
    std::array<TRGB, 256> fPalette{};
    std::unique_ptr<TIEBitmap> fAlpha;
    std::unique_ptr<TIEBitmapAttachment> fAttachment;
    TIEBitmapView* fView = nullptr;
};

#pragma once
// A view double for the chain: marks itself like the main window's view (or not),
// counts notifications and renderings, and, like a real view, updates an enabled chain
// when told that its image changed.
#include <functional>
#include <vector>

#include "engine/effects/effectslist.h"
#include "engine/processing/bitmapview.h"

class TestView : public TIEBitmapView {
public:
    explicit TestView(TIEBitmap& shown, bool marked = true) : fBitmap(shown), fMarked(marked) {
        shown.SetDisplayView(this);
    }
    ~TestView() override { fBitmap.SetDisplayView(nullptr); }

    int32_t Tag() const override { return fMarked ? kPreviewProxyViewTag : 0; }
    bool KeepsUndo() const override { return keepsUndo; }
    void SaveUndo(const TIEBitmap& b) override { undo.push_back(b); }
    TIEProgressHandlers ProgressHandlers() const override {
        TIEProgressHandlers h;
        h.OnProgress = [this](int p) {
            progress.push_back(p);
            if (onProgress) onProgress(p);
        };
        h.OnFinishWork = [this] { ++renderings; };
        return h;
    }
    void ImageChanged() override {
        ++notifications;
        if (EffectsChain_Enabled(fBitmap)) EffectsChain(fBitmap).Update(false, fMarked);
    }

    bool keepsUndo = false;
    std::vector<TIEBitmap> undo;
    mutable std::vector<int> progress;
    mutable int renderings = 0;
    int notifications = 0;
    std::function<void(int)> onProgress;

private:
    TIEBitmap& fBitmap;
    bool fMarked;
};

// Updates a bitmap's chain the way the window's view does: interactive when the view
// showing it carries the mark.
inline void UpdateAsShown(TIEBitmap& shown, bool fullUpdate) {
    EffectsChain(shown).Update(fullUpdate, IsPreviewProxyView(shown.DisplayView()));
}

// A bitmap whose pixels encode their position, so copies and crops are recognisable.
inline TIEBitmap PatternBitmap(int w, int h) {
    TIEBitmap b(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Pixel24(x, y) = TRGB{uint8_t(x), uint8_t(y), uint8_t(x * 7 + y * 3)};
    return b;
}

#pragma once
// What the effect chain needs to know about the view that displays its owner bitmap.
// The GUI's image view implements it; tests implement it with a small double.
#include <cstdint>

#include "engine/processing/progress.h"

class TIEBitmap;

// The tag with which the main window marks its image view: only a chain displayed by
// a view with this tag renders interactively on the preview proxy. The chain does not
// look at its view for that: whoever asks for a rendering says which one it wants
// (IsPreviewProxyView below tells the caller what the view is).
inline constexpr int32_t kPreviewProxyViewTag = 0x4E444546;

class TIEBitmapView {
public:
    virtual ~TIEBitmapView() = default;
    virtual int32_t Tag() const = 0;
    // Whether the view keeps an undo history, and saving a bitmap into it.
    virtual bool KeepsUndo() const { return false; }
    virtual void SaveUndo(const TIEBitmap& /*bitmap*/) {}
    // The progress and finish handlers of the view's own processing engine.
    virtual TIEProgressHandlers ProgressHandlers() const { return {}; }
    // The displayed image changed: the view updates itself. A view calls Update(false)
    // on the chain of the bitmap it shows when that chain is enabled, interactive when
    // the view carries the mark.
    virtual void ImageChanged() = 0;
};

// Whether a chain shown by this view renders interactively (on the preview proxy).
inline bool IsPreviewProxyView(const TIEBitmapView* view) { return view && view->Tag() == kPreviewProxyViewTag; }

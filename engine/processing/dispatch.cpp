#include "processing/dispatch.h"

#include "effects/effect.h"

void IEDispatchEffect(TIEBitmap& bitmap, const TIEImageEffect& effect, const TIEProgressEvent& progress) {
    (void)bitmap;
    (void)progress;
    // The routing table of the pixel operations goes here, one case per stored kind.
    // Until the operations exist every kind is accepted and leaves the pixels as they are.
    switch (effect.Operation) {
        default: break;
    }
}

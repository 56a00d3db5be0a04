// The preview proxy: a 24 MP photo reduced to 1600 x 1067 with the fast linear filter.
#include "photo_fixture.h"
#include "engine/processing/resample.h"

static void BM_ProxyFrom24MP(benchmark::State& state) {
    TimeFromLargePhoto(state, int(state.range(0)), [](const TIEBitmap& photo, TIEBitmap& out) {
        IEResampleFastLinear(photo, out, kPhotoWidth, kPhotoHeight);
    });
}
BRISCA_PHOTO_BENCH(BM_ProxyFrom24MP);

#pragma once
// Showing a photo's numbers as its profile means them: the picture the window paints
// goes through a transform from the photo's profile to the display's. Only the
// painted copy changes; the photo's pixels, the histogram and the editors keep the
// photo's own numbers.
//
// Threading: any thread. Transforms are made once per profile pair and kept (a few);
// the rows of one picture are transformed on the engine's row bands.
#include <cstddef>
#include <cstdint>

#include "engine/color/iccprofile.h"

namespace iecolor {

// How the painted pixels lie in memory: blue, green, red (and alpha), a byte each.
enum class TDisplayLayout { BGR8, BGRA8 };

// Whether pixels in `photo` look different on a display of profile `display` (either
// empty: sRGB), so that a transform is needed at all.
bool NeedsDisplayTransform(const TICCBytes& photo, const TICCBytes& display);

// Transforms width x height pixels (rows `stride` bytes apart) in place from `photo`
// to `display` (either empty: sRGB), relative colorimetric with black point
// compensation; alpha is kept. A profile Little CMS cannot use leaves the pixels as
// they are and returns false.
bool TransformForDisplay(uint8_t* pixels, int width, int height, size_t stride, TDisplayLayout layout,
                         const TICCBytes& photo, const TICCBytes& display);

}  // namespace iecolor

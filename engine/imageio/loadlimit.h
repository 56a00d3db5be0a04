#pragma once
// The pixel limit the readers apply (loaderror.h: kMaxImagePixels). A process may lower
// it, never raise it: the image-decoding fuzz target does, so that every input stays
// quick.
#include <cstdint>

void IELowerPixelLimit(int64_t pixels);
int64_t IEPixelLimit();

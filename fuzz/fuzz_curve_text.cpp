// Feeds arbitrary text to the curve reader: it may only raise "Unsupported curve
// format", never crash; whatever it read must write and read back to the same tables.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/ieexception.h"
#include "engine/processing/curves.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TIEColorCurve curve;
    try {
        curve.ReadCurveFromStr(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const EIEException&) {
    }
    TIEColorCurve again;
    again.ReadCurveFromStr(curve.WriteCurveToStr());
    for (int k = 0; k < TIEColorCurve::CurveCount; ++k)
        if (again.Table(TIECurveChannel(k)) != curve.Table(TIECurveChannel(k))) __builtin_trap();
    TIEBitmap image(7, 3);
    curve.ApplyCurve(image);
    return 0;
}

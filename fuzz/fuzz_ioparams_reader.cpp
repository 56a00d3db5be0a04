// Feeds arbitrary bytes to the parameter record reader: it must raise its errors,
// never crash, read past the end or allocate more than the input could hold, and a
// record it accepts must write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/base/stream.h"
#include "engine/imageio/ioparams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TIEMemoryStream stream(data, size);
    TIOParams params;
    const TIOParams untouched = params;
    try {
        params.LoadFromStream(stream);
    } catch (const std::exception&) {
        if (!(params == untouched)) __builtin_trap();  // a failed read changes nothing
        return 0;
    }
    TIEMemoryStream out;
    params.SaveToStream(out);
    out.Seek(0);
    TIOParams again;
    again.LoadFromStream(out);
    // NaN doubles compare unequal to themselves: compare the written bytes instead.
    TIEMemoryStream out2;
    again.SaveToStream(out2);
    if (out2.Data() != out.Data()) __builtin_trap();
    return 0;
}

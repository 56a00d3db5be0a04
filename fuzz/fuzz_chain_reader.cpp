// Feeds arbitrary bytes to the chain reader: it must raise its errors, never crash,
// read past the end or allocate more than the input could hold.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/base/stream.h"
#include "engine/effects/effectslist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TIEMemoryStream stream(data, size);
    TIEImageEffectsList chain;
    try {
        chain.LoadFromStream(stream, false);
    } catch (const std::exception&) {
    }
    // Whatever was read must write and read back.
    TIEMemoryStream out;
    chain.SaveToStream(out);
    out.Seek(0);
    TIEImageEffectsList again;
    again.LoadFromStream(out, false);
    if (again.Count() != chain.Count()) __builtin_trap();
    for (int i = 0; i < chain.Count(); ++i)
        if (again.Item(i).AsString() != chain.Item(i).AsString()) __builtin_trap();
    return 0;
}

// The preview proxy: a 24 MP photo reduced to 1600 x 1067 with the fast linear filter.
#include <benchmark/benchmark.h>

#include "processing/parallel.h"
#include "processing/resample.h"

static TIEBitmap MakePhoto(int w, int h) {
    TIEBitmap b(w, h, ie24RGB);
    uint32_t seed = 12345;
    for (size_t i = 0; i < b.ByteSize(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        b.Bits()[i] = uint8_t(seed >> 24);
    }
    return b;
}

static void BM_ProxyFrom24MP(benchmark::State& state) {
    IESetThreadCount(int(state.range(0)));
    const TIEBitmap photo = MakePhoto(6000, 4000);
    TIEBitmap out;
    for (auto _ : state) {
        IEResampleFastLinear(photo, out, 1600, 1067);
        benchmark::DoNotOptimize(out.Bits());
    }
    state.counters["ns/src px"] = benchmark::Counter(double(state.iterations()) * 6000 * 4000,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    IESetThreadCount(0);
}
BENCHMARK(BM_ProxyFrom24MP)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

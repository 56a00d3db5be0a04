/*
 * Checks the processor for AVX2 once per process, while the tests may set or clear the override
 * flag at any time.
 */
#include "engine/processing/vectorisa.h"

#include <atomic>

namespace {
std::atomic<bool> gForceBaseline{false};
bool HasAVX2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
}  // namespace

bool IEUseAVX2Kernels() { return HasAVX2() && !gForceBaseline.load(std::memory_order_relaxed); }
void IEForceBaselineKernels(bool force) { gForceBaseline.store(force, std::memory_order_relaxed); }

#pragma once
// Which build of the vectorised pixel kernels runs: the AVX2 build on processors that
// have it, else the baseline (SSE2) build. Both compute the same bytes; the switch
// exists so that the tests can run the baseline build on any machine.
bool IEUseAVX2Kernels();
// Tests only: restrict the kernels to the baseline build (false restores the default).
void IEForceBaselineKernels(bool force);

// Defines `name(args)` that calls the AVX2 build (four lanes) or the baseline build
// (two lanes) of `body`, an always-inline function template over the lane count taking
// the same arguments.
#define IE_DISPATCH_KERNEL(name, body, params, args)                             \
    __attribute__((target("avx2"))) static void name##AVX2 params { body<4> args; } \
    static void name##Baseline params { body<2> args; }                         \
    static void name params {                                                   \
        if (IEUseAVX2Kernels())                                                 \
            name##AVX2 args;                                                    \
        else                                                                    \
            name##Baseline args;                                                \
    }

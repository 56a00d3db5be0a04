/*
 * Computes the coefficients of a third-order recursive Gaussian for one sigma, then filters lines
 * with them in three steps. A causal forward pass comes first. A boundary step then seeds the
 * backward pass from the forward pass's last three values, and an anticausal backward pass
 * follows. One coefficient set serves every IERecursiveGaussianLines call for that sigma. Lines
 * are run in groups of eight interleaved lanes, with any remainder run one lane at a time.
 */
#include "engine/processing/recursive_gaussian.h"

#include <memory>

TIERecursiveGaussian IERecursiveGaussianCoefficients(double sigma) {
    TIERecursiveGaussian c;
    c.q = float(sigma < 3.556 ? 0.5784 * sigma - 0.2568 + 0.0561 * (sigma * sigma) : 2.5091 + 0.9804 * (sigma - 3.556));
    // Each later formula reads the float just stored rather than the double it came from, so every
    // value derives from the rounded coefficients.
    const double q = c.q;
    c.D = float((q + 1.1668) * (q * q + 2.21566 * q + 3.2037296485));
    const double D = c.D;
    c.a1 = float(q * (3 * (q * q) + 6.76492 * q + 5.7889617365) / D);
    c.a2 = float(-(q * q) * (3 * q + 3.38246) / D);
    c.a3 = float(q * q * q / D);
    c.B = float(3.7381117538698008 / D);

    // Triggs-Sdika matrix relating the forward sequence's last three deviations from its
    // steady state to the backward pass's start values.
    const double a1 = c.a1, a2 = c.a2, a3 = c.a3;
    c.k = float(1 / ((1 + a1 - a2 + a3) * (1 - a1 - a2 - a3) * (1 + a2 + (a1 - a3) * a3)));
    const double k = c.k;
    c.M[0][0] = float(k * (1 - a1 * a3 - a3 * a3 - a2));
    c.M[0][1] = float(k * (a3 + a1) * (a2 + a1 * a3));
    c.M[0][2] = float(k * a3 * (a1 + a3 * a2));
    c.M[1][0] = float(k * (a1 + a3 * a2));
    c.M[1][1] = float(-k * (a2 - 1) * (a2 + a1 * a3));
    c.M[1][2] = float(-k * a3 * (a1 * a3 + a3 * a3 + a2 - 1));
    c.M[2][0] = float(k * (a2 + a1 * a3 + a1 * a1 - a2 * a2));
    c.M[2][1] = float(k * (a1 * a2 + a3 * (a2 * a2) - a1 * (a3 * a3) - a3 * a3 * a3 - a3 * a2 + a3));
    c.M[2][2] = c.M[0][2];
    return c;
}

namespace {

// L lanes in lockstep; every lane does exactly the scalar arithmetic.
template <int L>
void FilterLanes(const TIERecursiveGaussian& c, const float* in, float* out, int n, ptrdiff_t stride,
                 bool addOffset, double offset) {
    const double a1 = c.a1, a2 = c.a2, a3 = c.a3, B = c.B, B2 = B * B;
    // w[i + 3] holds the forward value of sample i; w[0..2] the three before the start.
    const auto wbuf = std::make_unique_for_overwrite<float[]>(size_t(n + 3) * L);
    const auto vbuf = std::make_unique_for_overwrite<float[]>(size_t(n + 2) * L);
    float* w = wbuf.get();
    float* v = vbuf.get();

    for (int l = 0; l < L; ++l) {
        const float start = float(in[l] / B);
        w[0 * L + l] = w[1 * L + l] = w[2 * L + l] = start;
    }
    for (int i = 0; i < n; ++i) {
        const float* u = in + i * stride;
        float* wi = w + size_t(i + 3) * L;
        for (int l = 0; l < L; ++l)
            wi[l] = float(u[l] + a1 * wi[l - L] + a2 * wi[l - 2 * L] + a3 * wi[l - 3 * L]);
    }

    // wPlus is the value the forward recursion settles at when the last sample repeats forever: u
    // / (1 - a1 - a2 - a3). The boundary values are the last three forward values' deviations from
    // it, mapped through M and scaled by B squared, the same gain each backward step applies.
    const double rest = 1 - a1 - a2 - a3;
    const float* uEnd = in + (n - 1) * stride;
    for (int l = 0; l < L; ++l) {
        const float wPlus = float(uEnd[l] / rest);
        const float vPlus = float(wPlus / rest);
        const float e1 = float(double(w[size_t(n + 2) * L + l]) - wPlus);
        const float e2 = float(double(w[size_t(n + 1) * L + l]) - wPlus);
        const float e3 = float(double(w[size_t(n) * L + l]) - wPlus);
        for (int r = 0; r < 3; ++r)
            v[size_t(n - 1 + r) * L + l] =
                float(B2 * (c.M[r][0] * double(e1) + c.M[r][1] * double(e2) + c.M[r][2] * double(e3) + vPlus));
    }
    // v has n + 2 slots, so the three values seeded above are exactly the three that step i = n -
    // 2 reads.
    for (int i = n - 2; i >= 0; --i) {
        float* vi = v + size_t(i) * L;
        const float* wi = w + size_t(i + 3) * L;
        for (int l = 0; l < L; ++l) vi[l] = float(B2 * wi[l] + a1 * vi[l + L] + a2 * vi[l + 2 * L] + a3 * vi[l + 3 * L]);
    }

    // All of in has been read before out is first written, which is why in and out may be one
    // buffer.
    for (int i = 0; i < n; ++i) {
        float* o = out + i * stride;
        const float* vi = v + size_t(i) * L;
        if (addOffset)
            for (int l = 0; l < L; ++l) o[l] = float(vi[l] + offset);
        else
            for (int l = 0; l < L; ++l) o[l] = vi[l];
    }
}

}  // namespace

void IERecursiveGaussianLines(const TIERecursiveGaussian& c, const float* in, float* out, int n, ptrdiff_t stride,
                              int lanes, bool addOffset, double offset) {
    // n = 1 still works: the boundary step alone gives the single output, and the backward loop
    // runs zero times.
    if (n < 1) return;
    int l = 0;
    // Twelve lanes run as one group of eight and then four single lanes. Every lane does the same
    // scalar arithmetic, so the split leaves results unchanged.
    for (; l + 8 <= lanes; l += 8) FilterLanes<8>(c, in + l, out + l, n, stride, addOffset, offset);
    for (; l < lanes; ++l) FilterLanes<1>(c, in + l, out + l, n, stride, addOffset, offset);
}

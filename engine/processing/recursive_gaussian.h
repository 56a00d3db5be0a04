#pragma once
// The third-order recursive Gaussian of Young and van Vliet with the boundary
// initialisation of Triggs and Sdika, in single precision: every stored value (the
// coefficients, the forward and backward sequences, the boundary terms) is a float,
// and each expression is evaluated in double from its float operands and rounded once
// when stored. Its cost per sample does not depend on sigma.
#include <cstddef>

struct TIERecursiveGaussian {
    float q = 0, D = 0, a1 = 0, a2 = 0, a3 = 0, B = 0;
    float k = 0, M[3][3] = {};
};

TIERecursiveGaussian IERecursiveGaussianCoefficients(double sigma);

// Filters `lanes` interleaved lines of length n at once: sample i of lane l is at
// in[i * stride + l] and goes to out[i * stride + l]. Lanes are independent; a lane's
// result does not depend on how many lanes run beside it. When addOffset is set, offset
// is added (in double) to every output value. in and out may be the same buffer.
// n must be at least 1.
void IERecursiveGaussianLines(const TIERecursiveGaussian& c, const float* in, float* out, int n, ptrdiff_t stride,
                              int lanes, bool addOffset, double offset);

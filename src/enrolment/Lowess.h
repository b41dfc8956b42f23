#pragma once
// LOWESS, the robust locally weighted scatterplot smoothing (local linear
// fits with tricube weights, bisquare robustness weights, and the delta
// shortcut that interpolates between fits closer than delta).

namespace enrol {

// Smooths y over x into ys; all arrays hold n values and x is in ascending
// order. The window holds max(2, min(n, trunc(span x n))) points; the fit
// runs robustnessSteps + 1 times, each later pass weighting the points by
// the bisquare of their residuals over 6 x the median absolute residual
// (the passes stop early when that is below 1e-7 of the mean absolute
// ordinate: the fit is then exact up to rounding).
// Abscissae within delta of the last fitted one are not fitted but
// interpolated (delta 0: every distinct abscissa is fitted; ties copy the
// fit). On return rw holds the last robustness weights (1 without
// robustness steps) and res the residuals y - ys. A point whose local
// weights are all zero keeps its own ordinate. n < 1 does nothing; n = 1
// copies y.
void lowess_smooth(const double* x, const double* y, int n, double span, int robustnessSteps,
                   double delta, double* ys, double* rw, double* res);

// The local weighted linear fit at abscissa xs over the points nleft ..
// nright (0-based, inclusive) and the points right of nright that lie as
// close to xs (within 0.999 of the window's half-width): tricube weights,
// times rw when useRobustnessWeights. The fit is a weighted mean when the
// weighted spread of x is not above 0.001 of x's range. w (n values) is
// scratch. 1 with *ys set; 0 when every weight is zero (or the window is not
// 0 <= nleft <= nright < n).
int lowess_fit_point(const double* x, const double* y, int n, double xs, double* ys, int nleft,
                     int nright, double* w, bool useRobustnessWeights, const double* rw);

}  // namespace enrol

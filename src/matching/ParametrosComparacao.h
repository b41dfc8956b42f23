#pragma once
#include <cstdint>

// The 17 integers that steer one matching run. p4 is the score threshold and
// p5 the maximum rotation in degrees; the default constructor gives the
// verification defaults.
struct ParametrosComparacao {
  int32_t p0 = 0, p1 = 0, p2 = 0, p3 = 0;
  int32_t p4 = 25, p5 = 180, p6 = 90000, p7 = 45, p8 = 2000, p9 = 2, p10 = 2;
  int32_t p11 = 15, p12 = 2, p13 = 5, p14 = 12, p15 = 2, p16 = -2;

  static ParametrosComparacao identificationDefaults() {
    ParametrosComparacao p;
    p.p4 = 45; p.p7 = 16; p.p8 = 400; p.p9 = 15; p.p10 = 10; p.p12 = 5;
    return p;
  }
  static ParametrosComparacao verificationDefaults() { return ParametrosComparacao(); }
};

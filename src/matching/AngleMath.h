#pragma once

// Whole-degree helpers shared by the matcher's tables and filters.

// a mod m in 0..m-1 for any a (m > 0).
inline int positive_modulo(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

// The circular difference a - b in -180..179.
inline int circular_difference(int a, int b) { return positive_modulo(a - b + 180, 360) - 180; }

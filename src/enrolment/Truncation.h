#pragma once

namespace enrol {

// Truncation toward zero held within [low, high]; NaN gives low. Every
// float-to-integer step of the consolidation library that may meet an
// unbounded value goes through it.
template <typename T>
T truncate_within(double value, T low, T high) {
  if (!(value > low)) return low;
  if (value >= high) return high;
  return static_cast<T>(value);
}

}  // namespace enrol

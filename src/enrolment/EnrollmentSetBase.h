#pragma once
#include <cstdint>

// What a context needs of its enrolment sample set (up to 20 captures of one
// finger, fused from the third on).
class EnrollmentSetBase {
 public:
  virtual ~EnrollmentSetBase() = default;
  virtual void reset() = 0;
  virtual int sampleCount() const = 0;
  // Adds a capture with its format-1 template; negative when refused.
  virtual int addSample(const unsigned char* pixels, int width, int height, int resolution,
                        const unsigned char* templ, int templLength, int quality) = 0;
  // Drops the sample added last (the context's call failed after adding it,
  // so a retry must not hold the capture twice).
  virtual void removeLastSample() = 0;
  // Fuses the held samples into `out` (capacity *size, written bytes on
  // success). Returns the number fused, or -1 too few fused, -3 buffer too
  // small, other negatives for failures.
  virtual int consolidate(unsigned char* out, int* size, int* quality, int* coverage) = 0;
};

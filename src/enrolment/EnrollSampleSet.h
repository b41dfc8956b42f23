#pragma once
// The enrolment sample set of a context: up to 20 captures of one finger,
// fused from the third on into one template with a quality score and a
// coverage figure.
//
// Every sample lives in one pixel grid: its pixels are brought to 500 dpi and
// cut to the context's frame exactly as extraction does it (WorkingImage), so
// the template's minutiae and the image's pixels coincide whatever the
// capture's resolution. That image is padded by kSamplePadding pixels of 255
// on every side, which gives the alignment room to move a sample against the
// reference, and the minutiae move by +kSamplePadding with it. The fused
// template goes back by -kSamplePadding and is held to what a context can
// read and verify (fit_fused_record).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "enrolment/ByteImage.h"
#include "enrolment/EnrollmentSetBase.h"
#include "enrolment/GeoTables.h"
#include "enrolment/MinutiaeSet.h"
#include "enrolment/MinutiaeSetFormats.h"

namespace enrol {

constexpr int kMaxSamples = 20;
constexpr int kSamplePadding = 100;
// Samples of a lower extraction quality are refused.
constexpr int kMinSampleQuality = 10;
// The context's template frame and the buffer it receives the fused record in.
constexpr int kSampleFrameSide = 500;
constexpr size_t kFusedRecordBytes = 10000;
// Format 1 counts minutiae and link ends in one byte.
constexpr uint32_t kMaxWrittenMinutiae = kV1MaxMinutiae;

// What a written fused record holds to.
struct FusedRecordLimits {
  int width = kSampleFrameSide;   // minutiae keep 0 <= x < width
  int height = kSampleFrameSide;  // and 0 <= y < height
  uint32_t maxMinutiae = kMaxWrittenMinutiae;
  size_t maxBytes = kFusedRecordBytes;  // 6 + 7 n + 2 m in format 1
};

// Holds a fused record (image frame) to the limits: minutiae outside the
// frame go, then the least supported beyond maxMinutiae (fewest hits, then
// fewest seen, then the later one); when any went, the box and links are
// rebuilt as fusion_link_fused_record builds them. Then the longest links go until the record fits maxBytes. False
// when fewer than 2 minutiae are left.
bool fit_fused_record(MinutiaeSet& set, const FusedRecordLimits& limits = {});

// Coverage of a consolidation in per cent: with masks, 100 x the fused mask's
// pixels above 1 (seen by two fused samples or more) over the reference
// mask's non-zero pixels; without, 100 x the fused record's hull area over
// the first sample's. Truncated; 0 when the divisor is 0. Above 100 is normal.
int enrolment_coverage(const ByteImage* fusedMask, const ByteImage* referenceMask, const MinutiaeSet& fused,
                       const MinutiaeSet& firstSample);

class EnrollSampleSet : public EnrollmentSetBase {
 public:
  EnrollSampleSet();
  ~EnrollSampleSet() override;

  void reset() override;
  int sampleCount() const override { return count_; }
  // 0 when the capture is held; -1 for a quality below 10, a full set, pixels
  // that do not load at the resolution, or a template that does not read as
  // format 1 or places a minutia outside the frame. Cores and deltas are cut
  // off the record's minutiae (they stay in its singular point arrays).
  int addSample(const unsigned char* pixels, int width, int height, int resolution, const unsigned char* templ,
                int templLength, int quality) override;
  void removeLastSample() override;
  // The number fused (3 or more), or -1 (fewer than 2 held, fewer than 3
  // fused, or fewer than 2 minutiae left), -2 (the record cannot be written),
  // -3 (the capacity is short; nothing is copied). Coverage in per cent: the
  // area that two or more fused samples cover over the reference's region, or
  // without pixels the fused hull over sample 0's hull; 0 when the divisor is.
  int consolidate(unsigned char* out, int* size, int* quality, int* coverage) override;

  // What the last consolidation left (null before one, and after reset or
  // removeLastSample): the fused record in the image frame, the accumulated
  // image and mask in the padded frame of the reference.
  const MinutiaeSet* fusedTemplate() const { return fusedTemplate_.get(); }
  const ByteImage* fusedImage() const { return fusedImage_.get(); }
  const ByteImage* fusedMask() const { return fusedMask_.get(); }
  // The sample the others were merged into: the fused template and image are
  // in its frame.
  int referenceSample() const { return reference_; }
  // Sample i (0 <= i < sampleCount()) in the padded frame; its image and
  // mask are null when it came without pixels.
  const MinutiaeSet& sample(int i) const { return *samples_[i].record; }
  const ByteImage* sampleImage(int i) const { return samples_[i].image.get(); }
  const ByteImage* sampleMask(int i) const { return samples_[i].mask.get(); }

 private:
  struct Sample {
    std::unique_ptr<MinutiaeSet> record;
    ByteImagePtr mask;
    ByteImagePtr image;
  };

  void clearFused();

  std::array<Sample, kMaxSamples> samples_;
  std::unique_ptr<MinutiaeSet> fusedTemplate_;
  ByteImagePtr fusedMask_;
  ByteImagePtr fusedImage_;
  int count_ = 0;
  int reference_ = 0;
  std::unique_ptr<GeoTables> geo_;
};

}  // namespace enrol

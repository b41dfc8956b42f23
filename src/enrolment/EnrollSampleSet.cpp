/*
 * Holds the captures of one finger and fuses them into a single written record. A capture is
 * checked, moved into the padded frame and stored only when every step has succeeded.
 * Consolidation hands the fusion pointers to the stored samples, then shifts the fused record
 * back, trims it to the limits and writes it out. The samples, their count and the last fused
 * results are the shared state: removing or resetting samples drops those results, and a new
 * consolidation replaces them.
 */
#include "enrolment/EnrollSampleSet.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include "enrolment/Alignment.h"
#include "enrolment/Fusion.h"
#include "enrolment/MinutiaLinks.h"
#include "enrolment/MinutiaeSetFormats.h"
#include "enrolment/Segmentation.h"
#include "extraction/WorkingImage.h"

namespace enrol {

namespace {

int16_t shifted(int value, int by) {
  // The sum is formed in int and clamped, so a coordinate near the end of the 16-bit range cannot
  // wrap to the other side: -32768 shifted by -100 stays -32768, which fit_fused_record then
  // removes as negative.
  return static_cast<int16_t>(std::clamp(value + by, int{std::numeric_limits<int16_t>::min()},
                                         int{std::numeric_limits<int16_t>::max()}));
}

// Keeps the minutiae whose flag is set, in order.
void keep_minutiae(MinutiaeSet& set, const std::vector<uint8_t>& keep) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < set.minutiaCount; ++i) {
    if (keep[i]) set.minutiae[kept++] = set.minutiae[i];
  }
  set.minutiaCount = kept;
}

// Drops the links that end beyond the minutiae (the cut-off singular points).
void drop_links_beyond_minutiae(MinutiaeSet& set) {
  uint32_t kept = 0;
  for (uint32_t l = 0; l < set.linkCount; ++l) {
    if (link_ends_within(set, set.links[l])) set.links[kept++] = set.links[l];
  }
  set.linkCount = kept;
}

// A read sample in the padded frame with the fusion's counters: every
// minutia found once and seen once, with one vote for its type; cores and
// deltas, which format 1 stores last, cut off the minutiae. False when a
// position lies outside the frame.
bool prepare_sample(MinutiaeSet& set, int frameWidth, int frameHeight) {
  // The loop runs to the count as read, because set.minutiaCount shrinks inside it whenever a core
  // or delta is met.
  const uint32_t read = set.minutiaCount;
  for (uint32_t i = 0; i < read; ++i) {
    Minutia& m = set.minutiae[i];
    if (m.x < 0 || m.x >= frameWidth || m.y < 0 || m.y >= frameHeight) return false;
    m.x = static_cast<int16_t>(m.x + kSamplePadding);
    m.y = static_cast<int16_t>(m.y + kSamplePadding);
    m.hits = 1;
    m.seen = 1;
    m.votes = {};
    if (m.type > kBifurcation) {
      --set.minutiaCount;
    } else {
      m.votes[m.type] = 1;
    }
  }
  // Comes after the count has reached its final value, which decides which link ends are still
  // valid.
  drop_links_beyond_minutiae(set);
  return true;
}

// 100 x numerator / divisor in integers, 0 for a zero divisor.
int percent_of(int64_t numerator, int64_t divisor) {
  return divisor > 0 ? static_cast<int>(std::min<int64_t>(100 * numerator / divisor, std::numeric_limits<int>::max()))
                     : 0;
}

int64_t pixels_where(const ByteImage& image, bool (*test)(uint8_t)) {
  return std::count_if(image.pixels, image.pixels + img_pixel_count(image), test);
}

}  // namespace

bool fit_fused_record(MinutiaeSet& set, const FusedRecordLimits& limits) {
  // Remembered because removing a minutia moves the later ones to new indices, after which the
  // existing links no longer name the right ends.
  const uint32_t before = set.minutiaCount;
  std::vector<uint8_t> keep(set.minutiaCount);
  for (uint32_t i = 0; i < set.minutiaCount; ++i) {
    const Minutia& m = set.minutiae[i];
    keep[i] = m.x >= 0 && m.x < limits.width && m.y >= 0 && m.y < limits.height;
  }
  keep_minutiae(set, keep);
  if (set.minutiaCount > limits.maxMinutiae) {
    // Least supported first: fewest hits, then fewest seen, then the later one.
    std::vector<uint32_t> order(set.minutiaCount);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&set](uint32_t p, uint32_t q) {
      const Minutia &a = set.minutiae[p], &b = set.minutiae[q];
      if (a.hits != b.hits) return a.hits < b.hits;
      if (a.seen != b.seen) return a.seen < b.seen;
      // The index settles full ties, so the order is strict and the same minutiae go on every run.
      return p > q;
    });
    keep.assign(set.minutiaCount, 1);
    // With 5 minutiae and a limit of 3, the flags of order[0] and order[1] are cleared. The count
    // stays fixed during the loop and changes only in keep_minutiae.
    for (uint32_t d = 0; d < set.minutiaCount - limits.maxMinutiae; ++d) keep[order[d]] = 0;
    keep_minutiae(set, keep);
  }
  mset_bounds(set);
  if (set.minutiaCount != before) fusion_link_fused_record(set);
  if (set.minutiaCount < 2) return false;
  const size_t fixed = mset_v1_length(set.minutiaCount, 0);
  // 200 minutiae take 6 + 1400 bytes, which leaves (10000 - 1406) / 2 = 4297 links. The comparison
  // comes first because the unsigned subtraction would wrap if the fixed part alone exceeded
  // maxBytes.
  const size_t linkRoom = limits.maxBytes > fixed ? (limits.maxBytes - fixed) / kV1LinkBytes : 0;
  // Links are sorted by length: the longest go first.
  set.linkCount = static_cast<uint32_t>(std::min<size_t>(set.linkCount, linkRoom));
  return true;
}

// The trigonometric table creates the GeoTables object that the distance and angle tables are then
// built into, so it has to come first.
EnrollSampleSet::EnrollSampleSet() : geo_(geo_build_trig_table()) {
  geo_build_distance_table(*geo_);
  geo_build_angle_table(*geo_);
}

EnrollSampleSet::~EnrollSampleSet() = default;

// Drops results that no longer describe the held samples. addSample does not call this, so the
// last results stay readable until the next consolidation.
void EnrollSampleSet::clearFused() {
  reference_ = 0;
  fusedTemplate_.reset();
  fusedMask_.reset();
  fusedImage_.reset();
}

void EnrollSampleSet::reset() {
  for (Sample& s : samples_) s = Sample{};
  clearFused();
  count_ = 0;
}

int EnrollSampleSet::addSample(const unsigned char* pixels, int width, int height, int resolution,
                               const unsigned char* templ, int templLength, int quality) {
  if (quality < kMinSampleQuality || count_ >= kMaxSamples || templ == nullptr || templLength <= 0) return -1;
  // Built up in a local, so each refusal below leaves samples_ and count_ as they were.
  Sample sample;
  if (pixels != nullptr) {
    // The grid extraction worked in: 500 dpi, cut to the frame.
    WorkingImage work;
    if (work.load(pixels, width, height, resolution, resolution, kSampleFrameSide, kSampleFrameSide) != 1) return -1;
    const ByteImagePtr image(img_from_buffer(work.pixels(), work.width(), work.height()));
    if (!image) return -1;
    sample.image.reset(img_pad(*image, kSamplePadding, 255));
    if (!sample.image) return -1;
    sample.mask.reset(seg_fingerprint_mask(*sample.image));
    if (!sample.mask) return -1;
  }
  sample.record = mset_read_v1(templ, static_cast<size_t>(templLength), *geo_);
  if (!sample.record || !prepare_sample(*sample.record, kSampleFrameSide, kSampleFrameSide)) return -1;
  // The caller's quality replaces whatever the record was read with; the fusion averages this
  // value over the merged samples.
  sample.record->quality = quality;
  samples_[count_++] = std::move(sample);
  return 0;
}

void EnrollSampleSet::removeLastSample() {
  if (count_ == 0) return;
  samples_[--count_] = Sample{};
  clearFused();
}

int enrolment_coverage(const ByteImage* fusedMask, const ByteImage* referenceMask, const MinutiaeSet& fused,
                       const MinutiaeSet& firstSample) {
  if (fusedMask) {
    // Without a reference region there is nothing to measure the overlap against.
    if (referenceMask == nullptr) return 0;
    return percent_of(pixels_where(*fusedMask, [](uint8_t v) { return v > 1; }),
                      pixels_where(*referenceMask, [](uint8_t v) { return v != 0; }));
  }
  // A hull's area does not depend on its position, so the fused record in the image frame and the
  // first sample in the padded frame can be compared directly.
  return percent_of(fusion_hull_area(fused), fusion_hull_area(firstSample));
}

int EnrollSampleSet::consolidate(unsigned char* out, int* size, int* quality, int* coverageOut) {
  if (count_ < 2) return -1;
  // Cleared before any work, so a failed run cannot leave the results of an earlier one behind.
  clearFused();
  std::vector<MinutiaeSet*> records;
  std::vector<const ByteImage*> masks, images;
  // The three lists are filled in step with samples_, so the reference index that the fusion
  // returns is valid for samples_ too. Masks and images may hold null entries.
  for (int i = 0; i < count_; ++i) {
    records.push_back(samples_[i].record.get());
    masks.push_back(samples_[i].mask.get());
    images.push_back(samples_[i].image.get());
  }
  FusionResult fusion = fusion_consolidate(records, masks, images);
  fusedTemplate_ = std::move(fusion.fused);
  fusedImage_ = std::move(fusion.image);
  fusedMask_ = std::move(fusion.mask);
  reference_ = fusion.reference;
  if (!fusedTemplate_ || fusion.fusedCount < 3) return -1;

  for (uint32_t i = 0; i < fusedTemplate_->minutiaCount; ++i) {
    Minutia& m = fusedTemplate_->minutiae[i];
    // Merged samples can reach beyond the reference's frame: a padded x of 60 becomes -40 here and
    // is dropped by fit_fused_record.
    m.x = shifted(m.x, -kSamplePadding);
    m.y = shifted(m.y, -kSamplePadding);
  }
  if (!fit_fused_record(*fusedTemplate_)) return -1;
  std::vector<uint8_t> bytes;
  if (!mset_write_v1(*fusedTemplate_, bytes)) return -2;
  // The record is complete in its own buffer before the capacity is compared, so a short buffer is
  // left untouched. The sign is tested first because a negative size would turn into a huge
  // size_t.
  if (*size < 0 || static_cast<size_t>(*size) < bytes.size()) return -3;
  std::memcpy(out, bytes.data(), bytes.size());
  *size = static_cast<int>(bytes.size());
  *quality = fusedTemplate_->quality;
  *coverageOut =
      enrolment_coverage(fusedMask_.get(), samples_[reference_].mask.get(), *fusedTemplate_, *samples_[0].record);
  return fusion.fusedCount;
}

}  // namespace enrol

// The enrolment sample set: what it holds of each capture, what it refuses,
// consolidation into the caller's buffer, coverage, undoing a sample, and the
// limits a written fused record keeps to.
#include "enrolment/EnrollSampleSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "enrolment/Alignment.h"
#include "enrolment/Fusion.h"
#include "enrolment/MinutiaLinks.h"
#include "enrolment/MinutiaeSetFormats.h"
#include "support/SyntheticFinger.h"

namespace dactyra::test {
namespace {

using enrol::EnrollSampleSet;
using enrol::MinutiaeSet;
using Bytes = std::vector<uint8_t>;

// Adds a record without pixels: null image, zero size, resolution 500. The result is addSample's
// own, 0 when the sample is taken and -1 when it is refused. The default quality of 80 lies well
// above the limit of 10, so a refusal in a test that leaves it out comes from something else.
int add(EnrollSampleSet& set, const Bytes& record, int quality = 80) {
  return set.addSample(nullptr, 0, 0, 500, record.data(), static_cast<int>(record.size()), quality);
}

// Starts from an exact placement and loosens it. With a drop rate of 0.1 about 36 of 40 minutiae
// are expected to remain, and none are invented, so differences between samples come from jitter
// and missing points alone.
Impression jittered(int rotation, int tx, int ty) {
  Impression how = exact_impression(rotation, tx, ty);
  how.positionJitter = 1;
  how.angleJitter = 3;
  how.dropRate = 0.1;
  how.spuriousRate = 0.0;
  return how;
}

// Format 1 of the minutiae with the given cores and deltas after them.
Bytes with_singular_points(std::vector<TemplateMinutia> minutiae, int cores, int deltas) {
  // One counter places both kinds, cores first: with one core and one delta, i = 0 puts the core
  // at (240, 250) and i = 1 the delta at (245, 253). The vector is a copy, so the caller's
  // minutiae do not grow.
  for (int i = 0; i < cores + deltas; ++i) {
    TemplateMinutia m;
    m.x = static_cast<int16_t>(240 + 5 * i);
    m.y = static_cast<int16_t>(250 + 3 * i);
    m.type = i < cores ? kCore : kDelta;
    minutiae.push_back(m);
  }
  return format_one_record(minutiae);
}

TEST(EnrollSampleSet, HoldsSamplesOfQuality10OrMoreInThePaddedFrame) {
  const auto minutiae = make_impression(make_finger(1, 18, 14), exact_impression(0, 0, 0), 1);
  ASSERT_EQ(minutiae.size(), 18u);
  const Bytes record = with_singular_points(minutiae, 1, 1);
  EnrollSampleSet set;
  // The limit is inclusive: 9 is refused and leaves the set empty, 10 is taken.
  EXPECT_EQ(add(set, record, 9), -1);
  EXPECT_EQ(set.sampleCount(), 0);
  ASSERT_EQ(add(set, record, 10), 0);
  ASSERT_EQ(set.sampleCount(), 1);
  const MinutiaeSet& held = set.sample(0);
  // Cores and deltas are cut off the minutiae; they stay in their arrays.
  EXPECT_EQ(held.minutiaCount, 18u);
  EXPECT_EQ(held.coreCount, 1u);
  EXPECT_EQ(held.deltaCount, 1u);
  // The singular points keep the coordinates of the record, while the minutiae below are moved by
  // kSamplePadding. Code that combines the two has to allow for that offset.
  EXPECT_EQ(held.cores[0].x, 240);
  EXPECT_EQ(held.deltas[0].x, 245);
  EXPECT_EQ(held.quality, 10);
  // The record lists 20 points, so the core and the delta had indices 18 and 19. Links that ended
  // there must be gone, or they would point past the 18 minutiae still counted.
  for (uint32_t l = 0; l < held.linkCount; ++l) {
    EXPECT_LT(held.links[l].a, 18);
    EXPECT_LT(held.links[l].b, 18);
  }
  for (uint32_t i = 0; i < held.minutiaCount; ++i) {
    EXPECT_EQ(held.minutiae[i].x, minutiae[i].x + enrol::kSamplePadding);
    EXPECT_EQ(held.minutiae[i].y, minutiae[i].y + enrol::kSamplePadding);
    EXPECT_EQ(held.minutiae[i].hits, 1);
    EXPECT_EQ(held.minutiae[i].seen, 1);
    // A new sample casts one vote, for the type it was read with. The sum over the three counters
    // shows that the other two stay at zero.
    EXPECT_EQ(held.minutiae[i].votes[minutiae[i].type], 1);
    EXPECT_EQ(held.minutiae[i].votes[0] + held.minutiae[i].votes[1] + held.minutiae[i].votes[2], 1);
  }
  // The box stays as read: not moved with the minutiae, the singular points
  // included (the matcher reads it so).
  int minX = 1000, maxX = 0;
  // The expected box is taken from the input minutiae, before padding. Only x is compared, against
  // 240 for the core and 245 for the delta.
  for (const TemplateMinutia& m : minutiae) {
    minX = std::min<int>(minX, m.x);
    maxX = std::max<int>(maxX, m.x);
  }
  EXPECT_EQ(held.minX, std::min(minX, 240));
  EXPECT_EQ(held.maxX, std::max(maxX, 245));
  EXPECT_EQ(set.sampleImage(0), nullptr);
  EXPECT_EQ(set.sampleMask(0), nullptr);
}

TEST(EnrollSampleSet, RefusesWhatItCannotHold) {
  const Bytes record = format_one_record(make_impression(make_finger(2, 30, 14), Impression{}, 1));
  EnrollSampleSet set;
  for (int i = 0; i < enrol::kMaxSamples; ++i) ASSERT_EQ(add(set, record), 0);
  EXPECT_EQ(add(set, record), -1);
  EXPECT_EQ(set.sampleCount(), enrol::kMaxSamples);
  // Without the reset the set would still be full, and the refusals below would pass for that
  // reason whatever the record held.
  set.reset();
  EXPECT_EQ(set.sampleCount(), 0);

  Bytes wrongTag = record;
  wrongTag[0] = 0;
  Bytes truncated(record.begin(), record.begin() + 20);
  Bytes outside = record;
  // The first minutia's x is stored low byte first: 0xF4, 0x01 is 0x01F4 = 500. The frame runs
  // from 0 to 499, so this is the first value beyond it.
  outside[4] = 0xF4;  // x = 500, outside the frame
  outside[5] = 0x01;
  for (const Bytes& bad : {wrongTag, truncated, outside, Bytes{}}) {
    EXPECT_EQ(set.addSample(nullptr, 0, 0, 500, bad.data(), static_cast<int>(bad.size()), 80), -1);
  }
  EXPECT_EQ(set.addSample(nullptr, 0, 0, 500, nullptr, 10, 80), -1);
  // Pixels that do not load at the resolution are refused with the sample.
  const std::vector<uint8_t> pixels(300 * 300, 128);
  EXPECT_EQ(set.addSample(pixels.data(), 300, 300, 20, record.data(), static_cast<int>(record.size()), 80), -1);
  EXPECT_EQ(set.sampleCount(), 0);
}

TEST(EnrollSampleSet, RefusesTruncatedRecordsAndPixelsOfNoSize) {
  const Bytes record = format_one_record(make_impression(make_finger(4, 20, 14), Impression{}, 1));
  EnrollSampleSet set;
  // Every proper prefix must be refused, whichever part of the record the cut falls in.
  for (size_t length = 1; length < record.size(); ++length)
    EXPECT_EQ(set.addSample(nullptr, 0, 0, 500, record.data(), static_cast<int>(length), 80), -1) << "cut at " << length;
  // The pointer is good here and the length is not. Converted to an unsigned size, -1 would become
  // a huge length, so it has to be caught while still signed.
  EXPECT_EQ(set.addSample(nullptr, 0, 0, 500, record.data(), -1, 80), -1);
  const uint8_t n = record[3];
  // Layout: four leading bytes with the minutia count in the last, seven bytes for each minutia,
  // two bytes more, then the links. With 20 minutiae the first link would start at 4 + 140 + 2 =
  // 146.
  const size_t firstLink = 4 + 7 * size_t{n} + 2;
  ASSERT_LT(firstLink, record.size());
  Bytes linkEndAtCount = record;
  // Valid link ends are 0 to n - 1, so n is the smallest index that has no minutia.
  linkEndAtCount[firstLink] = n;
  EXPECT_EQ(add(set, linkEndAtCount), -1);

  const std::vector<uint8_t> pixels(300 * 300, 128);
  // Each entry spoils one of the three numbers, with zero or a negative value; the other two would
  // fit the 300 x 300 buffer and a resolution of 500.
  const struct {
    int width, height, resolution;
  } sizes[] = {{0, 300, 500}, {300, 0, 500}, {-300, 300, 500}, {300, -300, 500}, {300, 300, 0}, {300, 300, -500}};
  for (const auto& c : sizes)
    EXPECT_EQ(set.addSample(pixels.data(), c.width, c.height, c.resolution, record.data(),
                            static_cast<int>(record.size()), 80),
              -1)
        << c.width << " x " << c.height << " at " << c.resolution;
  EXPECT_EQ(set.sampleCount(), 0);
  // The unchanged record is still accepted by the same set, so the refusals left it usable and the
  // record itself was not their cause.
  EXPECT_EQ(add(set, record), 0);
}

TEST(EnrollSampleSet, ConsolidatesFromThreeFusedSamplesIntoTheCallersBuffer) {
  const Finger finger = make_finger(3, 40, 14);
  EnrollSampleSet set;
  std::vector<uint8_t> out(enrol::kFusedRecordBytes, 0xCD);
  // size works both ways: it carries the buffer's capacity in and the written length out. The -1
  // values show whether a failing call touched the other outputs.
  int size = static_cast<int>(out.size()), quality = -1, coverage = -1;
  EXPECT_EQ(set.consolidate(out.data(), &size, &quality, &coverage), -1);
  ASSERT_EQ(add(set, format_one_record(make_impression(finger, jittered(0, 0, 0), 1)), 70), 0);
  ASSERT_EQ(add(set, format_one_record(make_impression(finger, jittered(8, 10, -5), 2)), 90), 0);
  // Two fused are too few: -1, with the result held.
  EXPECT_EQ(set.consolidate(out.data(), &size, &quality, &coverage), -1);
  EXPECT_NE(set.fusedTemplate(), nullptr);
  EXPECT_EQ(quality, -1);
  ASSERT_EQ(add(set, format_one_record(make_impression(finger, jittered(-6, -12, 7), 3)), 80), 0);

  // The written length: one byte short gives -3 and leaves the buffer alone.
  ASSERT_EQ(set.consolidate(out.data(), &size, &quality, &coverage), 3);
  const int length = size;
  // The lowest of the three sample qualities is 70, so the consolidated quality must not fall
  // below it.
  EXPECT_GT(quality, 69);
  std::vector<uint8_t> canary(enrol::kFusedRecordBytes, 0xCD);
  int shortSize = length - 1;
  EXPECT_EQ(set.consolidate(canary.data(), &shortSize, &quality, &coverage), -3);
  EXPECT_EQ(shortSize, length - 1);
  EXPECT_TRUE(std::all_of(canary.begin(), canary.end(), [](uint8_t b) { return b == 0xCD; }));
  // A capacity of exactly the written length is enough. The repeated call must also give the same
  // bytes, so consolidating does not change what the next consolidation starts from.
  int exact = length;
  EXPECT_EQ(set.consolidate(canary.data(), &exact, &quality, &coverage), 3);
  EXPECT_EQ(exact, length);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + length, canary.begin()));

  // What was written is the held fused template, in the image frame.
  const auto tables = enrol::geo_build_all_tables();
  // Reading the bytes back checks them independently of the held template. Equal x values mean
  // that no padding is left in them, and the range 0 to 499 is that of the image frame.
  const auto written = enrol::mset_read_v1(out.data(), static_cast<size_t>(length), *tables);
  ASSERT_TRUE(written);
  ASSERT_EQ(written->minutiaCount, set.fusedTemplate()->minutiaCount);
  EXPECT_GE(written->minutiaCount, 30u);
  for (uint32_t i = 0; i < written->minutiaCount; ++i) {
    EXPECT_EQ(written->minutiae[i].x, set.fusedTemplate()->minutiae[i].x);
    EXPECT_GE(written->minutiae[i].x, 0);
    EXPECT_LT(written->minutiae[i].x, 500);
  }
  // Without pixels the coverage compares hulls: the fused one against sample 0's.
  EXPECT_EQ(coverage, enrol::enrolment_coverage(nullptr, nullptr, *set.fusedTemplate(), set.sample(0)));
  EXPECT_GT(coverage, 90);
}

TEST(EnrollSampleSet, RemovingTheLastSampleConsolidatesAsIfItHadNeverCome) {
  const Finger finger = make_finger(4, 45, 14);
  // Four views of one finger: rotations -6, -2, 2, 6 and shifts (-12, 5), (-3, 2), (6, -1), (15,
  // -4), each with its own seed.
  std::vector<Bytes> records;
  for (int s = 0; s < 4; ++s)
    records.push_back(format_one_record(make_impression(finger, jittered(4 * s - 6, 9 * s - 12, 5 - 3 * s), 10 + s)));
  // Packs all that a consolidation reports into one comparable value. The buffer is cut to the
  // written length, or emptied when the call fails, so unused bytes take no part in the
  // comparison.
  auto consolidated = [](EnrollSampleSet& set) {
    Bytes out(enrol::kFusedRecordBytes);
    int size = static_cast<int>(out.size()), quality = 0, coverage = 0;
    const int n = set.consolidate(out.data(), &size, &quality, &coverage);
    out.resize(n > 0 ? static_cast<size_t>(size) : 0);
    return std::make_tuple(n, out, quality, coverage);
  };
  EnrollSampleSet three, four;
  for (int s = 0; s < 3; ++s) {
    ASSERT_EQ(add(three, records[s]), 0);
    ASSERT_EQ(add(four, records[s]), 0);
  }
  ASSERT_EQ(add(four, records[3]), 0);
  // Consolidating with the fourth sample first is what gives the test its point: anything that
  // fusion kept would show up in the result after the removal.
  ASSERT_EQ(std::get<0>(consolidated(four)), 4);
  four.removeLastSample();
  EXPECT_EQ(four.sampleCount(), 3);
  // Removing a sample also drops the held result, which was built from it. Callers must
  // consolidate again before they read the fused template.
  EXPECT_EQ(four.fusedTemplate(), nullptr);
  const auto expected = consolidated(three);
  EXPECT_EQ(std::get<0>(expected), 3);
  EXPECT_EQ(consolidated(four), expected);
  EnrollSampleSet empty;
  empty.removeLastSample();
  EXPECT_EQ(empty.sampleCount(), 0);
}

TEST(EnrollSampleSet, CoverageComparesTwiceSeenAreaWithTheReferencesOrHulls) {
  // Masks: the reference covers 40 x 50 pixels; 30 x 50 of them, and 10 x 10
  // elsewhere, are covered twice or more.
  enrol::ByteImagePtr reference(enrol::img_new(100, 100)), fused(enrol::img_new(100, 100));
  enrol::img_fill(*reference, 0);
  enrol::img_fill(*fused, 0);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 40; ++x) reference->rows[y][x] = 1;
  for (int y = 0; y < 50; ++y)
    for (int x = 10; x < 40; ++x) fused->rows[y][x] = static_cast<uint8_t>(2 + x % 3);
  for (int y = 80; y < 90; ++y)
    for (int x = 80; x < 90; ++x) fused->rows[y][x] = 2;
  fused->rows[60][60] = 1;  // seen once: not counted
  // Four corners whose hull has the area side x side. The differing x0 offsets show that position
  // does not matter, only area. Counting up from zero also shows that a new set starts without
  // minutiae, so the set named three below has none and no hull.
  auto square = [](int side, int x0) {
    auto set = enrol::mset_new(4, 0);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {side, 0}, {0, side}, {side, side}}) {
      enrol::Minutia& m = set->minutiae[set->minutiaCount++];
      m.x = static_cast<int16_t>(x0 + x);
      m.y = static_cast<int16_t>(y);
    }
    return set;
  };
  const auto big = square(30, 7), small = square(20, 200), three = enrol::mset_new(3, 0);
  // The masks decide when both are given: (1500 + 100) of 2000 is 80, while the hulls would give
  // 225. The 10 x 10 block lies outside the reference and still counts, so the areas are not
  // intersected.
  EXPECT_EQ(enrol::enrolment_coverage(fused.get(), reference.get(), *big, *small), 100 * 1600 / 2000);
  // The percentage is not capped: 900 against 400 gives 225. The other way round, integer division
  // cuts 44.4 to 44.
  EXPECT_EQ(enrol::enrolment_coverage(nullptr, nullptr, *big, *small), 100 * 900 / 400);
  EXPECT_EQ(enrol::enrolment_coverage(nullptr, nullptr, *small, *big), 100 * 400 / 900);
  // A zero divisor gives 0: an empty reference mask, or a first sample without a hull.
  enrol::img_fill(*reference, 0);
  EXPECT_EQ(enrol::enrolment_coverage(fused.get(), reference.get(), *big, *small), 0);
  // A fused mask without a reference gives 0 and does not fall back to the hulls, which would give
  // 225.
  EXPECT_EQ(enrol::enrolment_coverage(fused.get(), nullptr, *big, *small), 0);
  EXPECT_EQ(enrol::enrolment_coverage(nullptr, nullptr, *big, *three), 0);
}

// A fused record in the image frame: minutiae at the points, with counters.
struct Placed {
  int x, y, hits, seen;
};
// Directions are derived from the position, so they vary but repeat from run to run: (100, 300)
// gives 1600 % 360 = 160. The links are built last because they refer to minutiae by index.
std::unique_ptr<MinutiaeSet> fused_record(const std::vector<Placed>& points) {
  auto set = enrol::mset_new(static_cast<uint32_t>(points.size()), 0);
  for (const Placed& p : points) {
    enrol::Minutia& m = set->minutiae[set->minutiaCount++];
    m.x = static_cast<int16_t>(p.x);
    m.y = static_cast<int16_t>(p.y);
    m.direction = static_cast<int16_t>((p.x * 7 + p.y * 3) % 360);
    m.type = kRidgeEnding;
    m.hits = static_cast<uint8_t>(p.hits);
    m.seen = static_cast<uint8_t>(p.seen);
  }
  enrol::fusion_rebuild_links(*set);
  return set;
}

TEST(FitFusedRecord, KeepsMinutiaeInsideTheFrame) {
  auto set = fused_record({{-1, 100, 3, 3}, {0, 0, 3, 3}, {499, 499, 3, 3}, {500, 10, 3, 3}, {20, 500, 3, 3},
                           {250, -30, 3, 3}, {100, 300, 2, 2}});
  ASSERT_TRUE(enrol::fit_fused_record(*set));
  // 0 and 499 are both inside, -1 and 500 are not. Four of the seven points go, and the rest close
  // up in their former order.
  ASSERT_EQ(set->minutiaCount, 3u);
  EXPECT_EQ(set->minutiae[0].x, 0);
  EXPECT_EQ(set->minutiae[1].x, 499);
  EXPECT_EQ(set->minutiae[2].x, 100);
  EXPECT_EQ(set->maxX, 499);
  for (uint32_t l = 0; l < set->linkCount; ++l) EXPECT_TRUE(enrol::link_ends_within(*set, set->links[l]));
  // Fewer than two left is no record.
  auto lone = fused_record({{600, 100, 3, 3}, {100, 100, 3, 3}, {100, -5, 3, 3}});
  EXPECT_FALSE(enrol::fit_fused_record(*lone));
}

TEST(FitFusedRecord, DropsTheLeastSupportedBeyond255AndRebuildsTheLinks) {
  std::vector<Placed> points;
  // A grid of 20 columns and 15 rows, x from 20 to 476 and y from 20 to 440. Every point lies
  // inside the frame, so only the limit on the count can drop any.
  for (int i = 0; i < 300; ++i) points.push_back({20 + (i % 20) * 24, 20 + (i / 20) * 30, 3, 4});
  points[7] = {points[7].x, points[7].y, 1, 1};     // fewest hits
  // Hits rank before seen: this point was seen 5 times, yet it goes before those with 3 hits seen
  // 4 times.
  points[8] = {points[8].x, points[8].y, 2, 5};     // then fewest seen
  points[9] = {points[9].x, points[9].y, 2, 4};
  points[299].hits = 20;
  auto set = fused_record(points);
  ASSERT_TRUE(enrol::fit_fused_record(*set));
  ASSERT_EQ(set->minutiaCount, 255u);
  // Looks a point up by position, since indices shift when others are dropped; the grid positions
  // are all distinct. Only the first 255 entries are searched, because minutiaCount marks where
  // the valid ones end.
  auto held = [&](int i) {
    return std::any_of(set->minutiae.begin(), set->minutiae.begin() + 255, [&](const enrol::Minutia& m) {
      return m.x == points[i].x && m.y == points[i].y;
    });
  };
  EXPECT_FALSE(held(7));
  EXPECT_FALSE(held(8));
  EXPECT_FALSE(held(9));
  EXPECT_TRUE(held(299));
  // Among equals, the later go first: 42 of 3/4 after the three above.
  EXPECT_TRUE(held(0));
  EXPECT_TRUE(held(255));
  // Of the 45 to drop, 42 are equals, taken from 298 down to 257. What stays is 0 to 256 without
  // 7, 8 and 9, which is 254, plus 299 with its 20 hits: 255.
  EXPECT_FALSE(held(298));
  EXPECT_GT(set->linkCount, 255u);
  for (uint32_t l = 0; l < set->linkCount; ++l) {
    EXPECT_LE(set->links[l].a, 254);
    EXPECT_LE(set->links[l].b, 254);
  }
  // The record states its minutia count in a single byte, so 255 is the most it can express.
  Bytes written;
  EXPECT_TRUE(enrol::mset_write_v1(*set, written));
}

}  // namespace
}  // namespace dactyra::test

// Enrolment through the exports with the library's own parts: real captures
// fuse into a template with a class that verifies a later capture, and every
// fused record the sample set writes converts to format 1, ISO and ANSI and
// is read by verification, whatever minutiae the fusion produced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dactyra.h"
#include "enrolment/EnrollSampleSet.h"
#include "enrolment/Fusion.h"
#include "enrolment/MinutiaLinks.h"
#include "enrolment/MinutiaeSetFormats.h"
#include "support/SyntheticFinger.h"
#include "support/grey_bitmap.h"
#include "support/test_data.h"

namespace {

using Bytes = std::vector<unsigned char>;
using dactyra::test::exact_impression;
using dactyra::test::format_one_record;
using dactyra::test::GreyPrint;
using dactyra::test::make_finger;
using dactyra::test::make_impression;
using dactyra::test::readGreyBitmap;

// Each test gets its own initialise and finalise, so parameters or samples left in context 0 by
// one test do not reach the next.
class EnrolmentParts : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OvInitialize(), 0); }
  void TearDown() override { OvFinalize(); }
};

TEST_F(EnrolmentParts, ThreeFvcCapturesFuseIntoAClassedTemplateThatVerifiesALaterOne) {
  for (const char* set : {"fvc2002_db1_b", "fvc2002_db2_b"}) {  // 500 and 569 dpi
    DACTYRA_REQUIRE_DATA(first, std::string(set) + "/101_1.bmp");
    // The companion captures are found by cutting the file name off the path: ".../101_1.bmp"
    // loses its last 9 characters and keeps the slash.
    const std::string folder = first.substr(0, first.size() - std::string("101_1.bmp").size());
    ASSERT_EQ(OvStartEnroll(0), 0);
    Bytes templ(10000, 0xEE);
    // These live outside the capture loop so that the first two calls can be shown to leave them
    // alone: size still 10000 and quality still -1 after captures 1 and 2. The third call returns
    // the class, 1 to 3, and writes all of them.
    int size = static_cast<int>(templ.size()), quality = -1, result = -1;
    for (int i = 1; i <= 3; ++i) {
      const GreyPrint c = readGreyBitmap(folder + "101_" + std::to_string(i) + ".bmp");
      ASSERT_FALSE(c.pixels.empty());
      result = OvEnroll(c.pixels.data(), c.width, c.height, c.dpi, templ.data(), &size, &quality, OV_FORMAT_ISO_19794_2, 0);
      if (i < 3) {
        EXPECT_EQ(result, 0) << set << " capture " << i;
        EXPECT_EQ(quality, -1);
        EXPECT_EQ(size, 10000);
      }
    }
    EXPECT_GE(result, 1) << set;
    EXPECT_LE(result, 3) << set;
    EXPECT_GT(quality, 0);
    // A size still at capacity would mean that no template was written, so this must hold before
    // the buffer is cut to it.
    ASSERT_LT(size, 10000);
    templ.resize(static_cast<size_t>(size));

    const GreyPrint later = readGreyBitmap(folder + "101_6.bmp");
    Bytes probe(10000);
    int probeSize = static_cast<int>(probe.size());
    ASSERT_GE(OvExtractEx(later.pixels.data(), later.width, later.height, later.dpi, probe.data(), &probeSize, 0,
                          OV_FORMAT_1),
              0);
    int score = 0;
    // The probe is in format 1 and the enrolled template in ISO, so this also covers verification
    // across two formats.
    EXPECT_EQ(OvVerify(probe.data(), templ.data(), &score, 0), 1) << set << " score " << score;
  }
}

// Converts the record to format 1, ISO and ANSI, and verifies it against
// itself and the other way round with a kit template.
void expect_converts_and_verifies(const Bytes& record, const char* what) {
  // This template comes from an unrelated finger. Against it only a result of 0 or more is asked
  // for: the record has to be readable on either side of the comparison, but it need not match.
  const Bytes other = format_one_record(make_impression(make_finger(99, 40, 14), exact_impression(0, 0, 0), 1));
  for (int format : {OV_FORMAT_1, OV_FORMAT_ISO_19794_2, OV_FORMAT_ANSI_378}) {
    Bytes converted(64 * 1024);
    int size = static_cast<int>(converted.size());
    ASSERT_EQ(OvConvertTemplate(record.data(), converted.data(), &size, 0, format), 0) << what << " to " << format;
    converted.resize(static_cast<size_t>(size));
    int score = -1;
    EXPECT_EQ(OvVerify(converted.data(), converted.data(), &score, 0), 1) << what << " in " << format;
    EXPECT_GE(OvVerify(other.data(), converted.data(), &score, 0), 0) << what << " in " << format;
    EXPECT_GE(OvVerify(converted.data(), other.data(), &score, 0), 0) << what << " in " << format;
  }
}

// The fused record of samples as the set would write it, and the fusion's
// own minutiae before they were held to the frame (image frame).
struct Consolidated {
  // What the set's own consolidation returned; a result of 0 or less leaves the record empty.
  int fused = 0;
  Bytes record;
  std::vector<std::pair<int, int>> unheld;
};

// Runs the fusion twice over the same samples: once directly, to see the minutiae before any are
// dropped, and once through the set, to get the record it writes. Comparing the two shows that a
// test's special case really arose.
Consolidated consolidate(const std::vector<std::vector<TemplateMinutia>>& samples) {
  enrol::EnrollSampleSet set;
  for (const auto& s : samples) {
    const Bytes record = format_one_record(s);
    // The sample is added from its record alone, with a null image of size 0 by 0.
    EXPECT_EQ(set.addSample(nullptr, 0, 0, 500, record.data(), static_cast<int>(record.size()), 80), 0);
  }
  Consolidated out;
  std::vector<enrol::MinutiaeSet*> records;
  // Owns the clones that the raw pointers in records refer to, so it must outlive the fusion call.
  // The fusion takes non-const sets; working on clones keeps the set's own samples as they were
  // for its consolidation further down.
  std::vector<std::unique_ptr<enrol::MinutiaeSet>> copies;
  for (int i = 0; i < set.sampleCount(); ++i) {
    copies.push_back(enrol::mset_clone(set.sample(i)));
    records.push_back(copies.back().get());
  }
  const std::vector<const enrol::ByteImage*> none(records.size(), nullptr);
  const enrol::FusionResult fusion = enrol::fusion_consolidate(records, none, none);
  // If nothing was fused the pointer is null and the list stays empty. Fused coordinates include
  // the sample padding, so it is subtracted to get back to the image frame, where a minutia left
  // of the image has a negative x.
  for (uint32_t i = 0; fusion.fused && i < fusion.fused->minutiaCount; ++i)
    out.unheld.emplace_back(fusion.fused->minutiae[i].x - enrol::kSamplePadding,
                            fusion.fused->minutiae[i].y - enrol::kSamplePadding);
  out.record.resize(enrol::kFusedRecordBytes);
  int size = static_cast<int>(out.record.size()), quality = 0, coverage = 0;
  out.fused = set.consolidate(out.record.data(), &size, &quality, &coverage);
  out.record.resize(out.fused > 0 ? static_cast<size_t>(size) : 0);
  return out;
}

TEST_F(EnrolmentParts, FusedMinutiaeBeyondTheFrameAreLeftOutOfAVerifiableRecord) {
  // A finger 700 px wide: "left" samples see its first 500 px, "right" ones
  // its last 500. Two of each: the other side's part is confirmed twice and
  // lies beyond the reference's frame, past 499 or below 0.
  dactyra::test::KitRandom random(5);
  std::vector<TemplateMinutia> finger;
  while (finger.size() < 160) {
    TemplateMinutia m;
    m.x = static_cast<int16_t>(random.uniform(0, 699));
    m.y = static_cast<int16_t>(random.uniform(40, 460));
    m.angle = static_cast<int16_t>(random.uniform(0, 359));
    m.type = random.chance(0.5) ? kRidgeEnding : kBifurcation;
    // Candidates closer than 14 px to an accepted minutia are drawn again, which keeps the points
    // apart.
    if (std::none_of(finger.begin(), finger.end(), [&](const TemplateMinutia& f) {
          return std::hypot(f.x - m.x, f.y - m.y) < 14;
        }))
      finger.push_back(m);
  }
  // Cuts a 500 px wide view out of the finger and shifts it to start at 0. Views from 0 and from
  // 200 share finger columns 200 to 499. A minutia at x 600 is at 400 in the right view and would
  // be at 600 in the left one's frame; one at x 100 would be at -100 in the right one's.
  auto seen = [&](int from, int extra) {
    std::vector<TemplateMinutia> out;
    for (TemplateMinutia m : finger) {
      if (m.x < from || m.x >= from + 500) continue;
      m.x = static_cast<int16_t>(m.x - from);
      out.push_back(m);
    }
    // More minutiae where only this side looks make it the best connected.
    const int x0 = from == 0 ? 20 : 400;
    // The extras sit in rows 470 to 491, below the finger's own minutiae, which end at 460. With
    // 20 of them, x runs from 20 to 80 in the left view and from 400 to 460 in the right one,
    // which is finger column 600 to 660. Neither range falls in the shared columns.
    for (int i = 0; i < extra; ++i)
      out.push_back({static_cast<int16_t>(x0 + 15 * (i % 5)), static_cast<int16_t>(470 + 7 * (i / 5)), kRidgeEnding,
                     static_cast<int16_t>(40 * i % 360)});
    return out;
  };
  // The side given extras becomes the reference, and that decides which edge the other side's
  // minutiae cross.
  const struct {
    int leftExtra, rightExtra;
    const char* what;
  } cases[] = {{20, 0, "minutiae beyond 499"}, {0, 20, "minutiae below 0"}};
  for (const auto& c : cases) {
    const Consolidated fused = consolidate({seen(0, c.leftExtra), seen(0, c.leftExtra), seen(200, c.rightExtra), seen(200, c.rightExtra)});
    ASSERT_EQ(fused.fused, 4) << c.what;
    const bool beyond = std::any_of(fused.unheld.begin(), fused.unheld.end(), [&](const auto& p) {
      return c.leftExtra ? p.first >= 500 : p.first < 0;
    });
    // Without this the test could pass with no minutia outside the frame, and so prove nothing
    // about leaving them out.
    EXPECT_TRUE(beyond) << "the case does not arise: " << c.what;
    expect_converts_and_verifies(fused.record, c.what);
  }
}

TEST_F(EnrolmentParts, MoreThan255FusedMinutiaeAreCutToAVerifiableRecord) {
  // Five samples of one dense finger, each holding three in five of its minutiae.
  const dactyra::test::Finger finger = make_finger(8, 400, 12);
  const auto all = make_impression(finger, exact_impression(0, 0, 0), 1);
  ASSERT_GT(all.size(), 300u);
  std::vector<std::vector<TemplateMinutia>> samples(5);
  // Each minutia goes into three samples and is missing from two: number 0 is in samples 2, 3 and
  // 4, number 1 in samples 1, 2 and 3. No sample sees the whole finger, yet every minutia is
  // confirmed by others.
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t s = 0; s < 5; ++s)
      if ((i + s) % 5 >= 2) samples[s].push_back(all[i]);
  // Each input has to fit the record's limit of 255 by itself, so that only the fusion can exceed
  // it.
  ASSERT_LE(samples[0].size(), 255u);
  const Consolidated c = consolidate(samples);
  ASSERT_EQ(c.fused, 5);
  EXPECT_GT(c.unheld.size(), 255u);
  ASSERT_GE(c.record.size(), 4u);
  // Byte 3 holds the minutia count, which one byte limits to 255.
  EXPECT_EQ(c.record[3], 255);
  expect_converts_and_verifies(c.record, "more than 255 minutiae");
}

TEST_F(EnrolmentParts, ARecordTrimmedToTheBufferKeepsItsMinutiaeAndVerifies) {
  // A grid of 17 columns and 15 rows gives exactly 255 minutiae, with x and y both running from 10
  // to 458. The last one, i = 254, lands in column 16 of row 14.
  auto set = enrol::mset_new(255, 0);
  for (int i = 0; i < 255; ++i) {
    enrol::Minutia& m = set->minutiae[set->minutiaCount++];
    m.x = static_cast<int16_t>(10 + (i % 17) * 28);
    m.y = static_cast<int16_t>(10 + (i / 17) * 32);
    m.direction = static_cast<int16_t>((i * 37) % 360);
    m.type = kRidgeEnding;
  }
  set->links.resize(5000);
  // The first 100 minutiae form 100 * 99 / 2 = 4950 pairs, which fit in the 5000 slots. At 2 bytes
  // a link they take 9900 bytes, on top of 6 + 7 * 255 = 1791 for the rest, so the record starts
  // well over 10,000 bytes.
  for (int a = 0; a < 100 && set->linkCount < 5000; ++a)
    for (int b = a + 1; b < 100 && set->linkCount < 5000; ++b) {
      enrol::MinutiaLink& l = set->links[set->linkCount++];
      l.a = static_cast<uint16_t>(a);
      l.b = static_cast<uint16_t>(b);
      l.length = static_cast<uint16_t>(std::hypot(set->minutiae[a].x - set->minutiae[b].x,
                                                   set->minutiae[a].y - set->minutiae[b].y));
    }
  // Sorted with the library's own comparison before the trim, so that the first link is the one to
  // look for afterwards.
  std::stable_sort(set->links.begin(), set->links.begin() + set->linkCount, enrol::mset_link_compare);
  const uint16_t shortest = set->links[0].length;
  ASSERT_TRUE(enrol::fit_fused_record(*set));
  // The longest links go; every minutia stays.
  EXPECT_EQ(set->minutiaCount, 255u);
  // The header takes 6 bytes, each minutia 7 and each link 2. For a limit of 10,000 bytes that
  // leaves 8209 / 2 = 4104 links.
  EXPECT_EQ(set->linkCount, (enrol::kFusedRecordBytes - 6 - 7 * 255) / 2);
  EXPECT_EQ(set->links[0].length, shortest);
  Bytes record;
  ASSERT_TRUE(enrol::mset_write_v1(*set, record));
  // The division can leave one byte unused but not two; a smaller record would mean that more
  // links were dropped than necessary.
  EXPECT_GT(record.size(), enrol::kFusedRecordBytes - 2);
  EXPECT_LE(record.size(), enrol::kFusedRecordBytes);
  expect_converts_and_verifies(record, "a record over 10,000 bytes");
}

}  // namespace

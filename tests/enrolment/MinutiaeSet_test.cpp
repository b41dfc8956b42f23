/*
 * Exercises the record that holds minutiae, links and singular points: filling, copying, deleting,
 * turning, scaling and dumping it, plus the point-angle and sequence-list helpers. The record
 * tests build their own record with mset_new and mostly fill it through the at helper and
 * mset_add_minutia. The bounding box is a separate step: adding leaves it empty until mset_bounds
 * runs, so the tests that turn, scale or copy call that first. Storage is sized ahead of use, and
 * the counts tell how much of it is filled.
 */
#include "enrolment/MinutiaeSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "enrolment/GeoTables.h"

namespace {

using namespace enrol;

Minutia at(int x, int y, int direction = 0) {
  Minutia m;
  m.x = static_cast<int16_t>(x);
  m.y = static_cast<int16_t>(y);
  m.direction = static_cast<int16_t>(direction);
  return m;
}

TEST(MinutiaeSet, NewRecordIsEmpty) {
  const auto set = mset_new(400, 2000);
  EXPECT_EQ(set->minutiaCount, 0u);
  EXPECT_EQ(set->minutiaCapacity(), 400u);
  EXPECT_EQ(set->linkCapacity(), 2000u);
  EXPECT_EQ(set->minX, kEmptyBoxMin);
  EXPECT_EQ(set->maxX, kEmptyBoxMax);
  EXPECT_EQ(set->linksBuilt, 1);
  EXPECT_EQ(set->ridgeCountsValid, 1);
  EXPECT_EQ(set->linkAnglesReady + set->linkGeometryReady, 0);
  EXPECT_FALSE(set->listA);
}

TEST(MinutiaeSet, AddingMergesMinutiaeWithinTheRadiusOnBothAxes) {
  auto set = mset_new(10, 0);
  EXPECT_EQ(mset_add_minutia(*set, at(100, 100), 5), 0);
  // Five apart on both axes still merges, so the radius is inclusive and applies per axis: the
  // straight distance here is about 7.07. Six apart on one axis, as in the next two calls, makes a
  // new entry.
  EXPECT_EQ(mset_add_minutia(*set, at(105, 95), 5), 0);
  EXPECT_EQ(mset_add_minutia(*set, at(106, 100), 5), 1);
  EXPECT_EQ(mset_add_minutia(*set, at(100, 94), 5), 2);
  EXPECT_EQ(set->minutiaCount, 3u);
  EXPECT_EQ(set->maxX, kEmptyBoxMax);  // the box waits for mset_bounds
}

TEST(MinutiaeSet, AFullRecordKeepsOneSlotFreeAndAnswersItsLastIndex) {
  auto set = mset_new(400, 0);
  // Points 20 apart cannot merge at radius 5, so 399 calls fill the record and the last 51 find it
  // full.
  for (int i = 0; i < 450; ++i) mset_add_minutia(*set, at(20 * (i % 20), 20 * (i / 20)), 5);
  EXPECT_EQ(set->minutiaCount, 399u);
  // Nothing stored lies near this point, so 398 is no merge. The return value alone does not tell
  // a caller whether the minutia was merged or refused.
  EXPECT_EQ(mset_add_minutia(*set, at(1000, 1000), 5), 398);
  EXPECT_EQ(set->minutiaCount, 399u);
  // With capacity 1 the slot kept free is the only one, so there is no last index to answer.
  auto none = mset_new(1, 0);
  EXPECT_EQ(mset_add_minutia(*none, at(1, 1), 5), -1);
}

TEST(MinutiaeSet, CopiesAreDeepAndSizedByTheirCounts) {
  auto set = mset_new(400, 2000);
  for (int i = 0; i < 6; ++i) {
    Minutia m = at(10 * i, 20 * i, 30 * i);
    m.hits = static_cast<uint8_t>(i);
    m.seen = static_cast<uint8_t>(i + 1);
    m.votes = {1, static_cast<uint8_t>(i), 2};
    m.matched = 1;
    mset_add_minutia(*set, m, 0);
  }
  set->links[0] = {0, 7, 1, 8, 9, 10, 11};
  set->linkCount = 1;
  set->cores[0] = at(3, 4);
  set->coreCount = 1;
  set->pointsA = {{1, 2}, {3, 4}, {5, 6}};
  // Three points are stored but only two are counted; the copy below must follow the count and
  // drop (5, 6).
  set->pointCountA = 2;
  set->linkGeometryReady = 1;
  set->quality = 61;
  set->width = 500;
  set->fingerPosition = 2;
  set->listA = seq_list_new(3);
  mset_bounds(*set);

  const auto copy = mset_clone(*set);
  EXPECT_EQ(copy->minutiaCapacity(), 6u);
  EXPECT_EQ(copy->linkCapacity(), 1u);
  EXPECT_EQ(copy->pointsA.size(), 2u);
  EXPECT_EQ(copy->minutiae[5].hits, 5);
  EXPECT_EQ(copy->minutiae[5].seen, 6);
  EXPECT_EQ(copy->minutiae[5].votes[1], 5);
  EXPECT_EQ(copy->minutiae[5].matched, 1);
  EXPECT_EQ(copy->links[0].angleB, 8);
  EXPECT_EQ(copy->cores[0].y, 4);
  EXPECT_EQ(copy->coreCount, 1u);
  EXPECT_EQ(copy->linkGeometryReady, 1);
  EXPECT_EQ(copy->quality, 61);
  EXPECT_EQ(copy->maxY, 100);
  EXPECT_EQ(copy->width, 0);  // the frame, finger and lists stay behind
  EXPECT_EQ(copy->fingerPosition, 0);
  EXPECT_FALSE(copy->listA);

  // The target has room for one minutia and one link, so mset_copy has to enlarge it. Members
  // outside the copied part, such as the width, keep the target's own values.
  auto into = mset_new(1, 1);
  into->width = 320;
  mset_copy(*into, *set);
  EXPECT_EQ(into->minutiaCount, 6u);
  EXPECT_EQ(into->width, 320);
}

TEST(MinutiaeSet, DeletingAMinutiaDropsItsLinksAndRenumbersTheRest) {
  auto set = mset_new(5, 4);
  for (int i = 0; i < 4; ++i) mset_add_minutia(*set, at(10 * i, 0), 0);
  const MinutiaLink links[] = {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {0, 0, 3}};
  std::copy(std::begin(links), std::end(links), set->links.begin());
  set->linkCount = 4;
  EXPECT_FALSE(mset_delete_minutia(*set, 4));
  // Links (0, 1) and (1, 2) touch minutia 1 and go. Indices above 1 move down by one, so (2, 3)
  // becomes (1, 2) and (0, 3) becomes (0, 2).
  ASSERT_TRUE(mset_delete_minutia(*set, 1));
  EXPECT_EQ(set->minutiaCount, 3u);
  EXPECT_EQ(set->minutiae[1].x, 20);
  ASSERT_EQ(set->linkCount, 2u);
  EXPECT_EQ(set->links[0].a, 1);
  EXPECT_EQ(set->links[0].b, 2);
  EXPECT_EQ(set->links[1].a, 0);
  EXPECT_EQ(set->links[1].b, 2);
}

TEST(MinutiaeSet, TurningAndScalingMoveEveryMinutia) {
  const auto trig = geo_build_trig_table();
  // The turn is about half the box's extents, not its centre. At 90 degrees (10, 20) lies (-10,
  // -10) from (20, 30), turns to (-10, 10) and lands on (17, 37) once the shift (7, -3) is added.
  // Directions wrap: 350 + 90 gives 80.
  const struct {
    int angle;
    int x0, y0, x1, y1;  // the minutiae (10, 20) and (50, 80), box half extents (20, 30)
    int direction;       // of a minutia at 350
  } turns[] = {
      {0, 10 + 7, 20 - 3, 50 + 7, 80 - 3, 350},
      {90, 7 + 20 - 30 + 20, -3 + 30 - 10 + 20, 7 + 20 - 30 + 80, -3 + 30 - 50 + 20, 80},
      {-270, 7 + 20 - 30 + 20, -3 + 30 - 10 + 20, 7 + 20 - 30 + 80, -3 + 30 - 50 + 20, 80},
  };
  for (const auto& t : turns) {
    SCOPED_TRACE(t.angle);
    auto set = mset_new(3, 1);
    mset_add_minutia(*set, at(10, 20, 350), 0);
    mset_add_minutia(*set, at(50, 80), 0);
    set->linkCount = 1;
    set->coreCount = 1;
    set->pointCountA = 1;
    set->linkGeometryReady = set->linkAnglesReady = 1;
    // The turn takes its pivot from the box, so the box has to be current before the call.
    mset_bounds(*set);
    mset_rotate_translate(*set, t.angle, 7, -3, *trig);
    EXPECT_EQ(set->minutiae[0].x, t.x0);
    EXPECT_EQ(set->minutiae[0].y, t.y0);
    EXPECT_EQ(set->minutiae[1].x, t.x1);
    EXPECT_EQ(set->minutiae[1].y, t.y1);
    EXPECT_EQ(set->minutiae[0].direction, t.direction);
    // Links, cores and points are dropped rather than turned, even at angle 0, and the flags that
    // a new record starts with at 1 are cleared too.
    EXPECT_EQ(set->linkCount + set->coreCount + set->pointCountA, 0u);
    EXPECT_EQ(set->linkGeometryReady + set->linkAnglesReady + set->linksBuilt + set->ridgeCountsValid, 0);
    EXPECT_EQ(set->minX, std::min(t.x0, t.x1));
  }

  auto set = mset_new(3, 0);
  mset_add_minutia(*set, at(11, 20), 0);
  mset_bounds(*set);
  mset_scale(*set, 3, 2);
  EXPECT_EQ(set->minutiae[0].x, 17);  // 16.5 rounds up
  EXPECT_EQ(set->minutiae[0].y, 30);
  EXPECT_EQ(set->maxX, 17);
}

TEST(MinutiaeSet, SingularPointsAreReplacedByNonEmptyLists) {
  auto set = mset_new(1, 0);
  set->deltas[0] = at(9, 9);
  set->deltaCount = 1;
  std::vector<SetPoint> cores(12, SetPoint{4, 5});
  cores[1] = {6, 7};
  // Twelve cores are cut to ten, while the empty delta list leaves the stored delta in place
  // instead of clearing it.
  mset_set_singular_points(*set, cores, {});
  EXPECT_EQ(set->coreCount, 10u);
  EXPECT_EQ(set->cores[1].x, 6);
  EXPECT_EQ(set->cores[1].y, 7);
  EXPECT_EQ(set->deltaCount, 1u);
  EXPECT_EQ(set->deltas[0].x, 9);
}

TEST(MinutiaeSet, TextDumpListsMinutiaeThenLinks) {
  auto set = mset_new(2, 1);
  Minutia m = at(12, 34, 56);
  m.type = kBifurcation;
  m.quality = 78;
  mset_add_minutia(*set, m, 0);
  // Both end indices are 0 and no 0 shows up in the expected text: the dump writes a link's values
  // without its ends.
  set->links[0] = {0, 1, 0, 2, 3, 4};
  set->linkCount = 1;
  const std::string path = ::testing::TempDir() + "minutiae_set_dump.txt";
  ASSERT_TRUE(mset_dump_text(*set, path.c_str()));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "12\t34\t56\t2\t78\n\n1\t2\t3\t4\n");
  std::remove(path.c_str());
  EXPECT_FALSE(mset_dump_text(*set, "/nonexistent-folder/dump.txt"));
}

TEST(MinutiaeSet, AnglesOfPointListsMeasureUpwards) {
  const std::vector<PackedPos> line = {pos_pack(0, 0), pos_pack(10, -10), pos_pack(20, -20), pos_pack(20, -20),
                                       pos_pack(10, 0)};
  const struct {
    int x, y, expected;  // from (0, 0)
  } cases[] = {{10, 0, 0},    {10, -10, 45}, {-10, -10, 135}, {-10, 0, 180},
               {-10, 10, 225}, {0, 7, 270},   {10, 10, 315},   {0, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(point_angle(pos_pack(0, 0), pos_pack(c.x, c.y)), c.expected) << c.x << ", " << c.y;
  EXPECT_EQ(point_list_angle(line, 1, 1), 45);
  EXPECT_EQ(point_list_angle(line, 0, 2), 45);   // clamped to the first point
  EXPECT_EQ(point_list_angle(line, 4, 1), 243);  // (20, -20) to (10, 0): down and left
  EXPECT_EQ(point_list_angle(line, 2, 5), -1);
  // The angle runs from the first index to the second: (10, 0) to (0, 0) points left. An index
  // past the end gives -1, which no real angle can equal.
  EXPECT_EQ(point_list_angle_between(line, 4, 0), 180);
  EXPECT_EQ(point_list_angle_between(line, 0, 5), -1);
}

TEST(MinutiaeSet, QualityOrderAndSequenceLists) {
  std::vector<Minutia> ms(3);
  ms[0].quality = 10;
  ms[1].quality = 90;
  ms[2].quality = 50;
  std::sort(ms.begin(), ms.end(), mset_compare_quality);
  EXPECT_EQ(ms[0].quality, 90);
  EXPECT_EQ(ms[2].quality, 10);

  auto list = seq_list_new(1);
  // Appending needs an open sequence, so it fails until seq_list_add has made one. That sequence
  // takes two elements, and the list itself takes one sequence until it is cleared.
  EXPECT_FALSE(seq_list_append(*list, 1, 2));
  ASSERT_TRUE(seq_list_add(*list, 2, 7));
  EXPECT_FALSE(seq_list_add(*list, 2, 8));
  EXPECT_TRUE(seq_list_append(*list, 100, 5));
  EXPECT_TRUE(seq_list_append(*list, 200, 6));
  EXPECT_FALSE(seq_list_append(*list, 300, 7));
  const SequenceElement& e = list->sequences[0].elements[1];
  EXPECT_EQ(e.value, 200);
  // The index is the element's place in its sequence, not the 6 passed to the append; the tag
  // comes from seq_list_add.
  EXPECT_EQ(e.index, 1);
  EXPECT_EQ(e.tag, 7);
  seq_list_clear(*list);
  EXPECT_TRUE(list->sequences.empty());
  EXPECT_TRUE(seq_list_add(*list, 1, 9));
}

}  // namespace

// The pairwise matcher's steps on crafted records and candidate lists.
#include "enrolment/PairMatcher.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "enrolment/GeoTables.h"
#include "enrolment/MinutiaLinks.h"
#include "enrolment/PairGraph.h"
#include "enrolment/PairMatcherSteps.h"

namespace {

using namespace enrol;

// The direction can be left out where a test depends on positions alone.
struct Spot {
  int x, y;
  int direction = 0;
};

// A record with the given minutiae and links (geometry set, as if read).
std::unique_ptr<MinutiaeSet> record(const std::vector<Spot>& spots, const std::vector<std::pair<int, int>>& links) {
  auto set = mset_new(static_cast<uint32_t>(spots.size()), static_cast<uint32_t>(links.size()));
  for (const Spot& s : spots) {
    // Minutiae are written straight into the storage. mset_add_minutia would merge close spots and
    // keep one slot free, so indices could differ from list positions and the last spot would not
    // fit.
    Minutia& m = set->minutiae[set->minutiaCount++];
    m.x = static_cast<int16_t>(s.x);
    m.y = static_cast<int16_t>(s.y);
    m.direction = static_cast<int16_t>(s.direction);
    m.type = kRidgeEnding;
  }
  for (const auto& [a, b] : links) set->links[set->linkCount++] = {static_cast<uint16_t>(a), 0, static_cast<uint16_t>(b)};
  // Marks lengths and directions as present, so tests can write them by hand. The angles at the
  // link ends stay unmarked and still have to be derived.
  set->linkGeometryReady = 1;
  mset_bounds(*set);
  return set;
}

LinkPair pair_of(int firstLink, int secondLink, int rotation = 0) {
  LinkPair p;
  p.firstLink = firstLink;
  p.secondLink = secondLink;
  p.rotation = static_cast<int16_t>(rotation);
  return p;
}

LinkPairList list_of(const std::vector<LinkPair>& pairs) {
  LinkPairList list = link_pair_list_new();
  for (const LinkPair& p : pairs) link_pair_list_push(list, p);
  return list;
}

LinkPairList rotations(const std::vector<std::pair<int, int>>& clusters) {  // (rotation, pairs)
  LinkPairList list = link_pair_list_new();
  // Each (rotation, count) becomes that many equal pairs: {30, 10} gives ten pairs at 30 degrees.
  // They share link 0 on both sides because only the rotation matters to these steps.
  for (const auto& [rotation, count] : clusters)
    for (int k = 0; k < count; ++k) link_pair_list_push(list, pair_of(0, 0, rotation));
  return list;
}

TEST(PairMatcher, ARecordWithoutLinksMatchesNothingAndLeavesTheOtherAlone) {
  auto linked = record({{10, 10}, {60, 10}, {30, 50}}, {{0, 1}, {1, 2}});
  auto bare = record({{10, 10}, {60, 10}}, {});
  std::unique_ptr<PairMatchResult> result;
  EXPECT_EQ(cmatch_score(*bare, *linked, consolidation_match_params(), result), 0);
  EXPECT_FALSE(result);
  // The match ends before it prepares the linked record, so its end angles are still not derived.
  EXPECT_EQ(linked->linkAnglesReady, 0);

  LinkIndex index;
  ASSERT_TRUE(cmatch_build_link_index(index, *linked, 600, 1, 0, 5));
  std::unique_ptr<LinkPairList> candidates;
  // Here the record without links is the second one, so a usable index exists and the lookup side
  // has nothing to offer. Both output pointers stay empty.
  EXPECT_EQ(cmatch_run(index, *linked, *bare, result, consolidation_match_params(), candidates), 0);
  EXPECT_FALSE(result);
  EXPECT_FALSE(candidates);
  // A match that finds pairs but never enough scores nothing.
  MatchParams demanding = consolidation_match_params();
  demanding.minPairs = 1000;
  EXPECT_EQ(cmatch_score(*linked, *linked, demanding, result), 0);
  EXPECT_FALSE(result);
}

TEST(PairMatcher, LinkIndexSpansLengthAndAngleBinsAndWraps) {
  // Length 100, end angles 5 (bin 0) and 355 (bin 35).
  auto set = record({{0, 0, 5}, {100, 0, 175}}, {{0, 1}});
  // The angle at the first end is the minutia's direction less the link's: 5 - 0. At the second
  // end the link is seen reversed: 175 - 180 gives -5, which wraps to 355.
  set->links[0].length = 100;
  set->links[0].direction = 0;
  LinkIndex index;
  ASSERT_TRUE(cmatch_build_link_index(index, *set, 600, 1, 0, 5));
  // A range of 600 in 100 bins makes each bin 6 wide, so length 100 falls in bin 16. The link is
  // entered in bins 15 to 18, and one angle bin to either side at both ends.
  EXPECT_EQ(index.lengthBins, 100);
  int filled = 0;
  for (int l = 0; l < 100; ++l)
    for (int a = 0; a < 36; ++a)
      for (int b = 0; b < 36; ++b)
        if (index.cell(0, l, a, b) == 1) {
          ++filled;
          EXPECT_TRUE(l >= 15 && l <= 18) << l;
          EXPECT_TRUE(a == 35 || a <= 1) << a;
          EXPECT_TRUE(b >= 34 || b == 0) << b;
        }
  // Four length bins times three angle bins at each end: the single link fills 36 cells.
  EXPECT_EQ(filled, 4 * 3 * 3);

  // A second link looks up one cell: length 114 falls in bin 19.
  for (const auto& [length, found] : {std::pair{92, true}, std::pair{113, true}, std::pair{114, false}}) {
    // End angles 15 and 345 fall in bins 1 and 34, the outer edge of what the first link covers,
    // so only the length decides. Lengths 92 and 113 lie in bins 15 and 18, the first and last
    // ones filled.
    auto other = record({{0, 0, 15}, {100, 0, 165}}, {{0, 1}});
    other->links[0].length = static_cast<uint16_t>(length);
    // The lookup goes by end angles, which record leaves underived.
    mset_link_angles(*other);
    LinkPairList list;
    ASSERT_TRUE(cmatch_candidate_pairs(list, *set, *other, index));
    EXPECT_EQ(list.count(), found ? 1 : 0) << length;
  }
}

TEST(PairMatcher, ACellHoldsFiveLinks) {
  // Seven equal links compete for the same cells. The index still builds successfully and keeps
  // the first five, so links 5 and 6 give no candidates.
  std::vector<std::pair<int, int>> links(7, {0, 1});
  auto set = record({{0, 0}, {50, 0}}, links);
  for (MinutiaLink& l : set->links) l.length = 50;
  LinkIndex index;
  ASSERT_TRUE(cmatch_build_link_index(index, *set, 600, 1, 0, 5));
  auto one = record({{0, 0}, {50, 0}}, {{0, 1}});
  one->links[0].length = 50;
  mset_link_angles(*one);
  LinkPairList list;
  ASSERT_TRUE(cmatch_candidate_pairs(list, *set, *one, index));
  ASSERT_EQ(list.count(), 5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(list.items[k].firstLink, k);
}

TEST(PairMatcher, RotationPeaksAreConfirmedSixBinsOnAndKeptByValue) {
  // Inside the range a cluster's peak value is three times its count: 20 pairs at 0 give 60 and 5
  // at -100 give 15. Peaks are listed by falling value, and an unused slot reads {0, 0}, so it is
  // the value and not the rotation that marks a slot as empty.
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> clusters;
    std::vector<RotationPeak> peaks;
  } cases[] = {
      // A lone rotation is still pending where the scan ends.
      {"one rotation", {{30, 10}}, {{0, 0}, {0, 0}, {0, 0}}},
      // Rotations -179..-177 scan from bin 3, which confirms -176.
      {"rotation -179", {{-179, 10}}, {{-176, 10}, {0, 0}, {0, 0}}},
      {"rotation -178", {{-178, 10}}, {{-176, 10}, {0, 0}, {0, 0}}},
      {"rotation -177", {{-177, 10}}, {{-176, 20}, {0, 0}, {0, 0}}},
      {"window of 6 is not enough", {{-179, 6}}, {{0, 0}, {0, 0}, {0, 0}}},
      // Highest three kept; 100 (12) does not beat the last kept; 120 is
      // pending at the end of the scan.
      {"several", {{-100, 5}, {0, 20}, {60, 10}, {100, 4}, {120, 1}}, {{0, 60}, {60, 30}, {-100, 15}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RotationHistogram h;
    cmatch_rotation_peaks(h, rotations(c.clusters), 3, 2);
    ASSERT_EQ(h.peaks.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(h.peaks[k].rotation, c.peaks[k].rotation) << k;
      EXPECT_EQ(h.peaks[k].value, c.peaks[k].value) << k;
    }
  }
}

TEST(PairMatcher, RotationFilterDoesNotFoldTheDifference) {
  LinkPairList list = rotations({{-179, 2}, {179, 3}, {-161, 1}, {-159, 1}});
  // From -180, the rotations -179 and -161 are 1 and 19 away and stay, while -159 is 21 away and
  // goes. 179 counts as 359 away and goes too, although on the circle it is only one degree off.
  cmatch_filter_rotation(list, 180, 20);  // taken as -180
  ASSERT_EQ(list.count(), 3);
  for (const LinkPair& p : list.items) EXPECT_TRUE(p.rotation == -179 || p.rotation == -161);
}

// Pairs whose first link starts at the given points while the second
// record's one link starts at (0, 0): at rotation 0 each pair's translation
// is its point.
struct Translations {
  std::unique_ptr<MinutiaeSet> first;
  std::unique_ptr<MinutiaeSet> second = record({{0, 0}, {0, 30}}, {{0, 1}});
  LinkPairList list;

  explicit Translations(const std::vector<Spot>& points) {
    std::vector<Spot> spots = points;
    std::vector<std::pair<int, int>> links;
    // Link k starts and ends at minutia k, so link, minutia and point share one index.
    for (size_t k = 0; k < points.size(); ++k) links.emplace_back(static_cast<int>(k), static_cast<int>(k));
    first = record(spots, links);
    for (size_t k = 0; k < points.size(); ++k) link_pair_list_push(list, pair_of(static_cast<int>(k), 0));
  }
};

TEST(PairMatcher, TranslationVoteFindsTheDensestWindowAndDropsPairsOffTheGrid) {
  const auto trig = geo_build_trig_table();
  // Five votes at (50, 20); single votes far out widen the voted range; -9
  // and 9 fall in one cell; (390, 0) lies beyond the grid of 2 x 300 wide.
  std::vector<Spot> points(5, Spot{50, 20});
  points.insert(points.end(), {{-200, -150}, {250, 150}, {-9, 100}, {9, 100}, {290, 0}});
  Translations t(points);
  // The box limits set the grid: 2 x 300 by 2 x 200 in cells of 10 gives the 60 columns and 40
  // rows checked below. They are set by hand so that the points do not decide the size.
  t.first->maxX = 300;
  t.first->maxY = 200;
  // The pair beyond the grid is added after the box is fixed. record leaves no spare storage, so
  // the pushed minutia and link both land at index points.size(), the one the pair names.
  t.list.items.push_back(t.list.items[0]);
  t.list.items.back().firstLink = static_cast<int32_t>(points.size());
  t.first->minutiae.push_back({});
  t.first->minutiae.back().x = 390;
  t.first->links.push_back({static_cast<uint16_t>(points.size()), 0, static_cast<uint16_t>(points.size())});
  ++t.first->minutiaCount;
  ++t.first->linkCount;

  TranslationVote vote;
  cmatch_translation_vote(vote, t.list, *t.first, *t.second, 0, 1, 2, *trig);
  EXPECT_EQ(vote.cols, 60);
  EXPECT_EQ(vote.rows, 40);
  EXPECT_EQ(t.list.count(), 10);  // (390, 0) was off the grid
  EXPECT_EQ(vote.count, 10);
  // Division toward zero puts both -9 and 9 in column 30, so the centre column spans -9 to 9.
  // Rounding down would send -9 to column 29.
  EXPECT_EQ(vote.grid[static_cast<size_t>(10 + 20) * 60 + 30], 2);  // -9 and 9
  ASSERT_EQ(vote.found, 1);
  EXPECT_EQ(vote.peaks[0].dx, 50);
  EXPECT_EQ(vote.peaks[0].dy, 20);
  // Five votes count three times at the centre of the window; the single votes elsewhere yield no
  // second peak.
  EXPECT_EQ(vote.peaks[0].value, 15u);

  // The limit is a squared distance, so 2000 allows about 44.7. The nearest other point, (9, 100),
  // is 41^2 + 80^2 = 8081 away and is dropped with the rest.
  cmatch_filter_translation(t.list, 50, 20, 2000);
  EXPECT_EQ(t.list.count(), 5);
}

TEST(PairMatcher, VotesInOneCellFindNoPeak) {
  const auto trig = geo_build_trig_table();
  Translations t(std::vector<Spot>(8, Spot{42, 37}));
  t.first->maxX = t.first->maxY = 200;
  TranslationVote vote;
  cmatch_translation_vote(vote, t.list, *t.first, *t.second, 0, 1, 2, *trig);
  EXPECT_EQ(vote.count, 8);
  EXPECT_EQ(t.list.count(), 8);
  // An unfound peak reads (0, 0), the same as a real peak without translation, so found has to be
  // checked first. Filtering by it regardless removes all eight pairs, as shown below.
  EXPECT_EQ(vote.found, 0);
  EXPECT_EQ(vote.peaks[0].dx, 0);
  cmatch_filter_translation(t.list, 0, 0, 2000);  // 42^2 + 37^2 = 3133
  EXPECT_EQ(t.list.count(), 0);
}

TEST(PairMatcher, OnlyMoreThanAHundredPairsGetATranslationFilter) {
  const auto trig = geo_build_trig_table();
  // The far pair makes the totals 100 and 101. Both cases end with 100 pairs, one unfiltered and
  // one with a single pair removed, so the count alone cannot tell them apart and the loop looks
  // for the far pair itself.
  for (const int consistent : {99, 100}) {
    std::vector<Spot> points(static_cast<size_t>(consistent), Spot{20, 20});
    points.push_back({200, 20});
    Translations t(points);
    filter_peak_slot(t.list, 0, 2, *t.first, *t.second, consolidation_match_params(), *trig);
    EXPECT_EQ(t.list.count(), 100) << consistent;
    bool farKept = false;
    for (const LinkPair& p : t.list.items) farKept |= p.firstLink == consistent;
    EXPECT_EQ(farKept, consistent == 99) << consistent;
  }
}

// A result whose link pairs' rotations spread by exactly `spread` around 0.
PairMatchResult spread_result(int spread) {
  PairMatchResult r;
  int rest = 10 * spread;  // the sum of squares of 10 rotations
  // Each step takes the largest square that still fits. For a spread of 70 the sum is 700: 26^2
  // leaves 24, then 4, 2 and 2 use it up and the rest are 0. The values do not average 0, so the
  // spread has to be taken about the result's rotation and not about their mean.
  for (int k = 0; k < 10; ++k) {
    int v = 0;
    while ((v + 1) * (v + 1) <= rest) ++v;
    rest -= v * v;
    r.linkPairs.push_back(pair_of(0, 0, v));
  }
  r.linkPairCount = 10;
  return r;
}

TEST(PairMatcher, ScoreCostsOneForEveryTwentyOfSpreadAboveFifty) {
  auto set = record({{0, 0}, {10, 0}}, {{0, 1}});
  // Ten link pairs at weight 10 give 100. Whole steps of 20 above 50 are subtracted: 69 is 19
  // above and costs nothing, 70 costs 1 and 110 costs 3.
  const struct {
    int spread, score;
  } cases[] = {{0, 100}, {69, 100}, {70, 99}, {89, 99}, {90, 98}, {109, 98}, {110, 97}};
  for (const auto& c : cases)
    EXPECT_EQ(cmatch_score_result(spread_result(c.spread), *set, *set, 10, 0), c.score) << c.spread;

  PairMatchResult r = spread_result(0);
  r.minutiaPairCount = 3;
  // Ten link pairs at 2, three minutia pairs at -2 and a further 15 make 29.
  EXPECT_EQ(cmatch_score_result(r, *set, *set, 2, -2), 20 - 6 + 10 * 3 / 2);
  EXPECT_EQ(cmatch_score_result(r, *set, *set, 0, -10), 0);  // -30 + 15, never negative
  // The count decides, not the list, which still holds ten pairs. Without link pairs the minutia
  // terms, -6 + 15, are not paid out either.
  r.linkPairCount = 0;
  EXPECT_EQ(cmatch_score_result(r, *set, *set, 2, -2), 0);
}

// Six minutiae in general position in both records; links as given.
struct GraphCase {
  const char* what;
  // A pair names one link from each list by position, and each pair of link ends becomes a node
  // (first minutia, second minutia).
  std::vector<std::pair<int, int>> firstLinks, secondLinks;
  std::vector<LinkPair> pairs;
  std::vector<std::pair<int, int>> minutiaPairs;
  uint32_t linkPairs;
};

TEST(PairMatcher, GraphSettlesConflictsAndKeepsTheFirstLargestGroup) {
  const std::vector<Spot> spots = {{10, 10}, {80, 20}, {30, 90}, {120, 70}, {60, 140}, {150, 160}};
  // In the first case (0, 0) and (0, 2) both claim first minutia 0 with one neighbour each, and
  // the later node stays. In the last case (0, 0) has two neighbours against one for (0, 5), so it
  // stays although it is older, and (3, 3) is cut off from the group.
  const GraphCase cases[] = {
      {"equal degree and support: the newer node wins",
       {{0, 1}, {0, 2}}, {{0, 1}, {2, 3}}, {pair_of(0, 0), pair_of(1, 1)}, {{0, 2}, {2, 3}}, 1},
      {"equal support loses to more support",
       {{0, 1}, {1, 2}, {1, 3}, {0, 4}}, {{0, 1}, {1, 2}, {1, 3}, {4, 5}},
       {pair_of(0, 0), pair_of(1, 1), pair_of(2, 2), pair_of(3, 3)}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 3},
      {"of equal groups the one with the lower node",
       {{0, 1}, {2, 3}}, {{0, 1}, {2, 3}}, {pair_of(0, 0), pair_of(1, 1)}, {{0, 0}, {1, 1}}, 1},
      {"the higher degree wins over the newer node",
       {{0, 1}, {0, 2}, {0, 3}}, {{0, 1}, {0, 2}, {5, 3}}, {pair_of(0, 0), pair_of(1, 1), pair_of(2, 2)},
       {{0, 0}, {1, 1}, {2, 2}}, 2},
  };
  const auto trig = geo_build_trig_table();
  for (const GraphCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto first = record(spots, c.firstLinks);
    auto second = record(spots, c.secondLinks);
    PairMatchResult r;
    cmatch_build_result(r, list_of(c.pairs), *first, *second, *trig);
    std::vector<std::pair<int, int>> got;
    for (const MinutiaPair& p : r.minutiaPairs) got.emplace_back(p.first, p.second);
    // The comparison includes the order of the pairs, not just which ones are present.
    EXPECT_EQ(got, c.minutiaPairs);
    EXPECT_EQ(r.minutiaPairCount, c.minutiaPairs.size());
    EXPECT_EQ(r.linkPairCount, c.linkPairs);
    EXPECT_EQ(r.linkPairs.size(), c.linkPairs);
  }
}

TEST(PairMatcher, AJoinWithoutItsListedPairAddsNoLinkPair) {
  // The first record holds link (0, 1) twice; the pair names the second copy,
  // while the lookup by ends finds the first.
  const auto trig = geo_build_trig_table();
  // The second link is the first one with its ends exchanged, and the lookup by ends treats the
  // two as the same. It therefore asks for pair (0, 0), which is not in the list.
  auto first = record({{10, 10}, {80, 20}}, {{0, 1}, {1, 0}});
  auto second = record({{10, 10}, {80, 20}}, {{0, 1}});
  PairMatchResult r;
  cmatch_build_result(r, list_of({pair_of(1, 0)}), *first, *second, *trig);
  EXPECT_EQ(r.minutiaPairCount, 2u);
  EXPECT_EQ(r.linkPairCount, 0u);
  EXPECT_TRUE(r.linkPairs.empty());
  // Two minutia pairs without a link pair still score nothing.
  EXPECT_EQ(cmatch_score_result(r, *first, *second, 2, -2), 0);
}

TEST(PairMatcher, PairListsAndResultWeights) {
  LinkPairList list = link_pair_list_new();
  for (int k = 0; k < LinkPairList::capacity; ++k) ASSERT_TRUE(link_pair_list_push(list, pair_of(k, k + 1)));
  // A full list refuses the pair and reports it, so a caller has to look at the return value to
  // notice the loss.
  EXPECT_FALSE(link_pair_list_push(list, pair_of(-1, -1)));
  LinkPair found;
  EXPECT_EQ(link_pair_list_find(list, 7, 8, &found), 7);
  EXPECT_EQ(found.firstLink, 7);
  // Both links must agree: the list holds (7, 8) but not (7, 9). The output pointer may be null
  // when only the position is wanted.
  EXPECT_EQ(link_pair_list_find(list, 7, 9, nullptr), -1);
  EXPECT_EQ(link_pair_list_copy(list).count(), LinkPairList::capacity);

  PairMatchResult r;
  r.linkPairs = {pair_of(0, 0), pair_of(1, 1)};
  // The expected mean of 0.75 is (1 + 0.5) / 2, so a new LinkPair starts with weight 1.
  r.linkPairs[1].weight = 0.5f;
  match_result_mean_weight(r);
  EXPECT_FLOAT_EQ(r.meanWeight, 0.75f);

  MatchParams p;
  p.linkWeight = 9;
  p.method = 2;
  // The defaults replace the weight of 9 but leave the chosen method alone, so the method may be
  // set before this call.
  cmatch_default_params(p);
  EXPECT_EQ(p.linkWeight, 2);
  EXPECT_EQ(p.method, 2);
  EXPECT_FLOAT_EQ(p.lengthTolRatio, 0.11f);
}

TEST(PairMatcher, OfferedHelpers) {
  // The ramp ignores the sign, is 1 up to 5 and falls evenly to 0 at 10: 7.5 gives (10 - 7.5) / 5
  // = 0.5.
  const struct {
    float delta, expected;
  } ramps[] = {{3, 1}, {-5, 1}, {7.5f, 0.5f}, {-9, 0.2f}, {10, 0}, {11, 0}};
  for (const auto& r : ramps) EXPECT_FLOAT_EQ(cmatch_ramp(r.delta, 5, 10), r.expected) << r.delta;

  RotationHistogram h;
  // Bins run from -179 to 180, so the bin is the rotation plus 179. 181 and -180 lie outside and
  // are not folded back, which leaves a count of 2.
  rotation_histogram_add(h, 180);
  rotation_histogram_add(h, -179);
  rotation_histogram_add(h, 181);
  rotation_histogram_add(h, -180);
  EXPECT_EQ(h.count, 2);
  EXPECT_EQ(h.bins[359], 1);
  EXPECT_EQ(h.bins[0], 1);
  EXPECT_EQ(h.lowRotation, -179);
  EXPECT_EQ(h.highRotation, 180);

  PairGraph graph(2, 3, 3);
  int slot = -1;
  // A failed search still sets the slot, to the place where the node would go.
  EXPECT_FALSE(graph.nodeSlot(0, 1, slot));
  EXPECT_EQ(slot, 0);
  // The initialisers run from left to right, which makes z the newest node; the conflict below is
  // settled by that order.
  const int x = graph.nodeFor(0, 1), y = graph.nodeFor(1, 0), z = graph.nodeFor(0, 2);
  EXPECT_TRUE(graph.nodeSlot(0, 1, slot));
  EXPECT_EQ(slot, x);
  graph.join(x, y);
  graph.join(y, z);
  graph.resolveConflicts();  // x and z share first minutia 0: the newer z wins
  EXPECT_TRUE(graph.nodes()[x].excluded);
  // Support is counted after the conflicts are settled because excluded nodes no longer count as
  // neighbours.
  graph.countSoleNeighbours();
  EXPECT_EQ(graph.nodes()[x].support, 1);
  EXPECT_EQ(graph.nodes()[y].support, 1);  // z counts, the loser x does not
  EXPECT_EQ(graph.nodes()[z].support, 1);
}

TEST(PairMatcher, ExhaustiveGeneratorsCompareEveryLinkWithinTheWindow) {
  // A first link at 30 degrees and one at 5; a second link at 50 and one at 170.
  auto first = record({{0, 0, 40}, {100, 0, 200}, {0, 50, 10}, {100, 50, 190}}, {{0, 1}, {2, 3}});
  first->links[0].direction = 30;
  first->links[0].length = 100;
  first->links[1].direction = 5;
  first->links[1].length = 100;
  auto second = record({{0, 0, 60}, {100, 0, 220}, {0, 50, 180}, {100, 50, 350}}, {{0, 1}, {2, 3}});
  second->links[0].direction = 50;
  second->links[0].length = 104;
  second->links[1].direction = 170;
  second->links[1].length = 100;
  MatchParams params;
  // With a window of 25 the turns of -20 and 15 pass. The crossed pairs need 30 - 170 + 180 = 40
  // and 5 - 50 = -45, and are left out.
  params.maxRotation = 25;
  params.bothOrientations = 1;
  LinkPairList list;
  ASSERT_TRUE(cmatch_candidates_piecewise(list, *first, *second, params));
  // (0, 0) at 30 - 50; (1, 1) end for end across 0 / 180: 5 - 170 moved toward 0.
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.items[0].firstLink, 0);
  EXPECT_EQ(list.items[0].rotation, -20);
  EXPECT_EQ(list.items[0].swapped, 0);
  EXPECT_FLOAT_EQ(list.items[0].weight, 1.0f);  // length within 11 % of 104, angles equal
  EXPECT_EQ(list.items[1].firstLink, 1);
  EXPECT_EQ(list.items[1].swapped, 1);
  EXPECT_EQ(list.items[1].rotation, 15);
  EXPECT_FLOAT_EQ(list.meanWeight, 1.0f);

  params.maxRotation = 10;
  // Both turns exceed 10 now. The call empties the list of its two old pairs and still succeeds,
  // since finding nothing is not a failure.
  ASSERT_TRUE(cmatch_candidates_quadratic(list, *first, *second, params));
  EXPECT_EQ(list.count(), 0);
  auto bare = record({{0, 0}}, {});
  bare->linkGeometryReady = 0;
  // A record without link geometry is refused with false, unlike the search above that merely
  // finds nothing.
  EXPECT_FALSE(cmatch_candidates_quadratic(list, *bare, *second, params));
}

}  // namespace

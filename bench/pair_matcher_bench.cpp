// Consolidation figures: the pairwise matcher on samples as the enrolment
// reads them (format 1 of the synthetic kit) and against a large fused
// record, the link builder, and reading a sample. A consolidation of n
// samples runs n x n + n - 1 matches and a link build per merge.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "enrolment/GeoTables.h"
#include "enrolment/MinutiaLinks.h"
#include "enrolment/MinutiaeSetFormats.h"
#include "enrolment/PairMatcher.h"
#include "support/SyntheticFinger.h"

namespace {

using namespace dactyra::test;

// One seed drives both the choice of impression parameters and the impression itself, so two
// captures of one finger differ by seed alone.
std::vector<uint8_t> sample_record(const Finger& finger, uint64_t seed) {
  KitRandom random(seed);
  return format_one_record(make_impression(finger, enrolment_impression(random), seed));
}

// Goes through a format 1 record instead of filling a set directly, so the matcher gets the
// minutiae as the reader leaves them.
std::unique_ptr<enrol::MinutiaeSet> sample(const Finger& finger, uint64_t seed, const enrol::GeoTables& tables) {
  const std::vector<uint8_t> record = sample_record(finger, seed);
  return enrol::mset_read_v1(record.data(), record.size(), tables);
}

// A record of `count` minutiae spread like a fused template, links built.
std::unique_ptr<enrol::MinutiaeSet> dense_record(int count, uint64_t seed) {
  const Finger finger = make_finger(seed, count, 8);
  // The capacity follows the number of minutiae make_finger returned, not `count`, plus one spare
  // slot.
  auto set = enrol::mset_new(static_cast<uint32_t>(finger.minutiae.size()) + 1, 0);
  for (const TemplateMinutia& p : finger.minutiae) {
    enrol::Minutia m;
    m.x = p.x;
    m.y = p.y;
    m.type = p.type;
    m.direction = p.angle;
    enrol::mset_add_minutia(*set, m, 0);
  }
  // Bounds and links come after the loop because they cover the whole set; a minutia added later
  // would be in neither.
  enrol::mset_bounds(*set);
  enrol::mset_build_links(*set, true, true, 8, 4);
  return set;
}

void BM_MatchSamples(benchmark::State& state) {
  const auto tables = enrol::geo_build_all_tables();
  const Finger finger = make_finger(7, static_cast<int>(state.range(0)));
  auto first = sample(finger, 1, *tables);
  auto second = sample(finger, 2, *tables);
  const bool genuine = state.range(1) != 0;
  // Built for genuine runs too, where it goes unused; like all the setup, it stays outside the
  // timed loop.
  auto other = sample(make_finger(8, static_cast<int>(state.range(0))), 3, *tables);
  // Argument 1 picks the second impression of finger 7; 0 picks an impression of finger 8, made
  // with the same requested count.
  enrol::MinutiaeSet& against = genuine ? *second : *other;
  // Index and result outlive the loop, so each call after the first receives them as the previous
  // one left them.
  enrol::LinkIndex index;
  std::unique_ptr<enrol::PairMatchResult> result;
  for (auto _ : state) benchmark::DoNotOptimize(enrol::cmatch_score(*first, against, enrol::consolidation_match_params(), result, &index));
}
BENCHMARK(BM_MatchSamples)->ArgsProduct({{40, 60, 100}, {0, 1}})->ArgNames({"minutiae", "genuine"})->Unit(benchmark::kMicrosecond);

void BM_MatchAgainstFused(benchmark::State& state) {
  const auto tables = enrol::geo_build_all_tables();
  auto fused = dense_record(static_cast<int>(state.range(0)), 11);
  // The probe is requested with 100 minutiae in both runs, so only the fused side grows between
  // them.
  auto one = sample(make_finger(11, 100, 8), 4, *tables);
  enrol::LinkIndex index;
  std::unique_ptr<enrol::PairMatchResult> result;
  for (auto _ : state) benchmark::DoNotOptimize(enrol::cmatch_score(*one, *fused, enrol::consolidation_match_params(), result, &index));
  // Set after the loop, so it adds no time; it lets the time be read against the link count.
  state.counters["links"] = static_cast<double>(fused->linkCount);
}
BENCHMARK(BM_MatchAgainstFused)->Arg(200)->Arg(399)->ArgName("fused")->Unit(benchmark::kMicrosecond);

void BM_BuildLinks(benchmark::State& state) {
  auto set = dense_record(static_cast<int>(state.range(0)), 12);
  // dense_record has already built the links with these same arguments, so each pass times a
  // rebuild on a linked set, not a first build.
  for (auto _ : state) benchmark::DoNotOptimize(enrol::mset_build_links(*set, true, true, 8, 4));
}
BENCHMARK(BM_BuildLinks)->Arg(100)->Arg(399)->ArgName("minutiae")->Unit(benchmark::kMicrosecond);

void BM_ReadSample(benchmark::State& state) {
  const auto tables = enrol::geo_build_all_tables();
  const std::vector<uint8_t> record = sample_record(make_finger(9, 100), 5);
  // The set returned is a temporary destroyed within the iteration, so the figure includes freeing
  // it.
  for (auto _ : state) benchmark::DoNotOptimize(enrol::mset_read_v1(record.data(), record.size(), *tables));
}
BENCHMARK(BM_ReadSample)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

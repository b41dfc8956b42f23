// Reads arbitrary bytes as the consolidation library's records: format 1 with
// the buffer's length (and the ANSI record and the dispatcher beside it).
// Whatever format 1 reads must hold its invariants, write back to its own
// minutiae and links, and survive building links and a match against itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "enrolment/GeoTables.h"
#include "enrolment/MinutiaLinks.h"
#include "enrolment/MinutiaeSetFormats.h"
#include "enrolment/PairMatcher.h"
#include "templates/TemplateLimits.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

const enrol::GeoTables& tables() {
  static const std::unique_ptr<enrol::GeoTables> t = enrol::geo_build_all_tables();
  return *t;
}

void check_read(const enrol::MinutiaeSet& set) {
  require(set.minutiaCount >= 1 && set.minutiaCount <= set.minutiaCapacity());
  require(set.linkCount <= set.linkCapacity());
  require(set.coreCount <= enrol::kSingularPointRoom && set.deltaCount <= enrol::kSingularPointRoom);
  for (uint32_t i = 0; i < set.minutiaCount; ++i)
    require(set.minutiae[i].direction >= 0 && set.minutiae[i].direction <= 359);
  for (uint32_t l = 0; l < set.linkCount; ++l) {
    require(enrol::link_ends_within(set, set.links[l]));
    require(set.links[l].direction <= 179);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  enrol::mset_read_fmr(data, size);
  enrol::mset_read_any(data, size, tables());

  std::unique_ptr<enrol::MinutiaeSet> set = enrol::mset_read_v1(data, size, tables());
  if (!set) return 0;
  check_read(*set);

  // Written back, the record keeps its minutiae bytes and its links (in the
  // order a reader delivers them; a negative count reads as none), and what
  // is written reads and writes back to itself. Only positions outside the
  // frame every export reads in are not written.
  std::vector<uint8_t> written;
  const bool inside = std::all_of(set->minutiae.begin(), set->minutiae.end(), [](const enrol::Minutia& m) {
    return m.x >= 0 && m.y >= 0 && m.x < kReadingFrameSide && m.y < kReadingFrameSide;
  });
  require(enrol::mset_write_v1(*set, written) == inside);
  if (inside) {
    const size_t countAt = 4 + 7 * static_cast<size_t>(data[3]);
    require(written.size() == countAt + 2 + 2 * set->linkCount && written.size() <= size);
    require(std::equal(data, data + countAt, written.begin()));
    std::multiset<std::pair<int, int>> stored, kept;
    for (uint32_t l = 0; l < set->linkCount; ++l) {
      stored.emplace(data[countAt + 2 + 2 * l], data[countAt + 3 + 2 * l]);
      kept.emplace(written[countAt + 2 + 2 * l], written[countAt + 3 + 2 * l]);
    }
    require(stored == kept);
    std::vector<uint8_t> again;
    const auto back = enrol::mset_read_v1(written.data(), written.size(), tables());
    require(back && enrol::mset_write_v1(*back, again) && again == written);
  }

  // The matcher on hostile geometry: read links, then links built anew.
  std::unique_ptr<enrol::MinutiaeSet> other = enrol::mset_clone(*set);
  enrol::MatchParams params;
  std::unique_ptr<enrol::PairMatchResult> result;
  require(enrol::cmatch_score(*set, *other, params, result) >= 0);
  if (set->minutiaCount <= 64) {
    enrol::mset_build_links(*other, true, true, 8, 4);
    require(enrol::cmatch_score(*other, *set, params, result) >= 0);
  }
  if (result) {
    for (const enrol::MinutiaPair& p : result->minutiaPairs)
      require(p.first >= 0 && static_cast<uint32_t>(p.first) < other->minutiaCount && p.second >= 0 &&
              static_cast<uint32_t>(p.second) < set->minutiaCount);
  }
  return 0;
}

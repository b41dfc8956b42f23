/*
 * Turns kit minutiae into records, either by filling a set and letting the library link it, or by
 * writing format-1 bytes and reading them back.
 */
#include "KitRecords.h"

#include "enrolment/MinutiaLinks.h"
#include "enrolment/MinutiaeSetFormats.h"

namespace dactyra::test {

std::unique_ptr<enrol::MinutiaeSet> linked_set(const std::vector<TemplateMinutia>& minutiae) {
  auto set = enrol::mset_new(static_cast<uint32_t>(minutiae.size()), 0);
  for (const TemplateMinutia& p : minutiae) {
    enrol::Minutia& m = set->minutiae[set->minutiaCount++];
    m.x = p.x;
    m.y = p.y;
    m.type = p.type;
    m.direction = p.angle;
  }
  enrol::mset_bounds(*set);
  // The set was made with no room for links, so the builder provides it. A single minutia comes
  // back as a set without links.
  enrol::mset_build_links(*set, true, true, 8, 4);
  return set;
}

std::unique_ptr<enrol::MinutiaeSet> sample_set(const std::vector<TemplateMinutia>& minutiae,
                                               const enrol::GeoTables& tables) {
  const std::vector<uint8_t> record = format_one_record(minutiae);
  return enrol::mset_read_v1(record.data(), record.size(), tables);
}

}  // namespace dactyra::test

// Hands arbitrary bytes to the enrolment sample set as the format-1 record of
// captures (without pixels): the record, a copy moved by a few pixels and the
// record again. Whatever is held must be consolidated without harm, and a
// fused record must read back within the frame and the format's limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "enrolment/EnrollSampleSet.h"
#include "enrolment/GeoTables.h"
#include "enrolment/MinutiaeSetFormats.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// The record with every minutia moved by (dx, dy), as a second capture.
std::vector<uint8_t> moved(const uint8_t* data, size_t size, int dx, int dy) {
  std::vector<uint8_t> out(data, data + size);
  if (size < 4) return out;
  const size_t n = out[3];
  for (size_t i = 0; i < n && 4 + 7 * i + 3 < size; ++i) {
    uint8_t* p = &out[4 + 7 * i];
    const int x = (p[0] | p[1] << 8) + dx, y = (p[2] | p[3] << 8) + dy;
    p[0] = static_cast<uint8_t>(x);
    p[1] = static_cast<uint8_t>(x >> 8);
    p[2] = static_cast<uint8_t>(y);
    p[3] = static_cast<uint8_t>(y >> 8);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 6 + 7 * 255 + 2 * 5100) return 0;
  enrol::EnrollSampleSet set;
  const std::vector<uint8_t> second = moved(data, size, 3, -2);
  for (const std::vector<uint8_t>& record : {std::vector<uint8_t>(data, data + size), second,
                                             std::vector<uint8_t>(data, data + size)}) {
    const int before = set.sampleCount();
    const int added = set.addSample(nullptr, 0, 0, 500, record.data(), static_cast<int>(record.size()), 50);
    require(added == 0 || added == -1);
    require(set.sampleCount() == before + (added == 0 ? 1 : 0));
  }
  std::vector<uint8_t> out(enrol::kFusedRecordBytes);
  int written = static_cast<int>(out.size()), quality = -1, coverage = -1;
  const int fused = set.consolidate(out.data(), &written, &quality, &coverage);
  require(fused == -1 || fused == -2 || fused == -3 || (fused >= 3 && fused <= set.sampleCount()));
  if (fused < 3) return 0;
  require(written > 0 && static_cast<size_t>(written) <= enrol::kFusedRecordBytes && coverage >= 0);
  static const std::unique_ptr<enrol::GeoTables> tables = enrol::geo_build_all_tables();
  const auto record = enrol::mset_read_v1(out.data(), static_cast<size_t>(written), *tables);
  require(record != nullptr && record->minutiaCount >= 2 && record->minutiaCount <= enrol::kMaxWrittenMinutiae);
  for (uint32_t i = 0; i < record->minutiaCount; ++i) {
    const enrol::Minutia& m = record->minutiae[i];
    require(m.x >= 0 && m.x < enrol::kSampleFrameSide && m.y >= 0 && m.y < enrol::kSampleFrameSide);
  }
  return 0;
}

// Reads arbitrary bytes as ISO/IEC 19794-2 and ANSI INCITS 378 records, with
// the buffer's length and, from an exact-size copy, without it; whatever is
// read is written in both record formats, and every record written must read
// back to the same minutiae.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "templates/FmrByteOrder.h"
#include "templates/FmrLayout.h"
#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"
#include "templates/SerializadorANSI.h"
#include "templates/SerializadorISO.h"

namespace {

const SerializadorISO kIso;
const SerializadorANSI kAnsi;

void require(bool condition) {
  if (!condition) std::abort();
}

// Whether the buffer holds all the bytes the record's length field claims,
// so that a read bounded by that field alone stays inside it.
bool holds_declared_length(FmrStandard standard, const uint8_t* data, size_t size) {
  if (size < fmr_header_size(standard)) return false;
  const FmrFieldSpan length = fmr_field(standard, FmrField::RecordLength);
  return fmr_get_be(data + length.offset, length.width) <= size;
}

// A record this library wrote reads back with the minutiae it was given,
// angles at most two whole degrees lower.
void check_written(const SerializadorTemplate& writer, const OvTemplate& tpl) {
  static std::vector<uint8_t> out(1 << 17);
  int size = static_cast<int>(out.size());
  if (!writer.serializa(tpl, out.data(), &size)) return;
  OvTemplate back;
  require(writer.reconhece(out.data(), static_cast<size_t>(size)));
  require(writer.deserializa(back, out.data(), static_cast<size_t>(size)) == out.data() + size);
  int next = 0;
  for (int i = 0; i < tpl.minutiaCount(); ++i) {
    const TemplateMinutia& m = tpl.minutia(i);
    // ISO keeps cores and deltas in their own block and has no reserved type.
    if (writer.formato() == kFormatIso && m.type > kBifurcation) continue;
    require(next < back.minutiaCount());
    const TemplateMinutia& r = back.minutia(next++);
    require(r.x == m.x && r.y == m.y);
    require((m.angle - r.angle + 360) % 360 <= 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const struct {
    const SerializadorTemplate* reader;
    FmrStandard standard;
  } readers[] = {{&kIso, FmrStandard::Iso2005}, {&kAnsi, FmrStandard::Ansi2004}};
  for (const auto& [reader, standard] : readers) {
    OvTemplate bounded;
    const bool claimed = reader->reconhece(data, size);
    const uint8_t* end = claimed ? reader->deserializa(bounded, data, size) : nullptr;
    require(end == nullptr || end <= data + size);

    // The record's own length field bounds a read without a buffer length.
    if (holds_declared_length(standard, data, size)) {
      const std::unique_ptr<uint8_t[]> exact(new uint8_t[size]);
      std::copy(data, data + size, exact.get());
      OvTemplate unbounded;
      const bool claimedAlone = reader->reconhece(exact.get(), kLengthFromRecord);
      require(claimedAlone == claimed);
      const uint8_t* endAlone =
          claimedAlone ? reader->deserializa(unbounded, exact.get(), kLengthFromRecord) : nullptr;
      require((endAlone == nullptr) == (end == nullptr));
      if (end) require(endAlone - exact.get() == end - data);
    }
    if (!end) continue;
    require(bounded.minutiaCount() <= bounded.limits().maxMinutiae);
    for (int e = 0; e < bounded.edgeCount(); ++e)
      require(bounded.edge(e).a < bounded.minutiaCount() &&
              bounded.edge(e).b < bounded.minutiaCount());
    check_written(kIso, bounded);
    check_written(kAnsi, bounded);
  }
  return 0;
}

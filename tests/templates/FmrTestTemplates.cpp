/*
 * Builds the templates, reference bytes and corpus table that the serialiser tests share.
 * Templates come from makeTemplate, which goldenTemplate and gridTemplate call with fixed or
 * computed minutiae and edges. write turns a template into a record of the requested format and,
 * for the two standard formats, runs it through the record checker before returning it. Corpus
 * files are read by name from the source tree, and the table beside them states what reading each
 * should give.
 */
#include "FmrTestTemplates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "RecordChecker.h"
#include "support/test_data.h"
#include "templates/RegistroSerializadores.h"

namespace fmr_test {

// The total length 0x40 is 64: 24 header, 4 view header, 2 x 6 minutiae, 2 for the extended data
// length and 0x16 = 22 of extended data, made of a 10-byte core block and a 12-byte segment block.
// Changing a block means changing its own length, the extended length and the total.
const char* const kGoldenIsoHex =
    "46 4d 52 00 20 32 30 00 00 00 00 40 00 00 01 f4 01 f4 00 c5 00 c5 01 00 00 00 50 02 "
    "40 64 00 c8 80 00 80 96 00 dc c0 00 00 16 00 02 00 0a 01 00 fa 00 fa 00 "
    "10 01 00 0c 53 45 47 00 01 00 00 01";
// The total length 0x3e is 62: 26 header, 4 view header, 3 x 6 minutiae, 2 for the extended data
// length and 12 for the segment block.
const char* const kGoldenAnsiHex =
    "46 4d 52 00 20 32 30 00 00 3e 00 00 00 00 00 00 01 f4 01 f4 00 c5 00 c5 01 00 00 00 50 03 "
    "40 64 00 c8 5a 00 80 96 00 dc 87 00 40 fa 00 fa 5a 00 00 0c 10 01 00 0c 53 45 47 00 01 00 "
    "00 01";

Bytes fromHex(const char* hex) {
  Bytes bytes;
  unsigned value = 0;
  int consumed = 0;
  // %n stores how many characters were used, leading space included, and is not counted in the
  // result, so success is 1. The loop stops at the end of the text or at the first character that
  // is not hex.
  while (std::sscanf(hex, " %2x%n", &value, &consumed) == 1) {
    bytes.push_back(static_cast<uint8_t>(value));
    hex += consumed;
  }
  return bytes;
}

std::string toHex(const Bytes& bytes) {
  std::string hex;
  char digits[4];
  for (uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02x ", b);
    hex += digits;
  }
  return hex;
}

// A file that cannot be opened gives an empty vector, not an error, so callers have to check for
// emptiness.
Bytes readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::unique_ptr<OvTemplate> makeTemplate(const std::vector<MinutiaFields>& minutiae,
                                         const std::vector<std::pair<int, int>>& edges) {
  // These limits do not bound what tests pass in: coordinates reach 16384 and gridTemplate hands
  // over 255 minutiae.
  TemplateLimits limits{500, 500, 100, 1000};
  auto tpl = std::make_unique<OvTemplate>(&limits);
  std::vector<TemplateMinutia> records;
  for (const MinutiaFields& given : minutiae) {
    TemplateMinutia m;
    // The casts narrow to 16 bits, which still holds the values the refusal tests rely on, such as
    // 16384 and -1.
    m.x = static_cast<int16_t>(given.x);
    m.y = static_cast<int16_t>(given.y);
    m.type = static_cast<uint8_t>(given.type);
    m.angle = static_cast<int16_t>(given.angle);
    records.push_back(m);
  }
  std::vector<TemplateEdge> links;
  for (const auto& [a, b] : edges) {
    TemplateEdge e;
    e.a = static_cast<uint16_t>(a);
    e.b = static_cast<uint16_t>(b);
    links.push_back(e);
  }
  tpl->setFromArrays(records.data(), links.data(), static_cast<int>(records.size()),
                     static_cast<int>(links.size()));
  // Only the two ends of each edge are given, so length and angle are computed once the template
  // holds both arrays.
  for (int e = 0; e < tpl->edgeCount(); ++e) tpl->computeEdgeGeometry(e);
  tpl->setImageSize(500, 500);
  tpl->setQuality(80);
  return tpl;
}

std::unique_ptr<OvTemplate> goldenTemplate() {
  return makeTemplate(
      {{100, 200, kRidgeEnding, 0}, {150, 220, kBifurcation, 90}, {250, 250, kCore, 0}}, {{0, 1}});
}

std::unique_ptr<OvTemplate> gridTemplate(int n, int m) {
  std::vector<MinutiaFields> minutiae;
  for (int i = 0; i < n; ++i)
    minutiae.push_back({20 + 15 * (i % 20), 20 + 15 * (i / 20), 1, (7 * i) % 360});
  std::vector<std::pair<int, int>> edges;
  // Each pass over the n minutiae joins them one step further apart: with n = 30, edge 1 joins 1
  // to 2 and edge 31 joins 1 to 3. This keeps the pairs distinct over the passes used here. Asking
  // for edges needs n above zero.
  for (int e = 0; e < m; ++e) edges.push_back({e % n, (e / n + 1 + e) % n});
  return makeTemplate(minutiae, edges);
}

const char* checkerStandard(int formatId) {
  return formatId == kFormatIso ? "iso" : formatId == kFormatAnsi ? "ansi" : nullptr;
}

Bytes write(const OvTemplate& tpl, int formatId, int capacity) {
  Bytes out(static_cast<size_t>(capacity));
  int size = capacity;
  // An empty result means the writer refused, so tests that index into the record rely on the
  // template being acceptable.
  if (!writeTemplateById(tpl, out.data(), &size, formatId)) return {};
  out.resize(static_cast<size_t>(size));
  if (const char* standard = checkerStandard(formatId)) {
    EXPECT_TRUE(passesRecordChecker(out, standard));
  }
  return out;
}

// Each entry gives the name, the expected minutiae (-1 for a refusal), the expected edges, and
// whether the refusal depends on the caller's length. That flag is true for the truncated files
// and the one whose length runs past its buffer.
const std::vector<CorpusRecord>& corpusRecords() {
  static const std::vector<CorpusRecord> records = {
      {"iso_golden.iso", 3, 1, false},
      {"iso_foreign_blocks_around_known_ones.iso", 3, 1, false},
      {"iso_resolution_394_halves_x.iso", 1, 0, false},
      {"ansi_golden.ansi", 3, 1, false},
      {"ansi_empty_view.ansi", 0, 0, false},
      {"ansi_core_delta_block_before_segments.ansi", 2, 1, false},
      {"ansi_y_resolution_256_low_byte_zero.ansi", 2, 1, false},
      {"iso_truncated_by_one_byte.iso", -1, 0, true},
      {"iso_length_runs_past_buffer.iso", -1, 0, true},
      {"iso_length_one_short_of_its_views.iso", -1, 0, false},
      {"iso_length_huge.iso", -1, 0, false},
      {"iso_block_length_zero.iso", -1, 0, false},
      {"iso_block_length_three.iso", -1, 0, false},
      {"iso_block_runs_past_extended_data.iso", -1, 0, false},
      {"iso_extended_length_past_record.iso", -1, 0, false},
      {"iso_segment_count_65535.iso", -1, 0, false},
      {"iso_core_count_63_in_short_block.iso", -1, 0, false},
      {"iso_two_core_delta_blocks.iso", -1, 0, false},
      {"iso_resolution_zero.iso", -1, 0, false},
      {"iso_width_zero.iso", -1, 0, false},
      {"iso_coordinate_16383.iso", -1, 0, false},
      {"iso_minutiae_count_255_absent.iso", -1, 0, false},
      {"iso_views_255_one_present.iso", -1, 0, false},
      {"iso_no_views.iso", -1, 0, false},
      {"iso_no_minutiae.iso", -1, 0, false},
      {"iso_minutia_quality_101.iso", -1, 0, false},
      {"iso_finger_quality_101.iso", -1, 0, false},
      {"iso_finger_position_11.iso", -1, 0, false},
      {"iso_version_2011.iso", -1, 0, false},
      {"ansi_truncated_by_one_byte.ansi", -1, 0, true},
      {"ansi_six_byte_length_form.ansi", -1, 0, false},
      {"ansi_direction_181.ansi", -1, 0, false},
      {"ansi_block_length_zero.ansi", -1, 0, false},
      {"ansi_segment_count_past_block.ansi", -1, 0, false},
      {"ansi_resolution_zero.ansi", -1, 0, false},
      {"ansi_minutiae_count_255_absent.ansi", -1, 0, false},
  };
  return records;
}

Bytes corpusRecord(const char* name) {
  return readFile(
      dactyra::test::sourceFile(std::string("tests/fuzz/corpus/template_registry/") + name));
}

}  // namespace fmr_test

#pragma once
// Templates and byte helpers shared by the ISO and ANSI record tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "templates/OvTemplate.h"

namespace fmr_test {

using Bytes = std::vector<uint8_t>;

Bytes fromHex(const char* hex);
Bytes readFile(const std::string& path);
std::string toHex(const Bytes& bytes);

struct MinutiaFields {
  int x, y, type, angle;
};

// A template on a 500 x 500 image at quality 80 holding the given minutiae and
// edges (pairs of minutia indices).
std::unique_ptr<OvTemplate> makeTemplate(const std::vector<MinutiaFields>& minutiae,
                                         const std::vector<std::pair<int, int>>& edges);

// Minutiae #0 (100,200) ridge ending at 0 degrees, #1 (150,220) bifurcation at
// 90 degrees and a core at (250,250), joined by one edge (0,1).
std::unique_ptr<OvTemplate> goldenTemplate();
extern const char* const kGoldenIsoHex;   // 64 bytes
extern const char* const kGoldenAnsiHex;  // 62 bytes

// n ridge endings on a grid and m edges between them.
std::unique_ptr<OvTemplate> gridTemplate(int n, int m);

// Writes the template with the serialiser of the id; empty when refused. An
// ISO or ANSI record written is handed to the independent record checker.
Bytes write(const OvTemplate& tpl, int formatId, int capacity = 1 << 20);
// The checker's name of the standard of a format id, or null.
const char* checkerStandard(int formatId);

// The record fixtures of the fuzz corpus, and what reading each one gives.
struct CorpusRecord {
  const char* name;
  int minutiae;  // -1: refused by every reader
  int edges;
  bool refusalNeedsLength;  // refused only because the buffer ends early
};
const std::vector<CorpusRecord>& corpusRecords();
Bytes corpusRecord(const char* name);

}  // namespace fmr_test

// Writes the seed corpus of the ridge refinement's fuzz target: pairs of
// format 3 records (ridge patterns, the same moved or drawn backwards, kit
// prints with ridges, a dense hostile pattern), each behind the target's
// flags, split and threshold bytes and named for the gate it opens.
//   make_ridge_corpus <folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "RidgeFixtures.h"

using namespace dactyra::test;

namespace {

// The gate fills the low two bits and kIdentification is the next bit, so the two combine with a
// plain or: kGraph | kIdentification is 3 | 4 = 7. A fifth gate would run into the identification
// bit.
enum Gate { kMatchedMinutiae = 0, kEveryPair = 1, kPairList = 2, kGraph = 3 };
constexpr int kIdentification = 4;

std::vector<uint8_t> input(int flags, int threshold, const std::vector<uint8_t>& first,
                           const std::vector<uint8_t>& second) {
  // The size of the first record is stored high byte first, so 300 bytes become 1 and 44. The
  // second record has no size of its own: it is whatever follows the first. Two bytes can express
  // a first record of at most 65535 bytes.
  std::vector<uint8_t> out = {static_cast<uint8_t>(flags), static_cast<uint8_t>(first.size() >> 8),
                              static_cast<uint8_t>(first.size() & 0xFF), static_cast<uint8_t>(threshold)};
  out.insert(out.end(), first.begin(), first.end());
  out.insert(out.end(), second.begin(), second.end());
  return out;
}

// The minutiae are swapped for a kit print, while the twelve straight ridges stay where
// parallel_ridges() put them whatever the impression. Both calls of a pair pass the same seed, so
// they draw the same finger and the same noise and differ by the turn and shift alone.
RidgePattern kit_print_with_ridges(uint64_t seed, const Impression& how) {
  RidgePattern p = parallel_ridges();
  p.minutiae = make_impression(make_finger(seed, 40), how, seed + 1);
  return p;
}

RidgePattern dense_ridges() {
  RidgePattern p;
  // With 400 distinct rows, 2000 lines put five identical polylines on each row, each spanning x
  // from 0 to 999.
  for (int k = 0; k < 2000; ++k) p.polylines.push_back(run(0, k % 400, 999, k % 400));
  for (int y : {2, 40, 80}) p.minutiae.push_back(ridge_ending(2, y, 180));
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_ridge_corpus <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const RidgePattern ridges = parallel_ridges();
  Impression turned;
  turned.rotation = 12;
  turned.tx = -10;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } seeds[] = {
      {"every_pair_moved", input(kEveryPair, 255, ridges.record(), ridges.moved(6, -4).record())},
      {"matched_minutiae_reversed_identification",
       input(kMatchedMinutiae | kIdentification, 200, ridges.record(), ridges.reversed().record())},
      {"pair_list_kit_prints", input(kPairList, 60, kit_print_with_ridges(70, {}).record(),
                                     kit_print_with_ridges(70, turned).record())},
      {"graph_kit_prints_identification", input(kGraph | kIdentification, 40, kit_print_with_ridges(80, {}).record(),
                                                kit_print_with_ridges(80, turned).record())},
      {"every_pair_dense", input(kEveryPair | kIdentification, 255, dense_ridges().record(), dense_ridges().record())},
  };
  for (const auto& seed : seeds) {
    std::ofstream out(folder + "/" + seed.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
    // A file that could not be opened, for example because the folder does not exist, has already
    // failed the stream, so this one check covers opening as well as writing.
    if (!out) {
      std::fprintf(stderr, "make_ridge_corpus: cannot write %s\n", seed.name);
      return 1;
    }
  }
  return 0;
}

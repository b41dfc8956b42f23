#pragma once
// Detector outputs made by hand, in the detector's own allocation scheme, so
// the extraction steps after detection can be tested on chosen inputs.
#include <string>
#include <vector>

#include "extraction/DetectorOutputs.h"
#include "extraction/MinutiaeDetector.h"

namespace dactyra::test {

struct FakeMinutia {
  int x;
  int y;
  int direction;  // detector units, 0..63
  double reliability;
  int type = RIDGE_ENDING;
};

// One map of mapWidth x mapHeight blocks, every block at `level`.
std::vector<int> uniform_map(int mapWidth, int mapHeight, int level);

// A binary image drawn from rows of text: '#' is a ridge pixel (0), any
// other character background (255).
std::vector<unsigned char> binary_from_rows(const std::vector<std::string>& rows);

// Outputs for an image of width x height: the given minutiae, a quality map
// (uniform level 4 when empty), a direction map (0 everywhere when empty),
// flag maps 0 and the given binary image (ridge pixels everywhere when empty,
// so no minutia is at a border).
DetectorOutputs make_outputs(const std::vector<FakeMinutia>& minutiae, int width, int height,
                             std::vector<int> qualityMap = {},
                             std::vector<unsigned char> binary = {},
                             std::vector<int> directionMap = {});

// Answers every call with a copy of prepared outputs, or with a failure code.
class FakeDetector : public MinutiaeDetector {
 public:
  std::vector<FakeMinutia> minutiae;
  std::vector<int> qualityMap;     // empty: uniform level 4
  std::vector<unsigned char> binary;  // empty: ridge pixels everywhere
  std::vector<int> directionMap;   // empty: 0 everywhere
  int result = 0;
  int calls = 0;
  int lastWidth = 0;
  int lastHeight = 0;
  int lastNumDirections = 0;

  int detect(unsigned char* image, int width, int height, const LFSPARMS& params,
             DetectorOutputs& outputs) override;
};

}  // namespace dactyra::test

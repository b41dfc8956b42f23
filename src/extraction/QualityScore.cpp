/*
 * Counts level-4 blocks and reliable minutiae in the detector's outputs and combines the two
 * shares into one whole-number score.
 */
#include "extraction/QualityScore.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kReliableMinutia = 0.6;
constexpr int kBestBlock = 4;
}  // namespace

int compute_quality_score(const DetectorOutputs& outputs) {
  long validBlocks = 0, bestBlocks = 0;
  if (outputs.qualityMap) {
    const long blocks = static_cast<long>(outputs.mapWidth) * outputs.mapHeight;
    for (long i = 0; i < blocks; ++i) {
      validBlocks += outputs.qualityMap[i] > 0;
      bestBlocks += outputs.qualityMap[i] == kBestBlock;
    }
  }
  const int detected = outputs.minutiaCount();
  int reliable = 0;
  for (int i = 0; i < detected; ++i) reliable += outputs.minutia(i).reliability >= kReliableMinutia;
  // Keeps both divisions below from a zero divisor; a null quality map also ends here, with
  // validBlocks still 0.
  if (validBlocks == 0 || detected == 0) return 0;

  // 10 of 40 minutiae and 45 of 60 blocks give 7.5 + 75 = 82.5, cut to 82.
  const double score = std::trunc(30.0 * reliable / detected + 100.0 * bestBlocks / validBlocks);
  return static_cast<int>(std::min(score, 100.0));
}

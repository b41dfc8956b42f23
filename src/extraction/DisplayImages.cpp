#include "extraction/DisplayImages.h"

#include <array>
#include <cmath>

#include "templates/GeometryMath.h"

namespace {

constexpr int kBlock = 8;
constexpr int kCells = 16;
constexpr double kCellStepDegrees = 11.25;
// Rounds to nearest; the margin keeps exact diagonals from flipping on the
// last bit of the tangent.
constexpr double kRounding = 0.5 + 1e-9;

struct DirectionPatterns {
  std::array<DirectionCell, kCells> cells{};

  // Lines within 45 degrees of vertical get one pixel per row, the others
  // one per column, so every line is connected. The pixel nearest the
  // line's crossing of the row (or column) centre is set.
  DirectionPatterns() {
    for (int p = 0; p < kCells; ++p) {
      const double tilt = p * kCellStepDegrees * kPi / 180.0;
      const bool steep = p <= 4 || p >= 12;
      for (int i = 0; i < kBlock; ++i) {
        if (steep) {
          const int x = static_cast<int>(std::floor(3.0 + (3.5 - i) * std::tan(tilt) + kRounding));
          if (x >= 0 && x < kBlock) cells[p][i][x] = 255;
        } else {
          const int y = static_cast<int>(std::floor(3.0 + (3.5 - i) / std::tan(tilt) + kRounding));
          if (y >= 0 && y < kBlock) cells[p][y][i] = 255;
        }
      }
    }
  }
};

const DirectionPatterns& patterns() {
  static const DirectionPatterns table;
  return table;
}

}  // namespace

const DirectionCell& direction_pattern(int p) { return patterns().cells[p]; }

std::vector<unsigned char> quality_image(const int* qualityMap, int mapWidth, int mapHeight) {
  const int width = mapWidth * kBlock;
  std::vector<unsigned char> image(static_cast<size_t>(width) * mapHeight * kBlock);
  for (int y = 0; y < mapHeight * kBlock; ++y)
    for (int x = 0; x < width; ++x)
      image[static_cast<size_t>(y) * width + x] =
          static_cast<unsigned char>(63 * qualityMap[(y / kBlock) * mapWidth + x / kBlock]);
  return image;
}

std::vector<unsigned char> direction_image(const int* directionMap, int mapWidth, int mapHeight) {
  const int width = mapWidth * kBlock;
  std::vector<unsigned char> image(static_cast<size_t>(width) * mapHeight * kBlock);
  for (int y = 0; y < mapHeight * kBlock; ++y)
    for (int x = 0; x < width; ++x) {
      const int direction = directionMap[(y / kBlock) * mapWidth + x / kBlock] & 0xFF;
      if (direction > 31) continue;
      image[static_cast<size_t>(y) * width + x] = direction_pattern(direction / 2)[y % kBlock][x % kBlock];
    }
  return image;
}

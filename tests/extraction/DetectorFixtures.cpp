#include "DetectorFixtures.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace dactyra::test {
namespace {

template <typename T>
T* malloc_copy(const std::vector<T>& values) {
  T* block = static_cast<T*>(std::malloc(values.size() * sizeof(T) + 1));
  if (!block) throw std::bad_alloc();
  if (!values.empty()) std::memcpy(block, values.data(), values.size() * sizeof(T));
  return block;
}

MINUTIAE* make_minutiae(const std::vector<FakeMinutia>& minutiae) {
  auto* list = static_cast<MINUTIAE*>(std::calloc(1, sizeof(MINUTIAE)));
  list->alloc = static_cast<int>(minutiae.size());
  list->num = static_cast<int>(minutiae.size());
  list->list = static_cast<MINUTIA**>(std::calloc(minutiae.size() + 1, sizeof(MINUTIA*)));
  for (size_t i = 0; i < minutiae.size(); ++i) {
    auto* m = static_cast<MINUTIA*>(std::calloc(1, sizeof(MINUTIA)));
    m->x = minutiae[i].x;
    m->y = minutiae[i].y;
    m->direction = minutiae[i].direction;
    m->reliability = minutiae[i].reliability;
    m->type = minutiae[i].type;
    list->list[i] = m;
  }
  return list;
}

}  // namespace

std::vector<int> uniform_map(int mapWidth, int mapHeight, int level) {
  return std::vector<int>(static_cast<size_t>(mapWidth) * mapHeight, level);
}

std::vector<unsigned char> binary_from_rows(const std::vector<std::string>& rows) {
  std::vector<unsigned char> image;
  for (const std::string& row : rows)
    for (char c : row) image.push_back(c == '#' ? 0 : 255);
  return image;
}

DetectorOutputs make_outputs(const std::vector<FakeMinutia>& minutiae, int width, int height,
                             std::vector<int> qualityMap, std::vector<unsigned char> binary,
                             std::vector<int> directionMap) {
  DetectorOutputs out;
  out.mapWidth = (width + 7) / 8;
  out.mapHeight = (height + 7) / 8;
  if (qualityMap.empty()) qualityMap = uniform_map(out.mapWidth, out.mapHeight, 4);
  if (binary.empty()) binary.assign(static_cast<size_t>(width) * height, 0);
  const std::vector<int> zeros = uniform_map(out.mapWidth, out.mapHeight, 0);
  out.minutiae.reset(make_minutiae(minutiae));
  out.qualityMap.reset(malloc_copy(qualityMap));
  out.directionMap.reset(malloc_copy(directionMap.empty() ? zeros : directionMap));
  out.lowContrastMap.reset(malloc_copy(zeros));
  out.lowFlowMap.reset(malloc_copy(zeros));
  out.highCurveMap.reset(malloc_copy(zeros));
  out.binaryImage.reset(malloc_copy(binary));
  out.binaryWidth = width;
  out.binaryHeight = height;
  return out;
}

int FakeDetector::detect(unsigned char*, int width, int height, const LFSPARMS& params,
                         DetectorOutputs& outputs) {
  ++calls;
  lastWidth = width;
  lastHeight = height;
  lastNumDirections = params.num_directions;
  if (result != 0) return result;
  outputs = make_outputs(minutiae, width, height, qualityMap, binary, directionMap);
  return 0;
}

}  // namespace dactyra::test

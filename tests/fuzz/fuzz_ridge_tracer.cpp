// Traces arbitrary binary images with arbitrary block direction maps (holes,
// values past 31 and garbage in the high bytes included), ties arbitrary
// minutiae to the ridges, and builds polylines and ridge lines from them;
// checks every ridge, tie and line it leaves.
//
// Input: width - 1, height - 1, a pattern byte (bit 0: pixels from a coarse
// grid of bits, so runs and stripes are common), one byte per block of the
// direction map, one byte for the number of minutiae (up to 15) and two per
// minutia, then the pixel bits, repeated as needed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "extraction/ridges/OvRidgeTracer.h"

namespace {

int direction_of(uint8_t b) {
  if (b < 200) return b % 34 - 1;  // -1 .. 32
  return static_cast<int>(b) << 8 | b;
}

void check_ridges(const std::vector<TemplateRidge>& ridges, int width, int height) {
  for (size_t r = 0; r < ridges.size(); ++r) {
    const TemplateRidge& ridge = ridges[r];
    if (ridge.pointCount() < OvRidgeTracer::kMinRidgePoints || ridge.pointCount() > OvRidgeTracer::kMaxChainPoints)
      std::abort();
    if (ridge.ridgeId != static_cast<int>(r) + 1) std::abort();
    for (int i = 0; i < ridge.pointCount(); ++i) {
      const RidgePoint& p = *ridge.pointAt(i);
      if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) std::abort();
      if (p.direction < 0 || p.direction > 179 || p.pointIndex != i || p.ridgeId != ridge.ridgeId) std::abort();
      if (ridge.indexOf(p.x, p.y) != i) std::abort();
      if (i > 0) {
        const RidgePoint& q = *ridge.pointAt(i - 1);
        if (std::abs(p.x - q.x) > 4 || std::abs(p.y - q.y) > 4) std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int width = 1 + data[0] % 128;
  const int height = 1 + data[1] % 128;
  const bool coarse = data[2] & 1;
  size_t at = 3;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };

  const int mapWidth = (width + 7) / 8, mapHeight = (height + 7) / 8;
  std::vector<int> map(static_cast<size_t>(mapWidth) * mapHeight);
  for (int& d : map) d = direction_of(next());

  static const TemplateLimits limits{500, 500, 100, 1000};
  OvTemplate tpl(&limits);
  const int minutiae = next() % 16;
  for (int i = 0; i < minutiae; ++i) {
    TemplateMinutia m;
    m.x = static_cast<int16_t>(next() % 136);
    m.y = static_cast<int16_t>(next() % 136);
    m.angle = static_cast<int16_t>(i);  // keeps them distinct
    tpl.addUniqueMinutia(m);
  }

  const size_t bitsFrom = at;
  const size_t bitBytes = size > bitsFrom ? size - bitsFrom : 0;
  std::vector<unsigned char> binary(static_cast<size_t>(width) * height, 255);
  if (bitBytes > 0)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const size_t bit = coarse ? static_cast<size_t>((y / 3) * 43 + x / 3) : static_cast<size_t>(y) * width + x;
        const uint8_t byte = data[bitsFrom + (bit / 8) % bitBytes];
        if ((byte >> (bit % 8)) & 1) binary[static_cast<size_t>(y) * width + x] = 0;
      }

  std::vector<TemplateRidge>& ridges = *tpl.tracedRidges();
  OvRidgeTracer tracer(500, 500, ridges, width, height, 32);
  if (tracer.trace(binary.data(), map.data(), width, height, mapWidth, mapHeight) != 1) std::abort();
  check_ridges(ridges, width, height);

  tracer.linkMinutiae(tpl);
  for (int i = 0; i < tpl.minutiaCount(); ++i) {
    const TemplateMinutia& m = tpl.minutia(i);
    if (m.ridgeLine == 0) continue;
    if (m.ridgeLine < 0 || m.ridgeLine > static_cast<int>(ridges.size())) std::abort();
    if (!ridges[static_cast<size_t>(m.ridgeLine - 1)].isValidIndex(m.ridgeFlag)) std::abort();
  }

  tpl.buildPolylines();
  if (tpl.polylineCount() != static_cast<int>(ridges.size())) std::abort();
  tpl.buildRidgeLines();
  for (int i = 0; i < tpl.ridgeLineCount(); ++i)
    if (tpl.ridgeLine(i).id != i + 1 || tpl.ridgeLine(i).count() > RidgeLine::kCapacity) std::abort();
  return 0;
}

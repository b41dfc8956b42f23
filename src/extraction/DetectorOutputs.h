#pragma once
#include <cstdlib>
#include <memory>

#include "extraction/lfs/lfs.h"

// Everything one detector run hands out, owned: the minutiae list, the five
// block maps (mapWidth x mapHeight blocks of 8 x 8 pixels) and the binary
// image (0 on ridges, 255 elsewhere). The detector allocates each block with
// malloc; the list is released with free_minutiae, the rest with free.
struct DetectorOutputs {
  struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
  };
  struct FreeMinutiae {
    void operator()(MINUTIAE* list) const { free_minutiae(list); }
  };
  using Map = std::unique_ptr<int[], FreeBlock>;

  std::unique_ptr<MINUTIAE, FreeMinutiae> minutiae;
  Map qualityMap;
  Map directionMap;
  Map lowContrastMap;
  Map lowFlowMap;
  Map highCurveMap;
  int mapWidth = 0;
  int mapHeight = 0;
  std::unique_ptr<unsigned char[], FreeBlock> binaryImage;
  int binaryWidth = 0;
  int binaryHeight = 0;

  int minutiaCount() const { return minutiae ? minutiae->num : 0; }
  const MINUTIA& minutia(int i) const { return *minutiae->list[i]; }
};

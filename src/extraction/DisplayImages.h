#pragma once
#include <cstdint>
#include <vector>

// Pictures of the detector's block maps, 8 x 8 pixels per block.

// 63 times the block's quality level: 0, 63, 126, 189 or 252.
std::vector<unsigned char> quality_image(const int* qualityMap, int mapWidth, int mapHeight);

// Each block with a direction shows a one-pixel line of 255 along its ridge
// flow; blocks without one (or with a value above 31) stay 0.
std::vector<unsigned char> direction_image(const int* directionMap, int mapWidth, int mapHeight);

// Cell p of the direction pictures: a line tilted p x 11.25 degrees clockwise
// from vertical through the cell's centre (cell 0 is column 3, cell 8 row 3).
using DirectionCell = uint8_t[8][8];
const DirectionCell& direction_pattern(int p);

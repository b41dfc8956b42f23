// Boundary tracing on the binary image, shared by detection, removal and the
// ridge-crossing check, and the pixel lines of the ridge counter.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "extraction/lfs/minutiae_stages.h"

namespace lfs {
namespace {

// The 8 neighbours clockwise on screen (y down), starting east.
constexpr int kRingX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kRingY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// The ring position of each offset of the 3 x 3 neighbourhood, -1 for the
// centre.
constexpr int kRingOf[3][3] = {{5, 6, 7}, {4, -1, 0}, {3, 2, 1}};

constexpr bool ring_table_matches_the_ring() {
  for (int i = 0; i < 8; ++i)
    if (kRingOf[kRingY[i] + 1][kRingX[i] + 1] != i) return false;
  return true;
}
static_assert(ring_table_matches_the_ring(), "kRingOf inverts kRingX and kRingY");

// Gives -1 both for the centre and for offsets beyond the 3 x 3 neighbourhood, so one test on the
// result covers "not a neighbour". For example (-1, 0) reads kRingOf[1][0] = 4, west.
int ring_index(int dx, int dy) {
  return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 ? kRingOf[dy + 1][dx + 1] : -1;
}

}  // namespace

// Each step scans the ring from the edge neighbour in the turn's direction; the first pixel of the
// start's value is the next boundary pixel, and the one scanned just before it the new edge
// neighbour. Clockwise from (5,5) with edge (5,4): if (6,4) differs and (6,5) matches, the trace
// moves to (6,5) with edge (6,4). The start is not recorded up front, and the value at (ex, ey) is
// not tested.
ContourEnd trace_contour(std::vector<ContourPoint>& points, const BinaryView& image, int fx, int fy,
                         int ex, int ey, int maxSteps, Turn turn) {
  points.clear();
  if (!image.inside(fx, fy)) return ContourEnd::Border;
  const std::uint8_t feature = image.at(fx, fy);
  int edgeIndex = ring_index(ex - fx, ey - fy);
  if (edgeIndex < 0) return ContourEnd::Border;
  // Seven steps forward are one step back modulo 8, which keeps the index from going negative: (2
  // + 7) % 8 = 1.
  const int step = turn == Turn::Clockwise ? 1 : 7;
  // Index offsets of the ring around a pixel: away from the border every
  // neighbour lies inside, and the test per neighbour can go.
  long ringOffset[8];
  for (int i = 0; i < 8; ++i) ringOffset[i] = static_cast<long>(kRingY[i]) * image.width + kRingX[i];
  int px = fx, py = fy;
  for (int n = 0; n < maxSteps; ++n) {
    // If the very first neighbour scanned matches, the old edge pixel stays the edge. Either way
    // it lies next to the found pixel on the ring, so the ring_index after the move is valid.
    int previous = edgeIndex;
    int found = -1;
    if (px > 0 && py > 0 && px + 1 < image.width && py + 1 < image.height) {
      const std::uint8_t* centre = image.pixels + static_cast<long>(py) * image.width + px;
      for (int k = 1; k < 8; ++k) {
        const int i = (edgeIndex + k * step) % 8;
        if (centre[ringOffset[i]] == feature) {
          found = i;
          break;
        }
        previous = i;
      }
    } else {
      for (int k = 1; k < 8; ++k) {
        const int i = (edgeIndex + k * step) % 8;
        const int nx = px + kRingX[i], ny = py + kRingY[i];
        // Only a scan that reaches an outside neighbour before a match ends the trace; the points
        // gathered so far stay in the list.
        if (!image.inside(nx, ny)) return ContourEnd::Border;
        if (image.at(nx, ny) == feature) {
          found = i;
          break;
        }
        previous = i;
      }
    }
    if (found < 0) return ContourEnd::Loop;  // an isolated pixel is its own boundary
    const int nx = px + kRingX[found], ny = py + kRingY[found];
    const int nex = px + kRingX[previous], ney = py + kRingY[previous];
    px = nx;
    py = ny;
    edgeIndex = ring_index(nex - px, ney - py);
    // Each step depends only on the pixel and its edge neighbour, so meeting
    // the first step's pair again means the boundary has closed.
    if (!points.empty() && px == points[0].x && py == points[0].y && nex == points[0].ex &&
        ney == points[0].ey)
      return ContourEnd::Loop;
    points.push_back({px, py, nex, ney});
  }
  // Closing is noticed one step after the last new point, so a boundary of 12 points needs
  // maxSteps of at least 13 to count as a loop.
  return ContourEnd::Open;
}

int loop_length(const BinaryView& image, int fx, int fy, int ex, int ey, int maxSteps) {
  std::vector<ContourPoint> points;
  if (trace_contour(points, image, fx, fy, ex, ey, maxSteps, Turn::Clockwise) != ContourEnd::Loop)
    return -1;
  return points.empty() ? 1 : static_cast<int>(points.size());
}

// Collects the 8-connected region of equal pixels first and flips it only once it is known to fit,
// so a false return leaves the image untouched. A region of exactly maxPixels is still filled.
bool fill_enclosed_region(BinaryView& image, int x, int y, int minX, int minY, int maxX, int maxY,
                          int maxPixels) {
  if (!image.inside(x, y)) return false;
  const std::uint8_t feature = image.at(x, y);
  const int boxW = maxX - minX + 1;
  const int boxH = maxY - minY + 1;
  if (boxW <= 0 || boxH <= 0) return false;
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(boxW) * boxH, 0);
  std::vector<int> region;
  std::vector<int> stack{x, y};
  auto seenAt = [&](int px, int py) -> std::uint8_t& {
    return seen[static_cast<std::size_t>(py - minY) * boxW + (px - minX)];
  };
  // Must precede seenAt, whose index is valid only inside the box.
  if (x < minX || x > maxX || y < minY || y > maxY) return false;
  seenAt(x, y) = 1;
  while (!stack.empty()) {
    const int py = stack.back();
    stack.pop_back();
    const int px = stack.back();
    stack.pop_back();
    region.push_back(px);
    region.push_back(py);
    if (static_cast<int>(region.size() / 2) > maxPixels) return false;
    for (int i = 0; i < 8; ++i) {
      const int nx = px + kRingX[i], ny = py + kRingY[i];
      if (!image.inside(nx, ny) || image.at(nx, ny) != feature) continue;
      if (nx < minX || nx > maxX || ny < minY || ny > maxY) return false;  // not enclosed
      std::uint8_t& s = seenAt(nx, ny);
      if (s) continue;
      // Marked when pushed rather than when popped, so a pixel reached from several neighbours
      // enters the region once and is counted once.
      s = 1;
      stack.push_back(nx);
      stack.push_back(ny);
    }
  }
  const std::uint8_t other = feature == kRidgePixel ? kValleyPixel : kRidgePixel;
  for (std::size_t i = 0; i < region.size(); i += 2) image.set(region[i], region[i + 1], other);
  return true;
}

// The pixel limit equals the box area, so only a region leaving the loop's bounding box stops the
// fill; then nothing changes and the caller is not told.
void fill_loop_region(BinaryView& image, int x, int y, const std::vector<ContourPoint>& loop) {
  int minX = x, maxX = x, minY = y, maxY = y;
  for (const ContourPoint& q : loop) {
    minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
  }
  fill_enclosed_region(image, x, y, minX, minY, maxX, maxY, (maxX - minX + 1) * (maxY - minY + 1));
}

}  // namespace lfs

// Integer line stepping with both end points included. From (0,0) to (3,1), n = 4 and the points
// are (0,0), (1,0), (2,1), (3,1). On success the caller owns both malloc arrays; on failure the
// outputs are not written.
int line_points(int** ox_list, int** oy_list, int* onum, const int x1, const int y1, const int x2,
                const int y2) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int n = (dx > dy ? dx : dy) + 1;
  int* xs = static_cast<int*>(std::malloc(sizeof(int) * n));
  int* ys = static_cast<int*>(std::malloc(sizeof(int) * n));
  if (xs == nullptr || ys == nullptr) {
    std::free(xs);
    std::free(ys);
    return -410;
  }
  const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  int x = x1, y = y1, err = dx - dy;
  for (int i = 0; i < n; ++i) {
    xs[i] = x;
    ys[i] = y;
    // Taken once before either update, so both tests judge the same error and a diagonal step can
    // move x and y together.
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
  *ox_list = xs;
  *oy_list = ys;
  *onum = n;
  return 0;
}

// Ridge crossings along straight lines: the library's point-to-point counter
// and the neighbour ridge counts of the minutiae list.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "extraction/lfs/minutiae_stages.h"

namespace {

unsigned char pixel_on_line(int i, const int* xs, const int* ys, const unsigned char* bdata, int iw) {
  return bdata[static_cast<long>(ys[i]) * iw + xs[i]];
}

// Counts runs of the value `inner` that lie between pixels of `outer` on
// the line from (x1, y1) to (x2, y2), keeping those that validate as real
// crossings. The run the line starts in is skipped first; the search then
// starts at the first pixel after it, or, with `fromBoundary`, at the step
// out of it, so that a run right behind the start is counted too.
int count_crossings(int x1, int y1, int x2, int y2, unsigned char* bdata, int iw, int ih,
                    unsigned char outer, unsigned char inner, int max_ridge_steps, bool fromBoundary) {
  if (bdata == nullptr || (x1 == x2 && y1 == y2)) return 0;
  if (x1 < 0 || y1 < 0 || x2 < 0 || y2 < 0 || x1 >= iw || x2 >= iw || y1 >= ih || y2 >= ih) return 0;
  int *xs = nullptr, *ys = nullptr, n = 0;
  if (line_points(&xs, &ys, &n, x1, y1, x2, y2) != 0) return 0;
  int count = 0;
  const unsigned char first = pixel_on_line(0, xs, ys, bdata, iw);
  int i = 1;
  while (i < n && pixel_on_line(i, xs, ys, bdata, iw) == first) ++i;
  if (fromBoundary && i < n) --i;
  while (i < n) {
    if (!find_transition(&i, outer, inner, xs, ys, n, bdata, iw, ih)) break;
    const int runStart = ++i;
    if (!find_transition(&i, inner, outer, xs, ys, n, bdata, iw, ih)) break;
    const int runEnd = i++;
    const int ok = validate_ridge_crossing(runStart, runEnd, xs, ys, n, bdata, iw, ih, max_ridge_steps);
    if (ok < 0) {
      count = ok;
      break;
    }
    count += ok;
  }
  std::free(xs);
  std::free(ys);
  return count;
}

}  // namespace

int find_transition(int* ix, const int pix1, const int pix2, const int* xlist, const int* ylist,
                    const int num, const unsigned char* bdata, const int iw, const int /*ih*/) {
  for (int i = *ix; i + 1 < num; ++i) {
    if (pixel_on_line(i, xlist, ylist, bdata, iw) == pix1 &&
        pixel_on_line(i + 1, xlist, ylist, bdata, iw) == pix2) {
      *ix = i;
      return 1;
    }
  }
  *ix = num - 1;
  return 0;
}

int validate_ridge_crossing(const int ridge_start, const int ridge_end, const int* xlist, const int* ylist,
                            const int num, unsigned char* bdata, const int iw, const int ih,
                            const int max_ridge_steps) {
  if (ridge_start < 1 || ridge_end + 1 >= num || ridge_start > ridge_end) return -420;
  lfs::BinaryView image{bdata, iw, ih};
  // The run's boundary, followed from its first and from its last pixel: when
  // the two meet within the step limit, the line only clips a blob.
  const int sx = xlist[ridge_start], sy = ylist[ridge_start];
  const int ex = xlist[ridge_end], ey = ylist[ridge_end];
  std::vector<lfs::ContourPoint> points;
  for (lfs::Turn turn : {lfs::Turn::Clockwise, lfs::Turn::CounterClockwise}) {
    lfs::trace_contour(points, image, sx, sy, xlist[ridge_start - 1], ylist[ridge_start - 1],
                       max_ridge_steps, turn);
    for (const lfs::ContourPoint& q : points)
      if (q.x == ex && q.y == ey) return 0;
    lfs::trace_contour(points, image, ex, ey, xlist[ridge_end + 1], ylist[ridge_end + 1], max_ridge_steps,
                       turn);
    for (const lfs::ContourPoint& q : points)
      if (q.x == sx && q.y == sy) return 0;
  }
  return 1;
}

int ridge_count_between_points(int x1, int y1, int x2, int y2, unsigned char* bdata, const int iw,
                               const int ih) {
  // On a 0 = ridge image this counts the valley runs between ridge pixels.
  return count_crossings(x1, y1, x2, y2, bdata, iw, ih, 0, 255, lfsparms_dactyra.max_ridge_steps, false);
}

namespace lfs {

int count_minutiae_ridges(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                          const LFSPARMS& params) {
  const int n = minutiae->num;
  MINUTIA** list = minutiae->list;
  std::sort(list, list + n, [](const MINUTIA* a, const MINUTIA* b) {
    return a->y != b->y ? a->y < b->y : a->x < b->x;
  });
  const int maxNbrs = std::max(0, params.max_nbrs);
  std::vector<std::pair<long, int>> near;
  auto* image = const_cast<unsigned char*>(bdata);  // the tracer only reads
  for (int i = 0; i < n && maxNbrs > 0; ++i) {
    near.clear();
    for (int j = i + 1; j < n; ++j) {
      const long dx = list[j]->x - list[i]->x, dy = list[j]->y - list[i]->y;
      near.emplace_back(dx * dx + dy * dy, j);
    }
    const int k = std::min<int>(maxNbrs, static_cast<int>(near.size()));
    if (k == 0) continue;
    std::partial_sort(near.begin(), near.begin() + k, near.end());
    MINUTIA* m = list[i];
    m->nbrs = static_cast<int*>(std::malloc(sizeof(int) * k));
    m->ridge_counts = static_cast<int*>(std::malloc(sizeof(int) * k));
    if (m->nbrs == nullptr || m->ridge_counts == nullptr) return kErrOutOfMemory;
    for (int t = 0; t < k; ++t) {
      const MINUTIA* other = list[near[t].second];
      // Ridges crossed: runs of ridge (0) between valley pixels, not counting
      // the ridge a minutia itself lies on.
      const int count = count_crossings(m->x, m->y, other->x, other->y, image, iw, ih, 255, 0,
                                        params.max_ridge_steps, true);
      if (count < 0) return count;
      m->nbrs[t] = near[t].second;
      m->ridge_counts[t] = count;
    }
    m->num_nbrs = k;
  }
  return 0;
}

}  // namespace lfs

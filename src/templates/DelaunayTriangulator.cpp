#include "templates/DelaunayTriangulator.h"

#include <algorithm>
#include <cstring>
#include <mutex>

// The library's header defines many short macros and types; it stays inside
// this file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcomment"
#pragma GCC diagnostic ignored "-Wunused-variable"
#undef VOID
#include <triangle.h>
#pragma GCC diagnostic pop

static_assert(sizeof(REAL) == sizeof(double), "the library is built with double coordinates");

namespace {

std::mutex& library_mutex() {
  static std::mutex m;
  return m;
}

void free_output(triangulateio& out) {
  // The region and hole lists are the input's, copied; they are not freed.
  for (void* p : {static_cast<void*>(out.pointlist), static_cast<void*>(out.pointattributelist),
                  static_cast<void*>(out.pointmarkerlist), static_cast<void*>(out.trianglelist),
                  static_cast<void*>(out.triangleattributelist),
                  static_cast<void*>(out.neighborlist), static_cast<void*>(out.segmentlist),
                  static_cast<void*>(out.segmentmarkerlist), static_cast<void*>(out.edgelist),
                  static_cast<void*>(out.edgemarkerlist), static_cast<void*>(out.normlist)}) {
    if (p != nullptr) trifree(p);
  }
}

int64_t cross(const TriPoint& o, const TriPoint& a, const TriPoint& b) {
  return (static_cast<int64_t>(a.x) - o.x) * (static_cast<int64_t>(b.y) - o.y) -
         (static_cast<int64_t>(a.y) - o.y) * (static_cast<int64_t>(b.x) - o.x);
}

}  // namespace

Triangulation DelaunayTriangulator::callLibrary(const std::vector<TriPoint>& points) {
  const int n = static_cast<int>(points.size());
  std::vector<REAL> coordinates(2 * points.size());
  for (int i = 0; i < n; ++i) {
    coordinates[2 * i] = points[i].x;
    coordinates[2 * i + 1] = points[i].y;
  }
  std::vector<REAL> attributes(points.size(), 0.0);
  std::vector<int> markers(points.size(), 0);
  REAL region[4] = {0.5, 5.0, 7.0, 0.1};

  triangulateio in;
  triangulateio out;
  std::memset(&in, 0, sizeof in);
  std::memset(&out, 0, sizeof out);
  in.numberofpoints = n;
  in.pointlist = coordinates.data();
  in.numberofpointattributes = 1;
  in.pointattributelist = attributes.data();
  in.pointmarkerlist = markers.data();
  in.numberofregions = 1;
  in.regionlist = region;

  char switches[] = "czenQ";
  Triangulation result;
  {
    std::lock_guard<std::mutex> lock(library_mutex());
    ::triangulate(switches, &in, &out, nullptr);
  }
  const int t = out.numberoftriangles;
  if (out.trianglelist != nullptr && out.neighborlist != nullptr && t > 0) {
    result.corners.assign(out.trianglelist, out.trianglelist + 3 * t);
    result.neighbours.assign(out.neighborlist, out.neighborlist + 3 * t);
  }
  free_output(out);
  return result;
}

Triangulation DelaunayTriangulator::triangulate(const std::vector<TriPoint>& points) {
  // Distinct positions, the first of each kept, with their input numbers.
  std::vector<int> order(points.size());
  for (size_t i = 0; i < points.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&points](int p, int q) {
    return points[p].x != points[q].x ? points[p].x < points[q].x : points[p].y < points[q].y;
  });
  std::vector<int> distinct;
  for (int i : order) {
    if (distinct.empty() || points[distinct.back()].x != points[i].x ||
        points[distinct.back()].y != points[i].y)
      distinct.push_back(i);
  }

  bool collinear = true;
  for (size_t i = 2; i < distinct.size() && collinear; ++i)
    collinear = cross(points[distinct[0]], points[distinct[1]], points[distinct[i]]) == 0;
  if (distinct.size() < 3 || collinear) {
    // What the triangulation degenerates to: the points along their line,
    // which the (x, y) order gives.
    Triangulation line;
    line.chain = distinct;
    return line;
  }

  std::sort(distinct.begin(), distinct.end());  // library numbering follows input order
  std::vector<TriPoint> unique;
  unique.reserve(distinct.size());
  for (int i : distinct) unique.push_back(points[i]);
  Triangulation result = callLibrary(unique);
  for (int& corner : result.corners) corner = distinct[corner];
  return result;
}

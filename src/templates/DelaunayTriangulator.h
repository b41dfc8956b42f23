#pragma once
#include <cstdint>
#include <vector>

// A point handed to the triangulation (minutia positions are whole pixels).
struct TriPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// Result of a triangulation. Corner and neighbour numbers name input points
// and triangles from 0; neighbour entry j of a triangle is the triangle
// across the side opposite corner j, -1 on the hull. When the distinct
// points are fewer than three or all collinear there are no triangles and
// `chain` lists the distinct points in order along their line instead.
struct Triangulation {
  std::vector<int> corners;     // 3 per triangle
  std::vector<int> neighbours;  // 3 per triangle
  std::vector<int> chain;
  int triangleCount() const { return static_cast<int>(corners.size() / 3); }
};

// The one gate to the Triangle library, which keeps process-wide state and
// ends or crashes the process on degenerate input: every call takes one
// process-wide lock (a leaf lock), and only non-degenerate point sets reach
// the library. The library runs quietly.
class DelaunayTriangulator {
 public:
  // Delaunay triangulation of the points (switches: convex hull, zero-based
  // numbering, edges, neighbours). Coincident points after the first take no
  // part.
  static Triangulation triangulate(const std::vector<TriPoint>& points);

  // The library call itself, without the guard against degenerate input:
  // fewer than three points end the process and collinear or coincident
  // points crash it. Only tests of the guard use it.
  static Triangulation callLibrary(const std::vector<TriPoint>& points);
};

#pragma once
#include <algorithm>
#include <map>
#include <set>
#include <vector>

// Correspondence labels as the points of traced ridges and of ridge lines
// both carry them: `label` names the ridge of the corresponding point in
// another template (-1 none, -10 a marker that label collections skip) and
// `link` that point (-1 none).

inline bool is_counted_label(int label) { return label != -1 && label != -10; }

// label and link become -1 on every point whose label equals key.
template <typename Point>
void clear_label(std::vector<Point>& points, int key) {
  for (Point& p : points)
    if (p.label == key) p.label = p.link = -1;
}

template <typename Point>
void clear_links(std::vector<Point>& points) {
  for (Point& p : points) p.label = p.link = -1;
}

template <typename Point>
int count_linked(const std::vector<Point>& points) {
  return static_cast<int>(std::count_if(points.begin(), points.end(), [](const Point& p) { return p.isLinked(); }));
}

// Empties `labels`, then inserts every counted label.
template <typename Point>
void collect_labels(const std::vector<Point>& points, std::set<int>& labels) {
  labels.clear();
  for (const Point& p : points)
    if (is_counted_label(p.label)) labels.insert(p.label);
}

// Clears every counted label that at most `threshold` points carry.
template <typename Point>
void drop_rare_labels(std::vector<Point>& points, int threshold) {
  std::map<int, int> carriers;
  for (const Point& p : points)
    if (is_counted_label(p.label)) ++carriers[p.label];
  for (const auto& [label, count] : carriers)
    if (count <= threshold) clear_label(points, label);
}

#pragma once
#include <algorithm>
#include <set>
#include <utility>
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

// Calls visit(label) on every counted label but a repeat of the one before:
// neighbouring points mostly carry the same label.
template <typename Point, typename Visit>
void visit_label_changes(const std::vector<Point>& points, Visit visit) {
  int last = -1;
  for (const Point& p : points) {
    if (!is_counted_label(p.label) || p.label == last) continue;
    visit(p.label);
    last = p.label;
  }
}

// Empties `labels`, then inserts every counted label.
template <typename Point>
void collect_labels(const std::vector<Point>& points, std::set<int>& labels) {
  labels.clear();
  visit_label_changes(points, [&labels](int label) { labels.insert(label); });
}

// The same into a list, ascending as the set holds them: a list the caller
// keeps needs no block per label.
template <typename Point>
void collect_labels(const std::vector<Point>& points, std::vector<int>& labels) {
  labels.clear();
  visit_label_changes(points, [&labels](int label) { labels.push_back(label); });
  std::sort(labels.begin(), labels.end());
  labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
}

// Label and number of points carrying it, as drop_rare_labels counts them.
using LabelCarriers = std::vector<std::pair<int, int>>;

// Clears every counted label that at most `threshold` points carry. Labels
// come in runs along a ridge, and a ridge carries few of them: each run is
// counted into a short list, looked up from the run last met. The list is
// the caller's, so one that drops often keeps its room.
template <typename Point>
void drop_rare_labels(std::vector<Point>& points, int threshold, LabelCarriers& carriers) {
  carriers.clear();
  size_t last = 0;
  for (const Point& p : points) {
    if (!is_counted_label(p.label)) continue;
    if (last >= carriers.size() || carriers[last].first != p.label) {
      last = 0;
      while (last < carriers.size() && carriers[last].first != p.label) ++last;
      if (last == carriers.size()) carriers.emplace_back(p.label, 0);
    }
    ++carriers[last].second;
  }
  bool rare = false;
  for (const auto& [label, count] : carriers) rare = rare || count <= threshold;
  if (!rare) return;
  for (Point& p : points) {
    if (!is_counted_label(p.label)) continue;
    const auto carrier = std::find_if(carriers.begin(), carriers.end(),
                                      [&p](const std::pair<int, int>& c) { return c.first == p.label; });
    if (carrier->second <= threshold) p.label = p.link = -1;
  }
}

// Region operations of the image library: connected-component labelling and
// the neighbour, centroid and ring tests.
#include <algorithm>
#include <vector>

#include "enrolment/ByteImage.h"

namespace enrol {
namespace {

// Union-find over provisional labels. Every link points to a smaller label,
// so a root is the smallest label of its set, which is the label of the
// set's first pixel in scan order.
class LabelForest {
 public:
  // A parent of 0 marks a root, so every label starts as its own set. Label 0 is the background
  // and is never joined.
  explicit LabelForest(int size) : parent_(static_cast<size_t>(size), 0) {}

  int root(int label) {
    while (parent_[label] != 0) {
      // Path halving: the root of every label on the path stays the same.
      if (parent_[parent_[label]] != 0) parent_[label] = parent_[parent_[label]];
      label = parent_[label];
    }
    return label;
  }
  void join(int a, int b) {
    const int ra = root(a), rb = root(b);
    // Hanging the larger root under the smaller keeps every link pointing downwards, which the
    // renumbering in label_regions relies on.
    if (ra != rb) parent_[std::max(ra, rb)] = std::min(ra, rb);
  }
  bool isRoot(int label) const { return parent_[label] == 0; }

 private:
  std::vector<int> parent_;
};

// Two-pass labelling of the pixels for which `foreground(x, y)` holds, into
// `labels` (final numbers 2, 3, ... in scan order of each region's first
// pixel). Returns the number of regions.
template <typename Foreground>
int label_regions(int maxLabels, ShortImage& labels, Foreground foreground) {
  // A limit of 3 or less leaves no room for a label: every pixel then stays 0 and the result is 0
  // regions.
  const int tableSize = std::clamp(maxLabels, 0, kMaxLabelTable);
  img16_clear(labels, 0);
  LabelForest forest(tableSize);
  int next = 2;
  for (int y = 0; y < labels.height; ++y) {
    int16_t* row = labels.rows[y];
    const int16_t* above = y > 0 ? labels.rows[y - 1] : nullptr;
    for (int x = 0; x < labels.width; ++x) {
      // Provisional labels use up the table, not finished regions. With a table of 10 the labels 2
      // to 8 can be given out; once 8 is taken, all later pixels stay 0, even those touching a
      // labelled region.
      if (!foreground(x, y) || next >= tableSize - 1) continue;
      // Only the pixels above and to the left are looked at, so regions connect along sides;
      // pixels that touch at a corner alone stay separate.
      const int up = above != nullptr ? above[x] : 0;
      const int left = x > 0 ? row[x - 1] : 0;
      int label;
      if (up == 0 && left == 0) {
        label = next++;
      } else if (up == 0 || left == 0 || up == left) {
        // Either one of the two is 0 or both are equal, so the maximum is the label to carry on.
        label = std::max(up, left);
      } else {
        // Two regions meet here, like the arms of a U labelled 2 and 3. Pixels already written as
        // 3 stay so until the second pass maps them to the number of root 2.
        forest.join(up, left);
        label = std::min(up, left);
      }
      row[x] = static_cast<int16_t>(label);
    }
  }
  std::vector<int16_t> final(static_cast<size_t>(std::max(next, 2)), 0);
  int regions = 0;
  for (int label = 2; label < next; ++label) {
    // Labels are visited in rising order and a root is smaller than its members, so its final
    // number is known before they need it. With 2, 3, 4 given out and 3 joined to 2, they become
    // 2, 2, 3 and two regions are returned.
    final[label] = forest.isRoot(label) ? static_cast<int16_t>(2 + regions++) : final[forest.root(label)];
  }
  const size_t count = img16_pixel_count(labels);
  for (size_t i = 0; i < count; ++i) labels.pixels[i] = final[labels.pixels[i]];
  return regions;
}

bool inside(int width, int height, PackedPos pos) {
  const int x = pos_column(pos), y = pos_row(pos);
  return x >= 0 && y >= 0 && x < width && y < height;
}

template <typename Image>
int neighbour_inside(const Image& image, DirectionCode code, PackedPos pos) {
  // The code is checked first, so pos_step runs only for a valid direction.
  return is_direction(code) && inside(image.width, image.height, pos_step(code, pos)) ? 1 : 0;
}

template <typename Image>
int neighbour_value(const Image& image, DirectionCode code, PackedPos pos) {
  // A neighbour off the image reads as 0, the same as a real 0 pixel; a caller that must tell them
  // apart asks neighbour_inside.
  if (!neighbour_inside(image, code, pos)) return 0;
  const PackedPos n = pos_step(code, pos);
  return image.rows[pos_row(n)][pos_column(n)];
}

}  // namespace

int img_label_regions_into(const ByteImage& image, int maxLabels, ShortImage& labels) {
  // On a size mismatch the label image is left untouched.
  if (image.width != labels.width || image.height != labels.height) return -1;
  return label_regions(maxLabels, labels, [&](int x, int y) { return image.rows[y][x] != 0; });
}

int img_label_regions(ByteImage& image, int maxLabels) {
  // Labelling reads the image as foreground throughout, so the labels are collected apart and
  // copied over it only afterwards.
  ShortImagePtr labels(img16_new(image.width, image.height));
  const int regions = img_label_regions_into(image, maxLabels, *labels);
  std::transform(labels->pixels, labels->pixels + img16_pixel_count(*labels), image.pixels,
                 [](int16_t label) { return static_cast<uint8_t>(label); });
  return regions;
}

int img16_label_regions(ShortImage& image, int maxLabels) {
  ShortImagePtr labels(img16_new(image.width, image.height));
  // Negative values count as background here, as 0 does.
  const int regions = label_regions(maxLabels, *labels, [&](int x, int y) { return image.rows[y][x] > 0; });
  std::copy_n(labels->pixels, img16_pixel_count(image), image.pixels);
  return regions;
}

int img_has_neighbour_value(const ByteImage& image, int value, PackedPos pos) {
  for (DirectionCode code = 0; code < kDirectionCount; ++code) {
    // The inside test matters when value is 0: without it, every position at the border would seem
    // to have a 0 neighbour.
    if (neighbour_inside(image, code, pos) && neighbour_value(image, code, pos) == value) return 1;
  }
  return 0;
}

int img_neighbour_inside(const ByteImage& image, DirectionCode code, PackedPos pos) {
  return neighbour_inside(image, code, pos);
}

int img_neighbour_value(const ByteImage& image, DirectionCode code, PackedPos pos) {
  return neighbour_value(image, code, pos);
}

int img16_neighbour_inside(const ShortImage& image, DirectionCode code, PackedPos pos) {
  return neighbour_inside(image, code, pos);
}

int img16_neighbour_value(const ShortImage& image, DirectionCode code, PackedPos pos) {
  return neighbour_value(image, code, pos);
}

int img16_has_neighbour_value(const ShortImage& image, int value, PackedPos pos) {
  for (DirectionCode code = 0; code < kDirectionCount; ++code) {
    // There is no inside test here, so a search for 0 also succeeds at a position with a neighbour
    // off the image.
    if (neighbour_value(image, code, pos) == value) return 1;
  }
  return 0;
}

// Averages the columns and rows of the pixels equal to value, so matches in columns 2 and 5 give x
// = 3.5. Without a match both outputs are -1 and the result is 0.
int img_centroid(const ByteImage& image, int value, float* x, float* y) {
  double sumX = 0, sumY = 0, count = 0;
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      if (image.rows[row][column] != value) continue;
      sumX += column;
      sumY += row;
      ++count;
    }
  }
  *x = count > 0 ? static_cast<float>(sumX / count) : -1.0f;
  *y = count > 0 ? static_cast<float>(sumY / count) : -1.0f;
  return count > 0 ? 1 : 0;
}

int img_ring_sum(const ByteImage& image, int x, int y, int r) {
  // The whole 5x5 block must fit whatever r is, so a point within two pixels of the border gives
  // 0, as does every point of an image narrower or lower than 5.
  if (x < 2 || y < 2 || x > image.width - 3 || y > image.height - 3) return 0;
  int sum = 0;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      // The larger of the two offsets picks a square ring: r = 0 is the pixel itself, 1 the 8
      // around it and 2 the outer 16. Any other r matches nothing and sums to 0.
      if (std::max(std::abs(dx), std::abs(dy)) == r) sum += image.rows[y + dy][x + dx];
    }
  }
  return sum;
}

}  // namespace enrol

#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A pixel position packed into 32 bits: the row in the high and the column in
// the low 16 bits, each signed.
using PackedPos = int32_t;

inline PackedPos pack_pos(int x, int y) {
  return static_cast<PackedPos>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                static_cast<uint16_t>(x));
}
inline int packed_x(PackedPos p) { return static_cast<int16_t>(static_cast<uint32_t>(p) & 0xFFFFu); }
inline int packed_y(PackedPos p) { return static_cast<int16_t>(static_cast<uint32_t>(p) >> 16); }

// Neighbour directions counter-clockwise from east, y growing downwards.
enum DirectionCode : int {
  kStepEast = 0,
  kStepNorthEast = 1,
  kStepNorth = 2,
  kStepNorthWest = 3,
  kStepWest = 4,
  kStepSouthWest = 5,
  kStepSouth = 6,
  kStepSouthEast = 7,
};

// The neighbour of a position one step in a direction; (0, 0) for a code
// outside 0..7.
PackedPos matrix_neighbour_step(int code, PackedPos from);

class OvIntMatrix;

// A matrix of 8-bit cells, row after row, top row first; cell (x, y) is
// column x of row y. Cells start at 0 unless a value is given. Structuring elements are OvMatrix objects too: their
// centre is (width / 2, height / 2) and their non-zero cells select.
// Operations on two matrices take the size from the object they are called on
// and read nothing outside either.
class OvMatrix {
 public:
  OvMatrix(int width, int height, int value = 0);  // cells = the value's low 8 bits

  int width() const { return width_; }
  int height() const { return height_; }
  uint8_t* row(int y) { return cells_.data() + static_cast<size_t>(y) * width_; }
  const uint8_t* row(int y) const { return cells_.data() + static_cast<size_t>(y) * width_; }
  uint8_t& at(int x, int y) { return row(y)[x]; }
  uint8_t at(int x, int y) const { return row(y)[x]; }
  uint8_t* data() { return cells_.data(); }
  const uint8_t* data() const { return cells_.data(); }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Morphology with an element: the maximum over the reflected element (from
  // 0), the minimum over the element as it is (from 255); cells outside the
  // matrix are left out.
  void dilate(const OvMatrix& element);
  void erode(const OvMatrix& element);

  // Labels the 4-connected regions of non-zero cells 2, 3, .. in the scan
  // order of their first cells, in place; each cell keeps the low 8 bits of
  // its label. Returns the number of regions.
  int labelComponents();
  // Mean column and row of the cells equal to the value; false and (-1, -1)
  // when there is none.
  bool centroidOf(int value, float* x, float* y) const;
  // Sum of the cells at Chebyshev distance r (0..2) from (x, y) in the 5 x 5
  // window around it; 0 when any cell of that window lies outside.
  int ringSum(int x, int y, int r) const;

  void copyFrom(const uint8_t* buffer);
  void copyTo(uint8_t* buffer) const;
  void flipVertical();
  void invert();
  void replaceValue(int oldValue, int newValue);
  bool writeText(const std::string& fileName) const;
  bool writeRaw(const std::string& fileName) const;
  uint8_t maxValue() const;
  uint8_t minValue() const;
  int countValue(int value) const;
  void stretchContrast();
  float mean() const;  // 0 for an empty matrix
  float stdDev() const;
  void threshold(int t);
  // Columns x0..x1 - 1 of rows y0..y1 - 1, clipped to the matrix.
  OvMatrix crop(int x0, int x1, int y0, int y1) const;
  OvMatrix boxMean(int r) const;
  void setBorder(int value);
  void setWhereNonZero(const OvMatrix& other);
  void makeDisk(int value);
  OvMatrix subtractClamped(const OvMatrix& other) const;
  void copyWhere(const OvMatrix& source, const OvMatrix& mask);
  void addSaturated(const OvMatrix& other);
  // Unchanged for t >= 200, where the gain's divisor vanishes.
  void boostAbove(int gain, int t);

  // Neighbour operations; a position outside the matrix has no neighbour.
  int neighbourInside(int code, PackedPos pos) const;
  int neighbourValue(int code, PackedPos pos) const;
  int hasNeighbourValue(int value, PackedPos pos) const;
  int countNeighbours4(int value, PackedPos pos) const;

  // s x s blocks (partial ones dropped): mode 1 maximum, 0 minimum, any other
  // the truncated mean. Empty for s <= 0.
  OvMatrix blockReduce(int s, int mode) const;
  void drawLine(int x0, int y0, int x1, int y1, int value);
  OvMatrix gradient() const;
  // To mean m0 and variance v0; unchanged when the matrix has no variance.
  void normalize(float m0, float v0);

 private:
  template <typename Pick>
  void morph(const OvMatrix& element, int start, bool reflect, Pick pick);

  int width_;
  int height_;
  std::vector<uint8_t> cells_;
};

// 255 where both matrices hold the value, else 0.
OvMatrix matrix_both_equal(const OvMatrix& a, const OvMatrix& b, int value);
OvMatrix matrix_abs_diff(const OvMatrix& a, const OvMatrix& b);

// Labels the 4-connected regions of non-zero cells of `input` as
// OvMatrix::labelComponents does, but keeps the whole label numbers in
// `labels` (resized to the input), so that regions beyond 254 stay apart.
int label_components(const OvMatrix& input, OvIntMatrix& labels);

// A matrix of 32-bit signed cells with the layout of OvMatrix.
class OvIntMatrix {
 public:
  OvIntMatrix(int width, int height, int32_t value = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  int32_t* row(int y) { return cells_.data() + static_cast<size_t>(y) * width_; }
  const int32_t* row(int y) const { return cells_.data() + static_cast<size_t>(y) * width_; }
  int32_t& at(int x, int y) { return row(y)[x]; }
  int32_t at(int x, int y) const { return row(y)[x]; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  void fill(int32_t value);
  bool writeText(const std::string& fileName) const;
  int neighbourInside(int code, PackedPos pos) const;
  int neighbourValue(int code, PackedPos pos) const;
  bool centroidOf(int32_t value, float* x, float* y) const;

  // Unreflected correlation with a kernel, cells outside left out, each sum
  // limited to 0..255.
  void correlate(const OvIntMatrix& kernel);
  // A square matrix turned a quarter counter-clockwise.
  void rotateSquare90();
  // Gradient magnitudes from the kernel in four or two quarter turns; the
  // kernel is handed back as it came. gradientMagnitude2 leaves the matrix
  // unchanged for a divisor v <= 0.
  void gradientMagnitude4(OvIntMatrix& kernel);
  void gradientMagnitude2(OvIntMatrix& kernel, int v);

 private:
  friend int label_components(const OvMatrix& input, OvIntMatrix& labels);

  int width_;
  int height_;
  std::vector<int32_t> cells_;
};

#include "extraction/rect_resample.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A stretch of one axis that lies in one source pixel and one destination
// pixel. `weight` is the interpolation weight toward the next source pixel.
struct AxisSegment {
  uint32_t source;
  uint32_t destination;
  double length;
  float weight;
};

// A source boundary this close below a destination boundary is not a cut of
// its own: the two count as one.
constexpr double kBoundaryEpsilon = 0.0001;

// Cuts an axis of sourceLength source pixels, mapped onto destinationLength
// destination pixels, at every source and destination pixel boundary.
std::vector<AxisSegment> cut_axis(uint32_t sourceLength, uint32_t destinationLength) {
  const double ratio = static_cast<double>(sourceLength) / destinationLength;
  std::vector<AxisSegment> segments;
  segments.reserve(static_cast<size_t>(sourceLength) + destinationLength + 1);
  double position = 0.0;
  double nextSource = 1.0;
  double nextDestination = ratio;
  uint32_t source = 0;
  uint32_t destination = 0;
  // Destination boundaries are found by repeated addition and drift; the walk
  // therefore ends after the last destination pixel, and the source index
  // never passes the last source pixel.
  while (destination < destinationLength) {
    if (nextSource + kBoundaryEpsilon < nextDestination) {
      segments.push_back({source, destination, nextSource - position, 1.0f});
      position = nextSource;
      nextSource += 1.0;
      if (source + 1 < sourceLength) ++source;
    } else {
      segments.push_back({source, destination, nextDestination - position,
                          static_cast<float>(nextDestination - source)});
      position = nextDestination;
      nextDestination += ratio;
      ++destination;
    }
  }
  return segments;
}

}  // namespace

int img_resample_rect(unsigned char* destination, const unsigned char* source,
                      uint32_t destinationTopLeft, uint32_t destinationBottomRight,
                      uint32_t sourceTopLeft, uint32_t sourceBottomRight, uint32_t sourceRowLength) {
  const uint32_t sourceLeft = rect_corner_x(sourceTopLeft);
  const uint32_t sourceTop = rect_corner_y(sourceTopLeft);
  const uint32_t sourceWidth = rect_corner_x(sourceBottomRight) - sourceLeft + 1;
  const uint32_t sourceHeight = rect_corner_y(sourceBottomRight) - sourceTop + 1;
  const uint32_t width = rect_corner_x(destinationBottomRight) - rect_corner_x(destinationTopLeft) + 1;
  const uint32_t height = rect_corner_y(destinationBottomRight) - rect_corner_y(destinationTopLeft) + 1;

  const double ratioX = static_cast<double>(sourceWidth) / width;
  const double ratioY = static_cast<double>(sourceHeight) / height;
  const bool interpolateX = ratioX < 1.0;
  const bool interpolateY = ratioY < 1.0;
  const double scale = 1.0 / (ratioY * ratioX);

  const std::vector<AxisSegment> columns = cut_axis(sourceWidth, width);
  const std::vector<AxisSegment> rows = cut_axis(sourceHeight, height);

  auto sourceRow = [&](uint32_t row) {
    return source + (static_cast<size_t>(sourceTop) + row) * sourceRowLength + sourceLeft;
  };

  // Each source row is first interpolated horizontally (when the width
  // grows), then the two rows of a vertical segment are blended.
  std::vector<double> upperValues(columns.size()), lowerValues(columns.size());
  auto interpolateRow = [&](const unsigned char* row, std::vector<double>& values) {
    for (size_t s = 0; s < columns.size(); ++s) {
      const uint32_t k = columns[s].source;
      if (!interpolateX) {
        values[s] = row[k];
        continue;
      }
      const uint32_t next = k + 1 < sourceWidth ? k + 1 : k;
      values[s] = (1.0 - columns[s].weight) * row[k] + columns[s].weight * row[next];
    }
  };

  std::vector<double> sums(width);
  size_t segment = 0;
  for (uint32_t y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0);
    for (; segment < rows.size() && rows[segment].destination == y; ++segment) {
      const AxisSegment& vertical = rows[segment];
      const bool lastRow = vertical.source + 1 >= sourceHeight;
      const double ty = interpolateY ? vertical.weight : 0.0;
      // A destination pixel's segments are consecutive: its sum is carried
      // in a register through them, in the same order of additions.
      auto accumulate = [&](auto value) {
        for (size_t s = 0; s < columns.size();) {
          const uint32_t x = columns[s].destination;
          double sum = sums[x];
          for (; s < columns.size() && columns[s].destination == x; ++s)
            sum += columns[s].length * vertical.length * value(s);
          sums[x] = sum;
        }
      };
      if (!interpolateX && ty == 0.0) {
        // Shrinking: every segment takes its source pixel as it is.
        const unsigned char* row = sourceRow(vertical.source);
        accumulate([&](size_t s) { return static_cast<double>(row[columns[s].source]); });
        continue;
      }
      interpolateRow(sourceRow(vertical.source), upperValues);
      if (ty == 0.0) {
        accumulate([&](size_t s) { return upperValues[s]; });
        continue;
      }
      interpolateRow(sourceRow(lastRow ? vertical.source : vertical.source + 1), lowerValues);
      accumulate([&](size_t s) { return (1.0 - ty) * upperValues[s] + ty * lowerValues[s]; });
    }
    unsigned char* out = destination + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      // Segments of about zero length may be slightly negative.
      const double mean = std::min(255.0, std::max(0.0, sums[x] * scale));
      out[x] = static_cast<unsigned char>(mean);
    }
  }
  return 1;
}

const unsigned char* img_rect_pixel(const unsigned char* image, uint32_t point, int rowOffset,
                                    uint32_t rowLength) {
  const long long row = static_cast<long long>(rect_corner_y(point)) + rowOffset;
  return image + row * (rowLength & 0xFFFFu) + rect_corner_x(point);
}

void img_rect_copy_row(unsigned char* destination, const unsigned char* image, uint32_t point,
                       int rowOffset, uint32_t rowLength) {
  std::memcpy(destination, img_rect_pixel(image, point, rowOffset, rowLength), rowLength & 0xFFFFu);
}

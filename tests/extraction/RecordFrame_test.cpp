// The records the library writes for the NIST images of the reference data,
// against the ISO/IEC 19794-2 records an independent extractor made of the
// same images (records/open-extractor). An image beyond the 500 x 500 frame
// keeps its central part: the record's coordinates are measured from that
// part, while the record's image size is the input's. The figures this test
// prints are the ones docs/records.md gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dactyra.h"
#include "support/pgm_image.h"
#include "support/test_data.h"

namespace {

struct RecordMinutia {
  int x, y;
  double direction;  // degrees, as the record stores it
};

struct Record {
  int width = 0, height = 0;
  std::vector<RecordMinutia> minutiae;
};

// The image size and the first view's minutiae of an ISO record.
Record readIsoRecord(const std::vector<unsigned char>& b) {
  constexpr size_t kHeader = 24, kView = 4, kMinutia = 6;
  Record record;
  if (b.size() < kHeader + kView) return record;
  const auto be16 = [&b](size_t at) { return (b[at] << 8) | b[at + 1]; };
  record.width = be16(14);
  record.height = be16(16);
  for (size_t i = 0; i < b[kHeader + 3]; ++i) {
    const size_t at = kHeader + kView + kMinutia * i;
    if (at + kMinutia > b.size()) break;
    record.minutiae.push_back({be16(at) & 0x3FFF, be16(at + 2) & 0x3FFF, b[at + 4] * 360.0 / 256});
  }
  return record;
}

std::vector<unsigned char> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// First column or row of the central part of `length` pixels that the
// library keeps at 500 dpi.
int keptFrom(int length) { return std::max(0, length - 500) / 2; }

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
}

double median(const std::vector<double>& values) { return quantile(values, 0.5); }

struct Pairing {
  std::vector<double> dx, dy, angleDifference;  // theirs minus ours
};

// Minutiae of the two records paired without assuming any frame: the
// translation most minutia pairs agree on (votes in 4-pixel cells), then
// mutual nearest neighbours at most 8 px apart once ours are moved by it.
Pairing pair(const Record& ours, const Record& theirs) {
  std::map<std::pair<int, int>, int> votes;
  for (const RecordMinutia& a : ours.minutiae)
    for (const RecordMinutia& b : theirs.minutiae)
      ++votes[{static_cast<int>(std::lround((b.x - a.x) / 4.0)),
               static_cast<int>(std::lround((b.y - a.y) / 4.0))}];
  const auto best = std::max_element(votes.begin(), votes.end(),
                                     [](const auto& p, const auto& q) { return p.second < q.second; });
  const double shiftX = 4.0 * best->first.first, shiftY = 4.0 * best->first.second;
  const auto distance = [&](const RecordMinutia& a, const RecordMinutia& b) {
    return std::hypot(b.x - (a.x + shiftX), b.y - (a.y + shiftY));
  };
  const auto nearest = [&](const RecordMinutia& from, const std::vector<RecordMinutia>& among, bool fromOurs) {
    size_t found = 0;
    double shortest = 1e9;
    for (size_t i = 0; i < among.size(); ++i) {
      const double d = fromOurs ? distance(from, among[i]) : distance(among[i], from);
      if (d < shortest) shortest = d, found = i;
    }
    return found;
  };
  Pairing pairing;
  for (size_t i = 0; i < ours.minutiae.size(); ++i) {
    const RecordMinutia& a = ours.minutiae[i];
    const RecordMinutia& b = theirs.minutiae[nearest(a, theirs.minutiae, true)];
    if (nearest(b, ours.minutiae, false) != i || distance(a, b) > 8) continue;
    pairing.dx.push_back(b.x - a.x);
    pairing.dy.push_back(b.y - a.y);
    pairing.angleDifference.push_back(std::remainder(b.direction - a.direction, 360.0));
  }
  return pairing;
}

TEST(RecordFrame, CoordinatesAreMeasuredFromTheCentralPartOfTheImage) {
  const auto folder = dactyra::test::dataFile("records/open-extractor");
  if (!folder) GTEST_SKIP() << "reference data not present: records/open-extractor";
  ASSERT_EQ(OvInitialize(), OV_SUCCESS);
  std::vector<std::filesystem::path> records;
  for (const auto& file : std::filesystem::directory_iterator(*folder))
    if (file.path().extension() == ".ist") records.push_back(file.path());
  std::sort(records.begin(), records.end());
  std::vector<double> dx, dy, residual, angle;
  int images = 0;
  for (const std::filesystem::path& record : records) {
    const std::string name = record.stem().string();
    const auto imagePath = dactyra::test::dataFile("images/" + name + ".pgm");
    if (!imagePath) continue;
    const dactyra::test::PgmImage image = dactyra::test::readPgm(*imagePath);
    std::vector<unsigned char> iso(1 << 16);
    int size = static_cast<int>(iso.size());
    ASSERT_GE(OvExtractEx(image.pixels.data(), image.width, image.height, 500, iso.data(), &size, 0,
                          OV_FORMAT_ISO_19794_2),
              0)
        << name;
    iso.resize(static_cast<size_t>(size));
    const Record ours = readIsoRecord(iso), theirs = readIsoRecord(readBytes(record.string()));
    EXPECT_EQ(ours.width, image.width) << name;
    EXPECT_EQ(ours.height, image.height) << name;

    const Pairing p = pair(ours, theirs);
    ASSERT_GE(p.dx.size(), ours.minutiae.size() / 3) << name;
    const int fromX = keptFrom(image.width), fromY = keptFrom(image.height);
    std::printf("%s: %d x %d, kept from (%d, %d); %zu of our %zu minutiae paired; offset median (%.1f, %.1f)\n",
                name.c_str(), image.width, image.height, fromX, fromY, p.dx.size(), ours.minutiae.size(),
                median(p.dx), median(p.dy));
    EXPECT_NEAR(median(p.dx), fromX, 2) << name;
    EXPECT_NEAR(median(p.dy), fromY, 2) << name;
    for (size_t i = 0; i < p.dx.size(); ++i) {
      dx.push_back(p.dx[i] - fromX);
      dy.push_back(p.dy[i] - fromY);
      residual.push_back(std::hypot(p.dx[i] - fromX, p.dy[i] - fromY));
      angle.push_back(std::fabs(p.angleDifference[i]));
    }
    ++images;
  }
  OvFinalize();
  ASSERT_GT(images, 0);
  std::printf("%zu pairs in %d images, once the kept part is allowed for: offset median (%.1f, %.1f); "
              "distance median %.1f px, 90th percentile %.1f px; direction difference median %.1f, "
              "90th percentile %.1f degrees\n",
              residual.size(), images, median(dx), median(dy), median(residual), quantile(residual, 0.9),
              median(angle), quantile(angle, 0.9));
  EXPECT_LE(median(residual), 4.0);
  // Both records point the same way: a half turn would put the median near 180.
  EXPECT_LE(median(angle), 15.0);
}

}  // namespace

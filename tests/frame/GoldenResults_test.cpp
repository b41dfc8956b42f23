// Golden results of the whole library: a fixed, seeded set of synthetic
// prints goes through OvExtract (format 1), and every pair of them through
// OvVerify. A change that should not move results (a refactor, a rename, a
// move between folders) must leave both checksums as they are. A change that
// moves them on purpose updates the constant and says why in its commit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "dactyra.h"
#include "support/synthetic_print.h"

namespace {

constexpr uint64_t kTemplatesChecksum = 0x2fef4de38fe982c9;
constexpr uint64_t kScoresChecksum = 0x66235e5750954dea;

using dactyra::test::SyntheticPrint;

// 64-bit FNV-1a, continued from `hash`.
uint64_t fnv1a(const unsigned char* bytes, size_t n, uint64_t hash = 14695981039346656037ull) {
  for (size_t i = 0; i < n; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

std::array<unsigned char, 4> little_endian(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
}

std::string hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
  return text;
}

struct Impression {
  const char* name;
  int finger;  // index into the masters
  int left, top;
  int width, height;
  int resolution;  // declared to the library
};

// A print of wavy ridges with seeded ridge endings and forks (phase
// singularities), inside an ellipse on a noisy background.
SyntheticPrint wavy_finger(int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Singularity {
    double x, y, sense;
  };
  std::vector<Singularity> singularities;
  for (int i = 0; i < 50; ++i)
    singularities.push_back({30 + (width - 60) * unit(rng), 30 + (height - 60) * unit(rng),
                             unit(rng) < 0.5 ? 1.0 : -1.0});
  dactyra::test::PrintStyle style;
  style.period = 9.5;
  style.amplitude = 50;
  style.noise = 10;
  style.seed = seed;
  const double k = 2 * 3.14159265358979323846 / style.period;
  const double cx = width / 2.0, cy = height / 2.0;
  return dactyra::test::render_phase(
      width, height,
      [&](double x, double y) {
        double v = k * (x + 14 * std::sin(y / 70.0));
        for (const Singularity& s : singularities) v += s.sense * std::atan2(y - s.y, x - s.x);
        return v;
      },
      style,
      [&](double x, double y) {
        const double dx = (x - cx) / (cx - 6), dy = (y - cy) / (cy - 6);
        return dx * dx + dy * dy <= 1.0;
      });
}

// A dry print: near-vertical ridges broken into dashes by gaps of 11 pixels.
SyntheticPrint dry_finger(int width, int height, uint32_t seed) {
  dactyra::test::PrintStyle style;
  style.period = 9.5;
  style.amplitude = 50;
  style.noise = 6;
  style.seed = seed;
  SyntheticPrint p =
      dactyra::test::make_random_minutiae_print(width, height, 4.0, 40, 60, seed, style);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((y + 23 * (x / 10)) % 41 < 11) p.pixels[static_cast<size_t>(y) * width + x] = 178;
  return p;
}

// Three fingers, each a tall master print cut into impressions: one at the
// top, one shifted a little, and one whose common area with the first lies
// about 330 pixels lower, as when a finger is pressed at opposite ends of a
// sensor. One more impression is declared at 569 dpi, so it is resampled.
std::vector<SyntheticPrint> masters() {
  dactyra::test::PrintStyle style;
  style.period = 9.5;
  style.amplitude = 55;
  style.noise = 8;
  style.seed = 3;
  return {dactyra::test::make_random_minutiae_print(320, 840, 20.0, 60, 52, 7, style),
          wavy_finger(320, 840, 29), dry_finger(320, 840, 41)};
}

constexpr Impression kImpressions[] = {
    {"A top", 0, 0, 0, 300, 500, 500},      {"A shifted", 0, 14, 36, 300, 500, 500},
    {"A low", 0, 6, 330, 300, 500, 500},    {"B top", 1, 10, 0, 300, 500, 500},
    {"B shifted", 1, 0, 48, 300, 500, 500}, {"B low", 1, 12, 320, 300, 500, 500},
    {"B at 569 dpi", 1, 4, 150, 296, 560, 569},
    {"C top", 2, 0, 0, 300, 500, 500},      {"C shifted", 2, 16, 30, 300, 500, 500},
};

std::vector<unsigned char> cut(const SyntheticPrint& master, const Impression& at) {
  std::vector<unsigned char> pixels(static_cast<size_t>(at.width) * at.height);
  for (int y = 0; y < at.height; ++y)
    for (int x = 0; x < at.width; ++x)
      pixels[static_cast<size_t>(y) * at.width + x] = master.at(at.left + x, at.top + y);
  return pixels;
}

class GoldenResults : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OvInitialize(), 0); }
  void TearDown() override { OvFinalize(); }
};

TEST_F(GoldenResults, TemplatesAndScoresOfTheSeededPrintsStayTheSame) {
  const std::vector<SyntheticPrint> prints = masters();
  std::vector<std::vector<unsigned char>> templates;
  uint64_t templatesHash = fnv1a(nullptr, 0);
  for (const Impression& at : kImpressions) {
    const std::vector<unsigned char> pixels = cut(prints[at.finger], at);
    std::vector<unsigned char> templ(4096);
    int size = static_cast<int>(templ.size());
    ASSERT_GE(OvExtract(pixels.data(), at.width, at.height, at.resolution, templ.data(), &size, 0),
              0)
        << at.name;
    templ.resize(static_cast<size_t>(size));
    templatesHash = fnv1a(templ.data(), templ.size(), templatesHash);
    templates.push_back(std::move(templ));
  }

  uint64_t scoresHash = fnv1a(nullptr, 0);
  std::string table;
  for (size_t q = 0; q < templates.size(); ++q) {
    for (size_t r = 0; r < templates.size(); ++r) {
      if (q == r) continue;
      int score = -1;
      ASSERT_GE(OvVerify(templates[q].data(), templates[r].data(), &score, 0), 0);
      scoresHash = fnv1a(little_endian(score).data(), 4, scoresHash);
      table += std::string(kImpressions[q].name) + " / " + kImpressions[r].name + ": " +
               std::to_string(score) + "\n";
    }
  }

  EXPECT_EQ(hex(templatesHash), hex(kTemplatesChecksum)) << "format-1 templates changed";
  EXPECT_EQ(hex(scoresHash), hex(kScoresChecksum)) << "verify scores changed:\n" << table;
}

}  // namespace

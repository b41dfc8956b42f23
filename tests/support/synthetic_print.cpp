#include "synthetic_print.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>

namespace dactyra::test {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerStep = 180.0 / 32.0;

SyntheticPrint empty_print(int width, int height) {
  SyntheticPrint p;
  p.width = width;
  p.height = height;
  const size_t n = static_cast<size_t>(width) * height;
  p.pixels.assign(n, 0);
  p.ridge.assign(n, 0);
  p.foreground.assign(n, 0);
  p.mapWidth = (width + 7) / 8;
  p.mapHeight = (height + 7) / 8;
  p.blockDirection.assign(static_cast<size_t>(p.mapWidth) * p.mapHeight, -1);
  return p;
}

uint8_t to_grey(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Unit vectors of a ridge axis turned `degrees` clockwise from vertical:
// along the axis towards its "up" end, and across it.
struct Axis {
  double ux, uy, nx, ny;
  explicit Axis(double degrees) {
    const double a = degrees * kPi / 180.0;
    ux = std::sin(a);
    uy = -std::cos(a);
    nx = std::cos(a);
    ny = std::sin(a);
  }
};

int direction_of_axis(double degrees, int steps) {
  const int d = static_cast<int>(std::lround(degrees / kDegreesPerStep));
  return ((d % steps) + steps) % steps;
}

}  // namespace

int circular_distance(int a, int b, int n) {
  const int d = std::abs(a - b) % n;
  return std::min(d, n - d);
}

SyntheticPrint render_phase(int width, int height, const std::function<double(double, double)>& phase,
                            const PrintStyle& style, const std::function<bool(double, double)>& inside) {
  SyntheticPrint p = empty_print(width, height);
  std::mt19937 rng(style.seed);
  std::normal_distribution<double> noise(0.0, style.noise > 0 ? style.noise : 1.0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      const double n = style.noise > 0 ? noise(rng) : 0.0;
      if (inside && !inside(x, y)) {
        p.pixels[i] = to_grey(style.mean + n);
        continue;
      }
      const double c = std::cos(phase(x, y) + style.phase);
      p.pixels[i] = to_grey(style.mean - style.amplitude * c + n);
      p.ridge[i] = c > 0 ? 1 : 0;
      p.foreground[i] = 1;
    }
  }
  // The ridge axis at a block centre runs across the phase gradient.
  for (int by = 0; by < p.mapHeight; ++by) {
    for (int bx = 0; bx < p.mapWidth; ++bx) {
      const double cx = (8 * bx + std::min(8 * bx + 7, width - 1)) / 2.0;
      const double cy = (8 * by + std::min(8 * by + 7, height - 1)) / 2.0;
      if (inside && !inside(cx, cy)) continue;
      const double h = 0.5;
      const double gx = std::remainder(phase(cx + h, cy) - phase(cx - h, cy), 2 * kPi);
      const double gy = std::remainder(phase(cx, cy + h) - phase(cx, cy - h), 2 * kPi);
      if (std::hypot(gx, gy) < 1e-9) continue;
      // Axis (-gy, gx); its angle clockwise from vertical is atan2(ax, -ay).
      double deg = std::atan2(-gy, -gx) * 180.0 / kPi;
      deg = std::fmod(deg + 360.0, 180.0);
      p.blockDirection[static_cast<size_t>(by) * p.mapWidth + bx] = direction_of_axis(deg, 32);
    }
  }
  return p;
}

SyntheticPrint make_grating(int width, int height, double ridgeDegrees, const PrintStyle& style) {
  const Axis axis(ridgeDegrees);
  const double k = 2 * kPi / style.period;
  return render_phase(
      width, height, [&](double x, double y) { return k * (axis.nx * x + axis.ny * y); }, style);
}

SyntheticPrint make_rings(int width, int height, const PrintStyle& style, double cx, double cy) {
  if (cx < 0) cx = (width - 1) / 2.0;
  if (cy < 0) cy = (height - 1) / 2.0;
  const double k = 2 * kPi / style.period;
  return render_phase(
      width, height, [&](double x, double y) { return k * std::hypot(x - cx, y - cy); }, style);
}

SyntheticPrint make_blank(int width, int height, uint8_t grey) {
  SyntheticPrint p = empty_print(width, height);
  std::fill(p.pixels.begin(), p.pixels.end(), grey);
  return p;
}

SyntheticPrint make_noise(int width, int height, uint32_t seed) {
  SyntheticPrint p = empty_print(width, height);
  std::mt19937 rng(seed);
  for (auto& v : p.pixels) v = static_cast<uint8_t>(rng() & 0xFF);
  return p;
}

SyntheticPrint make_checkerboard(int width, int height, int cell) {
  SyntheticPrint p = empty_print(width, height);
  cell = std::max(cell, 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      p.pixels[static_cast<size_t>(y) * width + x] = ((x / cell + y / cell) % 2) ? 255 : 0;
    }
  }
  return p;
}

SyntheticPrint make_half_blank(int width, int height, double ridgeDegrees, int patternWidth,
                               const PrintStyle& style) {
  const Axis axis(ridgeDegrees);
  const double k = 2 * kPi / style.period;
  return render_phase(
      width, height, [&](double x, double y) { return k * (axis.nx * x + axis.ny * y); }, style,
      [&](double x, double) { return x < patternWidth; });
}

SyntheticPrint make_minutiae_print(int width, int height, double ridgeDegrees,
                                   const std::vector<MinutiaPlacement>& placements,
                                   const PrintStyle& style) {
  const Axis axis(ridgeDegrees);
  const double k = 2 * kPi / style.period;
  struct Core {
    double x, y, s, target;
  };
  std::vector<Core> cores;
  for (const auto& m : placements) {
    // Near a core the phase is c + s * theta. The ridge centre (phase 0)
    // leaves the core on the extra-line side when c = pi / 2 (an ending);
    // the valley centre does when c = -pi / 2 (a bifurcation).
    cores.push_back({m.x, m.y, m.forward ? 1.0 : -1.0, m.type == 1 ? kPi / 2 : -kPi / 2});
  }
  // theta runs from the across-axis towards the axis' lower end, so that
  // s = +1 adds a line on the axis' upper side.
  auto theta = [&](const Core& c, double x, double y) {
    const double dx = x - c.x, dy = y - c.y;
    return std::atan2(-(axis.ux * dx + axis.uy * dy), axis.nx * dx + axis.ny * dy);
  };
  auto phase_without = [&](size_t skip, double x, double y) {
    double v = k * (axis.nx * x + axis.ny * y);
    for (size_t j = 0; j < cores.size(); ++j) {
      if (j != skip) v += cores[j].s * theta(cores[j], x, y);
    }
    return v;
  };
  // Shift each core across the ridges until its local phase offset gives the
  // wanted type; the other cores' fields move a little, so repeat.
  for (int pass = 0; pass < 12; ++pass) {
    for (size_t i = 0; i < cores.size(); ++i) {
      const double err = std::remainder(cores[i].target - phase_without(i, cores[i].x, cores[i].y),
                                        2 * kPi);
      const double shift = err / k;
      cores[i].x += shift * axis.nx;
      cores[i].y += shift * axis.ny;
    }
  }
  SyntheticPrint p = render_phase(
      width, height, [&](double x, double y) { return phase_without(cores.size(), x, y); }, style);
  // The axis' upper end points along (sin a, -cos a), which is direction a
  // in minutia units.
  const int up = direction_of_axis(ridgeDegrees, 64);
  for (size_t i = 0; i < cores.size(); ++i) {
    KnownMinutia m;
    m.x = static_cast<int>(std::lround(cores[i].x));
    m.y = static_cast<int>(std::lround(cores[i].y));
    m.type = placements[i].type;
    m.direction = placements[i].forward ? up : (up + 32) % 64;
    p.minutiae.push_back(m);
  }
  return p;
}

SyntheticPrint make_random_minutiae_print(int width, int height, double ridgeDegrees, int count,
                                          int spacing, uint32_t seed, const PrintStyle& style) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> jitter(-spacing / 6.0, spacing / 6.0);
  std::vector<MinutiaPlacement> placements;
  const int margin = spacing / 2 + 16;
  for (int y = margin; y + margin <= height && static_cast<int>(placements.size()) < count; y += spacing) {
    for (int x = margin; x + margin <= width && static_cast<int>(placements.size()) < count; x += spacing) {
      MinutiaPlacement m;
      m.x = x + jitter(rng);
      m.y = y + jitter(rng);
      m.type = (rng() & 1) ? 1 : 0;
      m.forward = (rng() & 1) != 0;
      placements.push_back(m);
    }
  }
  return make_minutiae_print(width, height, ridgeDegrees, placements, style);
}

SyntheticPrint inverted(const SyntheticPrint& print) {
  SyntheticPrint p = print;
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    p.pixels[i] = static_cast<uint8_t>(255 - p.pixels[i]);
    p.ridge[i] = (p.foreground[i] && !print.ridge[i]) ? 1 : 0;
  }
  for (auto& m : p.minutiae) m.type = 1 - m.type;
  return p;
}

bool write_pgm(const std::string& path, const SyntheticPrint& print) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << print.width << " " << print.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(print.pixels.data()), static_cast<std::streamsize>(print.pixels.size()));
  return static_cast<bool>(out);
}

}  // namespace dactyra::test

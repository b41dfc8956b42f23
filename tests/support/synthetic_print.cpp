#include "synthetic_print.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <complex>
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

namespace {

using Complex = std::complex<double>;

// The flow's square root for one singular point, with its branch cut along
// the horizontal ray from the point away from the middle column xs, so that
// paths down that column and along rows never cross a cut.
Complex branch_sqrt(Complex u, bool cutLeftward) {
  return cutLeftward ? std::sqrt(u) : Complex(0, 1) * std::sqrt(-u);
}

}  // namespace

SyntheticPrint render_singular_points(int width, int height, const std::vector<SingularPoint>& points,
                                      double baseDegrees, const PrintStyle& style,
                                      const std::function<bool(double, double)>& inside) {
  // The phase is k Im w with w' = h = e^{-i base} prod sqrt(z - delta) /
  // prod sqrt(z - core), z = x - i y: Im w is constant along the flow.
  const double xs = std::floor(width / 2.0) + 0.5;
  const Complex turn = std::polar(1.0, -baseDegrees * kPi / 180.0);
  auto h = [&](double x, double y) {
    const Complex z(x, -y);
    Complex v = turn;
    for (const SingularPoint& p : points) {
      Complex u = z - Complex(p.x, -p.y);
      if (std::abs(u) < 1e-9) u = 1e-9;
      const Complex r = branch_sqrt(u, p.x < xs);
      v = p.core ? v / r : v * r;
    }
    return v;
  };
  const double k = 2 * kPi / style.period;
  const int spine = static_cast<int>(xs);
  std::vector<Complex> w(static_cast<size_t>(width) * height);
  Complex down(0, 0);
  for (int y = 0; y < height; ++y) {
    if (y > 0) down += h(spine, y - 0.5) * Complex(0, -1);
    Complex* row = &w[static_cast<size_t>(y) * width];
    row[spine] = down;
    for (int x = spine + 1; x < width; ++x) row[x] = row[x - 1] + h(x - 0.5, y);
    for (int x = spine - 1; x >= 0; --x) row[x] = row[x + 1] - h(x + 0.5, y);
  }
  // Near a core the phase grows as the root of the distance, near a delta as
  // its power 3/2, and around two close cores (a whorl's centre) as its
  // logarithm. Each pixel therefore takes the phase of a point moved
  // radially about such a place, which evens the ridge spacing out to about
  // r0 from it and keeps the flow's topology: distance r becomes
  // r (r^2 / (r^2 + r0^2))^((g - 1) / 2), g = 2 at a core and 2/3 at a
  // delta, and r0 exp(r / r0 - 1) within r0 of a whorl's centre.
  struct Warp {
    double x, y, r0, exponent;
    bool centre;
  };
  std::vector<Warp> warps;
  auto distance = [&](size_t i, size_t j) { return std::hypot(points[j].x - points[i].x, points[j].y - points[i].y); };
  const double pairGap = 8 * style.period;
  std::vector<bool> paired(points.size(), false);
  for (size_t i = 0; i < points.size(); ++i) {
    for (size_t j = i + 1; j < points.size() && !paired[i]; ++j) {
      if (!points[i].core || !points[j].core || paired[j] || distance(i, j) > pairGap) continue;
      paired[i] = paired[j] = true;
      double r0 = 2.0 * distance(i, j);
      for (size_t d = 0; d < points.size(); ++d)
        if (!points[d].core) r0 = std::min(r0, 0.45 * std::min(distance(i, d), distance(j, d)));
      warps.push_back({(points[i].x + points[j].x) / 2, (points[i].y + points[j].y) / 2, r0, 0, true});
    }
  }
  for (size_t i = 0; i < points.size(); ++i) {
    const SingularPoint& p = points[i];
    if (paired[i] || p.x < 0 || p.y < 0 || p.x > width - 1 || p.y > height - 1) continue;
    double nearest = 8 * style.period;
    for (size_t j = 0; j < points.size(); ++j)
      if (j != i) nearest = std::min(nearest, 0.45 * distance(i, j));
    warps.push_back({p.x, p.y, nearest, ((p.core ? 2.0 : 2.0 / 3.0) - 1) / 2, false});
  }
  auto phase = [&](double x, double y) {
    for (const Warp& v : warps) {
      const double dx = x - v.x, dy = y - v.y, r2 = dx * dx + dy * dy;
      if (r2 <= 0) continue;
      double f;
      if (v.centre) {
        const double r = std::sqrt(r2);
        if (r >= v.r0) continue;
        f = std::exp(r / v.r0 - 1) * v.r0 / r;
      } else {
        f = std::pow(r2 / (r2 + v.r0 * v.r0), v.exponent);
      }
      x = v.x + dx * f;
      y = v.y + dy * f;
    }
    // w at the nearest grid point, carried to (x, y) by the local slope.
    const int ix = std::clamp(static_cast<int>(std::lround(x)), 0, width - 1);
    const int iy = std::clamp(static_cast<int>(std::lround(y)), 0, height - 1);
    const Complex step(x - ix, -(y - iy));
    const Complex at = w[static_cast<size_t>(iy) * width + ix] + h((x + ix) / 2, (y + iy) / 2) * step;
    return k * at.imag();
  };
  // The phase is mirrored across each point's cut; where the mirror phase
  // is a multiple of pi the ridges run across it unbroken. That is made so
  // for the first point inside the image.
  PrintStyle shifted = style;
  if (!warps.empty() && !warps.front().centre) {
    // w at the point: from the grid point beside it on the middle column's
    // side, along a straight path that meets no cut, in fine steps (the
    // integrand grows as the inverse root of the distance).
    const Warp& v = warps.front();
    const int ix = static_cast<int>(v.x < xs ? std::ceil(v.x) : std::floor(v.x));
    const int iy = std::clamp(static_cast<int>(std::lround(v.y)), 0, height - 1);
    const Complex from(ix, -iy), to(v.x, -v.y);
    Complex at = w[static_cast<size_t>(iy) * width + std::clamp(ix, 0, width - 1)];
    constexpr int kSteps = 2000;
    for (int i = 0; i < kSteps; ++i) {
      const Complex mid = from + (to - from) * ((i + 0.5) / kSteps);
      at += h(mid.real(), -mid.imag()) * ((to - from) / static_cast<double>(kSteps));
    }
    shifted.phase = -k * at.imag();
  }
  SyntheticPrint print = render_phase(width, height, phase, shifted, inside);
  print.singularPoints = points;
  return print;
}

SyntheticPrint make_pattern_print(PatternKind kind, int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  // The print: an ellipse about the image centre, sometimes shifted past a
  // border.
  const double cx = width / 2.0 + uniform(-0.08, 0.08) * width;
  const double cy = height / 2.0 + uniform(-0.08, 0.08) * height;
  const double ax = width * uniform(0.36, 0.52), ay = height * uniform(0.40, 0.55);
  // The class layout, in pixels about the print centre (y down), before the
  // rotation; the core sits a little above the centre.
  const double scale = std::min(width, height) / 480.0 * uniform(0.85, 1.15);
  const double coreY = -uniform(0.0, 60.0) * scale;
  const double coreX = uniform(-30.0, 30.0) * scale;
  std::vector<SingularPoint> layout;
  switch (kind) {
    case PatternKind::kArch: {
      const double below = ay + uniform(-10.0, 50.0) * scale;
      layout = {{coreX, below, true},
                {coreX + uniform(-20.0, 20.0) * scale, below + uniform(120.0, 250.0) * scale, false}};
      break;
    }
    case PatternKind::kTentedArch:
      layout = {{coreX, coreY, true},
                {coreX + uniform(-12.0, 12.0) * scale, coreY + uniform(35.0, 80.0) * scale, false}};
      break;
    case PatternKind::kLeftLoop:
    case PatternKind::kRightLoop: {
      const double side = kind == PatternKind::kLeftLoop ? 1.0 : -1.0;
      layout = {{coreX, coreY, true},
                {coreX + side * uniform(70.0, 150.0) * scale, coreY + uniform(70.0, 150.0) * scale, false}};
      break;
    }
    case PatternKind::kWhorl: {
      const double gap = uniform(20.0, 35.0) * scale, lean = uniform(-15.0, 15.0) * scale;
      const double dy = uniform(70.0, 140.0) * scale;
      layout = {{coreX + lean, coreY - gap, true},
                {coreX - lean, coreY + gap, true},
                {coreX - uniform(80.0, 150.0) * scale, coreY + dy + uniform(-20.0, 20.0) * scale, false},
                {coreX + uniform(80.0, 150.0) * scale, coreY + dy + uniform(-20.0, 20.0) * scale, false}};
      break;
    }
  }
  const double rotation = uniform(-20.0, 20.0);
  const double a = rotation * kPi / 180.0;
  std::vector<SingularPoint> points;
  for (const SingularPoint& p : layout) {
    // Counter-clockwise on the screen, y down.
    points.push_back({cx + std::cos(a) * p.x + std::sin(a) * p.y, cy - std::sin(a) * p.x + std::cos(a) * p.y,
                      p.core});
  }
  PrintStyle style;
  style.period = uniform(8.0, 12.0);
  style.amplitude = uniform(40.0, 90.0);
  style.mean = uniform(100.0, 150.0);
  style.phase = uniform(0.0, 2 * kPi);
  style.noise = uniform(2.0, 40.0);
  style.seed = static_cast<uint32_t>(rng());
  auto inside = [&](double x, double y) {
    const double u = (x - cx) / ax, v = (y - cy) / ay;
    return u * u + v * v <= 1.0;
  };
  SyntheticPrint print = render_singular_points(width, height, points, rotation, style, inside);
  // Uneven pressure: the ridges' swing follows a smooth random field, down to
  // a fifth in places, and a few blots wash ridges out.
  struct Blob {
    double x, y, r, depth;
  };
  std::vector<Blob> blobs;
  const int blobCount = static_cast<int>(uniform(0.0, 6.0));
  for (int i = 0; i < blobCount; ++i)
    blobs.push_back({uniform(0.0, width), uniform(0.0, height), uniform(20.0, 90.0), uniform(0.3, 0.8)});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double gain = 1;
      for (const Blob& b : blobs) {
        const double d2 = ((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y)) / (b.r * b.r);
        gain *= 1 - b.depth * std::exp(-d2);
      }
      uint8_t& v = print.pixels[static_cast<size_t>(y) * width + x];
      v = to_grey(style.mean + gain * (v - style.mean));
    }
  }
  // A light background around the print, as sensors give.
  const double background = uniform(200.0, 250.0);
  std::normal_distribution<double> noise(0.0, 3.0);
  for (size_t i = 0; i < print.pixels.size(); ++i) {
    if (!print.foreground[i]) print.pixels[i] = to_grey(background + noise(rng));
  }
  return print;
}

}  // namespace dactyra::test

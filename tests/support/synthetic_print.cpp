#include "synthetic_print.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <complex>
#include <random>
#include <tuple>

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


// In place: each value becomes the mean of the (2r + 1) x (2r + 1) window
// about it, clipped at the image's edges.
void box_blur(std::vector<float>& v, int width, int height, int r) {
  std::vector<float> line(static_cast<size_t>(std::max(width, height)));
  auto pass = [&](size_t start, size_t step, int count) {
    double sum = 0;
    int inWindow = 0;
    for (int i = 0; i < std::min(r, count); ++i, ++inWindow) sum += v[start + i * step];
    for (int i = 0; i < count; ++i) {
      if (i + r < count) sum += v[start + (i + r) * step], ++inWindow;
      if (i - r - 1 >= 0) sum -= v[start + (i - r - 1) * step], --inWindow;
      line[static_cast<size_t>(i)] = static_cast<float>(sum / inWindow);
    }
    for (int i = 0; i < count; ++i) v[start + i * step] = line[static_cast<size_t>(i)];
  };
  for (int y = 0; y < height; ++y) pass(static_cast<size_t>(y) * width, 1, width);
  for (int x = 0; x < width; ++x) pass(static_cast<size_t>(x), static_cast<size_t>(width), height);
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

// The zero-pole flow of a set of singular points and the phase whose level
// lines run along it: the phase is k Im w with w' = h = e^{-i base}
// prod sqrt(z - delta) / prod sqrt(z - core), z = x - i y, so Im w is
// constant along the flow (the flow angle, counter-clockwise on the screen,
// is base plus half the angle under which each core is seen, less half that
// of each delta).
class SingularFlow {
 public:
  SingularFlow(int width, int height, const std::vector<SingularPoint>& points, double baseDegrees,
               double period)
      : width_(width),
        height_(height),
        points_(points),
        xs_(std::floor(width / 2.0) + 0.5),
        turn_(std::polar(1.0, -baseDegrees * kPi / 180.0)),
        k_(2 * kPi / period) {
    integrate();
    place_warps(period);
    // The phase is mirrored across each point's cut; where the mirror phase
    // is a multiple of pi the ridges run across it unbroken. That is made so
    // for the first point inside the image.
    if (!warps_.empty() && !warps_.front().centre) {
      // w at the point: from the grid point beside it on the middle column's
      // side, along a straight path that meets no cut, in fine steps (the
      // integrand grows as the inverse root of the distance).
      const Warp& v = warps_.front();
      const int ix = static_cast<int>(v.x < xs_ ? std::ceil(v.x) : std::floor(v.x));
      const int iy = std::clamp(static_cast<int>(std::lround(v.y)), 0, height_ - 1);
      const Complex from(ix, -iy), to(v.x, -v.y);
      Complex at = w_[static_cast<size_t>(iy) * width_ + std::clamp(ix, 0, width_ - 1)];
      constexpr int kSteps = 2000;
      for (int i = 0; i < kSteps; ++i) {
        const Complex mid = from + (to - from) * ((i + 0.5) / kSteps);
        at += h(mid.real(), -mid.imag()) * ((to - from) / static_cast<double>(kSteps));
      }
      offset_ = -k_ * at.imag();
    }
  }

  // The phase at (x, y) without the offset, radians.
  double phase(double x, double y) const {
    for (const Warp& v : warps_) {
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
    const int ix = std::clamp(static_cast<int>(std::lround(x)), 0, width_ - 1);
    const int iy = std::clamp(static_cast<int>(std::lround(y)), 0, height_ - 1);
    const Complex step(x - ix, -(y - iy));
    const Complex at = w_[static_cast<size_t>(iy) * width_ + ix] + h((x + ix) / 2, (y + iy) / 2) * step;
    return k_ * at.imag();
  }

  // The phase offset that makes the first point's cut unbroken.
  double offset() const { return offset_; }

 private:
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

  Complex h(double x, double y) const {
    const Complex z(x, -y);
    Complex v = turn_;
    for (const SingularPoint& p : points_) {
      Complex u = z - Complex(p.x, -p.y);
      if (std::abs(u) < 1e-9) u = 1e-9;
      const Complex r = branch_sqrt(u, p.x < xs_);
      v = p.core ? v / r : v * r;
    }
    return v;
  }

  // w on the pixel grid: down the middle column, then out along each row.
  void integrate() {
    const int spine = static_cast<int>(xs_);
    w_.assign(static_cast<size_t>(width_) * height_, Complex(0, 0));
    Complex down(0, 0);
    for (int y = 0; y < height_; ++y) {
      if (y > 0) down += h(spine, y - 0.5) * Complex(0, -1);
      Complex* row = &w_[static_cast<size_t>(y) * width_];
      row[spine] = down;
      for (int x = spine + 1; x < width_; ++x) row[x] = row[x - 1] + h(x - 0.5, y);
      for (int x = spine - 1; x >= 0; --x) row[x] = row[x + 1] - h(x + 0.5, y);
    }
  }

  void place_warps(double period) {
    auto distance = [&](size_t i, size_t j) {
      return std::hypot(points_[j].x - points_[i].x, points_[j].y - points_[i].y);
    };
    const double pairGap = 8 * period;
    std::vector<bool> paired(points_.size(), false);
    for (size_t i = 0; i < points_.size(); ++i) {
      for (size_t j = i + 1; j < points_.size() && !paired[i]; ++j) {
        if (!points_[i].core || !points_[j].core || paired[j] || distance(i, j) > pairGap) continue;
        paired[i] = paired[j] = true;
        double r0 = 2.0 * distance(i, j);
        for (size_t d = 0; d < points_.size(); ++d)
          if (!points_[d].core) r0 = std::min(r0, 0.45 * std::min(distance(i, d), distance(j, d)));
        warps_.push_back({(points_[i].x + points_[j].x) / 2, (points_[i].y + points_[j].y) / 2, r0, 0, true});
      }
    }
    for (size_t i = 0; i < points_.size(); ++i) {
      const SingularPoint& p = points_[i];
      if (paired[i] || p.x < 0 || p.y < 0 || p.x > width_ - 1 || p.y > height_ - 1) continue;
      double nearest = 8 * period;
      for (size_t j = 0; j < points_.size(); ++j)
        if (j != i) nearest = std::min(nearest, 0.45 * distance(i, j));
      warps_.push_back({p.x, p.y, nearest, ((p.core ? 2.0 : 2.0 / 3.0) - 1) / 2, false});
    }
  }

  int width_, height_;
  std::vector<SingularPoint> points_;
  double xs_;
  Complex turn_;
  double k_;
  std::vector<Complex> w_;
  std::vector<Warp> warps_;
  double offset_ = 0;
};

}  // namespace

SyntheticPrint render_singular_points(int width, int height, const std::vector<SingularPoint>& points,
                                      double baseDegrees, const PrintStyle& style,
                                      const std::function<bool(double, double)>& inside) {
  const SingularFlow flow(width, height, points, baseDegrees, style.period);
  PrintStyle shifted = style;
  shifted.phase += flow.offset();
  SyntheticPrint print =
      render_phase(width, height, [&](double x, double y) { return flow.phase(x, y); }, shifted, inside);
  print.singularPoints = points;
  return print;
}

namespace {

// A smooth random field in [-1, 1] with features `wavelength` pixels across:
// a few plane waves of random direction and phase, evaluated on a coarse grid
// and interpolated.
class SmoothField {
 public:
  SmoothField(int width, int height, double wavelength, std::mt19937& rng)
      : cols_(width / kStep + 2), rows_(height / kStep + 2), grid_(static_cast<size_t>(cols_) * rows_) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Wave {
      double kx, ky, phase;
    };
    Wave waves[kWaves];
    for (Wave& v : waves) {
      const double a = unit(rng) * 2 * kPi, k = 2 * kPi / (wavelength * (0.7 + 0.6 * unit(rng)));
      v = {k * std::cos(a), k * std::sin(a), unit(rng) * 2 * kPi};
    }
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c) {
        double s = 0;
        for (const Wave& v : waves) s += std::cos(v.kx * c * kStep + v.ky * r * kStep + v.phase);
        grid_[static_cast<size_t>(r) * cols_ + c] = static_cast<float>(s / std::sqrt(kWaves / 2.0));
      }
  }
  // Clamped to [-1, 1]; most values lie within +-0.8.
  double at(int x, int y) const {
    const int c = x / kStep, r = y / kStep;
    const double fx = (x - c * kStep) / static_cast<double>(kStep), fy = (y - r * kStep) / static_cast<double>(kStep);
    auto g = [&](int cc, int rr) { return grid_[static_cast<size_t>(rr) * cols_ + cc]; };
    const double v = (1 - fy) * ((1 - fx) * g(c, r) + fx * g(c + 1, r)) + fy * ((1 - fx) * g(c, r + 1) + fx * g(c + 1, r + 1));
    return std::clamp(v / 2, -1.0, 1.0);
  }

 private:
  static constexpr int kStep = 8;
  static constexpr int kWaves = 4;
  int cols_, rows_;
  std::vector<float> grid_;
};

// Ridges of a wanted period along a wanted flow, grown from a start pattern
// by passes of an oriented Gabor filter, each followed by saturation, as
// generators of realistic prints grow them: where the start pattern's ridges
// lie too far apart or too close, or break along a cut, the passes pull them
// to the wanted spacing and put in the endings and bifurcations the flow
// needs. `normal` holds the angle across the ridges (radians, image axes, y
// down) and `period` the wanted spacing at each pixel; u is in [-1, 1],
// ridges positive.
class RidgeGrower {
 public:
  RidgeGrower(int width, int height, const std::vector<float>& normal, const std::vector<float>& period)
      : width_(width), height_(height), stride_(width + 2 * kRadius), bin_(normal.size()),
        padded_(static_cast<size_t>(stride_) * (height + 2 * kRadius), 0.0f) {
    for (size_t i = 0; i < bin_.size(); ++i) bin_[i] = kernel_index(normal[i], period[i]);
  }

  // One pass of the filter alone.
  void filter(std::vector<float>& u) { pass(u, 1.0f, false); }

  // Passes of the filter, each followed by saturation at +-1.
  void grow(std::vector<float>& u, int passes) {
    for (int i = 0; i < passes; ++i) pass(u, kGain, true);
  }

 private:
  void pass(std::vector<float>& u, float gain, bool saturate) {
    for (int y = 0; y < height_; ++y)
      std::copy(&u[static_cast<size_t>(y) * width_], &u[static_cast<size_t>(y + 1) * width_],
                &padded_[static_cast<size_t>(y + kRadius) * stride_ + kRadius]);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const size_t i = static_cast<size_t>(y) * width_ + x;
        const Kernel& k = kernel(bin_[i]);
        const float* centre = &padded_[static_cast<size_t>(y + kRadius) * stride_ + x + kRadius];
        float s = 0;
        for (size_t t = 0; t < k.offsets.size(); ++t) s += k.weights[t] * centre[k.offsets[t]];
        u[i] = saturate ? std::clamp(gain * s, -1.0f, 1.0f) : gain * s;
      }
    }
  }

 private:
  static constexpr int kRadius = 8;
  static constexpr int kAngles = 32;
  static constexpr double kMinPeriod = 3.0, kPeriodStep = 0.125;
  static constexpr int kPeriods = 36;  // 3 .. 7.375 pixels
  static constexpr float kGain = 2.0f;

  struct Kernel {
    bool made = false;
    std::vector<int> offsets;
    std::vector<float> weights;
  };

  static uint16_t kernel_index(double normal, double period) {
    double a = std::fmod(normal, kPi);
    if (a < 0) a += kPi;
    const int ai = static_cast<int>(std::lround(a / kPi * kAngles)) % kAngles;
    const int pi = std::clamp(static_cast<int>(std::lround((period - kMinPeriod) / kPeriodStep)), 0, kPeriods - 1);
    return static_cast<uint16_t>(pi * kAngles + ai);
  }

  // The Gabor kernel across angle a: a cosine of the period along the
  // normal under a Gaussian envelope of 0.4 periods either way, without its
  // mean, scaled to pass a matching cosine unchanged.
  const Kernel& kernel(uint16_t index) {
    Kernel& k = kernels_[index];
    if (k.made) return k;
    k.made = true;
    const double a = (index % kAngles) * kPi / kAngles;
    const double period = kMinPeriod + (index / kAngles) * kPeriodStep;
    const double sigma = 0.4 * period, nx = std::cos(a), ny = std::sin(a);
    std::vector<double> envelope, wave, across;
    const int reach = std::min(kRadius, static_cast<int>(std::ceil(2.5 * sigma)));
    for (int dy = -reach; dy <= reach; ++dy) {
      for (int dx = -reach; dx <= reach; ++dx) {
        const double s = dx * nx + dy * ny, t = -dx * ny + dy * nx;
        const double e = std::exp(-(s * s + t * t) / (2 * sigma * sigma));
        if (e < 0.04) continue;
        k.offsets.push_back(dy * stride_ + dx);
        envelope.push_back(e);
        across.push_back(s);
        wave.push_back(std::cos(2 * kPi * s / period));
      }
    }
    double sumW = 0, sumE = 0;
    for (size_t i = 0; i < wave.size(); ++i) {
      sumW += envelope[i] * wave[i];
      sumE += envelope[i];
    }
    double gain = 0;
    for (size_t i = 0; i < wave.size(); ++i) {
      wave[i] = envelope[i] * (wave[i] - sumW / sumE);
      gain += wave[i] * std::cos(2 * kPi * across[i] / period);
    }
    for (double w : wave) k.weights.push_back(static_cast<float>(w / gain));
    return k;
  }

  int width_, height_, stride_;
  std::vector<uint16_t> bin_;
  std::vector<float> padded_;
  std::vector<Kernel> kernels_ = std::vector<Kernel>(kAngles * kPeriods);
};

// A print's ridges: u in [-1, 1] at every pixel, ridges positive, and the
// angle across them (radians, image axes).
struct RidgePattern {
  std::vector<float> u;
  std::vector<float> normal;
};

// Bilinear samples of a half-resolution grid at every full-resolution pixel.
std::vector<float> doubled(const std::vector<float>& half, int halfWidth, int halfHeight, int width, int height) {
  std::vector<float> out(static_cast<size_t>(width) * height);
  auto at = [&](int x, int y) {
    return half[static_cast<size_t>(std::min(y, halfHeight - 1)) * halfWidth + std::min(x, halfWidth - 1)];
  };
  for (int y = 0; y < height; ++y) {
    const int y0 = y / 2;
    const double ty = (y % 2) / 2.0;
    for (int x = 0; x < width; ++x) {
      const int x0 = x / 2;
      const double tx = (x % 2) / 2.0;
      out[static_cast<size_t>(y) * width + x] =
          static_cast<float>((1 - ty) * ((1 - tx) * at(x0, y0) + tx * at(x0 + 1, y0)) +
                             ty * ((1 - tx) * at(x0, y0 + 1) + tx * at(x0 + 1, y0 + 1)));
    }
  }
  return out;
}

// Where a finger lies on the image: the pattern's origin (its core, or the
// top of an arch's hump), the finger's turn, and its print, an ellipse about
// a point a little below the origin. Pixels, y down.
struct Finger {
  double originX = 0, originY = 0;
  double rotation = 0;  // degrees, counter-clockwise on the screen
  double printX = 0, printY = 0, ax = 1, ay = 1;
  double cap = 0;  // 0..1: how closely the ridges above the pattern follow the fingertip

  // A pixel's place in the finger's own frame about (x0, y0), unturned.
  std::pair<double, double> local(double x, double y, double x0, double y0) const {
    const double a = rotation * kPi / 180.0, dx = x - x0, dy = y - y0;
    return {std::cos(a) * dx - std::sin(a) * dy, std::sin(a) * dx + std::cos(a) * dy};
  }
  // The image point of a place in the finger's frame about the origin.
  std::pair<double, double> place(double x, double y) const {
    const double a = rotation * kPi / 180.0;
    return {originX + std::cos(a) * x + std::sin(a) * y, originY - std::sin(a) * x + std::cos(a) * y};
  }
  // Above the pattern real ridges arch over it, running parallel to the
  // fingertip's outline: the doubled-angle direction across such a ridge at
  // (x, y), and how much it counts there (nothing up to 20 px above the
  // origin, rising to `cap` at 160 px above it).
  double cap_weight(double x, double y) const {
    const double above = -local(x, y, originX, originY).second;
    return cap * std::clamp((above - 20) / 140, 0.0, 1.0);
  }
  std::pair<double, double> cap_normal(double x, double y) const {
    const auto [u, v] = local(x, y, printX, printY);
    const double nu = u / (ax * ax), nv = v / (ay * ay), a = rotation * kPi / 180.0;
    const double nx = std::cos(a) * nu + std::sin(a) * nv, ny = -std::sin(a) * nu + std::cos(a) * nv;
    const double n2 = nx * nx + ny * ny;
    if (n2 <= 0) return {0, 0};
    return {(nx * nx - ny * ny) / n2, 2 * nx * ny / n2};
  }
};

// Passes that turn the start pattern into clean ridges.
constexpr int kGrowPasses = 6;

// The ridges along the zero-pole flow of the points: the flow's phase where
// its ridge spacing is near the wanted period, band-passed noise where it is
// not (the phase's ridges crowd about a whorl's centre and spread between
// deltas), grown together by the ridge grower. They are grown at half
// resolution, a sixteenth of the work; the flow and phase are the same at
// any scale, as there are as many cores as deltas.
RidgePattern grow_pattern(int width, int height, const std::vector<SingularPoint>& points, const Finger& finger,
                          double period, std::mt19937& rng) {
  const double rotation = finger.rotation;
  const int w = (width + 1) / 2, h = (height + 1) / 2;
  std::vector<SingularPoint> halved = points;
  for (SingularPoint& p : halved) p.x /= 2, p.y /= 2;
  const SingularFlow flow(w, h, halved, rotation, period / 2);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double shift = flow.offset() + unit(rng) * 2 * kPi;
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<double> phase(n);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) phase[static_cast<size_t>(y) * w + x] = flow.phase(x, y) + shift;

  // The direction across the ridges, as doubled-angle vectors of the phase's
  // gradient (taken over a small step: the phase's own ridges may be finer
  // than the grid) smoothed over a few pixels so that cuts do not show, and
  // the phase's own ridge spacing.
  std::vector<float> vx(n, 0.0f), vy(n, 0.0f), spacing(n, 0.0f);
  constexpr double kStep = 0.05;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const double gx = std::remainder(flow.phase(x + kStep, y) - flow.phase(x - kStep, y), 2 * kPi) / (2 * kStep);
      const double gy = std::remainder(flow.phase(x, y + kStep) - flow.phase(x, y - kStep), 2 * kPi) / (2 * kStep);
      const double g2 = gx * gx + gy * gy;
      if (g2 <= 0) continue;
      vx[i] = static_cast<float>((gx * gx - gy * gy) / g2);
      vy[i] = static_cast<float>(2 * gx * gy / g2);
      spacing[i] = static_cast<float>(2 * kPi / std::sqrt(g2));
    }
  for (int pass = 0; pass < 2; ++pass) {
    box_blur(vx, w, h, 2);
    box_blur(vy, w, h, 2);
  }
  // Above the pattern, the flow turns towards the fingertip's arcs; the
  // phase is trusted only where it still runs within about 15 degrees of
  // the result.
  std::vector<float> agreement(n, 1.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double weight = finger.cap_weight(2 * x, 2 * y);
      if (weight <= 0) continue;
      const size_t i = static_cast<size_t>(y) * w + x;
      const auto [cx, cy] = finger.cap_normal(2 * x, 2 * y);
      const double ox = vx[i], oy = vy[i];
      vx[i] = static_cast<float>((1 - weight) * ox + weight * cx);
      vy[i] = static_cast<float>((1 - weight) * oy + weight * cy);
      const double lengths = std::hypot(ox, oy) * std::hypot(vx[i], vy[i]);
      const double cos2 = lengths > 0 ? (ox * vx[i] + oy * vy[i]) / lengths : 0;
      agreement[i] = static_cast<float>(std::clamp((cos2 - 0.75) / 0.2, 0.0, 1.0));
    }
  const SmoothField swing(w, h, 150, rng);
  const double periodSwing = 0.12 * unit(rng);
  std::vector<float> normal(n), wanted(n);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      normal[i] = static_cast<float>(std::atan2(vy[i], vx[i]) / 2);
      wanted[i] = static_cast<float>(period / 2 * (1 + periodSwing * swing.at(x, y)));
    }
  RidgeGrower grower(w, h, normal, wanted);
  std::vector<float> seed(n);
  for (float& v : seed) v = static_cast<float>(unit(rng) * 2 - 1);
  grower.filter(seed);
  double power = 0;
  for (float v : seed) power += v * v;
  const double rms = std::sqrt(power / static_cast<double>(n)) + 1e-9;
  std::vector<float> u(n);
  for (size_t i = 0; i < n; ++i) {
    const double off = spacing[i] > 0 ? std::log(spacing[i] / wanted[i]) / 0.2 : 10;
    const double trust = agreement[i] * std::exp(-off * off / 2);
    u[i] = static_cast<float>(trust * std::cos(phase[i]) + (1 - trust) * 0.5 * seed[i] / rms);
  }
  grower.grow(u, kGrowPasses);

  RidgePattern out;
  out.u = doubled(u, w, h, width, height);
  const std::vector<float> fx = doubled(vx, w, h, width, height), fy = doubled(vy, w, h, width, height);
  out.normal.resize(out.u.size());
  for (size_t i = 0; i < out.u.size(); ++i) out.normal[i] = static_cast<float>(std::atan2(fy[i], fx[i]) / 2);
  return out;
}

}  // namespace

SyntheticPrint make_pattern_print(PatternKind kind, int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  // The class layout in pixels at 500 dpi about the core (an arch: the top
  // of its hump), y down, before the finger's rotation. Sizes do not follow
  // the image: a finger is as large on a small sensor as on a large one.
  std::vector<SingularPoint> layout;
  switch (kind) {
    case PatternKind::kArch: {
      // A core-delta pair below the print bends the ridges above it into a
      // hump, the more the nearer it is.
      const double depth = uniform(110.0, 320.0), x = uniform(-25.0, 25.0);
      layout = {{x, depth, true}, {x + uniform(-30.0, 30.0), depth + uniform(90.0, 230.0), false}};
      break;
    }
    case PatternKind::kTentedArch:
      layout = {{0, 0, true}, {uniform(-15.0, 15.0), uniform(35.0, 95.0), false}};
      break;
    case PatternKind::kLeftLoop:
    case PatternKind::kRightLoop: {
      const double side = kind == PatternKind::kLeftLoop ? 1.0 : -1.0;
      const double d = uniform(90.0, 200.0), a = uniform(20.0, 70.0) * kPi / 180.0;
      layout = {{0, 0, true}, {side * d * std::cos(a), d * std::sin(a), false}};
      break;
    }
    case PatternKind::kWhorl: {
      const double half = uniform(8.0, 40.0), tilt = uniform(-35.0, 35.0) * kPi / 180.0;
      const double ux = half * std::sin(tilt), uy = half * std::cos(tilt);
      layout = {{ux, -uy, true},
                {-ux, uy, true},
                {-uniform(100.0, 190.0), uniform(40.0, 160.0), false},
                {uniform(100.0, 190.0), uniform(40.0, 160.0), false}};
      break;
    }
  }
  // The finger: its core somewhere about the image's middle, turned by up to
  // 25 degrees; the print an ellipse about a point a little below the core,
  // often larger than the image (a partial print).
  Finger finger;
  finger.originX = width / 2.0 + uniform(-0.2, 0.2) * width;
  finger.originY = height / 2.0 + uniform(-0.2, 0.3) * height;
  finger.rotation = uniform(-25.0, 25.0);
  std::vector<SingularPoint> points;
  for (const SingularPoint& p : layout) {
    const auto [x, y] = finger.place(p.x, p.y);
    points.push_back({x, y, p.core});
  }
  finger.ax = uniform(110.0, 190.0);
  finger.ay = finger.ax * uniform(1.15, 1.5);
  std::tie(finger.printX, finger.printY) = finger.place(uniform(-0.2, 0.2) * finger.ax, uniform(-0.3, 0.3) * finger.ay);
  finger.cap = uniform(0.0, 0.9);
  const double ax = finger.ax, ay = finger.ay;
  const double turn = finger.rotation * kPi / 180.0;
  double outline[4][2];  // amplitude and phase of the outline's harmonics 2..5
  for (auto& o : outline) o[0] = uniform(-0.05, 0.05), o[1] = uniform(0.0, 2 * kPi);
  const double cut = uniform(0.0, 1.0) < 0.35 ? uniform(0.45, 0.9) : 2.0;  // flat lower edge
  const double fade = uniform(4.0, 16.0);

  const double period = uniform(8.0, 12.0);
  const RidgePattern pattern = grow_pattern(width, height, points, finger, period, rng);
  const std::vector<float>& u = pattern.u;
  const size_t n = static_cast<size_t>(width) * height;

  // The print's grey: ridges dark on light valleys, pressed unevenly (the
  // swing follows a smooth field down to a third), dry in places (ridges
  // broken into dots), wet in others (valleys filled), crossed by a few
  // creases, with a sensor's background, blur and noise.
  const double background = uniform(0.0, 1.0) < 0.45 ? uniform(235.0, 255.0) : uniform(110.0, 240.0);
  const double backgroundNoise = background > 235 ? uniform(0.3, 2.0) : uniform(1.0, 12.0);
  const double valley = uniform(140.0, 250.0), ridge = uniform(0.0, std::min(110.0, valley - 60));
  const SmoothField pressure(width, height, 250, rng), dry(width, height, 200, rng), wet(width, height, 200, rng),
      shade(width, height, 300, rng);
  const double pressureDrop = uniform(0.0, 0.7), dryness = uniform(0.0, 1.0) < 0.5 ? 0.0 : uniform(0.1, 0.75),
               wetness = 0.6 * std::pow(uniform(0.0, 1.0), 2), shadeSwing = uniform(0.0, 15.0);
  // Grains of about 3 pixels, spread evenly over 0..1 (the mean of nine
  // uniform values has a standard deviation of 0.0962).
  std::vector<float> grain(n);
  for (float& g : grain) g = static_cast<float>(uniform(0.0, 1.0));
  box_blur(grain, width, height, 1);
  for (float& g : grain) g = static_cast<float>(0.5 * std::erfc(-(g - 0.5) / (0.0962 * std::sqrt(2.0))));
  struct Crease {
    double x, y, dx, dy, half, width;
  };
  std::vector<Crease> creases;
  // Skin creases: white lines, mostly across the finger.
  const int creaseCount = uniform(0.0, 1.0) < 0.45 ? 0 : 1 + static_cast<int>(uniform(0.0, 4.0));
  for (int i = 0; i < creaseCount; ++i) {
    const double t = (uniform(0.0, 1.0) < 0.7 ? uniform(-40.0, 40.0) : uniform(0.0, 180.0)) * kPi / 180.0 + turn;
    const auto [x, y] = finger.place(uniform(-0.6, 0.6) * ax, uniform(-0.5, 0.9) * ay);
    creases.push_back({x, y, std::cos(t), -std::sin(t), uniform(40.0, 200.0), uniform(1.5, 6.0)});
  }
  std::normal_distribution<double> noise(0.0, 1.0);
  const double sensorNoise = uniform(1.0, 14.0);

  SyntheticPrint print = empty_print(width, height);
  std::vector<float> grey(n);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      // Where the pixel lies on the print: inside the outline, how far in.
      const auto [lx, ly] = finger.local(x, y, finger.printX, finger.printY);
      const double rx = lx / ax, ry = ly / ay;
      const double theta = std::atan2(ry, rx);
      double edge = 1;
      for (int m = 0; m < 4; ++m) edge += outline[m][0] * std::cos((m + 2) * theta + outline[m][1]);
      const double depth = std::min((edge - std::hypot(rx, ry)) * std::min(ax, ay), (cut - ry) * ay);
      const double presence = std::clamp(depth / fade, 0.0, 1.0);
      double strength = (u[i] + 1) / 2;  // 1 on ridge centres
      if (u[i] > 0 && grain[i] < dryness * (dry.at(x, y) + 1) / 2) strength *= 0.2;
      strength = std::max(strength, wetness * (wet.at(x, y) + 1) / 2);
      strength *= 1 - pressureDrop * (pressure.at(x, y) + 1) / 2;
      for (const Crease& c : creases) {
        const double along = (x - c.x) * c.dx + (y - c.y) * c.dy, across = -(x - c.x) * c.dy + (y - c.y) * c.dx;
        if (std::fabs(along) < c.half && std::fabs(across) < c.width / 2) strength = 0;
      }
      const double back = background + shadeSwing * shade.at(x, y);
      const double print_grey = valley + (ridge - valley) * strength;
      grey[i] = static_cast<float>(back + presence * (print_grey - back));
      if (presence > 0.5) {
        print.foreground[i] = 1;
        print.ridge[i] = u[i] > 0 ? 1 : 0;
      }
    }
  }
  const int blurPasses = static_cast<int>(uniform(0.0, 3.0));
  for (int pass = 0; pass < blurPasses; ++pass) box_blur(grey, width, height, 1);
  for (size_t i = 0; i < n; ++i) {
    const double sigma = print.foreground[i] ? sensorNoise : backgroundNoise;
    print.pixels[i] = to_grey(grey[i] + sigma * noise(rng));
  }
  for (int by = 0; by < print.mapHeight; ++by)
    for (int bx = 0; bx < print.mapWidth; ++bx) {
      const int cx = std::min(8 * bx + 4, width - 1), cy = std::min(8 * by + 4, height - 1);
      const size_t i = static_cast<size_t>(cy) * width + cx;
      if (!print.foreground[i]) continue;
      const double nrm = pattern.normal[i];
      double deg = std::atan2(-std::sin(nrm), -std::cos(nrm)) * 180.0 / kPi;
      deg = std::fmod(deg + 360.0, 180.0);
      print.blockDirection[static_cast<size_t>(by) * print.mapWidth + bx] = direction_of_axis(deg, 32);
    }
  print.singularPoints = points;
  return print;
}

}  // namespace dactyra::test

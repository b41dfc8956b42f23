#include "display/BiometricDisplay.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "matching/ResultadoComparacao.h"
#include "ovgdi.h"
#include "templates/OvTemplate.h"

namespace {

// The display's own, shorter pi: the direction strokes of stored pictures were
// drawn with it, and they must come out the same.
constexpr double kPi = 3.1415926535;
constexpr int kTemplateResolution = 500;
constexpr int kTemplateFrame = 500;

// Created once, never released: renders on other threads may outlive any
// static destructor.
std::atomic<BiometricDisplay*> theDisplay{nullptr};
std::mutex displayCreation;

// Lengths that scale with the resolution: 4, 13 and 2 pixels at 500 dpi.
int scaled(int pixelsAt500, int resolution) {
  return pixelsAt500 * resolution / kTemplateResolution;
}

int truncated(double v) { return static_cast<int>(v); }

// Bytes of a 24-bit bitmap of this size, its rows padded to 4 bytes.
int64_t bitmap_bytes(int width, int height) {
  return (3 * static_cast<int64_t>(width) + 3) / 4 * 4 * height;
}

}  // namespace

BiometricDisplay* BiometricDisplay::instance() {
  BiometricDisplay* display = theDisplay.load(std::memory_order_acquire);
  if (display) return display;
  std::lock_guard<std::mutex> lock(displayCreation);
  display = theDisplay.load(std::memory_order_relaxed);
  if (!display) {
    display = new (std::nothrow) BiometricDisplay;
    theDisplay.store(display, std::memory_order_release);
  }
  return display;
}

int BiometricDisplay::setColors(COLORREF minutiae, COLORREF matchedMinutiae, COLORREF segments,
                                COLORREF matchedSegments, COLORREF directions,
                                COLORREF matchedDirections) {
  std::lock_guard<std::mutex> lock(colorsMutex_);
  colors_ = DisplayColors{minutiae, matchedMinutiae, segments, matchedSegments, directions,
                          matchedDirections};
  return OV_SUCCESS;
}

DisplayColors BiometricDisplay::colors() const {
  std::lock_guard<std::mutex> lock(colorsMutex_);
  return colors_;
}

bool BiometricDisplay::validPicture(int width, int height, int resolution) {
  return width > 0 && height > 0 && resolution > 0 && resolution <= kMaxResolution &&
         3 * static_cast<int64_t>(width) * height <= kMaxPictureBytes;
}

int BiometricDisplay::render(const LastMatch* match, const unsigned char* templ,
                             const unsigned char* pixels, int width, int height, int resolution,
                             unsigned char* out, size_t templateLength) const {
  if (!validPicture(width, height, resolution)) return OV_NULL_POINTER;
  const DisplayColors colors = this->colors();
  try {
    OvTemplate tpl;
    if (!tpl.deserializa(templ, templateLength)) return OV_TEMPLATE_REJECTED;
    const Canvas canvas{out, width, height, resolution};
    paintGrey(pixels, canvas);
    drawEdges(tpl, canvas, colors);
    drawMinutiae(tpl, canvas, colors);
    return match ? drawMatches(tpl, *match, canvas, colors) : OV_SUCCESS;
  } catch (...) {
    return OV_TEMPLATE_REJECTED;
  }
}

int BiometricDisplay::renderToHandle(const LastMatch* match, const unsigned char* templ,
                                     const unsigned char* pixels, int width, int height,
                                     int resolution, HDC dc, HBITMAP* bitmap) const {
  if (!validPicture(width, height, resolution)) return OV_NULL_POINTER;
  if (bitmap_bytes(width, height) > OVGDI_MAX_BITS_BYTES) return OV_BITMAP_FAILED;
  const size_t bytes = 3 * static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unique_ptr<unsigned char[]> picture(new (std::nothrow) unsigned char[bytes]);
  if (!picture) return OV_OUT_OF_MEMORY;
  const int drawn = render(match, templ, pixels, width, height, resolution, picture.get());
  if (drawn != OV_SUCCESS) return drawn;
  return toBitmapHandle(picture.get(), width, height, dc, bitmap);
}

int BiometricDisplay::toBitmapHandle(const unsigned char* picture, int width, int height, HDC dc,
                                     HBITMAP* bitmap) {
  const OvGdiBitmapInfoHeader header{40, width, height, 1, 24, 0, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  *bitmap = OvGdiCreateDIBSection(dc, &header, nullptr, 0, OVGDI_DIB_RGB_COLORS, &bits);
  if (!*bitmap) return OV_BITMAP_FAILED;
  OvGdiSelectObject(dc, *bitmap);
  OvGdiFlush();
  // Bottom row first, so the picture shows upright.
  const size_t stride = static_cast<size_t>(OvGdiGetStride(*bitmap));
  const size_t row = 3 * static_cast<size_t>(width);
  auto* rows = static_cast<unsigned char*>(bits);
  for (int r = 0; r < height; ++r)
    std::memcpy(rows + r * stride, picture + static_cast<size_t>(height - 1 - r) * row, row);
  return OV_SUCCESS;
}

int BiometricDisplay::mapCoordinate(int v, int side, int resolution) {
  int64_t mapped = static_cast<int64_t>(resolution) * v / kTemplateResolution;
  if (static_cast<int64_t>(side) * kTemplateResolution / resolution > kTemplateFrame)
    mapped += side / 2 - static_cast<int64_t>(resolution) * kTemplateFrame / 1000;
  return static_cast<int>(mapped);
}

void BiometricDisplay::paintGrey(const unsigned char* pixels, const Canvas& canvas) {
  const size_t count = static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height);
  for (size_t i = 0; i < count; ++i)
    std::memset(canvas.buffer + 3 * i, pixels[i], 3);
}

void BiometricDisplay::drawEdges(const OvTemplate& tpl, const Canvas& canvas,
                                 const DisplayColors& colors) {
  if (!DisplayColors::drawn(colors.segmentsColor)) return;
  for (int e = 0; e < tpl.edgeCount(); ++e)
    drawEdge(tpl.edge(e), tpl, canvas, colors.segmentsColor);
}

void BiometricDisplay::drawMinutiae(const OvTemplate& tpl, const Canvas& canvas,
                                    const DisplayColors& colors) {
  if (!DisplayColors::drawn(colors.minutiaeColor) && !DisplayColors::drawn(colors.directionsColor))
    return;
  for (int i = 0; i < tpl.minutiaCount(); ++i)
    drawMinutia(tpl.minutia(i), canvas, colors.minutiaeColor, colors.directionsColor);
}

int BiometricDisplay::drawMatches(const OvTemplate& tpl, const LastMatch& match,
                                  const Canvas& canvas, const DisplayColors& colors) {
  if (match.operation != MatchOperation::kVerification &&
      match.operation != MatchOperation::kIdentification)
    return OV_NO_MATCH_RESULT;
  const MatchedPairs& pairs = match.pairs;
  if (!pairs.block) return OV_SUCCESS;
  // The indices name the probe's minutiae and edges, and the host may pass
  // another template: any index it does not hold is skipped.
  if (DisplayColors::drawn(colors.matchedSegmentsColor)) {
    const int32_t* segments = pairs.block + ResultadoComparacao::kProbeSegments;
    const int count = std::clamp<int32_t>(pairs.segments, 0, ResultadoComparacao::kSegmentPairs);
    for (int k = 0; k < count; ++k)
      if (segments[k] >= 0 && segments[k] < tpl.edgeCount())
        drawEdge(tpl.edge(segments[k]), tpl, canvas, colors.matchedSegmentsColor);
  }
  if (DisplayColors::drawn(colors.matchedMinutiaeColor) ||
      DisplayColors::drawn(colors.matchedDirectionsColor)) {
    const int32_t* minutiae = pairs.block + ResultadoComparacao::kProbeMinutiae;
    const int count = std::clamp<int32_t>(pairs.minutiae, 0, ResultadoComparacao::kMinutiaPairs);
    for (int k = 0; k < count; ++k)
      if (minutiae[k] >= 0 && minutiae[k] < tpl.minutiaCount())
        drawMinutia(tpl.minutia(minutiae[k]), canvas, colors.matchedMinutiaeColor,
                    colors.matchedDirectionsColor);
  }
  return OV_SUCCESS;
}

void BiometricDisplay::drawMinutia(const TemplateMinutia& m, const Canvas& canvas, COLORREF dot,
                                   COLORREF direction) {
  const int x = mapCoordinate(m.x, canvas.width, canvas.resolution);
  const int y = mapCoordinate(m.y, canvas.height, canvas.resolution);
  const int radius = scaled(4, canvas.resolution);
  if (DisplayColors::drawn(dot)) fillDisc(canvas.buffer, canvas.width, canvas.height, x, y, radius, dot);
  if (!DisplayColors::drawn(direction)) return;
  const double angle = m.angle * kPi / 180;
  const int length = scaled(13, canvas.resolution);
  const int xe = x + truncated(std::cos(angle) * length + 0.5);
  const int ye = y - truncated(std::sin(angle) * length + 0.5);
  drawLine(canvas.buffer, canvas.width, canvas.height, x, y, xe, ye, direction);
  fillDisc(canvas.buffer, canvas.width, canvas.height, xe, ye, scaled(2, canvas.resolution),
           direction);
  drawCircle(canvas.buffer, canvas.width, canvas.height, x, y, radius, direction);
}

void BiometricDisplay::drawEdge(const TemplateEdge& e, const OvTemplate& tpl, const Canvas& canvas,
                                COLORREF colour) {
  if (e.a >= tpl.minutiaCount() || e.b >= tpl.minutiaCount()) return;
  const TemplateMinutia& a = tpl.minutia(e.a);
  const TemplateMinutia& b = tpl.minutia(e.b);
  drawLine(canvas.buffer, canvas.width, canvas.height,
           mapCoordinate(a.x, canvas.width, canvas.resolution),
           mapCoordinate(a.y, canvas.height, canvas.resolution),
           mapCoordinate(b.x, canvas.width, canvas.resolution),
           mapCoordinate(b.y, canvas.height, canvas.resolution), colour);
}

void BiometricDisplay::drawPixel(unsigned char* buffer, int x, int y, int width, int height,
                                 COLORREF colour) {
  if (x < 0 || x >= width || y < 0 || y >= height) return;
  unsigned char* p = buffer + 3 * (static_cast<size_t>(y) * width + x);
  p[0] = static_cast<unsigned char>(colour >> 16);
  p[1] = static_cast<unsigned char>(colour >> 8);
  p[2] = static_cast<unsigned char>(colour);
}

void BiometricDisplay::fillDisc(unsigned char* buffer, int width, int height, int cx, int cy,
                                int r, COLORREF colour) {
  const int64_t r2 = static_cast<int64_t>(r) * r;
  const int64_t top = std::max<int64_t>(static_cast<int64_t>(cy) - r, 0);
  const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(cy) + r, height - 1);
  const int64_t left = std::max<int64_t>(static_cast<int64_t>(cx) - r, 0);
  const int64_t right = std::min<int64_t>(static_cast<int64_t>(cx) + r, width - 1);
  for (int64_t y = top; y <= bottom; ++y)
    for (int64_t x = left; x <= right; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2)
        drawPixel(buffer, static_cast<int>(x), static_cast<int>(y), width, height, colour);
}

void BiometricDisplay::drawLine(unsigned char* buffer, int width, int height, int x1, int y1,
                                int x2, int y2, COLORREF colour) {
  const int64_t dx = static_cast<int64_t>(x2) - x1;
  const int64_t dy = static_cast<int64_t>(y2) - y1;
  if (dx == 0 && dy == 0) {
    drawPixel(buffer, x1, y1, width, height, colour);
    return;
  }
  // Steps along the longer axis, clipped to the picture: pixels off it
  // would be skipped anyway.
  if (std::llabs(dy) < std::llabs(dx)) {
    const double slope = static_cast<double>(dy) / static_cast<double>(dx);
    const double intercept = y1 - slope * x1;
    const int64_t from = std::max<int64_t>(std::min(x1, x2), 0);
    const int64_t to = std::min<int64_t>(std::max(x1, x2), width - 1);
    for (int64_t x = from; x <= to; ++x)
      drawPixel(buffer, static_cast<int>(x), truncated(intercept + slope * x + 0.5), width,
                height, colour);
  } else {
    const double slope = static_cast<double>(dx) / static_cast<double>(dy);
    const double intercept = x1 - slope * y1;
    const int64_t from = std::max<int64_t>(std::min(y1, y2), 0);
    const int64_t to = std::min<int64_t>(std::max(y1, y2), height - 1);
    for (int64_t y = from; y <= to; ++y)
      drawPixel(buffer, truncated(intercept + slope * y + 0.5), static_cast<int>(y), width,
                height, colour);
  }
}

void BiometricDisplay::drawCircle(unsigned char* buffer, int width, int height, int cx, int cy,
                                  int r, COLORREF colour) {
  for (int j = 0; j <= r; ++j) {
    const int h = truncated(std::sqrt(static_cast<double>(r) * r - static_cast<double>(j) * j) + 0.5);
    const int xs[4] = {cx + j, cx - j, cx + h, cx - h};
    const int ys[4] = {cy + h, cy - h, cy + j, cy - j};
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b) {
        drawPixel(buffer, xs[a], ys[b], width, height, colour);
        drawPixel(buffer, xs[2 + a], ys[2 + b], width, height, colour);
      }
  }
}

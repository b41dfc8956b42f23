#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "dactyra.h"
#include "display/DisplayColors.h"
#include "matching/MatchedPairs.h"
#include "templates/SerializadorTemplate.h"

class OvTemplate;
struct TemplateEdge;
struct TemplateMinutia;

// What the display draws of a context's last matching call: which call it
// was and the pairs it matched.
struct LastMatch {
  MatchOperation operation = MatchOperation::kNone;
  MatchedPairs pairs;
};

// Draws a template over its fingerprint image: every minutia as a dot with a
// direction stroke and ring, every minutiae edge as a line and, with a
// context's last match, the minutiae and edges its last verification or
// identification paired. The picture is 3 x width x height bytes, blue, green, red per pixel,
// top row first. Template coordinates are pixels of a 500 dpi frame; they are
// scaled to the image's resolution and centred on images wider or taller than
// that frame.
//
// One object serves the whole process. The colours are copied under a leaf
// lock at the start of every render, so a colour change on another thread
// never mixes two colour sets in one picture.
class BiometricDisplay {
 public:
  // Largest resolution drawn: beyond it dots and strokes grow past any image.
  static constexpr int kMaxResolution = 10000;
  // Largest picture, in bytes: the export's sizes are ints.
  static constexpr int64_t kMaxPictureBytes = INT32_MAX;

  // The process-wide display, created with the default colours on first use;
  // null when it cannot be allocated (a later call tries again).
  static BiometricDisplay* instance();

  int setColors(COLORREF minutiae, COLORREF matchedMinutiae, COLORREF segments,
                COLORREF matchedSegments, COLORREF directions, COLORREF matchedDirections);
  DisplayColors colors() const;

  // Draws into `out` (3 x width x height bytes); `match` is null when no
  // context is named. 0; -5 width, height or resolution out of range; -8 the
  // template cannot be read (out untouched) or drawing failed; -107 the
  // context's last matching call was neither a verification nor an
  // identification (out holds the template drawing). `templateLength` bounds
  // the template read when it is known.
  int render(const LastMatch* match, const unsigned char* templ,
             const unsigned char* pixels, int width, int height, int resolution,
             unsigned char* out, size_t templateLength = kLengthFromRecord) const;
  // The same into a new 24-bit bitmap selected into dc: 0, the codes of
  // render (*bitmap untouched), -7 out of memory, -6 the bitmap cannot be
  // created (*bitmap null).
  int renderToHandle(const LastMatch* match, const unsigned char* templ,
                     const unsigned char* pixels, int width, int height, int resolution, HDC dc,
                     HBITMAP* bitmap) const;
  // A 24-bit bottom-up bitmap of the picture, selected into dc. 0; -6.
  static int toBitmapHandle(const unsigned char* picture, int width, int height, HDC dc,
                            HBITMAP* bitmap);

  // Where a template coordinate lands on an image side of `side` pixels.
  static int mapCoordinate(int v, int side, int resolution);

  // Primitives; every pixel outside the picture is skipped.
  static void drawPixel(unsigned char* buffer, int x, int y, int width, int height,
                        COLORREF colour);
  static void fillDisc(unsigned char* buffer, int width, int height, int cx, int cy, int r,
                       COLORREF colour);
  static void drawLine(unsigned char* buffer, int width, int height, int x1, int y1, int x2,
                       int y2, COLORREF colour);
  static void drawCircle(unsigned char* buffer, int width, int height, int cx, int cy, int r,
                         COLORREF colour);

 private:
  // The picture being drawn and the resolution its coordinates map to.
  struct Canvas {
    unsigned char* buffer;
    int width;
    int height;
    int resolution;
  };

  static bool validPicture(int width, int height, int resolution);
  static void paintGrey(const unsigned char* pixels, const Canvas& canvas);
  static void drawEdges(const OvTemplate& tpl, const Canvas& canvas, const DisplayColors& colors);
  static void drawMinutiae(const OvTemplate& tpl, const Canvas& canvas,
                           const DisplayColors& colors);
  static int drawMatches(const OvTemplate& tpl, const LastMatch& match, const Canvas& canvas,
                         const DisplayColors& colors);
  static void drawMinutia(const TemplateMinutia& m, const Canvas& canvas, COLORREF dot,
                          COLORREF direction);
  static void drawEdge(const TemplateEdge& e, const OvTemplate& tpl, const Canvas& canvas,
                       COLORREF colour);

  mutable std::mutex colorsMutex_;
  DisplayColors colors_;
};

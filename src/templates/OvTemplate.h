#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "templates/OvSerializavel.h"
#include "templates/Polyline.h"
#include "templates/RidgeLine.h"
#include "templates/TemplateEdge.h"
#include "templates/TemplateLimits.h"
#include "templates/TemplateMinutia.h"
#include "templates/TemplateRidge.h"

class OvMaquinaVirtualBase;

// Pattern classes kept in templates.
enum PatternClass : int32_t {
  kArch = 1,
  kLeftLoop = 2,
  kRightLoop = 3,
  kWhorl = 4,
  kTentedArch = 5,
  kScar = 12,
  kNotClassified = 14,
};

constexpr uint8_t kQualityUnset = 255;

// The in-memory fingerprint template: minutiae, the minutiae graph (edges
// between pairs of minutiae), polylines and ridge lines derived from traced
// ridges, the traced ridges themselves, quality, pattern class, the frame and
// the size of the source image.
//
// Inside a template limits().maxMinutiae and limits().maxEdges always equal
// the capacities of the two arrays, which grow in steps of 20 and 50 records.
// A template is used by one thread at a time.
class OvTemplate : public OvSerializavel {
 public:
  static constexpr int kMinutiaGrowth = 20;
  static constexpr int kEdgeGrowth = 50;
  // Polyline store: the point count and the ranges' indices are 16-bit.
  static constexpr int kPolylinePointCapacity = 32767;
  static constexpr int kPolylineCapacity = 10000;
  static constexpr int kDefaultImageSide = 500;
  // Most ridge-line points buildRidgeLines draws for one template, over all
  // its lines: 100,000 points, 2.2 MB. Traced prints draw far fewer: at most
  // 11,076 on FVC2002 DB1 (8,232 on average), 13,173 on DB2 and 18,141 on a
  // 408 x 600 plain impression, and a print filling the whole 640 x 640
  // reading frame would draw about 30,000. Without the bound a format 3
  // record of 10,000 polylines drawn into full lines of 1000 points would
  // take 220 MB.
  static constexpr int kRidgeLinePointBudget = 100000;

  // No arrays (capacities 0), frame 640 x 640, no traced-ridge list.
  OvTemplate();
  // Frame and capacities from the limits, clamped (null gives 640, 640, 255,
  // 1500); allocates both arrays and an empty traced-ridge list.
  explicit OvTemplate(const TemplateLimits* limits);
  // Frame 640 x 640 with the given capacities (< 1 gives 255 and 1500).
  OvTemplate(int maxMinutiae, int maxEdges);
  ~OvTemplate() override;
  // Copies only through clone().
  OvTemplate(const OvTemplate&) = delete;
  OvTemplate& operator=(const OvTemplate&) = delete;

  // Writes format 1; the write cursor or null.
  uint8_t* serializa(uint8_t* buffer, int capacity) override;
  // Reads a record of any registered format, trying the serialisers in
  // registry order; the read cursor or null. The record's own header bounds
  // every read.
  const uint8_t* deserializa(const uint8_t* buffer) override;
  // The same when the buffer's length is known: nothing past it is read.
  const uint8_t* deserializa(const uint8_t* buffer, size_t length);
  // Size of the classic format, never less than the format 1 size.
  int tamanhoSerializado() override;

  // Counts and records.
  int minutiaCount() const { return minutiaCount_; }
  int edgeCount() const { return edgeCount_; }
  TemplateMinutia& minutia(int i) { return minutiae_[i]; }
  const TemplateMinutia& minutia(int i) const { return minutiae_[i]; }
  TemplateEdge& edge(int i) { return edges_[i]; }
  const TemplateEdge& edge(int i) const { return edges_[i]; }
  const TemplateMinutia* minutiae() const { return minutiae_.get(); }
  const TemplateEdge* edges() const { return edges_.get(); }

  uint8_t quality() const { return quality_; }
  void setQuality(uint8_t q) { quality_ = q; }
  int32_t patternClass() const { return patternClass_; }
  void setPatternClass(int32_t c) { patternClass_ = c; }
  const TemplateLimits& limits() const { return limits_; }
  // Sets the frame; the capacities stay.
  void setFrame(int32_t maxWidth, int32_t maxHeight);
  int32_t imageWidth() const { return imageWidth_; }
  int32_t imageHeight() const { return imageHeight_; }
  void setImageSize(int32_t width, int32_t height);
  uint8_t ridgeLinesPrepared() const { return ridgeLinesPrepared_; }
  void setRidgeLinesPrepared(uint8_t v) { ridgeLinesPrepared_ = v; }

  // Polylines.
  int polylinePointCount() const { return polylinePointCount_; }
  int polylineCount() const { return polylineCount_; }
  const PolylinePoint* polylinePoints() const { return polylinePoints_.get(); }
  const PolylineRange* polylineRanges() const { return polylineRanges_.get(); }
  // Replaces the polylines. False, with nothing changed, when a count is over
  // its capacity or a range does not lie inside the points.
  bool setPolylines(const PolylinePoint* points, int pointCount, const PolylineRange* ranges,
                    int rangeCount);

  // Traced ridges (none on a template built by the default constructor, which
  // every walk treats as an empty list) and ridge lines.
  std::vector<TemplateRidge>* tracedRidges() { return tracedRidges_.get(); }
  const std::vector<TemplateRidge>* tracedRidges() const { return tracedRidges_.get(); }
  // Stores a copy of the ridge, creating the list when there is none.
  void addTracedRidge(const TemplateRidge& ridge);
  int ridgeLineCount() const { return ridgeLines_ ? static_cast<int>(ridgeLines_->size()) : 0; }
  bool hasRidgeLines() const { return ridgeLines_ != nullptr; }
  RidgeLine& ridgeLine(int i) { return (*ridgeLines_)[i]; }
  const RidgeLine& ridgeLine(int i) const { return (*ridgeLines_)[i]; }
  // Replaces the ridge lines (ids as given).
  void setRidgeLines(std::vector<RidgeLine> lines);
  // Replaces the polylines with the simplified traced ridges, one polyline
  // per ridge in list order, stopping at the store's capacities (a ridge cut
  // short at the point cap keeps the vertices stored).
  void buildPolylines();
  // Once: when the template has no ridge lines, draws polyline i into ridge
  // line i + 1, points every minutia with a ridge flag and one of these
  // lines at that line's last point, and clears ridgeLinesPrepared so the
  // new lines get prepared again. Drawing stops when the lines hold
  // kRidgeLinePointBudget points; later polylines get empty lines, so every
  // polyline keeps its id. A template that has ridge lines keeps them, even
  // when its polylines have changed since.
  void buildRidgeLines();

  // Bulk operations.
  // Empties every count, the traced ridges and the ridge lines; resets
  // quality, pattern class and image size. Capacities, frame and
  // ridgeLinesPrepared stay.
  void clear();
  // A deep copy, or null when memory runs out; the caller owns it.
  std::unique_ptr<OvTemplate> clone() const;
  void setFromArrays(const TemplateMinutia* minutiae, const TemplateEdge* edges, int minutiaCount,
                     int edgeCount);
  // Edge i joins the minutiae named by bytes 2i and 2i + 1; pairs naming no
  // minutia are skipped.
  void setFromMinutiaeAndPairs(const TemplateMinutia* minutiae, const uint8_t* pairs,
                               int minutiaCount, int edgeCount);
  void copyMinutiae(TemplateMinutia* out) const;
  void copyEdges(TemplateEdge* out) const;
  // The low bytes of both ends of every edge; returns the edge count.
  int copyEdgePairs(uint8_t* out) const;
  // Makes room for n minutiae or m edges (keeping the held ones), raising the
  // capacity to exactly n or m when it is smaller.
  void ensureMinutiaCapacity(int n);
  void ensureEdgeCapacity(int m);
  // Sets the counts after a reader has filled the arrays (within capacity).
  void setMinutiaCount(int n);
  void setEdgeCount(int m);

  // Minutiae.
  // Index of the first held minutia within `radius` pixels on both axes, or
  // of the appended copy.
  int addMinutia(const TemplateMinutia& m, int radius);
  // Index of the first held minutia with m's position, type and angle, or of
  // the appended copy.
  int addUniqueMinutia(const TemplateMinutia& m);
  // Removes minutia i with its edges, renumbering the later ends.
  void removeMinutia(int i);
  void dropLastMinutiae(int n);
  void dropLastEdges(int n);

  // Edges.
  TemplateEdge* appendEdge(const TemplateEdge& e);
  // Index of the first edge joining i and j in either order, or -1.
  int findEdge(int i, int j) const;
  int countEdgesAt(int i) const;
  void computeEdgeGeometry(int e);
  // The length computeEdgeGeometry gives edge e (0 for an end that names no
  // minutia), without setting it.
  int16_t geometricEdgeLength(int e) const;
  // Edge indices in the order a reader that recomputes edge geometry delivers
  // them (stable by that length). Writers of formats that store no geometry
  // write their edges in this order, so the records read back unchanged.
  std::vector<int> edgesInReadingOrder() const;
  int computeEdgeLength(int e);
  void computeEdgeDirection(int e);
  void markEdgeRead(int e);
  void pruneEdgesByDegree(int limit);
  // Rebuilds the minutiae graph from the minutiae as extraction does.
  void buildGraph();
  // Stable-sorts the edges by length and caps every ridge-count byte at 63,
  // the form in which readers deliver edges.
  void settleReadEdges();

  // Comparisons.
  static bool minutiaEquals(const TemplateMinutia& p, const TemplateMinutia& q);
  static bool edgeEquals(const TemplateEdge& p, const TemplateEdge& q);
  bool templatesEqual(const OvTemplate& other) const;

  // Geometry.
  // Angles in range, each edge's larger-y end first, edges sorted by length,
  // no minutia outside the frame.
  void normalize();
  void translate(int dx, int dy);
  void translateRidges(int dx, int dy);
  void rotate(int16_t degrees, OvMaquinaVirtualBase& platform);
  int addRotatedMinutia(TemplateMinutia& m, int16_t degrees, OvMaquinaVirtualBase& platform);
  void cropToRectangle(int halfWidth, int halfHeight, int centreX, int centreY);
  void cropAroundCentroid(int halfWidth, int halfHeight);
  void cropEllipse(int wx, int wy, int limit);
  // First fault found: code 0..6 and the offending value; true when none.
  bool validate(int* code, int16_t* value) const;
  bool isValid() const;

  // Files.
  // Reads a template file (at least 22 bytes); true when it reached the
  // readers, whether or not one accepted it.
  bool readFile(const std::string& name);
  // Writes the template in the given format; the file is created only after
  // the writer succeeded. *size holds the capacity to use on entry and the
  // bytes written on success.
  bool writeFile(const std::string& name, int* size, int formatId);
  bool readPlatformFile(int handle, OvMaquinaVirtualBase& platform);
  // Reads the line-oriented text form; false on a malformed or oversized one.
  bool readText(int handle, OvMaquinaVirtualBase& platform);

  // Restores the frame the template was built with; readers do this before
  // every attempt, so one large record does not widen the frame for every
  // later read.
  void restoreConstructedFrame();

 private:
  void allocateArrays(int maxMinutiae, int maxEdges);
  void growMinutiaeIfFull();
  void ensurePolylineStore();
  // Stable sort of the edges by length.
  void sortEdgesByLength();
  // Mean minutia position, truncated; the template holds minutiae.
  void centroid(long* cx, long* cy) const;
  // Keeps, in order, the edges for which keep(edge) holds.
  template <typename Keep>
  void keepEdges(Keep keep);

  int32_t minutiaCount_ = 0;
  std::unique_ptr<TemplateMinutia[]> minutiae_;
  int32_t edgeCount_ = 0;
  std::unique_ptr<std::vector<RidgeLine>> ridgeLines_;
  std::unique_ptr<TemplateEdge[]> edges_;
  uint8_t quality_ = kQualityUnset;
  int32_t patternClass_ = kNotClassified;
  TemplateLimits limits_;
  TemplateLimits constructedFrame_;
  // Held on the heap: a template is often a local of a host thread.
  std::unique_ptr<PolylinePoint[]> polylinePoints_;
  std::unique_ptr<PolylineRange[]> polylineRanges_;
  int16_t polylinePointCount_ = 0;
  int16_t polylineCount_ = 0;
  std::unique_ptr<std::vector<TemplateRidge>> tracedRidges_;
  uint8_t ridgeLinesPrepared_ = 0;
  int32_t imageWidth_ = kDefaultImageSide;
  int32_t imageHeight_ = kDefaultImageSide;
};

// Integer square root of a^2 + b^2 (a and b in 0..65535) as Newton steps in
// single precision from a + b give it; may exceed the rounded root by one.
int isqrtNewton(int a, int b);

/*
 * Builds a minutiae template out of a grey image: extract loads the working image, optionally
 * enhances and classifies it, runs the detector, scores the result, and turns the detector's
 * minutiae into a graph held by the module itself. The other entry points load or copy a finished
 * template, edit it by index or by position, or hand out images. Two coordinate systems meet here,
 * the template's and the working image's, and offsetX_ and offsetY_ are the difference between
 * them. These offsets are set by centring or by fitCanvasToTemplate and cleared by reset. Detector
 * maps and working image use image positions, so the steps that read them run before the template
 * is moved, or subtract the offsets first.
 */
#include "extraction/OvModuleExtract.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "extraction/BorderTest.h"
#include "extraction/DisplayImages.h"
#include "extraction/LfsMinutiaeDetector.h"
#include "extraction/MinutiaConversion.h"
#include "extraction/QualityScore.h"
#include "extraction/enhance/fft_enhance.h"
#include "extraction/ridges/OvRidgeTracer.h"
#include "templates/RegistroSerializadores.h"

namespace {

// Pattern class of each classifier index (arch, left loop, right loop, scar,
// tented arch, whorl).
constexpr int32_t kClassOfIndex[] = {kArch, kLeftLoop, kRightLoop, kScar, kTentedArch, kWhorl};

// Maps a classifier index through the table. Index 3 gives kScar, while -1, the value
// classifyPattern starts from, and 6 or above give kNotClassified.
int32_t pattern_class_of(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kClassOfIndex))) return kNotClassified;
  return kClassOfIndex[index];
}

// Ridge lines with fewer points than this are left out of the ridge image; a line of exactly 10 is
// drawn.
constexpr int kRidgeLineMinPoints = 10;

// The base copies the limits it is given; a temporary lives long enough.
const TemplateLimits* address_of(const TemplateLimits& limits) { return &limits; }

}  // namespace

// The minutia ceiling is applied before the base allocates its arrays, so
// that the capacity equals the limit from the start.
TemplateLimits OvModuleExtract::moduleLimits(const ExtractParams* params) {
  // Null parameters mean the defaults. A requested maximum of 2000 minutiae becomes 1000, and one
  // of 300 stays 300.
  TemplateLimits limits = params ? params->limits : ExtractParams().limits;
  limits.maxMinutiae = std::min(limits.maxMinutiae, kMaxMinutiaeCeiling);
  return limits;
}

// The base class is constructed before any member, so its limits have to come from the argument
// through a static function; params_ does not exist yet at that point.
OvModuleExtract::OvModuleExtract(const ExtractParams* params, const LFSPARMS* lfs,
                                 std::unique_ptr<MinutiaeDetector> detector,
                                 PatternClassifier* classifier)
    : OvTemplate(address_of(moduleLimits(params))),
      lfsParams_(lfs ? *lfs : lfsparms_dactyra),
      detector_(detector ? std::move(detector) : std::make_unique<LfsMinutiaeDetector>()),
      classifier_(classifier),
      params_(params ? *params : ExtractParams()) {
  // The path is a fixed array that a caller may have filled to the last byte. Ending it here keeps
  // the classifier from reading past it.
  params_.classifierDataPath[sizeof(params_.classifierDataPath) - 1] = '\0';
  // With the filter off the floor is 0, so the first loop of collectMinutiae takes every minutia
  // of non-negative reliability up to the ceiling.
  reliabilityFloor_ = params_.reliabilityFilter ? kReliabilityFloor : 0.0;
}

OvModuleExtract::~OvModuleExtract() {
  // The flag is set only after this module's own successful initialise, so release is paired with
  // it and classifier_ cannot be null here.
  if (classifierLoaded_) classifier_->release();
}

void OvModuleExtract::reset() {
  clear();
  setQuality(0);
  setPatternClass(kNotClassified);
  offsetX_ = offsetY_ = 0;
  classConfidence_ = 0;
  // Replacing the outputs also ends the binary, quality and direction images: getImage reports
  // kExtractNoSuchImage for them until a new detection, or a new binarisation for the binary one.
  detection_ = DetectorOutputs();
  // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
  // capacity.
  std::vector<unsigned char>().swap(directionImage_);
  std::vector<unsigned char>().swap(qualityImage_);
  std::vector<unsigned char>().swap(ridgeImage_);
}

// Used once a stage may have left results behind, so that a refused image leaves neither minutiae
// nor detector outputs.
int OvModuleExtract::failWith(int code) {
  reset();
  return code;
}

int OvModuleExtract::extract(const RawImage& image) {
  reset();
  setImageSize(image.width, image.height);
  if (!image.pixels) {
    work_.release();
    return kExtractBadSize;
  }
  const int loaded = loadImage(image.pixels, image.width, image.height, image.resX, image.resY);
  if (loaded != kExtractOk) return loaded;

  // Enhancement comes first because the classifier and the detector are given the same working
  // pixels.
  if (params_.fftEnhance)
    enhancementMask_ = fft_enhance_image(work_.pixels(), work_.width(), work_.height(), kEnhanceExponent);
  if (params_.classify) {
    const int classified = classifyPattern();
    // A plain return is enough here: no minutia has been added since the reset, and
    // classifyPattern sets a class only when it succeeds.
    if (classified != kExtractOk) return classified;
  }

  // The outputs are checked only after the detector reports success; both kinds of failure give
  // the same code.
  if (detector_->detect(work_.pixels(), work_.width(), work_.height(), lfsParams_, detection_) != 0 ||
      !detectorOutputsUsable())
    return failWith(kExtractDetectorFailed);

  const int score = computeQuality();
  setQuality(static_cast<uint8_t>(score));
  // A score equal to the minimum passes. On refusal the reset also puts the stored quality back to
  // 0, so the score cannot be read from the template afterwards.
  if (score < params_.minQuality) return failWith(kExtractLowQuality);

  // Border minutiae have to go before the graph is built, so that edges join only minutiae that
  // stay.
  collectMinutiae();
  removeBorderMinutiae();
  buildGraph();
  // A template without an edge never matches anything, and the stored
  // formats cannot hold it: the format 1 writer refuses one without minutiae,
  // the format 3 writer one without edges. Its export would then fail as if
  // the caller's buffer were too small, so the image is refused here instead.
  if (edgeCount() == 0) return failWith(kExtractNoEdges);
  // After the graph, so that no edge touches a core or a delta.
  if (params_.singularPoints) addSingularPoints();
  normalize();
  if (params_.traceRidges) traceRidges();
  if (params_.centre) {
    // Half the spare width goes to the left, rounded down: a 501 pixel image in a frame of 800
    // gets (800 - 501) / 2 = 149, and the odd pixel falls on the right. The offsets are kept so
    // that positions can later be converted back to the working image.
    offsetX_ = (limits().maxWidth - work_.width()) / 2;
    offsetY_ = (limits().maxHeight - work_.height()) / 2;
    translate(offsetX_, offsetY_);
  }
  return kExtractOk;
}

// The module trusts the detector's outputs only as far as it can check them.
bool OvModuleExtract::detectorOutputsUsable() const {
  const DetectorOutputs& d = detection_;
  // The binary image must have the size of the working image, because minutia positions are tested
  // against it without scaling. A null list is accepted only together with a count of 0.
  return d.minutiae && d.qualityMap && d.directionMap && d.binaryImage && d.mapWidth > 0 &&
         d.mapHeight > 0 && d.binaryWidth == work_.width() && d.binaryHeight == work_.height() &&
         d.minutiae->num >= 0 && (d.minutiae->num == 0 || d.minutiae->list);
}

// Only a classifier that cannot be initialised fails the extraction. A failed classification or
// too low a confidence returns kExtractOk and leaves kNotClassified and confidence 0 from the
// reset.
int OvModuleExtract::classifyPattern() {
  if (!classifierLoaded_) {
    // A failed attempt leaves classifierLoaded_ false, so the next extraction tries again; after a
    // success the data stays loaded until the module is destroyed.
    if (!classifier_ || classifier_->initialise(params_.classifierDataPath) < 0)
      return kExtractClassifierUnavailable;
    classifierLoaded_ = true;
  }
  int index = -1;
  float confidence = 0.0f;
  // Another module may have released the shared classifier data: the image
  // then stays unclassified.
  if (classifier_->classify(work_.pixels(), work_.width(), work_.height(), &index, &confidence) != 0)
    return kExtractOk;
  // The minimum is compared with the unrounded percentage. With a minimum of 88, a confidence of
  // 0.876 is 87.6 and is turned down although it would round to 88; 0.884 passes and is stored as
  // 88.
  const double percent = static_cast<double>(confidence) * 100.0;
  if (params_.classConfidenceMin > percent) return kExtractOk;
  setPatternClass(pattern_class_of(index));
  classConfidence_ = static_cast<int>(percent + 0.5);
  return kExtractOk;
}

// Ridges are traced on the normalised template, before any centring moves
// it off the working image's coordinates.
void OvModuleExtract::traceRidges() {
  const DetectorOutputs& d = detection_;
  // The tracer works on the template's own ridge container. It needs two sizes because the binary
  // image is measured in pixels and the direction map in blocks. Linking the minutiae and building
  // the polylines follow the trace, as they use its ridges.
  OvRidgeTracer tracer(limits().maxWidth, limits().maxHeight, *tracedRidges(), work_.width(), work_.height(),
                       lfsParams_.num_directions);
  tracer.trace(d.binaryImage.get(), d.directionMap.get(), d.binaryWidth, d.binaryHeight, d.mapWidth, d.mapHeight);
  tracer.linkMinutiae(*this);
  buildPolylines();
}

int OvModuleExtract::exportTemplate(unsigned char* out, int* size, int serializerId) {
  // Whatever the writer's reason for refusing, the caller sees the single code
  // kExtractExportFailed.
  return writeTemplateById(*this, out, size, serializerId) ? kExtractOk : kExtractExportFailed;
}

int OvModuleExtract::loadImage(const unsigned char* pixels, int width, int height, int resX,
                               int resY) {
  return work_.load(pixels, width, height, resX, resY, limits().maxWidth, limits().maxHeight);
}

int OvModuleExtract::computeQuality() const { return compute_quality_score(detection_); }

// Takes minutiae in the order of the sort, first those at or above the reliability floor, then
// weaker ones until minMinutiae is reached. The ceiling holds in both loops. With a floor of 0.4,
// a minimum of 3 and reliabilities 0.9, 0.5, 0.3 and 0.2, the first loop takes two and the second
// adds 0.3, provided none of them are merged. The sort reorders the detector's own list.
int OvModuleExtract::collectMinutiae() {
  MINUTIAE& found = *detection_.minutiae;
  // A stable order keeps templates deterministic: ties stay in detector order.
  std::stable_sort(found.list, found.list + found.num, [](const MINUTIA* a, const MINUTIA* b) {
    return compareMinutiaReliability(*a, *b) < 0;
  });

  const int ceiling = limits().maxMinutiae;
  const int numDirections = lfsParams_.num_directions;
  auto add = [&](const MINUTIA& m) {
    TemplateMinutia t;
    t.x = static_cast<int16_t>(m.x);
    t.y = static_cast<int16_t>(m.y);
    // Every type other than a ridge ending is stored as a bifurcation.
    t.type = m.type == RIDGE_ENDING ? kRidgeEnding : kBifurcation;
    // The direction is a step number whose size in degrees depends on the number of directions, so
    // this must come from the same parameters the detector was given.
    t.angle = static_cast<int16_t>(detector_direction_to_degrees(m.direction, numDirections));
    addMinutia(t, kMergeRadius);
  };

  // The first loop stops at the first minutia below the floor, which is right only because the
  // list is sorted. Both loops count what the template holds, not the entries read, since adding
  // within kMergeRadius need not make the template grow.
  int next = 0;
  while (next < found.num && minutiaCount() < ceiling &&
         found.list[next]->reliability >= reliabilityFloor_)
    add(*found.list[next++]);
  while (next < found.num && minutiaCount() < params_.minMinutiae && minutiaCount() < ceiling)
    add(*found.list[next++]);
  return minutiaCount();
}

int OvModuleExtract::removeBorderMinutiae() {
  // The border test reads the binary image at the template positions as they are, so it has to run
  // before centring.
  const BorderTest border(detection_.binaryImage.get(), detection_.binaryWidth,
                          detection_.binaryHeight);
  int removed = 0;
  // The index moves on only past a minutia that is kept; after a removal the same slot holds one
  // not yet tested.
  for (int i = 0; i < minutiaCount();) {
    const TemplateMinutia& m = minutia(i);
    if (border.keeps(m.x, m.y, m.angle)) {
      ++i;
    } else {
      removeMinutia(i);
      ++removed;
    }
  }
  return removed;
}

std::unique_ptr<OvTemplate> OvModuleExtract::extractAndClone(const unsigned char* pixels, int width,
                                                             int height, int resX, int resY) {
  RawImage image{pixels, width, height, resX, resY};
  // Null stands for every failure, so the result code is lost here; callers that need it use
  // extract. The module keeps its own template beside the clone.
  if (extract(image) != kExtractOk) return nullptr;
  return clone();
}

int OvModuleExtract::saveTemplateFile(const std::string& fileName, int* size, int formatId) {
  return writeFile(fileName, size, formatId) ? kExtractOk : kExtractFileNotWritten;
}

int OvModuleExtract::loadTemplate(const unsigned char* buffer, size_t length) {
  // Resetting first drops the previous image's detector outputs, which would not belong to the
  // loaded template.
  reset();
  if (!deserializa(buffer, length)) return kExtractNotFound;
  return fitCanvasToTemplate();
}

int OvModuleExtract::loadTemplateFile(const std::string& fileName) {
  reset();
  // A file without minutiae counts as not found, whereas loadTemplate accepts such a buffer and
  // ends with no working image.
  if (!readFile(fileName) || minutiaCount() == 0) return kExtractNotFound;
  return fitCanvasToTemplate();
}

int OvModuleExtract::copyTemplate(const OvTemplate& other) {
  // This empties the module before the other template is read, so the source has to be a different
  // object.
  reset();
  setFromArrays(other.minutiae(), other.edges(), other.minutiaCount(), other.edgeCount());
  setQuality(other.quality());
  setPatternClass(other.patternClass());
  setPolylines(other.polylinePoints(), other.polylinePointCount(), other.polylineRanges(),
               other.polylineCount());
  setFrame(other.limits().maxWidth, other.limits().maxHeight);
  if (other.tracedRidges())
    for (const TemplateRidge& ridge : *other.tracedRidges()) addTracedRidge(ridge);
  if (other.hasRidgeLines()) {
    std::vector<RidgeLine> lines;
    for (int i = 0; i < other.ridgeLineCount(); ++i) lines.push_back(other.ridgeLine(i));
    setRidgeLines(std::move(lines));
  }
  // Comes last because the canvas is measured from the minutiae and polylines copied above.
  return fitCanvasToTemplate();
}

// Gives a template that came without an image a blank working image just large enough for its
// points. Minutiae at (100, 50) and (299, 149) give a canvas of 200 x 100 with offsets 100 and 50,
// so getMinutia reports the first at (0, 0).
int OvModuleExtract::fitCanvasToTemplate() {
  if (minutiaCount() == 0) {
    work_.release();
    return kExtractOk;
  }
  // The minima start above any 16-bit coordinate, so the first minutia replaces them. The maxima
  // start at 0, so the box reaches at least to column and row 0 even when all points are negative.
  int minX = 50000, minY = 50000, maxX = 0, maxY = 0;
  auto include = [&](int x, int y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  };
  for (int i = 0; i < minutiaCount(); ++i) include(minutia(i).x, minutia(i).y);
  for (int i = 0; i < polylinePointCount(); ++i) include(polylinePoints()[i].x, polylinePoints()[i].y);
  // Hand-placed minutiae may lie left of or above the frame; the canvas still
  // covers them, within the largest frame a template allows.
  const int width = std::clamp(maxX - minX + 1, 1, 4000);
  const int height = std::clamp(maxY - minY + 1, 1, 8000);
  work_.assignBlank(width, height);
  // Here the offsets hold the corner of the bounding box instead of a centring shift; converting
  // to canvas positions is the same subtraction.
  offsetX_ = minX;
  offsetY_ = minY;
  return kExtractOk;
}

void OvModuleExtract::rebuildGraph() {
  buildGraph();
  normalize();
}

// Replaces the working image and the binary image only; the template and the other detector
// outputs stay. resetAndBinarize is the variant that clears them first. The library is called
// directly, so a detector passed to the constructor plays no part.
int OvModuleExtract::loadAndBinarize(const unsigned char* pixels, int width, int height, int resX,
                                     int resY) {
  const int loaded = loadImage(pixels, width, height, resX, resY);
  if (loaded != kExtractOk) return loaded;
  unsigned char* binary = nullptr;
  int binaryWidth = 0, binaryHeight = 0;
  if (lfs_get_binary_image_V2(work_.pixels(), work_.width(), work_.height(), &binary, &binaryWidth,
                              &binaryHeight, &lfsParams_) != 0)
    return kExtractBinarisationFailed;
  // The library allocated this buffer; from here on the detector outputs own and free it.
  detection_.binaryImage.reset(binary);
  detection_.binaryWidth = binaryWidth;
  detection_.binaryHeight = binaryHeight;
  return kExtractOk;
}

int OvModuleExtract::resetAndBinarize(const unsigned char* pixels, int width, int height, int resX,
                                      int resY) {
  reset();
  return loadAndBinarize(pixels, width, height, resX, resY);
}

TemplateMinutia& OvModuleExtract::getMinutiaRecord(TemplateMinutia& out, int i) const {
  if (i >= 0 && i < minutiaCount()) out = minutia(i);
  return out;
}

TemplateEdge& OvModuleExtract::getEdgeRecord(TemplateEdge& out, int i) const {
  if (i >= 0 && i < edgeCount()) out = edge(i);
  return out;
}

int OvModuleExtract::deleteMinutia(int i) {
  if (i >= 0) removeMinutia(i);
  return kExtractOk;
}

// An edge must join two held minutiae, as every reader of templates assumes.
int OvModuleExtract::addEdge(const TemplateEdge& e) {
  if (e.a >= minutiaCount() || e.b >= minutiaCount()) return kExtractNotFound;
  appendEdge(e);
  return kExtractOk;
}

int OvModuleExtract::getMinutia(int i, int* x, int* y, int* angle, int* type) const {
  // A bad index leaves the caller's four values untouched.
  if (i < 0 || i >= minutiaCount()) return kExtractNotFound;
  const TemplateMinutia& m = minutia(i);
  *x = m.x - offsetX_;
  *y = m.y - offsetY_;
  *angle = m.angle;
  *type = static_cast<int8_t>(m.type);
  return kExtractOk;
}

int OvModuleExtract::findMinutiaAt(int x, int y, int distance) const {
  if (params_.centre) {
    x += offsetX_;
    y += offsetY_;
  }
  // The search area is an open square, not a circle: both differences must be below the distance,
  // so a distance of 0 finds nothing. The first match by index is returned, which need not be the
  // nearest.
  for (int i = 0; i < minutiaCount(); ++i)
    if (std::abs(minutia(i).x - x) < distance && std::abs(minutia(i).y - y) < distance) return i;
  return kExtractNothingAt;
}

int OvModuleExtract::addMinutiaAt(int x, int y, int angle, int type) {
  TemplateMinutia m;
  // Inverse of the conversion in getMinutia: with an offset of 149, column 20 is stored as 169 and
  // reported as 20 again.
  m.x = static_cast<int16_t>(x + offsetX_);
  m.y = static_cast<int16_t>(y + offsetY_);
  m.angle = static_cast<int16_t>(angle);
  // A negative type survives as a byte: -1 becomes 255 here, and the signed cast in getMinutia
  // turns it back into -1.
  m.type = static_cast<uint8_t>(type);
  return addUniqueMinutia(m);
}

int OvModuleExtract::getEdge(int i, int* a, int* b, int* length, int* angle, int* flag) const {
  if (i < 0 || i >= edgeCount()) return kExtractNotFound;
  const TemplateEdge& e = edge(i);
  *a = e.a;
  *b = e.b;
  *length = e.length;
  *angle = e.angle;
  *flag = e.flag;
  return kExtractOk;
}

int OvModuleExtract::findEdgeAt(int x, int y, int distance) const {
  if (params_.centre) {
    x += offsetX_;
    y += offsetY_;
  }
  for (int i = 0; i < edgeCount(); ++i) {
    const TemplateMinutia& p = minutia(edge(i).a);
    const TemplateMinutia& q = minutia(edge(i).b);
    // The distance below is measured to the endless line through both ends; this box limits it to
    // the stretch between them.
    if (x < std::min(p.x, q.x) || x > std::max(p.x, q.x) || y < std::min(p.y, q.y) ||
        y > std::max(p.y, q.y))
      continue;
    float gap;
    // A vertical edge is handled apart because its slope would divide by zero.
    if (p.x == q.x) {
      gap = static_cast<float>(std::abs(x - p.x));
    } else if (p.y == q.y) {
      gap = static_cast<float>(std::abs(y - p.y));
    } else {
      const float slope = static_cast<float>(q.y - p.y) / static_cast<float>(q.x - p.x);
      // Perpendicular distance to the line. For an edge from (0, 0) to (30, 40) and the point (10,
      // 20) the slope is 1.333, the height difference 6.667, and the gap 6.667 / 1.667 = 4, which
      // a distance of 5 accepts.
      gap = std::fabs(p.y - slope * p.x + slope * x - y) / std::sqrt(slope * slope + 1.0f);
    }
    if (gap < distance) return i;
  }
  return kExtractNothingAt;
}

// The mask covers the working image, where a minutia lies at its template
// position less the centring offsets.
int OvModuleExtract::removeMaskedMinutiae() {
  const int w = work_.width(), h = work_.height();
  // A mask of another size, or none because no enhancement has run, cannot be matched to the
  // image; nothing is removed and the call still succeeds.
  if (enhancementMask_.size() != static_cast<size_t>(w) * h) return kExtractOk;
  for (int i = 0; i < minutiaCount();) {
    const int x = minutia(i).x - offsetX_, y = minutia(i).y - offsetY_;
    const bool inside = x >= 0 && y >= 0 && x < w && y < h;
    // Positions outside the working image are kept, since the mask says nothing about them.
    if (inside && enhancementMask_[static_cast<size_t>(y) * w + x] == 0)
      removeMinutia(i);
    else
      ++i;
  }
  return kExtractOk;
}

// The output values are written only when an image exists. The quality, direction and ridge images
// are drawn anew at each call.
int OvModuleExtract::getImage(int kind, const unsigned char** pixels, int* width, int* height) {
  const DetectorOutputs& d = detection_;
  switch (kind) {
    case kWorkImage:
      if (work_.empty()) return kExtractNoSuchImage;
      *pixels = work_.pixels();
      *width = work_.width();
      *height = work_.height();
      return kExtractOk;
    case kBinaryImage:
      if (!d.binaryImage) return kExtractNoSuchImage;
      *pixels = d.binaryImage.get();
      *width = d.binaryWidth;
      *height = d.binaryHeight;
      return kExtractOk;
    case kQualityImage:
      if (!d.qualityMap) return kExtractNoSuchImage;
      // Each map block becomes 8 x 8 pixels, so a map of 40 x 50 blocks gives an image of 320 x
      // 400.
      qualityImage_ = quality_image(d.qualityMap.get(), d.mapWidth, d.mapHeight);
      *pixels = qualityImage_.data();
      *width = d.mapWidth * 8;
      *height = d.mapHeight * 8;
      return kExtractOk;
    case kDirectionImage:
      if (!d.directionMap) return kExtractNoSuchImage;
      directionImage_ = direction_image(d.directionMap.get(), d.mapWidth, d.mapHeight);
      *pixels = directionImage_.data();
      *width = d.mapWidth * 8;
      *height = d.mapHeight * 8;
      return kExtractOk;
    case kRidgeImage: {
      if (work_.empty()) return kExtractNoSuchImage;
      const int w = work_.width(), h = work_.height();
      ridgeImage_.assign(static_cast<size_t>(w) * h, 0);
      // The lines have to be built before they are counted and drawn below.
      buildRidgeLines();
      for (int i = 0; i < ridgeLineCount(); ++i) {
        const RidgeLine& line = ridgeLine(i);
        if (line.count() < kRidgeLineMinPoints) continue;
        for (int k = 0; k < line.count(); ++k) {
          // Line points are template positions; without the offsets a centred template would be
          // drawn shifted against the working image. Points that then fall outside are skipped.
          const int x = line.point(k).x - offsetX_, y = line.point(k).y - offsetY_;
          if (x >= 0 && y >= 0 && x < w && y < h) ridgeImage_[static_cast<size_t>(y) * w + x] = 255;
        }
      }
      *pixels = ridgeImage_.data();
      *width = w;
      *height = h;
      return kExtractOk;
    }
    // Kind 3 has no image and ends here like any unknown number.
    default:
      return kExtractNoSuchImage;
  }
}

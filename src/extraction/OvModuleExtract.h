#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "extraction/DetectorOutputs.h"
#include "extraction/ExtractParams.h"
#include "extraction/ExtractionModuleBase.h"
#include "extraction/MinutiaeDetector.h"
#include "extraction/PatternClassifier.h"
#include "extraction/WorkingImage.h"
#include "extraction/lfs/lfs.h"
#include "templates/OvTemplate.h"

// Result codes of the extraction module.
enum ExtractResult : int {
  kExtractOk = 1,
  kExtractBadResolution = -2,
  kExtractBadSize = -3,
  kExtractClassifierUnavailable = -4,
  kExtractLowQuality = -5,
  kExtractNotFound = -6,
  kExtractFileNotWritten = -7,
  kExtractBinarisationFailed = -8,
  kExtractExportFailed = -10,
  kExtractNoSuchImage = -11,
  kExtractNothingAt = -12,
  kExtractDetectorFailed = -13,
  kExtractNoEdges = -14,  // no edge could be built: a template the stored formats cannot hold
};

// Turns one 8-bit grey fingerprint image into a minutiae template. The
// module is itself the template it builds; besides it, the module keeps the
// working image and the detector's outputs of the last extraction until the
// next one. One context owns one module and uses it from one thread at a time.
class OvModuleExtract : public OvTemplate, public ExtractionModuleBase {
 public:
  static constexpr int kMaxMinutiaeCeiling = 1000;
  static constexpr int kMergeRadius = 3;
  static constexpr double kReliabilityFloor = 0.4;
  static constexpr double kEnhanceExponent = 0.5;

  // Either record may be null (the module defaults, the library's detector
  // parameters). The detector defaults to the library's own; the classifier,
  // which holds process-wide data, is not owned and may be null, in which case
  // classification cannot be initialised.
  OvModuleExtract(const ExtractParams* params, const LFSPARMS* lfs,
                  std::unique_ptr<MinutiaeDetector> detector = nullptr,
                  PatternClassifier* classifier = nullptr);
  ~OvModuleExtract() override;

  // The pipeline; 1 or a negative ExtractResult. On failure the template is
  // empty.
  int extract(const RawImage& image) override;
  int exportTemplate(unsigned char* out, int* size, int serializerId) override;
  int8_t templateQuality() const override { return static_cast<int8_t>(quality()); }

  // Empties the template and drops every detector output; the working image
  // and the enhancement mask stay for reuse.
  void reset();

  // Pipeline steps, in their order.
  int loadImage(const unsigned char* pixels, int width, int height, int resX, int resY);
  int computeQuality() const;
  int collectMinutiae();
  int removeBorderMinutiae();
  // Appends the cores and deltas of the last extraction after the minutiae,
  // as long as the template has room; returns the number of deltas added.
  int addSingularPoints();

  // Cores and deltas on the last extraction's block maps, at most
  // kMaxSingularPoints of each, best first and capped by the pattern class;
  // positions in working-image pixels. True when any was found.
  static constexpr int kMaxSingularPoints = 10;
  bool findSingularPoints(int* coreX, int* coreY, int* coreCount, int* deltaX, int* deltaY,
                          int* deltaCount) const;
  // Orders the three arrays together by quality, highest first; equal
  // qualities keep their order.
  static void sortSingularPoints(int* x, int* y, int* quality, int count);
  // Sum of the turns of direction (degrees 0..179) along a closed walk of
  // nine blocks, each turn taken into (-90, 90]; 0 when a block has no
  // direction (-1). 180 around a core, -180 around a delta.
  static int poincareSum(const int (&walk)[9]);

  // Further operations on the template and the last extraction.
  std::unique_ptr<OvTemplate> extractAndClone(const unsigned char* pixels, int width, int height,
                                              int resX, int resY);
  std::unique_ptr<OvTemplate> cloneTemplate() const { return clone(); }
  int saveTemplateFile(const std::string& fileName, int* size, int formatId);
  int loadTemplate(const unsigned char* buffer, size_t length);
  int loadTemplateFile(const std::string& fileName);
  int copyTemplate(const OvTemplate& other);
  int fitCanvasToTemplate();
  void rebuildGraph();
  int loadAndBinarize(const unsigned char* pixels, int width, int height, int resX, int resY);
  int resetAndBinarize(const unsigned char* pixels, int width, int height, int resX, int resY);
  // Record copies; the caller's record is returned unchanged when i is out
  // of range.
  TemplateMinutia& getMinutiaRecord(TemplateMinutia& out, int i) const;
  TemplateEdge& getEdgeRecord(TemplateEdge& out, int i) const;
  int addMinutiaRecord(const TemplateMinutia& m) { return addUniqueMinutia(m); }
  int deleteMinutia(int i);
  // -6 when an end is not a held minutia.
  int addEdge(const TemplateEdge& e);
  // Positions are reported and taken without the centring offsets.
  int getMinutia(int i, int* x, int* y, int* angle, int* type) const;
  int findMinutiaAt(int x, int y, int distance) const;
  int addMinutiaAt(int x, int y, int angle, int type);
  int getEdge(int i, int* a, int* b, int* length, int* angle, int* flag) const;
  int findEdgeAt(int x, int y, int distance) const;
  // Removes the minutiae outside the last enhancement's foreground mask.
  int removeMaskedMinutiae();

  // Image kinds of getImage.
  enum ImageKind { kWorkImage = 0, kBinaryImage = 1, kQualityImage = 2, kDirectionImage = 4, kRidgeImage = 5 };
  // Hands out an image owned by the module, valid until the next extraction,
  // reset or getImage of the same kind. 1, or -11 when there is none.
  int getImage(int kind, const unsigned char** pixels, int* width, int* height);

  // The last extraction's state.
  const WorkingImage& workImage() const { return work_; }
  const DetectorOutputs& detection() const { return detection_; }
  const ExtractParams& params() const { return params_; }
  const LFSPARMS& lfsParams() const { return lfsParams_; }
  int offsetX() const { return offsetX_; }
  int offsetY() const { return offsetY_; }
  int classConfidence() const { return classConfidence_; }
  double reliabilityFloor() const { return reliabilityFloor_; }
  const std::vector<unsigned char>& enhancementMask() const { return enhancementMask_; }

 private:
  static TemplateLimits moduleLimits(const ExtractParams* params);
  int classifyPattern();
  void traceRidges();
  bool detectorOutputsUsable() const;
  int failWith(int code);

  LFSPARMS lfsParams_;
  std::unique_ptr<MinutiaeDetector> detector_;
  PatternClassifier* classifier_;
  bool classifierLoaded_ = false;
  double reliabilityFloor_;
  DetectorOutputs detection_;
  int offsetX_ = 0;
  int offsetY_ = 0;
  ExtractParams params_;
  int classConfidence_ = 0;
  std::vector<unsigned char> directionImage_;
  std::vector<unsigned char> qualityImage_;
  std::vector<unsigned char> ridgeImage_;
  // Foreground of the last enhancement over the working image, dilated by 5
  // pixels as the enhancement used it: 255 fingerprint, 0 background.
  std::vector<unsigned char> enhancementMask_;
  WorkingImage work_;
};

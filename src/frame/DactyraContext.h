#pragma once
#include <cstdint>
#include <memory>

#include "enrolment/EnrollmentSetBase.h"
#include "extraction/ExtractParams.h"
#include "extraction/ExtractionModuleBase.h"
#include "frame/DactyraContextBase.h"
#include "matching/ComparisonEngineBase.h"
#include "matching/ParametrosComparacao.h"

// One context: an extraction module, a comparison engine with its two
// parameter records, and an enrolment sample set, built by the installed
// ContextPartsFactory. It turns every context export into calls on them and
// maps their results to public codes; nothing it calls can make an exception
// leave it. A part that is not available (null) makes its operations return
// -113. The caller holds the context's slot mutex for every call.
class DactyraContext : public DactyraContextBase {
 public:
  static constexpr int kArenaKiB = 256;
  static constexpr int kEnrolmentBufferBytes = 10000;
  static constexpr int kMaxEnrolmentSamples = 20;

  DactyraContext();
  ~DactyraContext() override;
  DactyraContext(const DactyraContext&) = delete;
  DactyraContext& operator=(const DactyraContext&) = delete;

  int initialize() override;
  int extract(const unsigned char* pixels, int width, int height, int resolution,
              unsigned char* templ, int* size, int format) override;
  int convertTemplate(const unsigned char* source, unsigned char* destination, int* size,
                      int format) override;
  int verify(const unsigned char* query, const unsigned char* reference, int* score) override;
  int identifyPrepare(const unsigned char* query) override;
  int identify(const unsigned char* reference, int* score) override;
  int setIdentifyParameters(int threshold, int rotationMax) override;
  int setVerifyParameters(int threshold, int rotationMax) override;
  int getIdentifyParameters(int* threshold, int* rotationMax) override;
  int getVerifyParameters(int* threshold, int* rotationMax) override;
  int reservedOperation(int first, int second) override;
  int startEnroll() override;
  int enroll(const unsigned char* pixels, int width, int height, int resolution,
             unsigned char* templ, int* size, int* quality, int format) override;

  // What the biometric display reads: the last matching operation and the
  // pairs the engine matched in it (empty when there is none).
  MatchOperation lastMatchOperation() const { return lastMatchOperation_; }
  MatchedPairs lastMatchedPairs() const;

  const ExtractParams& extractParams() const { return extractParams_; }
  // The settings every context extracts with: no optional stage is on.
  static ExtractParams contextExtractParams();

 private:
  // Extraction of one image by the module: 1, or a public error code.
  int extractImage(const unsigned char* pixels, int width, int height, int resolution);
  // Fuses the held samples once there are three, and writes the result in
  // the caller's format: the enrolment quality class or an error code.
  int fuseSamples(unsigned char* templ, int* size, int* quality, int format);
  // Accepts or refuses a threshold and rotation for one of the two records.
  int setParameters(std::unique_ptr<ParametrosComparacao>& record,
                    ParametrosComparacao (*defaults)(), int threshold, int rotationMax,
                    void (ComparisonEngineBase::*hand)(const ParametrosComparacao*));

  std::unique_ptr<ParametrosComparacao> identifyParams_;
  std::unique_ptr<ParametrosComparacao> verifyParams_;
  ExtractParams extractParams_;
  std::unique_ptr<EnrollmentSetBase> enrollSamples_;
  MatchOperation lastMatchOperation_ = MatchOperation::kNone;
  std::unique_ptr<ExtractionModuleBase> module_;
  std::unique_ptr<ComparisonEngineBase> engine_;
};

/*
 * Runs a context's operations against an extraction module, a comparison engine and an enrolment
 * set, and turns their results into public codes. Extraction and matching need initialize first,
 * since it builds the module, the two parameter records and the engine. An extraction leaves its
 * result in the module, from which the template and its quality are then read. Enrolment chains
 * extraction, storing a sample, fusing and conversion, while matching records its last successful
 * operation for lastMatchedPairs.
 */
#include "frame/DactyraContext.h"

#include <algorithm>
#include <vector>

#include "dactyra.h"
#include "frame/ContextPartsFactory.h"
#include "frame/ResultCodes.h"
#include "templates/TemplateConversion.h"

namespace {

constexpr int kFormat1 = 1;
constexpr int kIdentifyThreshold = 35;
constexpr int kVerifyThreshold = 20;

// Both ends of each range are accepted: 10 and 200 for the threshold, 0 and 180 for the rotation.
// A threshold of 9 or a rotation of 181 is refused.
bool acceptableParameters(int threshold, int rotationMax) {
  return threshold >= 10 && threshold <= 200 && rotationMax >= 0 && rotationMax <= 180;
}

// Writers see a negative capacity as none at all, never as a huge one.
int capacityOf(const int* size) { return std::max(*size, 0); }

}  // namespace

DactyraContext::DactyraContext() : enrollSamples_(contextPartsFactory().createEnrollmentSet()) {}

// Members go in reverse order of declaration, so the engine is destroyed before the records and
// limits whose addresses it was given. Keep that order when adding members.
DactyraContext::~DactyraContext() = default;

ExtractParams DactyraContext::contextExtractParams() {
  ExtractParams params;
  params.minQuality = 2;
  params.extraFlag1 = 1;
  params.extraFlag2 = 1;
  params.extraValue1 = 8;
  params.extraValue2 = 4;
  params.classify = 0;
  params.classConfidenceMin = 85;
  params.classifierDataPath[0] = '\0';
  params.reliabilityFilter = 1;
  params.centre = 0;
  params.minMinutiae = 30;
  params.extraValue3 = 50;
  params.limits = TemplateLimits{500, 500, 100, 1000};
  params.traceRidges = 0;
  params.singularPoints = 0;
  params.fftEnhance = 0;
  return params;
}

int DactyraContext::initialize() {
  try {
    extractParams_ = contextExtractParams();

    ContextPartsFactory& parts = contextPartsFactory();
    // A null module or engine from the factory does not fail initialisation; the operations that
    // need it return OV_INTERNAL_ERROR later.
    module_ = parts.createModule(extractParams_);
    identifyParams_ =
        std::make_unique<ParametrosComparacao>(ParametrosComparacao::identificationDefaults());
    identifyParams_->setThreshold(kIdentifyThreshold);
    verifyParams_ =
        std::make_unique<ParametrosComparacao>(ParametrosComparacao::verificationDefaults());
    verifyParams_->setThreshold(kVerifyThreshold);
    // Built last, since it takes the addresses of both records, with their thresholds already set,
    // and of the limits held in extractParams_.
    engine_ = parts.createEngine(identifyParams_.get(), verifyParams_.get(),
                                 &extractParams_.limits, kArenaKiB);
    return OV_SUCCESS;
  } catch (...) {
    return OV_OUT_OF_MEMORY;
  }
}

// The module reports 1 for success and -5 for low quality; whatever else it returns becomes
// OV_IMAGE_REFUSED.
int DactyraContext::extractImage(const unsigned char* pixels, int width, int height,
                                 int resolution) {
  if (!module_) return OV_INTERNAL_ERROR;
  int result = module_->extract(RawImage{pixels, width, height, resolution, resolution});
  if (result == 1) return 1;
  return result == -5 ? OV_LOW_QUALITY : OV_IMAGE_REFUSED;
}

// The image is extracted before the format is looked up, so a bad image with an unknown format
// gives the image error. The export works on a local copy of the capacity, which leaves *size
// unchanged on failure.
int DactyraContext::extract(const unsigned char* pixels, int width, int height, int resolution,
                            unsigned char* templ, int* size, int format) {
  try {
    int extracted = extractImage(pixels, width, height, resolution);
    if (extracted != 1) return extracted;
    int serializerId = formatToSerializerId(format);
    if (serializerId < 0) return serializerId;
    int capacity = capacityOf(size);
    int exported = module_->exportTemplate(templ, &capacity, serializerId);
    if (exported == -10) return OV_BUFFER_TOO_SMALL;
    if (exported != 1) return OV_INTERNAL_ERROR;
    *size = capacity;
    return extractionQualityClass(module_->templateQuality());
  } catch (...) {
    return OV_INTERNAL_ERROR;
  }
}

int DactyraContext::convertTemplate(const unsigned char* source, unsigned char* destination,
                                    int* size, int format) {
  try {
    int serializerId = formatToSerializerId(format);
    if (serializerId < 0) return serializerId;
    int capacity = capacityOf(size);
    int result = convertTemplateBuffer(source, destination, &capacity, serializerId);
    switch (result) {
      case OV_SUCCESS:
        *size = capacity;
        return OV_SUCCESS;
      case OV_UNKNOWN_FORMAT:
      case OV_BUFFER_TOO_SMALL:
        return result;
      default:
        return OV_INTERNAL_ERROR;
    }
  } catch (...) {
    return OV_INTERNAL_ERROR;
  }
}

int DactyraContext::verify(const unsigned char* query, const unsigned char* reference,
                           int* score) {
  if (!engine_) return OV_INTERNAL_ERROR;
  try {
    int result = mapSessionResult(engine_->verifica(query, reference, score));
    // A comparison without a match also maps to 0 and is recorded; a failed call leaves the
    // previous operation in place.
    if (result >= 0) lastMatchOperation_ = MatchOperation::kVerification;
    return result;
  } catch (...) {
    return OV_INTERNAL_ERROR;
  }
}

int DactyraContext::identifyPrepare(const unsigned char* query) {
  if (!engine_) return OV_INTERNAL_ERROR;
  try {
    return mapSessionResult(engine_->preparaIdentificacao(query));
  } catch (...) {
    return OV_INTERNAL_ERROR;
  }
}

int DactyraContext::identify(const unsigned char* reference, int* score) {
  if (!engine_) return OV_INTERNAL_ERROR;
  try {
    int result = mapSessionResult(engine_->identifica(reference, score));
    if (result >= 0) lastMatchOperation_ = MatchOperation::kIdentification;
    return result;
  } catch (...) {
    return OV_INTERNAL_ERROR;
  }
}

// A refused pair changes the record too: with threshold 9 and rotation 90, both values return to
// what defaults() supplies and the result is 3.
int DactyraContext::setParameters(std::unique_ptr<ParametrosComparacao>& record,
                                  ParametrosComparacao (*defaults)(), int threshold,
                                  int rotationMax,
                                  void (ComparisonEngineBase::*hand)(const ParametrosComparacao*)) {
  if (!record) return OV_INTERNAL_ERROR;
  try {
    const bool accepted = acceptableParameters(threshold, rotationMax);
    if (accepted) {
      record->setThreshold(threshold);
      record->setMaxRotation(rotationMax);
    } else {
      // The replacement exists before the old record goes.
      record = std::make_unique<ParametrosComparacao>(defaults());
    }
    // After a refusal the record is a new object and the address handed over earlier is dead, so
    // the engine must get the current one.
    if (engine_) (engine_.get()->*hand)(record.get());
    return accepted ? OV_SUCCESS : 3;
  } catch (...) {
    return OV_INTERNAL_ERROR;
  }
}

int DactyraContext::setIdentifyParameters(int threshold, int rotationMax) {
  return setParameters(identifyParams_, &ParametrosComparacao::identificationDefaults, threshold,
                       rotationMax, &ComparisonEngineBase::defineParametrosIdentificacao);
}

int DactyraContext::setVerifyParameters(int threshold, int rotationMax) {
  return setParameters(verifyParams_, &ParametrosComparacao::verificationDefaults, threshold,
                       rotationMax, &ComparisonEngineBase::defineParametrosVerificacao);
}

int DactyraContext::getIdentifyParameters(int* threshold, int* rotationMax) {
  if (!identifyParams_) return OV_INTERNAL_ERROR;
  *threshold = identifyParams_->threshold();
  *rotationMax = identifyParams_->maxRotation();
  return OV_SUCCESS;
}

int DactyraContext::getVerifyParameters(int* threshold, int* rotationMax) {
  if (!verifyParams_) return OV_INTERNAL_ERROR;
  *threshold = verifyParams_->threshold();
  *rotationMax = verifyParams_->maxRotation();
  return OV_SUCCESS;
}

int DactyraContext::reservedOperation(int, int) { return OV_SUCCESS; }

int DactyraContext::startEnroll() {
  if (!enrollSamples_) return OV_INTERNAL_ERROR;
  try {
    enrollSamples_->reset();
    return OV_SUCCESS;
  } catch (...) {
    return OV_INTERNAL_ERROR;
  }
}

// Samples accumulate over calls until startEnroll resets the set. Each accepted capture is
// extracted, exported as a format 1 sample and added, and then the set is fused again. The returns
// before addSample leave the set as it was.
int DactyraContext::enroll(const unsigned char* pixels, int width, int height, int resolution,
                           unsigned char* templ, int* size, int* quality, int format) {
  if (!module_ || !enrollSamples_) return OV_INTERNAL_ERROR;
  try {
    // With 20 samples held, the call returns 4 before looking at the image or the format.
    if (enrollSamples_->sampleCount() >= kMaxEnrolmentSamples) return 4;
    // An unknown format is refused before the capture is taken in.
    if (formatToSerializerId(format) < 0) return OV_UNKNOWN_FORMAT;
    int extracted = extractImage(pixels, width, height, resolution);
    if (extracted != 1) return extracted;
    std::vector<unsigned char> sample(kEnrolmentBufferBytes);
    int sampleLength = kEnrolmentBufferBytes;
    if (module_->exportTemplate(sample.data(), &sampleLength, kFormat1) != 1) {
      return OV_BUFFER_TOO_SMALL;
    }
    if (enrollSamples_->addSample(pixels, width, height, resolution, sample.data(), sampleLength,
                                  module_->templateQuality()) < 0) {
      return OV_LOW_QUALITY;
    }
  } catch (...) {
    return OV_INTERNAL_ERROR;
  }
  // Stands outside the try block: fuseSamples catches its own exceptions, and from here on the new
  // sample is held and has to be taken back on failure.
  int result = fuseSamples(templ, size, quality, format);
  if (result < 0) {
    // The call failed: the set goes back to what it held before it, so a
    // retry does not hold the same capture twice.
    try {
      enrollSamples_->removeLastSample();
    } catch (...) {
      return OV_INTERNAL_ERROR;
    }
  }
  return result;
}

int DactyraContext::fuseSamples(unsigned char* templ, int* size, int* quality, int format) {
  try {
    // The first two captures return 0 with templ, *size and *quality untouched; fusing starts with
    // the third.
    if (enrollSamples_->sampleCount() <= 2) return OV_SUCCESS;
    std::vector<unsigned char> fused(kEnrolmentBufferBytes);
    int fusedLength = kEnrolmentBufferBytes;
    int fusedQuality = 0;
    int coverage = 0;
    // A negative count is an error code, but -1 is answered with success, so enroll keeps the
    // sample for later attempts.
    int fusedCount = enrollSamples_->consolidate(fused.data(), &fusedLength, &fusedQuality, &coverage);
    if (fusedCount == -1) return OV_SUCCESS;  // too few could be fused: nothing written
    if (fusedCount == -3) return OV_BUFFER_TOO_SMALL;
    if (fusedCount < 0) return OV_INTERNAL_ERROR;
    // The fused template sits in a local buffer, so a failed conversion changes neither *size nor
    // *quality, and enroll then removes the sample.
    int converted = convertTemplate(fused.data(), templ, size, format);
    if (converted != OV_SUCCESS) return converted;
    *quality = fusedQuality;
    return enrolmentQualityClass(fusedQuality, fusedCount, coverage);
  } catch (...) {
    return OV_INTERNAL_ERROR;
  }
}

// The pairs belong to the recorded operation, so they are empty until a verify or identify has
// succeeded, and also when the engine throws.
MatchedPairs DactyraContext::lastMatchedPairs() const {
  if (!engine_ || lastMatchOperation_ == MatchOperation::kNone) return MatchedPairs{};
  try {
    return engine_->matchedPairs(lastMatchOperation_);
  } catch (...) {
    return MatchedPairs{};
  }
}

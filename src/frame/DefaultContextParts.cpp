// The library's own context parts.
#include <atomic>
#include <new>

#include "enrolment/EnrollSampleSet.h"
#include "extraction/OvModuleExtract.h"
#include "extraction/pcasys/PcasysClassifier.h"
#include "frame/ContextPartsFactory.h"
#include "matching/OvSessaoComparacao.h"

namespace {

// The classifier every module shares. It is never destroyed, since modules
// release the classifier's data from their destructors, also during the
// process's static destruction; it lives in static storage, so that
// unloading the library leaves no allocation behind.
PatternClassifier& sharedClassifier() {
  alignas(PcasysClassifier) static unsigned char storage[sizeof(PcasysClassifier)];
  static PcasysClassifier* classifier = new (storage) PcasysClassifier;
  return *classifier;
}

class DefaultContextParts : public ContextPartsFactory {
 public:
  std::unique_ptr<ExtractionModuleBase> createModule(const ExtractParams& params) override {
    return std::make_unique<OvModuleExtract>(&params, nullptr, nullptr, &sharedClassifier());
  }

  std::unique_ptr<ComparisonEngineBase> createEngine(const ParametrosComparacao* identify,
                                                     const ParametrosComparacao* verify,
                                                     const TemplateLimits* limits,
                                                     int arenaKiB) override {
    return std::make_unique<OvSessaoComparacao>(identify, verify, limits, arenaKiB);
  }

  std::unique_ptr<EnrollmentSetBase> createEnrollmentSet() override {
    return std::make_unique<enrol::EnrollSampleSet>();
  }
};

std::atomic<ContextPartsFactory*> installedParts{nullptr};

}  // namespace

ContextPartsFactory& contextPartsFactory() {
  ContextPartsFactory* installed = installedParts.load(std::memory_order_acquire);
  if (installed) return *installed;
  static DefaultContextParts libraryParts;
  return libraryParts;
}

void installContextPartsFactory(ContextPartsFactory* factory) {
  installedParts.store(factory, std::memory_order_release);
}

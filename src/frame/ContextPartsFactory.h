#pragma once
#include <memory>

#include "enrolment/EnrollmentSetBase.h"
#include "extraction/ExtractParams.h"
#include "extraction/ExtractionModuleBase.h"
#include "matching/ComparisonEngineBase.h"

// Builds the subsystem objects a context owns. The library's own factory
// returns the real implementations; a part returns null while its subsystem is
// not available, and the context answers its exports with -113. Tests install
// factories of fakes.
class ContextPartsFactory {
 public:
  virtual ~ContextPartsFactory() = default;
  virtual std::unique_ptr<ExtractionModuleBase> createModule(const ExtractParams& params) = 0;
  virtual std::unique_ptr<ComparisonEngineBase> createEngine(const ParametrosComparacao* identify,
                                                             const ParametrosComparacao* verify,
                                                             const TemplateLimits* limits,
                                                             int arenaKiB) = 0;
  virtual std::unique_ptr<EnrollmentSetBase> createEnrollmentSet() = 0;
};

// The factory every new context uses: the library's own unless a test has
// installed another (pass null to restore the library's own).
ContextPartsFactory& contextPartsFactory();
void installContextPartsFactory(ContextPartsFactory* factory);

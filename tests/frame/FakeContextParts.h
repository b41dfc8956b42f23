/*
 * Stands in for a context's real parts, so tests can drive success, refusal and exceptions without
 * running any extraction or matching. A test installs a factory through InstalledParts; each
 * create call of FakeContextParts then builds a fake, notes its raw pointer and hands ownership to
 * the caller. Through those pointers the test changes return values and reads back what the
 * context passed in. The pointers dangle once the owner deletes the part, and the factory must
 * outlive its modules, whose destructors call back into it.
 */
#pragma once
// Fakes of the three parts a context owns, and a factory that builds them.
// Each fake is scripted through public fields and counts its calls; the
// factory keeps a pointer to the parts it built last (the context owns them).
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "frame/ContextPartsFactory.h"

namespace dactyra::test {

class FakeModule : public ExtractionModuleBase {
 public:
  int extractResult = 1;
  int exportResult = 1;
  int exportedBytes = 8;  // written when the capacity allows, else -10
  int8_t quality = 70;
  bool throwOnExtract = false;
  int extractCalls = 0;
  int exportCalls = 0;
  int lastSerializerId = 0;
  RawImage lastImage;
  std::function<void()> onDelete;

  ~FakeModule() override {
    // An empty std::function throws when called, and a throw from a destructor ends the program,
    // hence the test first.
    if (onDelete) onDelete();
  }
  int extract(const RawImage& image) override {
    // Counted before the throw, so a failed extraction counts too.
    ++extractCalls;
    lastImage = image;
    if (throwOnExtract) throw std::runtime_error("extraction failed");
    return extractResult;
  }
  int exportTemplate(unsigned char* out, int* size, int serializerId) override {
    ++exportCalls;
    lastSerializerId = serializerId;
    // Any scripted value but 1 is returned as it is, with out and *size untouched; the call and
    // its serializer id are recorded all the same.
    if (exportResult != 1) return exportResult;
    // With exportedBytes at 8, a *size of 7 gives -10 and writes nothing, while 8 or more is
    // filled and *size becomes 8.
    if (*size < exportedBytes) return -10;
    std::memset(out, 0xA7, static_cast<size_t>(exportedBytes));
    *size = exportedBytes;
    return 1;
  }
  int8_t templateQuality() const override { return quality; }
};

class FakeEngine : public ComparisonEngineBase {
 public:
  int verifyResult = 2;
  int prepareResult = 1;
  int identifyResult = 2;
  int score = 77;
  // Makes preparaIdentificacao throw as well as the two matching calls.
  bool throwOnMatch = false;
  int prepareCalls = 0;
  ParametrosComparacao createdIdentify, createdVerify;
  TemplateLimits createdLimits;
  int createdArenaKiB = 0;
  // One entry for each define call, in order; the parameters given at creation are kept apart in
  // createdIdentify and createdVerify.
  std::vector<ParametrosComparacao> identifyHanded, verifyHanded;
  int32_t block[4] = {1, 2, 3, 4};
  std::function<void()> duringMatch;  // runs inside every matching call

  void defineParametrosIdentificacao(const ParametrosComparacao* p) override {
    identifyHanded.push_back(*p);
  }
  void defineParametrosVerificacao(const ParametrosComparacao* p) override {
    verifyHanded.push_back(*p);
  }
  int verifica(const unsigned char*, const unsigned char*, int* out) override {
    return match(verifyResult, out);
  }
  int preparaIdentificacao(const unsigned char*) override {
    // Does not pass through match(), so duringMatch is not run and no score is written.
    ++prepareCalls;
    if (throwOnMatch) throw std::bad_alloc();
    return prepareResult;
  }
  int identifica(const unsigned char*, int* out) override { return match(identifyResult, out); }
  MatchedPairs matchedPairs(MatchOperation operation) const override {
    // The counts follow the operation's numeric value, so a test can tell which operation was
    // asked for: value 1 gives 1 and 2, value 2 gives 2 and 4. The pairs refer to block, which
    // lives only as long as this engine.
    const int32_t n = static_cast<int32_t>(operation);
    return MatchedPairs{block, n, 2 * n};
  }

 private:
  // Shared by verifica and identifica. The hook runs first, so it sees the state before the
  // outcome; a throw then leaves *out unwritten, whereas a negative result still comes with a
  // score.
  int match(int result, int* out) {
    if (duringMatch) duringMatch();
    if (throwOnMatch) throw std::bad_alloc();
    *out = score;
    return result;
  }
};

// Really stores the templates it is given, so counts and contents can be checked, but its
// consolidation output is scripted and does not depend on them.
class FakeEnrollment : public EnrollmentSetBase {
 public:
  struct Sample {
    std::vector<unsigned char> templ;
    int quality;
  };
  std::vector<Sample> samples;
  int addResult = 0;
  int consolidateResult = 0;  // 0: all held samples fused; else returned as it is
  int fusedQuality = 80;
  int coverage = 150;
  bool throwOnConsolidate = false;
  int consolidateCalls = 0;

  void reset() override { samples.clear(); }
  int sampleCount() const override { return static_cast<int>(samples.size()); }
  int addSample(const unsigned char*, int, int, int, const unsigned char* templ, int length,
                int quality) override {
    // A negative addResult refuses the sample and leaves the set as it was; zero or more stores it
    // and is returned.
    if (addResult < 0) return addResult;
    // Copies length bytes, so the caller may reuse its buffer afterwards.
    samples.push_back({std::vector<unsigned char>(templ, templ + length), quality});
    return addResult;
  }
  // Needs at least one held sample, since pop_back on an empty vector is undefined.
  void removeLastSample() override { samples.pop_back(); }
  int consolidate(unsigned char* out, int* size, int* quality, int* coverageOut) override {
    ++consolidateCalls;
    if (throwOnConsolidate) throw std::runtime_error("consolidation failed");
    // A negative result leaves all four outputs untouched.
    if (consolidateResult < 0) return consolidateResult;
    // Writes 16 bytes without reading the incoming *size, so out must have that much room.
    std::memset(out, 0x5A, 16);
    *size = 16;
    *quality = fusedQuality;
    *coverageOut = coverage;
    // With four samples held, a consolidateResult of 0 returns 4, while 3 returns 3 whatever the
    // count. The samples stay held.
    return consolidateResult == 0 ? sampleCount() : consolidateResult;
  }
};

// Builds fakes, or throws where a test asks it to. Contexts may be built on
// several threads at once.
class FakeContextParts : public ContextPartsFactory {
 public:
  // These flags are plain bools read before building_ is taken, so set them before other threads
  // start building.
  bool throwOnModule = false;
  bool throwOnEngine = false;
  bool throwOnEnrollmentSet = false;
  FakeModule* module = nullptr;
  FakeEngine* engine = nullptr;
  FakeEnrollment* enrollment = nullptr;
  // Atomic because modules are deleted without building_ being held, possibly while another is
  // being built.
  std::atomic<int> modulesAlive{0};
  std::function<void(FakeEngine&)> setUpEngine;

  std::unique_ptr<ExtractionModuleBase> createModule(const ExtractParams&) override {
    if (throwOnModule) throw std::bad_alloc();
    std::lock_guard<std::mutex> lock(building_);
    auto built = std::make_unique<FakeModule>();
    ++modulesAlive;
    built->onDelete = [this] { --modulesAlive; };
    module = built.get();
    return built;
  }
  std::unique_ptr<ComparisonEngineBase> createEngine(const ParametrosComparacao* identify,
                                                     const ParametrosComparacao* verify,
                                                     const TemplateLimits* limits,
                                                     int arenaKiB) override {
    if (throwOnEngine) throw std::bad_alloc();
    std::lock_guard<std::mutex> lock(building_);
    auto built = std::make_unique<FakeEngine>();
    // All three pointers are dereferenced, so the caller must pass none of them null.
    built->createdIdentify = *identify;
    built->createdVerify = *verify;
    built->createdLimits = *limits;
    built->createdArenaKiB = arenaKiB;
    // Runs after the created values are filled in and before the context gets the engine, so it
    // can script calls made during construction. building_ is held here: a hook that calls a
    // create method of this factory would deadlock.
    if (setUpEngine) setUpEngine(*built);
    engine = built.get();
    return built;
  }
  std::unique_ptr<EnrollmentSetBase> createEnrollmentSet() override {
    if (throwOnEnrollmentSet) throw std::bad_alloc();
    std::lock_guard<std::mutex> lock(building_);
    auto built = std::make_unique<FakeEnrollment>();
    enrollment = built.get();
    return built;
  }

 private:
  std::mutex building_;
};

// Builds no part at all, as for subsystems not available.
class NoContextParts : public ContextPartsFactory {
 public:
  // Returns null without throwing, a different failure from the throwOn flags of FakeContextParts.
  std::unique_ptr<ExtractionModuleBase> createModule(const ExtractParams&) override { return nullptr; }
  std::unique_ptr<ComparisonEngineBase> createEngine(const ParametrosComparacao*,
                                                     const ParametrosComparacao*,
                                                     const TemplateLimits*, int) override {
    return nullptr;
  }
  std::unique_ptr<EnrollmentSetBase> createEnrollmentSet() override { return nullptr; }
};

// Installs a factory for the life of a test.
class InstalledParts {
 public:
  // Only the address is passed on, so declare the factory before this object; it is then destroyed
  // after being uninstalled.
  explicit InstalledParts(ContextPartsFactory& parts) { installContextPartsFactory(&parts); }
  // Installs null, not the factory that was there before, so these objects do not nest.
  ~InstalledParts() { installContextPartsFactory(nullptr); }
  // A copy would uninstall the factory when the first of the two is destroyed.
  InstalledParts(const InstalledParts&) = delete;
  InstalledParts& operator=(const InstalledParts&) = delete;
};

}  // namespace dactyra::test

// Compares two format 3 records, which carry polylines, in a comparison
// engine whose parameter records ask for the ridge refinement, so that the
// ridge lines drawn from the polylines, the ridge map and the ridge comparer
// run on whatever the records hold. Input: a flags byte (bits 0-1 the gate:
// matched minutiae, every pair, the pair list or the graph; bit 2 an
// identification run as well), two bytes placing the split, a threshold
// byte, then the two records. The engine reads buffers without their
// length, so only records the format 3 reader takes within their part are
// handed over. Results must be defined, the bonus never negative, and every
// tie and side link must name a ridge point that exists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "matching/OvSessaoComparacao.h"
#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"

namespace {

const TemplateLimits kContextLimits{500, 500, 100, 1000};

// Whether the registry would read the part as format 3 and stop there.
bool reads_as_format_three(const uint8_t* part, size_t size) {
  static const SerializadorTemplate* const formatThree = findSerializerById(kFormat3);
  if (findSerializerFor(part, size) != formatThree) return false;
  OvTemplate scratch(nullptr);
  return formatThree->deserializa(scratch, part, size) != nullptr;
}

// A prepared template's ties and side links name points of its own lines.
void check_prepared(const OvTemplate& t) {
  if (!t.hasRidgeLines()) return;
  auto names_a_point = [&t](int line, int point) {
    return line >= 1 && line <= t.ridgeLineCount() && point >= 0 && point < t.ridgeLine(line - 1).count();
  };
  int points = 0;
  for (int k = 0; k < t.ridgeLineCount(); ++k) {
    const RidgeLine& line = t.ridgeLine(k);
    points += line.count();
    for (int i = 0; i < line.count(); ++i) {
      const RidgeLinePoint& p = line.point(i);
      if ((p.sideASet && !names_a_point(p.sideALine, p.sideAPoint)) ||
          (p.sideBSet && !names_a_point(p.sideBLine, p.sideBPoint)))
        std::abort();
    }
  }
  if (points > OvTemplate::kRidgeLinePointBudget) std::abort();
  if (!t.ridgeLinesPrepared()) return;
  for (int i = 0; i < t.minutiaCount(); ++i) {
    const TemplateMinutia& m = t.minutia(i);
    if (m.ridgeLine != 0 && !names_a_point(m.ridgeLine, m.ridgeFlag)) std::abort();
  }
}

void check_outcome(const OvSessaoComparacao& engine, int result, int score, int threshold) {
  if (result != 0 && result != 2) std::abort();
  if (engine.ridgeBonus() < 0) std::abort();
  // A refined score must exceed the threshold; one not refined may reach it.
  if (result == 2 && score < threshold) std::abort();
  if (result == 0 && score > threshold) std::abort();
  check_prepared(engine.probe());
  check_prepared(engine.candidate());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || size > 1 << 18) return 0;
  const size_t split = 4 + (static_cast<size_t>(data[1]) << 8 | data[2]) % (size - 3);
  const uint8_t* first = data + 4;
  const size_t firstSize = split - 4;
  const uint8_t* second = data + split;
  const size_t secondSize = size - split;
  if (!reads_as_format_three(first, firstSize) || !reads_as_format_three(second, secondSize)) return 0;

  // Every gate opened wide, whatever the records hold.
  ParametrosComparacao params = ParametrosComparacao::verificationDefaults();
  const int gate = data[0] & 3;
  (gate == 0 ? params.p0 : gate == 1 ? params.p1 : gate == 2 ? params.p2 : params.p3) = gate == 0 ? 1 : 100000;
  params.setThreshold(data[3]);
  static OvSessaoComparacao engine(nullptr, nullptr, &kContextLimits, 256);
  engine.defineParametrosVerificacao(&params);
  engine.defineParametrosIdentificacao(&params);

  // Work templates read from records of their own, as a host's buffers.
  const std::vector<uint8_t> query(first, first + firstSize), reference(second, second + secondSize);
  int score = 0;
  check_outcome(engine, engine.verifica(query.data(), reference.data(), &score), score, params.threshold());
  if (data[0] & 4) {
    if (engine.preparaIdentificacao(query.data()) != 1) std::abort();
    // The probe keeps its prepared ridge lines from one candidate to the next.
    for (int round = 0; round < 2; ++round)
      check_outcome(engine, engine.identifica(reference.data(), &score), score, params.threshold());
  }
  return 0;
}

#pragma once
#include <cstdint>

#include "matching/ParametrosComparacao.h"

// The pairs matched by the last comparison, as the display reads them: the
// first `minutiae` entries of probeMinutiae and the first `segments` entries of
// probeSegments of the engine's result block (null when there is none).
struct MatchedPairs {
  const int32_t* block = nullptr;  // 24576 entries: the result block
  int32_t minutiae = 0;
  int32_t segments = 0;
};

// What a context needs of its comparison engine. Engine codes: 2 match,
// 1 probe prepared, 0 no match, -1 unreadable template, -5 unreadable query,
// -7 allocation failure while matching, -107 no prepared probe.
class ComparisonEngineBase {
 public:
  virtual ~ComparisonEngineBase() = default;
  virtual void defineParametrosIdentificacao(const ParametrosComparacao* params) = 0;
  virtual void defineParametrosVerificacao(const ParametrosComparacao* params) = 0;
  virtual int verifica(const unsigned char* query, const unsigned char* reference, int* score) = 0;
  virtual int preparaIdentificacao(const unsigned char* query) = 0;
  virtual int identifica(const unsigned char* candidate, int* score) = 0;
  // operation: 1 last verification, 2 last identification.
  virtual MatchedPairs matchedPairs(uint8_t operation) const = 0;
};

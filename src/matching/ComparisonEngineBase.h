#pragma once
#include "matching/MatchedPairs.h"
#include "matching/ParametrosComparacao.h"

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
  // The pairs of the last verification or identification.
  virtual MatchedPairs matchedPairs(MatchOperation operation) const = 0;
};

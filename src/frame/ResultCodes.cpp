/*
 * Translates between code sets by table lookup and grades template quality by thresholds, without
 * keeping state.
 */
#include "frame/ResultCodes.h"

#include "dactyra.h"

namespace {

struct CodePair {
  int from;
  int to;
};

constexpr CodePair kFormatIds[] = {
    {OV_FORMAT_DEFAULT, 1}, {OV_FORMAT_1, 1},           {OV_FORMAT_2, 2},
    {OV_FORMAT_3, 3},       {OV_FORMAT_CLASSIC, 99},    {OV_FORMAT_ISO_19794_2, 200},
    {OV_FORMAT_ANSI_378, 201},
};

constexpr CodePair kSessionCodes[] = {
    {0, OV_SUCCESS},  // no match
    {1, OV_SUCCESS},  // probe prepared
    {2, 1},           // match
    {-1, OV_TEMPLATE_REJECTED},
    {-5, OV_NULL_POINTER},
    {-7, OV_OUT_OF_MEMORY},
    {-107, OV_NO_MATCH_RESULT},
};

// The first matching row wins, and a code without a row gives otherwise, so an engine code not
// listed above reads as OV_INTERNAL_ERROR.
template <int N>
int translate(const CodePair (&table)[N], int code, int otherwise) {
  for (const CodePair& pair : table) {
    if (pair.from == code) return pair.to;
  }
  return otherwise;
}

}  // namespace

int formatToSerializerId(int format) { return translate(kFormatIds, format, OV_UNKNOWN_FORMAT); }

int mapSessionResult(int engineResult) {
  return translate(kSessionCodes, engineResult, OV_INTERNAL_ERROR);
}

int extractionQualityClass(int8_t quality) {
  if (quality < 20) return 0;
  if (quality < 60) return 1;
  return 2;
}

// The order of the tests matters: quality 80 with 5 fused and coverage 110 stops at 1, while 12
// fused gives 2, as class 3 needs a coverage of 140.
int enrolmentQualityClass(int quality, int samplesFused, int coverage) {
  if (quality < 10 || samplesFused < 3) return 0;
  if (quality < 40) return 1;
  if (samplesFused < 10 && coverage < 120) return 1;
  if (quality >= 70 && coverage >= 140) return 3;
  return 2;
}

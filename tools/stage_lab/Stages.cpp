/*
 * Keeps the optional stages in one table, from which the accepted arguments, the usage text, the
 * settings and the printed names are all derived. An entry with a valueName is a valued option and
 * one without is a plain flag; every function here splits the table by that same test.
 */
#include "Stages.h"

#include <cstring>

#include "frame/DactyraContext.h"

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// lambdas capture nothing, which lets them convert to the plain function pointer in StageOption.
const std::vector<StageOption>& stage_options() {
  static const std::vector<StageOption> options = {
      {"--enhance", nullptr, "frequency-domain enhancement of the working image",
       [](ExtractParams& p, const std::string&) { p.fftEnhance = 1; }},
      {"--singular", nullptr, "cores and deltas added to the template",
       [](ExtractParams& p, const std::string&) { p.singularPoints = 1; }},
      {"--classify", "DATA_DIR", "pattern class from the data files in DATA_DIR, kept at any confidence",
       [](ExtractParams& p, const std::string& dir) {
         // The library glues its prefix before the file names as it stands.
         const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
         p.classify = 1;
         p.classConfidenceMin = 0;
         // "data" becomes "data/", while an empty name stays empty rather than turning into the
         // root folder. A prefix longer than the buffer is cut to leave room for the terminator.
         const size_t n = std::min(prefix.size(), sizeof p.classifierDataPath - 1);
         std::memcpy(p.classifierDataPath, prefix.data(), n);
         p.classifierDataPath[n] = '\0';
       }},
      {"--trace", nullptr, "ridge tracing; draw writes format 3, which carries the polylines",
       [](ExtractParams& p, const std::string&) { p.traceRidges = 1; }},
  };
  return options;
}

std::set<std::string> stage_flags() {
  std::set<std::string> flags;
  for (const StageOption& o : stage_options())
    if (!o.valueName) flags.insert(o.flag);
  return flags;
}

std::set<std::string> stage_valued_options() {
  std::set<std::string> valued;
  for (const StageOption& o : stage_options())
    if (o.valueName) valued.insert(o.flag);
  return valued;
}

std::string stage_usage() {
  std::string text;
  for (const StageOption& o : stage_options()) {
    std::string head = std::string("  ") + o.flag + (o.valueName ? std::string(" ") + o.valueName : "");
    // Pads to column 24, or by one space when the head is longer, so the help text never touches
    // it.
    head.resize(std::max<size_t>(head.size() + 1, 24), ' ');
    text += head + o.help + "\n";
  }
  return text;
}

// Starts from the settings of a context, so whatever no chosen stage changes stays as there.
// Stages apply in table order, not in the order typed.
ExtractParams stage_params(const Arguments& args) {
  ExtractParams params = DactyraContext::contextExtractParams();
  for (const StageOption& o : stage_options()) {
    if (o.valueName) {
      if (const auto value = args.value(o.flag)) o.apply(params, *value);
    } else if (args.flag(o.flag)) {
      o.apply(params, "");
    }
  }
  return params;
}

// Tests presence just as stage_params does, so the names match the stages applied; o.flag + 2
// drops the leading dashes.
std::string stage_names(const Arguments& args) {
  std::string names;
  for (const StageOption& o : stage_options())
    if (o.valueName ? args.value(o.flag).has_value() : args.flag(o.flag))
      names += (names.empty() ? "" : " ") + std::string(o.flag + 2);
  return names.empty() ? "none" : names;
}

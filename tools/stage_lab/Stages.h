#pragma once
#include <set>
#include <string>
#include <vector>

#include "Arguments.h"
#include "extraction/ExtractParams.h"

// One command-line switch of an optional extraction stage. A stage that needs
// a value (a data folder, say) names it; the others are plain flags.
struct StageOption {
  const char* flag;
  const char* valueName;  // null for a plain flag
  const char* help;
  void (*apply)(ExtractParams& params, const std::string& value);
};

// Every stage the tool can switch on. A new stage is one more entry here.
const std::vector<StageOption>& stage_options();

// The stage flags and valued options, to declare to Arguments.
std::set<std::string> stage_flags();
std::set<std::string> stage_valued_options();

// Usage lines for the stage options.
std::string stage_usage();

// The contexts' settings with the stages the arguments switch on, and their
// names ("none" when there is none).
ExtractParams stage_params(const Arguments& args);
std::string stage_names(const Arguments& args);

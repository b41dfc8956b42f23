/*
 * Sorts the words of a subcommand into positional words, flags and options with values, and turns
 * a malformed command line into a UsageError. The constructor does all the sorting in one pass;
 * the accessors afterwards only look up what it stored.
 */
#include "Arguments.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "Errors.h"

bool print_help_if_asked(const std::vector<std::string>& words, const char* usage) {
  for (const auto& w : words)
    if (w == "--help" || w == "-h") {
      std::cout << usage;
      return true;
    }
  return false;
}

Arguments::Arguments(const std::vector<std::string>& words, const std::set<std::string>& valued,
                     const std::set<std::string>& flags) {
  bool optionsEnded = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone "-" is shorter than two characters and so counts as positional, as does any word
    // after "--".
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      positional_.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (valued.count(word)) {
      if (i + 1 >= words.size()) throw UsageError(word + " needs a value");
      // The next word is taken even if it starts with '-', so "-5" can be a value. A repeated
      // option keeps its last value.
      values_[word] = words[++i];
    } else if (flags.count(word)) {
      flags_.insert(word);
    } else {
      throw UsageError("unknown option " + word);
    }
  }
}

std::optional<std::string> Arguments::value(const std::string& name) const {
  auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

int Arguments::integer(const std::string& name, int fallback, int low, int high) const {
  auto text = value(name);
  if (!text) return fallback;
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text->c_str(), &end, 10);
  // errno catches numbers too big for long, the end pointer catches empty text and trailing
  // characters such as "12x". The range check comes before the cast, so the cast loses nothing.
  if (errno != 0 || end == text->c_str() || *end != '\0' || number < low || number > high)
    throw UsageError(name + " takes a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + *text + "'");
  return static_cast<int>(number);
}

#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Prints the usage text and gives true when the words ask for help
// (--help or -h anywhere).
bool print_help_if_asked(const std::vector<std::string>& words, const char* usage);

// The arguments of one subcommand: positional words and --options. Options
// that take a value are declared; any other word starting with '-' is a flag
// and must be declared too.
class Arguments {
 public:
  Arguments(const std::vector<std::string>& words, const std::set<std::string>& valued,
            const std::set<std::string>& flags);

  const std::vector<std::string>& positional() const { return positional_; }
  bool flag(const std::string& name) const { return flags_.count(name) != 0; }
  std::optional<std::string> value(const std::string& name) const;
  // A whole number within [low, high], or the fallback when absent.
  int integer(const std::string& name, int fallback, int low, int high) const;

 private:
  std::vector<std::string> positional_;
  std::set<std::string> flags_;
  std::map<std::string, std::string> values_;
};

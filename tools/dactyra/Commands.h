#pragma once
#include <string>
#include <vector>

// The subcommands. Each takes the words after its name and returns the exit
// code; it throws UsageError, InputError or OutputError for the caller to
// report.
int run_extract(const std::vector<std::string>& words);
int run_convert(const std::vector<std::string>& words);
int run_info(const std::vector<std::string>& words);
int run_verify(const std::vector<std::string>& words);
int run_identify(const std::vector<std::string>& words);
int run_enrol(const std::vector<std::string>& words);
int run_eval(const std::vector<std::string>& words);
int run_draw(const std::vector<std::string>& words);

#pragma once
#include <string>

// Text of a JSON string literal.
std::string json_string(const std::string& text);
// A JSON number; NaN and infinities (which JSON lacks) become null.
std::string json_number(double value);

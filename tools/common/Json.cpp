/*
 * Formats strings and numbers as JSON text.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string json_number(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  // Keeps six significant digits: 1234567 becomes 1.23457e+06.
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

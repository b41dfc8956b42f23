/*
 * Folds Windows-1252 text to plain ASCII byte by byte and writes it to standard output, either as
 * given or after printf-style formatting.
 */
#include "platform/Console.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Only lower-case accented letters are folded; capitals such as 0xC1, and tabs, come out as "?".
char foldForConsole(unsigned char c) {
  switch (c) {
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: return 'a';
    case 0xE7: return 'c';
    case 0xE9: case 0xEA: return 'e';
    case 0xED: return 'i';
    case 0xF3: case 0xF5: return 'o';
    case 0xFA: return 'u';
    default: break;
  }
  if (c == '\n' || (c >= 0x20 && c < 0x7F)) return static_cast<char>(c);
  return '?';
}

}  // namespace

void console_write(const char* text, int n) {
  if (!text) return;
  for (int i = 0; i < n && text[i] != '\0'; ++i)
    std::fputc(foldForConsole(static_cast<unsigned char>(text[i])), stdout);
}

void console_print(const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  const int n = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (n < 0) return;
  // The whole buffer size can serve as the count because vsnprintf terminates the text and
  // console_write stops there.
  console_write(text, static_cast<int>(sizeof text));
  std::fflush(stdout);
}

#pragma once

// The library's console, the one place through which the library prints: the
// platform object's console operation, the detector's error lines, the bitmap
// reader's decoding error and the plug-in loader's refusals. A host's
// standard error stays its own. Output goes to standard output as plain
// ASCII: the Windows-1252 accented letters of the Portuguese texts lose their
// accents and other characters outside printable ASCII become "?". Contexts
// share the console without a lock.

// The first n characters of text, stopping at a NUL.
void console_write(const char* text, int n);

// A printf-style text (at most 1023 characters), shown at once.
void console_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The error reporter: prints and returns, so every caller must return an
// error itself right after calling it.
#include "extraction/lfs/lfs.h"
#include "platform/Console.h"

void fatalerr(const char* s1, const char* s2, const char* s3) {
  if (s1 == nullptr) s1 = "";
  if (s2 == nullptr) {
    console_print("ERROR: %s\n", s1);
  } else if (s3 == nullptr) {
    console_print("ERROR: %s: %s\n", s1, s2);
  } else {
    console_print("ERROR: %s: %s: %s\n", s1, s2, s3);
  }
}

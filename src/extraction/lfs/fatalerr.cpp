// The error reporter: prints and returns, so every caller must return an
// error itself right after calling it.
#include <cstdio>

#include "extraction/lfs/lfs.h"

void fatalerr(const char* s1, const char* s2, const char* s3) {
  if (s1 == nullptr) s1 = "";
  std::fflush(stdout);
  if (s2 == nullptr) {
    std::fprintf(stderr, "ERROR: %s\n", s1);
  } else if (s3 == nullptr) {
    std::fprintf(stderr, "ERROR: %s: %s\n", s1, s2);
  } else {
    std::fprintf(stderr, "ERROR: %s: %s: %s\n", s1, s2, s3);
  }
  std::fflush(stderr);
}

#include "acquisition/IsaacGenerator.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace {

constexpr uint32_t kGoldenRatio = 0x9e3779b9;

void mix(uint32_t (&s)[8]) {
  s[0] ^= s[1] << 11; s[3] += s[0]; s[1] += s[2];
  s[1] ^= s[2] >> 2;  s[4] += s[1]; s[2] += s[3];
  s[2] ^= s[3] << 8;  s[5] += s[2]; s[3] += s[4];
  s[3] ^= s[4] >> 16; s[6] += s[3]; s[4] += s[5];
  s[4] ^= s[5] << 10; s[7] += s[4]; s[5] += s[6];
  s[5] ^= s[6] >> 4;  s[0] += s[5]; s[6] += s[7];
  s[6] ^= s[7] << 8;  s[1] += s[6]; s[7] += s[0];
  s[7] ^= s[0] >> 9;  s[2] += s[7]; s[0] += s[1];
}

}  // namespace

IsaacGenerator::IsaacGenerator(const uint32_t (&seedWords)[kWords]) {
  std::copy(seedWords, seedWords + kWords, seedWords_);
}

void IsaacGenerator::seed(bool flag) {
  std::copy(seedWords_, seedWords_ + kWords, results_);
  a_ = b_ = c_ = 0;
  uint32_t s[8];
  std::fill(s, s + 8, kGoldenRatio);
  for (int i = 0; i < 4; ++i) mix(s);
  auto pass = [&](const uint32_t* added) {
    for (int i = 0; i < kWords; i += 8) {
      if (added) {
        for (int k = 0; k < 8; ++k) s[k] += added[i + k];
      }
      mix(s);
      std::copy(s, s + 8, memory_ + i);
    }
  };
  if (flag) {
    pass(results_);
    pass(memory_);
  } else {
    pass(nullptr);
  }
  generate();
  resultCount_ = kWords;
}

void IsaacGenerator::generate() {
  ++c_;
  b_ += c_;
  for (int i = 0; i < kWords; ++i) {
    const uint32_t x = memory_[i];
    switch (i % 4) {
      case 0: a_ ^= a_ << 13; break;
      case 1: a_ ^= a_ >> 6; break;
      case 2: a_ ^= a_ << 2; break;
      default: a_ ^= a_ >> 16; break;
    }
    a_ = memory_[(i + 128) % kWords] + a_;
    const uint32_t y = memory_[(x >> 2) % kWords] + a_ + b_;
    memory_[i] = y;
    b_ = memory_[(y >> 10) % kWords] + x;
    results_[i] = b_;
  }
  resultCount_ = kWords;
}

void IsaacGenerator::dump(std::ostream& out) {
  seed(true);
  char word[9];
  for (int round = 0; round < 2; ++round) {
    generate();
    for (int i = 0; i < kWords; ++i) {
      std::snprintf(word, sizeof word, "%.8lx", static_cast<unsigned long>(results_[i]));
      out << word << ((i % 8 == 7) ? "\n" : "");
    }
  }
}

#pragma once
// The ISAAC pseudo-random generator of 32-bit words (Bob Jenkins, 1996), from
// its published description. Not a secure generator here: it only produces
// the keystream of marked image files.
#include <cstdint>
#include <iosfwd>

class IsaacGenerator {
 public:
  static constexpr int kWords = 256;

  explicit IsaacGenerator(const uint32_t (&seedWords)[kWords]);

  // Resets to the seed words, runs the initialisation (with the flag set the
  // seed words are mixed in a first pass and the memory in a second), then one
  // round.
  void seed(bool flag);
  // One round: kWords new results.
  void generate();

  const uint32_t* results() const { return results_; }
  int resultCount() const { return resultCount_; }

  // Seeds with the flag set and writes two further rounds as text, eight
  // 8-digit hexadecimal words per line.
  void dump(std::ostream& out);

 private:
  uint32_t seedWords_[kWords];
  uint32_t memory_[kWords] = {};
  uint32_t a_ = 0;
  uint32_t b_ = 0;
  uint32_t c_ = 0;
  uint32_t results_[kWords] = {};
  int resultCount_ = 0;
};

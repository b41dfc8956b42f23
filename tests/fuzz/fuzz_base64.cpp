// Decodes arbitrary text as base64 with capacities around the decoded size,
// and checks that what decodes re-encodes and decodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The cap of 1 MiB also keeps the size within int for the cast below.
  if (size > 1 << 20) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  const int length = static_cast<int>(size);

  // The extra byte keeps the buffer non-empty for empty input.
  std::vector<unsigned char> decoded(size + 1);
  int decodedSize = static_cast<int>(decoded.size());
  // With enough room, any text at all must decode with 0, even one that is not proper base64.
  if (decodeBase64(text, length, decoded.data(), &decodedSize) != 0) std::abort();
  // For 5 characters the limit is 5 * 3 / 4 + 2 = 5 bytes.
  if (decodedSize < 0 || static_cast<size_t>(decodedSize) > size * 3 / 4 + 2) std::abort();

  // One byte short must be refused without writing.
  if (decodedSize > 0) {
    // The buffer has the full size but one byte less is declared, so even a write into the last
    // byte shows up against the 0xEE fill.
    std::vector<unsigned char> small(static_cast<size_t>(decodedSize), 0xEE);
    int smallSize = decodedSize - 1;
    if (decodeBase64(text, length, small.data(), &smallSize) != -114) std::abort();
    if (smallSize != decodedSize - 1) std::abort();
    for (unsigned char b : small) {
      if (b != 0xEE) std::abort();
    }
  }

  // Four characters for each started group of three bytes: 5 bytes get 5 / 3 * 4 + 4 = 8.
  std::vector<char> reencoded(static_cast<size_t>(decodedSize) / 3 * 4 + 4);
  int textSize = static_cast<int>(reencoded.size());
  if (encodeBase64(decoded.data(), decodedSize, reencoded.data(), &textSize) != 0) std::abort();
  if (!isBase64Encoding(reencoded.data(), textSize)) std::abort();

  std::vector<unsigned char> again(static_cast<size_t>(decodedSize) + 1);
  int againSize = static_cast<int>(again.size());
  if (decodeBase64(reencoded.data(), textSize, again.data(), &againSize) != 0) std::abort();
  if (againSize != decodedSize ||
      std::memcmp(again.data(), decoded.data(), static_cast<size_t>(decodedSize)) != 0) {
    std::abort();
  }
  // Either answer is fine for arbitrary text, so the result is ignored; the call only has to
  // return.
  isBase64Encoding(text, length);
  return 0;
}

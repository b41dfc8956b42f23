#include "frame/Base64.h"

#include <climits>
#include <cstddef>

#include "dactyra.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Position of each byte in the alphabet, -1 for bytes outside it.
struct DecodeTable {
  signed char position[256];
  constexpr DecodeTable() : position() {
    for (int i = 0; i < 256; ++i) position[i] = -1;
    for (int i = 0; i < 64; ++i) position[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  }
};
constexpr DecodeTable kDecode;

int positionOf(char c) { return kDecode.position[static_cast<unsigned char>(c)]; }

// Bytes given by k characters of base64: 3 per full group, then 1 or 2.
size_t decodedLength(size_t characters) {
  constexpr size_t kTail[4] = {0, 0, 1, 2};
  return characters / 4 * 3 + kTail[characters % 4];
}

// Writes the result when it fits the capacity in *size.
bool fits(size_t needed, const int* size) {
  return needed <= INT_MAX && *size >= 0 && needed <= static_cast<size_t>(*size);
}

}  // namespace

bool isBase64Char(char c) { return positionOf(c) >= 0; }

int encodeBase64(const unsigned char* data, int length, char* text, int* size) {
  if (!data || !text || !size || length < 0) return OV_NULL_POINTER;
  if (length == 0) {
    *size = 0;
    return OV_SUCCESS;
  }
  const size_t groups = (static_cast<size_t>(length) + 2) / 3;
  const size_t textLength = groups * 4;
  if (!fits(textLength, size)) return OV_BUFFER_TOO_SMALL;
  char* out = text;
  for (size_t i = 0; i < static_cast<size_t>(length); i += 3) {
    const size_t left = static_cast<size_t>(length) - i;
    const unsigned b0 = data[i];
    const unsigned b1 = left > 1 ? data[i + 1] : 0;
    const unsigned b2 = left > 2 ? data[i + 2] : 0;
    *out++ = kAlphabet[b0 >> 2];
    *out++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *out++ = left > 1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    *out++ = left > 2 ? kAlphabet[b2 & 63] : '=';
  }
  *size = static_cast<int>(textLength);
  return OV_SUCCESS;
}

int decodeBase64(const char* text, int length, unsigned char* data, int* size) {
  if (!text || !data || !size || length < 0) return OV_NULL_POINTER;
  size_t characters = 0;
  while (characters < static_cast<size_t>(length) && isBase64Char(text[characters])) ++characters;
  const size_t byteCount = decodedLength(characters);
  if (byteCount == 0) {
    *size = 0;
    return OV_SUCCESS;
  }
  if (!fits(byteCount, size)) return OV_BUFFER_TOO_SMALL;
  unsigned char* out = data;
  for (size_t i = 0; i < characters; i += 4) {
    const size_t left = characters - i;
    const unsigned c0 = static_cast<unsigned>(positionOf(text[i]));
    const unsigned c1 = left > 1 ? static_cast<unsigned>(positionOf(text[i + 1])) : 0;
    const unsigned c2 = left > 2 ? static_cast<unsigned>(positionOf(text[i + 2])) : 0;
    const unsigned c3 = left > 3 ? static_cast<unsigned>(positionOf(text[i + 3])) : 0;
    if (left < 2) break;  // a lone character carries no whole byte
    *out++ = static_cast<unsigned char>((c0 << 2) | (c1 >> 4));
    if (left > 2) *out++ = static_cast<unsigned char>(((c1 & 15) << 4) | (c2 >> 2));
    if (left > 3) *out++ = static_cast<unsigned char>(((c2 & 3) << 6) | c3);
  }
  *size = static_cast<int>(byteCount);
  return OV_SUCCESS;
}

bool isBase64Encoding(const char* text, int length) {
  if (!text || length < 0 || length % 4 != 0) return false;
  for (int i = 0; i < length; ++i) {
    if (!isBase64Char(text[i]) && text[i] != '=') return false;
  }
  return true;
}

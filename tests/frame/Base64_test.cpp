/*
 * Checks the encoder, the decoder and the text recogniser on published vectors, round trips, tight
 * buffers and bad arguments. The size argument works both ways: it carries the capacity in and the
 * number of bytes written out, and it keeps its value when a call is refused. encoded() and
 * decoded() wrap this in strings for the tests about content, while the capacity and argument
 * tests call the functions directly with marked buffers.
 */
#include "frame/Base64.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string encoded(const std::string& data, int* result = nullptr) {
  // Twice the input plus 8 always holds the text: 1 byte needs 4 characters and gets 10.
  std::vector<char> text(data.size() * 2 + 8, '#');
  int size = static_cast<int>(text.size());
  int r = encodeBase64(reinterpret_cast<const unsigned char*>(data.data()),
                       static_cast<int>(data.size()), text.data(), &size);
  if (result) *result = r;
  // Exactly `size` characters are taken, since the text is not assumed to end in a NUL.
  return r == 0 ? std::string(text.data(), static_cast<size_t>(size)) : std::string();
}

// Takes pointer and length so that a text with a NUL inside, or only part of a text, can be
// passed.
std::string decoded(const char* text, int length) {
  std::vector<unsigned char> data(static_cast<size_t>(length) + 8, '#');
  int size = static_cast<int>(data.size());
  // A failure is recorded here without stopping the caller, which then compares whatever came
  // back.
  EXPECT_EQ(decodeBase64(text, length, data.data(), &size), 0) << text;
  return std::string(reinterpret_cast<char*>(data.data()), static_cast<size_t>(size));
}

std::string decoded(const std::string& text) { return decoded(text.data(), static_cast<int>(text.size())); }

TEST(Base64, EncodesTheRfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"ABC", "QUJD"}};
  for (auto [data, text] : vectors) {
    EXPECT_EQ(encoded(data), text) << data;
    EXPECT_EQ(decoded(text), data) << text;
  }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryTailLength) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // 256, 255 and 254 bytes leave 1, 0 and 2 bytes after the last whole group of three, which
  // covers both kinds of padding and none.
  for (size_t cut : {all.size(), all.size() - 1, all.size() - 2}) {
    const std::string data = all.substr(0, cut);
    const std::string text = encoded(data);
    // Rounding up to whole groups: 256 bytes make 86 groups and 344 characters.
    EXPECT_EQ(text.size(), (cut + 2) / 3 * 4);
    EXPECT_TRUE(isBase64Encoding(text.data(), static_cast<int>(text.size())));
    EXPECT_EQ(decoded(text), data);
  }
}

TEST(Base64, EncodingChecksTheCapacityBeforeWriting) {
  const unsigned char data[] = {1, 2, 3, 4};
  char text[8];
  std::memset(text, '#', sizeof text);
  int size = 8;
  EXPECT_EQ(encodeBase64(data, 4, text, &size), 0);
  // Four bytes become exactly 8 characters, so a terminating NUL is neither needed nor written.
  EXPECT_EQ(size, 8) << "capacity equal to the text";
  // Marked again, because the successful call above has overwritten the buffer.
  std::memset(text, '#', sizeof text);
  for (int capacity : {7, 0, -1, INT_MIN}) {
    size = capacity;
    EXPECT_EQ(encodeBase64(data, 4, text, &size), -114) << capacity;
    EXPECT_EQ(size, capacity);
    EXPECT_EQ(text[0], '#');
  }
  size = 0;
  EXPECT_EQ(encodeBase64(data, 0, text, &size), 0) << "nothing to encode needs no room";
  EXPECT_EQ(size, 0);
}

TEST(Base64, DecodingChecksTheCapacityBeforeWriting) {
  unsigned char data[4];
  std::memset(data, '#', sizeof data);
  int size = 2;
  // The four characters decode to three bytes, so a capacity of 2 is one short and nothing may be
  // written.
  EXPECT_EQ(decodeBase64("QUJD", 4, data, &size), -114);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(data[0], '#');
  size = 3;
  EXPECT_EQ(decodeBase64("QUJD", 4, data, &size), 0);
  EXPECT_EQ(size, 3);
  size = -1;
  EXPECT_EQ(decodeBase64("QUJD", 4, data, &size), -114);
}

TEST(Base64, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet) {
  EXPECT_EQ(decoded("QUJD!QUJD"), "ABC");
  EXPECT_EQ(decoded("QUJD=QUJD"), "ABC");
  EXPECT_EQ(decoded("QUJD\nQUJD"), "ABC");
  // The explicit length is needed here: a std::string made from the literal would already end at
  // the NUL.
  EXPECT_EQ(decoded("QUJD\0QUJD", 9), "ABC") << "a NUL within the length ends the text";
  EXPECT_EQ(decoded("QUJDQUJD", 4), "ABC") << "only `length` characters are read";
  // One character before the stop carries only 6 bits, which is not yet a byte.
  EXPECT_EQ(decoded("A=BC"), "");
  EXPECT_EQ(decoded("\xC3\x81QUJD"), "") << "bytes above 127 are outside the alphabet";
}

TEST(Base64, IncompleteFinalGroupsGiveTheirWholeBytes) {
  // Two characters carry 12 bits and give one byte; three carry 18 and give two. The leftover bits
  // are dropped.
  EXPECT_EQ(decoded("QUJDQQ"), "ABCA");
  EXPECT_EQ(decoded("QUJDQUI"), "ABCAB");
  EXPECT_EQ(decoded("QUJDQ"), "ABC");
  EXPECT_EQ(decoded("Q"), "");
  EXPECT_EQ(decoded(""), "");
}

TEST(Base64, RecognisesTheTextForm) {
  // The form is judged by length and character set alone: the length must be a multiple of four,
  // and '=' passes in any position.
  const std::pair<const char*, bool> cases[] = {
      {"", true},        {"QUJD", true},      {"A=BC", true},  {"====", true},
      {"QUJDQ", false},  {"QUJ!", false},     {"QU D", false}, {"Zm9vYmE=", true}};
  for (auto [text, expected] : cases) {
    EXPECT_EQ(isBase64Encoding(text, static_cast<int>(std::strlen(text))), expected) << text;
  }
  // -4 is a multiple of four, so only a check of the sign can turn it away.
  EXPECT_FALSE(isBase64Encoding("QUJD", -4));
  EXPECT_FALSE(isBase64Encoding(nullptr, 4));
  EXPECT_TRUE(isBase64Char('+'));
  EXPECT_TRUE(isBase64Char('/'));
  EXPECT_FALSE(isBase64Char('='));
  EXPECT_FALSE(isBase64Char('-'));
}

TEST(Base64, RefusesNullPointersAndNegativeLengths) {
  unsigned char data[4] = {};
  char text[8] = {};
  int size = 8;
  EXPECT_EQ(encodeBase64(nullptr, 1, text, &size), -5);
  EXPECT_EQ(encodeBase64(data, 1, nullptr, &size), -5);
  EXPECT_EQ(encodeBase64(data, 1, text, nullptr), -5);
  EXPECT_EQ(encodeBase64(data, -1, text, &size), -5);
  EXPECT_EQ(decodeBase64(nullptr, 4, data, &size), -5);
  EXPECT_EQ(decodeBase64(text, 4, nullptr, &size), -5);
  EXPECT_EQ(decodeBase64(text, 4, data, nullptr), -5);
  EXPECT_EQ(decodeBase64(text, INT_MIN, data, &size), -5);
  // None of the refusals above may have altered the size.
  EXPECT_EQ(size, 8);
}

TEST(Base64, ATextLongerThanAnIntCanHoldIsTooLarge) {
  // 4 x ceil(INT_MAX / 3) characters exceed INT_MAX; refused before any read.
  static const unsigned char byte = 0;
  char text[4];
  int size = INT_MAX;
  // The text would need 715827883 * 4 = 2863311532 characters. Wrapped into a 32-bit int that is
  // negative and would seem to fit, so the size has to be worked out in a wider type.
  EXPECT_EQ(encodeBase64(&byte, INT_MAX, text, &size), -114);
}

}  // namespace

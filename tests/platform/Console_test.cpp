/*
 * Checks that console text is folded to printable ASCII and sent to standard output. The cases go
 * through printed(), which captures both streams around a single call, so stray output on standard
 * error shows up too.
 */
#include "platform/Console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the library prints, and what reaches standard error meanwhile.
template <typename Print>
std::pair<std::string, std::string> printed(Print print) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  print();
  const std::string out = testing::internal::GetCapturedStdout();
  return {out, testing::internal::GetCapturedStderr()};
}

TEST(Console, TextsReachStandardOutputAsPlainAscii) {
  const struct {
    const char* text;
    // The count is an upper bound: 3 cuts "cut here" short, while 12 still ends at the zero byte
    // after "stops".
    int n;
    const char* shown;
  } cases[] = {
      {"a\xE7\xE3o\n", 5, "acao\n"},  // Windows-1252 letters lose their accents
      {"\xE0\xE1\xE2\xE9\xEA\xED\xF3\xF5\xFA", 9, "aaaeeioou"},
      {"tab\there\x01\xFF", 10, "tab?here??"},  // other characters outside printable ASCII
      {"cut here", 3, "cut"},
      {"stops\0hidden", 12, "stops"},
  };
  for (const auto& c : cases) {
    const auto [out, err] = printed([&] { console_write(c.text, c.n); });
    EXPECT_EQ(out, c.shown) << c.shown;
    EXPECT_EQ(err, "");
  }
}

TEST(Console, PrintFormatsAndFoldsLikeWrite) {
  const auto [out, err] =
      printed([] { console_print("ERROR: %s: %d\n", "Transla\xE7\xE3o", -581); });
  EXPECT_EQ(out, "ERROR: Translacao: -581\n");
  EXPECT_EQ(err, "");
  // Formatted text longer than 1023 characters is cut, not dropped: 3000 go in and the first 1023
  // come out.
  const std::string wide(3000, 'x');
  EXPECT_EQ(printed([&] { console_print("%s", wide.c_str()); }).first, wide.substr(0, 1023));
}

}  // namespace

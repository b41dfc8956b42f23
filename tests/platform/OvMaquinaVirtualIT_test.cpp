/*
 * Exercises one class that offers sine and cosine of whole degrees, a fixed arena of memory
 * blocks, a table of open files and a console writer. Blocks are identified by their start address
 * and files by handles from 1 to 10, with 0 for a refused open. Trigonometry, file and console
 * tests construct the object with an arena of 0 bytes, since those services work without one. The
 * arena tests compare addresses and byte counts, so they pin down where blocks are placed as well
 * as whether a request succeeds.
 */
#include "platform/OvMaquinaVirtualIT.h"

#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- Trigonometry -----------------------------------------------------------

TEST(OvMaquinaVirtualIT, SineAndCosineReduceAnyAngle) {
  OvMaquinaVirtualIT mqv(0);
  // Each pair is an angle and its equivalent from 0 to 359. The 16-bit extremes are included:
  // -32768 + 92 * 360 = 352 and 32767 - 91 * 360 = 7.
  const std::pair<int16_t, int> cases[] = {{0, 0},     {90, 90},     {180, 180}, {270, 270},
                                           {359, 359}, {-90, 270},   {450, 90},  {360, 0},
                                           {-360, 0},  {-32768, 352}, {32767, 7}};
  for (auto [degrees, reduced] : cases) {
    const double radians = reduced * 3.141592653589793 / 180;
    EXPECT_NEAR(mqv.seno(degrees), std::sin(radians), 1e-12) << degrees;
    EXPECT_NEAR(mqv.cosseno(degrees), std::cos(radians), 1e-12) << degrees;
  }
  // Quarter turns are compared exactly, without the tolerance used above: they must give whole
  // values, not a neighbour such as 0.9999999999999999.
  EXPECT_EQ(mqv.seno(-90), -1.0);
  EXPECT_EQ(mqv.seno(450), 1.0);
  EXPECT_EQ(mqv.cosseno(360), 1.0);
  EXPECT_EQ(mqv.cosseno(-360), 1.0);
}

// ---- Arena ------------------------------------------------------------------

TEST(OvMaquinaVirtualIT, ARequestNeedsAGapStrictlyLargerThanItself) {
  OvMaquinaVirtualIT mqv(100);
  EXPECT_EQ(mqv.maiorBlocoLivre(), 100);
  EXPECT_EQ(mqv.memoriaLivre(), 100);
  // A request as large as the whole arena fails because the gap must exceed it. After 99 bytes are
  // taken, the last byte can't be handed out either, for the same reason.
  EXPECT_EQ(mqv.alocaMemoria(100), nullptr);
  unsigned char* first = mqv.alocaMemoria(99);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u) << "the arena base is aligned";
  EXPECT_EQ(mqv.memoriaLivre(), 1);
  EXPECT_EQ(mqv.alocaMemoria(1), nullptr);
  for (int n : {0, -1, -100}) EXPECT_EQ(mqv.alocaMemoria(n), nullptr) << n;
}

TEST(OvMaquinaVirtualIT, AFreedGapIsReusedOnlyByASmallerRequest) {
  OvMaquinaVirtualIT mqv(100);
  unsigned char* a = mqv.alocaMemoria(10);
  unsigned char* b = mqv.alocaMemoria(10);
  unsigned char* c = mqv.alocaMemoria(10);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(b, a + 10);
  EXPECT_EQ(c, a + 20);
  // The blocks lie at offsets 0, 10 and 20, so this opens a gap of exactly 10 bytes between a and
  // c.
  mqv.liberaMemoria(b, 10);
  EXPECT_EQ(mqv.contaBlocos(), 2);
  EXPECT_EQ(mqv.alocaMemoria(10), a + 30) << "a gap as large as the request is not used";
  EXPECT_EQ(mqv.alocaMemoria(9), b);
  EXPECT_EQ(mqv.contaBlocos(), 4);
  // In use are 10 + 9 + 10 + 10 = 39 bytes. The byte left over behind the 9-byte block counts as
  // free memory, but the largest gap is the 60 bytes after offset 40.
  EXPECT_EQ(mqv.memoriaLivre(), 100 - 39);
  EXPECT_EQ(mqv.maiorBlocoLivre(), 100 - 40);
}

TEST(OvMaquinaVirtualIT, FreeingIgnoresAddressesWhereNoBlockStarts) {
  OvMaquinaVirtualIT mqv(64);
  unsigned char* a = mqv.alocaMemoria(16);
  int outside = 0;
  mqv.liberaMemoria(nullptr, 0);
  // An address inside a block is not its start, so it frees nothing; neither does one from outside
  // the arena.
  mqv.liberaMemoria(a + 1, 0);
  mqv.liberaMemoria(reinterpret_cast<unsigned char*>(&outside), 0);
  EXPECT_EQ(mqv.contaBlocos(), 1);
  mqv.liberaMemoria(a, 16);
  // Freeing the same block twice is harmless here because its record went with the first call.
  mqv.liberaMemoria(a, 16);
  EXPECT_EQ(mqv.contaBlocos(), 0);
  EXPECT_EQ(mqv.memoriaLivre(), 64);
}

TEST(OvMaquinaVirtualIT, HundredRecordsHoldNinetyNineBlocks) {
  OvMaquinaVirtualIT mqv(1000);
  // 99 one-byte blocks leave 901 bytes free, so the next refusal comes from the record limit and
  // not from lack of room.
  for (int i = 0; i < 99; ++i) ASSERT_NE(mqv.alocaMemoria(1), nullptr) << i;
  EXPECT_EQ(mqv.alocaMemoria(1), nullptr);
  EXPECT_EQ(mqv.contaBlocos(), 99);
}

TEST(OvMaquinaVirtualIT, ReallocationKeepsTheAddressWhenItCan) {
  OvMaquinaVirtualIT mqv(100);
  unsigned char* a = mqv.alocaMemoria(20);
  EXPECT_EQ(mqv.realocaMemoria(a, 20, 10, true), a);
  // The block still owns its original 20 bytes after shrinking to 10, hence 80 free and not 90.
  EXPECT_EQ(mqv.memoriaLivre(), 80) << "shrinking keeps the capacity";
  EXPECT_EQ(mqv.realocaMemoria(a, 10, 50, true), a) << "grows into the free room after it";
  EXPECT_EQ(mqv.memoriaLivre(), 50);
  EXPECT_EQ(mqv.realocaMemoria(a, 50, 50, false), a);
  // Unlike C's realloc, a null address does not allocate, and a size of 0 does not free: the block
  // is still counted at the end.
  EXPECT_EQ(mqv.realocaMemoria(nullptr, 0, 10, true), nullptr);
  EXPECT_EQ(mqv.realocaMemoria(a, 50, 0, true), nullptr);
  EXPECT_EQ(mqv.contaBlocos(), 1);
}

TEST(OvMaquinaVirtualIT, ReallocationWithKeepMovesTheContents) {
  OvMaquinaVirtualIT mqv(100);
  unsigned char* a = mqv.alocaMemoria(16);
  // This block sits directly behind a, so a can't grow in place and has to move.
  unsigned char* wall = mqv.alocaMemoria(16);
  std::memcpy(a, "0123456789abcdef", 16);
  unsigned char* moved = mqv.realocaMemoria(a, 16, 32, true);
  ASSERT_NE(moved, nullptr);
  // The first gap that can hold 32 bytes starts behind the second block. The count stays at 2
  // because the old block is released once its contents have moved.
  EXPECT_EQ(moved, wall + 16);
  EXPECT_EQ(std::memcmp(moved, "0123456789abcdef", 16), 0);
  EXPECT_EQ(mqv.contaBlocos(), 2);
  EXPECT_EQ(mqv.realocaMemoria(moved, 32, 90, true), nullptr) << "no room: the block stays";
  EXPECT_EQ(std::memcmp(moved, "0123456789abcdef", 16), 0);
  EXPECT_EQ(mqv.contaBlocos(), 2);
}

TEST(OvMaquinaVirtualIT, AFailedReallocationWithoutKeepLeavesTheOldBlock) {
  OvMaquinaVirtualIT mqv(100);
  unsigned char* a = mqv.alocaMemoria(16);
  unsigned char* wall = mqv.alocaMemoria(16);
  EXPECT_EQ(mqv.realocaMemoria(a, 16, 90, false), nullptr);
  EXPECT_EQ(mqv.contaBlocos(), 2);
  // Had the old block been freed, its 16-byte gap at the start would have taken these 15 bytes.
  // Landing behind the second block proves that it is still held.
  EXPECT_EQ(mqv.alocaMemoria(15), wall + 16) << "the old block still holds its room";
  mqv.liberaMemoria(a, 16);
  EXPECT_EQ(mqv.contaBlocos(), 2);
}

TEST(OvMaquinaVirtualIT, ReallocationOfAnUnknownAddressAllocates) {
  OvMaquinaVirtualIT mqv(100);
  int outside = 0;
  // A non-null address that belongs to no block is treated as a fresh request for 8 bytes, in
  // contrast to a null one.
  EXPECT_NE(mqv.realocaMemoria(reinterpret_cast<unsigned char*>(&outside), 4, 8, true), nullptr);
  EXPECT_EQ(mqv.contaBlocos(), 1);
}

TEST(OvMaquinaVirtualIT, AnArenaThatCouldNotBeAllocatedGivesNothing) {
  OvMaquinaVirtualIT mqv(0);
  EXPECT_EQ(mqv.arenaBytes(), 0);
  EXPECT_EQ(mqv.alocaMemoria(1), nullptr);
  EXPECT_EQ(mqv.maiorBlocoLivre(), 0);
  EXPECT_EQ(mqv.contaBlocos(), 0);
}

// ---- Files ------------------------------------------------------------------

class MqvFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X's, so this must be a modifiable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/mqv_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  static int openDescriptors() {
    int count = 0;
    // The count includes the entries "." and ".." and the descriptor opened for this very listing.
    // They add the same amount each time, so only differences between two calls mean anything.
    DIR* fds = opendir("/proc/self/fd");
    while (readdir(fds)) ++count;
    closedir(fds);
    return count;
  }

  OvMaquinaVirtualIT mqv{0};
  std::string dir;
};

TEST_F(MqvFiles, TenFilesAtMostAndARefusedOpenTouchesNothing) {
  write(path("keep"), "precious");
  const int before = openDescriptors();
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(mqv.abreArquivoEscritaBinario(path("f" + std::to_string(i)).c_str()), i);
  }
  EXPECT_EQ(mqv.contaArquivosAbertos(), 10);
  // Opening for writing would empty an existing file and opening for update would create a missing
  // one. The checks on both files below therefore show that the limit is tested before the file
  // system is touched.
  EXPECT_EQ(mqv.abreArquivoEscritaBinario(path("keep").c_str()), 0);
  EXPECT_EQ(mqv.abreArquivoAtualizacaoBinario(path("eleventh").c_str()), 0);
  EXPECT_EQ(openDescriptors(), before + 10);
  EXPECT_EQ(contents(path("keep")), "precious") << "the eleventh open did not truncate";
  EXPECT_EQ(access(path("eleventh").c_str(), F_OK), -1);

  EXPECT_TRUE(mqv.fechaArquivo(4));
  EXPECT_EQ(mqv.abreArquivoLeituraBinario(path("keep").c_str()), 4) << "lowest free slot";
  for (int h = 1; h <= 10; ++h) EXPECT_TRUE(mqv.fechaArquivo(h));
  EXPECT_EQ(mqv.contaArquivosAbertos(), 0);
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(MqvFiles, ClosingNothingSucceedsAndBadHandlesFail) {
  // Closing is lenient: the console, a slot that was never opened and numbers outside the table
  // all report success. Reading and writing through an unopened handle fail.
  for (int h : {0, MQV_CONSOLE, 3, 11, -1}) EXPECT_TRUE(mqv.fechaArquivo(h)) << h;
  char line[8];
  unsigned char bytes[4] = {};
  EXPECT_FALSE(mqv.leLinha(1, line, sizeof line));
  EXPECT_FALSE(mqv.leBytes(1, bytes, 4));
  EXPECT_FALSE(mqv.escreveBytes(1, bytes, 4));
  EXPECT_FALSE(mqv.escreveLinha(0, "x"));
  EXPECT_FALSE(mqv.escreveLinha(2, "x"));
  EXPECT_FALSE(mqv.leRegistro(1, 0, 1, bytes, 1, 0));
  EXPECT_FALSE(mqv.escreveRegistro(1, 0, 1, bytes, 1, 0));
  // The failure value is -1 because 0 is a valid size, that of an empty file.
  EXPECT_EQ(mqv.tamanhoArquivo(1), -1);
  EXPECT_FALSE(mqv.reservaTamanhoArquivo(1, 10));
  EXPECT_EQ(mqv.abreArquivoLeituraBinario(path("missing").c_str()), 0);
  EXPECT_EQ(mqv.abreArquivoLeituraTexto(nullptr), 0);
}

TEST_F(MqvFiles, UpdateOpensCreateButNeverTruncate) {
  write(path("data"), "abcdef");
  int h = mqv.abreArquivoAtualizacaoBinario(path("data").c_str());
  ASSERT_EQ(h, 1);
  EXPECT_EQ(mqv.tamanhoArquivo(h), 6);
  // An update handle starts at the beginning of the file, so two bytes replace "ab" and the other
  // four survive.
  EXPECT_TRUE(mqv.escreveBytes(h, "XY", 2));
  EXPECT_TRUE(mqv.fechaArquivo(h));
  EXPECT_EQ(contents(path("data")), "XYcdef");

  h = mqv.abreArquivoAtualizacaoTexto(path("new").c_str());
  ASSERT_GT(h, 0);
  EXPECT_EQ(mqv.tamanhoArquivo(h), 0);
  EXPECT_TRUE(mqv.fechaArquivo(h));
  EXPECT_EQ(access(path("new").c_str(), F_OK), 0);
}

TEST_F(MqvFiles, LinesAreWrittenUpToTheirFirstNewlineAndReadBack) {
  int h = mqv.abreArquivoEscritaTexto(path("lines").c_str());
  // Writing stops at the newline inside the text and adds one of its own, so "y" never reaches the
  // file. An empty text still writes a line.
  EXPECT_TRUE(mqv.escreveLinha(h, "x\ny"));
  EXPECT_TRUE(mqv.escreveLinha(h, "a long second line"));
  EXPECT_TRUE(mqv.escreveLinha(h, ""));
  mqv.fechaArquivo(h);
  EXPECT_EQ(contents(path("lines")), "x\na long second line\n\n");

  std::ofstream(path("lines"), std::ios::app) << "tail";
  h = mqv.abreArquivoLeituraTexto(path("lines").c_str());
  // Eight bytes hold seven characters and the terminating zero, which is why the long line comes
  // back as "a long ".
  char line[8];
  EXPECT_TRUE(mqv.leLinha(h, line, sizeof line));
  EXPECT_STREQ(line, "x");
  EXPECT_TRUE(mqv.leLinha(h, line, sizeof line));
  EXPECT_STREQ(line, "a long ") << "cut at the capacity, the rest of the line skipped";
  EXPECT_TRUE(mqv.leLinha(h, line, sizeof line));
  EXPECT_STREQ(line, "");
  // The text without a closing newline is still delivered although the call returns false, so a
  // caller that looks at the result alone would miss the last line.
  EXPECT_FALSE(mqv.leLinha(h, line, sizeof line)) << "the file ends before a newline";
  EXPECT_STREQ(line, "tail");
  EXPECT_FALSE(mqv.leLinha(h, line, 0));
  // Rewinding must also clear the end-of-file state reached above, or the next read would fail.
  mqv.rebobinaArquivo(h);
  EXPECT_TRUE(mqv.leLinha(h, line, sizeof line));
  EXPECT_STREQ(line, "x");
}

TEST_F(MqvFiles, ByteTransfersSucceedOnlyWhenComplete) {
  write(path("bytes"), "12345");
  int h = mqv.abreArquivoLeituraBinario(path("bytes").c_str());
  char buffer[8] = {};
  EXPECT_TRUE(mqv.leBytes(h, buffer, 3));
  EXPECT_EQ(std::string(buffer, 3), "123");
  // Three bytes were consumed of five. A partial transfer counts as a failure even though some
  // bytes were available.
  EXPECT_FALSE(mqv.leBytes(h, buffer, 3)) << "only 2 bytes left";
  EXPECT_FALSE(mqv.escreveBytes(h, "ab", 2)) << "a read-only stream takes no bytes";
  EXPECT_FALSE(mqv.leBytes(h, buffer, -1));
}

TEST_F(MqvFiles, RecordsAreAddressedInWholeRecords) {
  int h = mqv.abreArquivoAtualizacaoBinario(path("records").c_str());
  const int16_t first[3] = {1, 2, 3}, second[3] = {4, 5, 6};
  EXPECT_TRUE(mqv.escreveRegistro(h, 0, 3, first, 2, 4));
  EXPECT_TRUE(mqv.escreveRegistro(h, 1, 3, second, 2, 4));
  // Record n starts after a 4-byte header at 4 + n * 6, since a record is three items of 2 bytes.
  // Record 1 therefore begins at byte 10 and the file ends at 16, where record 2 would start.
  EXPECT_EQ(mqv.tamanhoArquivo(h), 4 + 2 * 6);
  int16_t read[3] = {};
  EXPECT_TRUE(mqv.leRegistro(h, 0, 3, read, 2, 4));
  EXPECT_EQ(read[2], 3);
  EXPECT_TRUE(mqv.leRegistro(h, 1, 3, read, 2, 4));
  EXPECT_EQ(read[0], 4);
  EXPECT_FALSE(mqv.leRegistro(h, 2, 3, read, 2, 4)) << "past the end";
  EXPECT_FALSE(mqv.leRegistro(h, -1, 3, read, 2, 4));
}

TEST_F(MqvFiles, SizeAndReservationKeepThePositionAndTheBytes) {
  write(path("sized"), "0123456789");
  int h = mqv.abreArquivoAtualizacaoBinario(path("sized").c_str());
  char c;
  // Reading one byte moves the position to 1, so that a size query or reservation that failed to
  // restore it would be noticed in the later read.
  ASSERT_TRUE(mqv.leBytes(h, &c, 1));
  EXPECT_EQ(mqv.tamanhoArquivo(h), 10);
  EXPECT_TRUE(mqv.reservaTamanhoArquivo(h, 4));
  EXPECT_EQ(contents(path("sized")), "0123456789") << "a longer file is left as it is";
  EXPECT_TRUE(mqv.reservaTamanhoArquivo(h, 16));
  EXPECT_EQ(mqv.tamanhoArquivo(h), 16);
  ASSERT_TRUE(mqv.leBytes(h, &c, 1));
  EXPECT_EQ(c, '1') << "the position came back";
  // contents() reads through a stream of its own while the handle is still open, so the six added
  // zeros must already be in the file.
  EXPECT_EQ(contents(path("sized")), std::string("0123456789") + std::string(6, '\0'));
}

TEST_F(MqvFiles, RemoveAndRename) {
  write(path("a"), "x");
  EXPECT_TRUE(mqv.renomeiaArquivo(path("a").c_str(), path("b").c_str()));
  EXPECT_EQ(contents(path("b")), "x");
  // The first rename took the source away, so a second one has nothing to move.
  EXPECT_FALSE(mqv.renomeiaArquivo(path("a").c_str(), path("c").c_str()));
  EXPECT_TRUE(mqv.apagaArquivo(path("b").c_str()));
  EXPECT_FALSE(mqv.apagaArquivo(path("b").c_str()));
}

// ---- Console ----------------------------------------------------------------

TEST(OvMaquinaVirtualITConsole, FoldsWindows1252LettersAndHidesUnprintables) {
  OvMaquinaVirtualIT mqv(0);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(mqv.escreveLinha(MQV_CONSOLE, "a\xE7\xE3o\n"));
  // The limit of 40 exceeds the text, so the zero byte ends it after "ok". Capital \xC9 becomes
  // '?' along with the control characters, and no newline is added, which is why "trunc" follows
  // directly.
  mqv.escreveConsole("\xE0\xE1\xE2\xE3|\xE7|\xE9\xEA|\xED|\xF3\xF5|\xFA|\xC9\x01\x7F\t|ok\0hidden", 40);
  mqv.escreveConsole("truncated", 5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "acao\naaaa|c|ee|i|oo|u|????|oktrunc");
}

TEST(OvMaquinaVirtualITConsole, TimeLinesHaveTheirFixedForm) {
  OvMaquinaVirtualIT mqv(0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(mqv.imprimeTempo(), 0);
  const std::string line = testing::internal::GetCapturedStdout();
  // The figures are seconds since the last mark and since construction, each
  // in five columns with one decimal; on a busy machine they need not be 0.0.
  EXPECT_THAT(line, testing::MatchesRegex("mqv Tempo [ 0-9]{3}\\.[0-9] \\| [ 0-9]{3}\\.[0-9]\n")) << line;
}

}  // namespace

/*
 * Checks the statistics text that three kinds of matcher log publish, byte for byte in a file and
 * as captured console output. fill sets the eight fields they share, publica writes through the
 * platform object given at construction, and the expected text is the shared eight lines followed
 * by the lines for the filters of that kind, if it has them. Files keep line ends and Latin-1
 * accents; the console form drops the first and folds the second.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "matching/OvIdentificaLatenteLog.h"
#include "matching/OvIdentificaLog.h"
#include "matching/OvVerificaLog.h"
#include "platform/OvMaquinaVirtualIT.h"

namespace {

class Logs : public ::testing::Test {
 protected:
  // Closes the platform handle before reopening the path, so that buffered bytes have reached the
  // file, and reads in binary mode so that accents and line ends compare as written. Because it
  // returns a value, gtest's ASSERT macros cannot be used here: they return void.
  std::string publishToFile(OvPublicavel& log) {
    // ctest runs every case in a process of its own, in parallel: one file per case.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = ::testing::TempDir() + "dactyra_log_" + test->name() + ".txt";
    const int handle = platform.abreArquivoEscritaBinario(path.c_str());
    EXPECT_GT(handle, 0);
    log.publica(handle);
    platform.fechaArquivo(handle);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::remove(path.c_str());
    return bytes.str();
  }

  OvMaquinaVirtualIT platform{4096};
};

// Accents are single Latin-1 bytes. A hex escape runs on over every hex digit after it, so the
// next letter matters: s and o end it, a to f would not.
const std::string kCommonLines =
    "\n"
    "===================== Estat\xEDsticas =====================\n"
    "Rota\xE7\xE3o: -12 graus | Transla\xE7\xE3o (5,-3)\n"
    "Lista inicial:         1234 segmentos\n"
    "Lista final:            17 segmentos\n"
    "OvMinucias match:          9 segmentos\n"
    "Segmentos match:        12 segmentos\n"
    "Pontuacao:              36\n";

// Gives each field a different value, so that two swapped in the output would show. The filter
// counters stay untouched.
template <typename Log>
void fill(Log& log) {
  log.rotation = -12;
  log.tx = 5;
  log.ty = -3;
  log.initialListSize = 1234;
  log.finalListSize = 17;
  log.matchedMinutiae = 9;
  log.matchedSegments = 12;
  log.score = 36;
}

TEST_F(Logs, IdentificationLogWritesFourteenLines) {
  OvIdentificaLog log(&platform);
  fill(log);
  log.removedConnection1 = 1;
  log.removedRotation = 2;
  log.removedHistTrans = 3;
  log.removedConnection2 = 4;
  log.removedTranslation = 5;
  log.removedConnection3 = 600;
  EXPECT_EQ(publishToFile(log), kCommonLines +
                                    "Filtrados conex\xE3o 1:     1 segmentos\n"
                                    "Filtrados Rot:           2 segmentos\n"
                                    "Filtrados hist_trans:    3 segmentos\n"
                                    "Filtrados conex\xE3o 2:     4 segmentos\n"
                                    "Filtrados Trans:         5 segmentos\n"
                                    "Filtrados conex\xE3o 3:   600 segmentos\n");
}

TEST_F(Logs, VerificationAndLatentLogsWriteElevenAndEightLines) {
  OvVerificaLog verification(&platform);
  fill(verification);
  // The two connection counters are not set here and must print as 0.
  verification.removedRT = 42;
  EXPECT_EQ(publishToFile(verification), kCommonLines +
                                             "Filtrados conex\xE3o 1:     0 segmentos\n"
                                             "Filtrados RT:           42 segmentos\n"
                                             "Filtrados conex\xE3o 2:     0 segmentos\n");
  OvIdentificaLatenteLog latent(&platform);
  fill(latent);
  EXPECT_EQ(publishToFile(latent), kCommonLines);
}

TEST_F(Logs, ValuesStartAtColumn23ExceptTheMatchedMinutiaeLine) {
  const std::string lines = kCommonLines;
  // 1234 fills columns 23 to 26; the 9 checked next sits in column 27, one further right.
  EXPECT_EQ(lines.find("1234") - lines.find("Lista inicial"), 23u);
  EXPECT_EQ(lines.find("  9 segmentos") - lines.find("OvMinucias"), 25u);
}

TEST_F(Logs, ConsoleOutputFoldsAccentsAndAddsNoNewline) {
  OvIdentificaLatenteLog log(&platform);
  fill(log);
  ::testing::internal::CaptureStdout();
  log.publica(MQV_CONSOLE);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("===================== Estatisticas ====================="), std::string::npos);
  EXPECT_NE(out.find("Rotacao: -12 graus | Translacao (5,-3)Lista inicial:"), std::string::npos);
  // The text ends in the 6 of score 36, with no line end after it.
  EXPECT_EQ(out.back(), '6');
}

TEST_F(Logs, ALogWithoutAPlatformPublishesNothing) {
  OvIdentificaLog log(nullptr);
  fill(log);
  ::testing::internal::CaptureStdout();
  log.publica(MQV_CONSOLE);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(Logs, ClearingForgetsTheGraphOfIdentificationLogsOnly) {
  // The address is compared and never read through: the object behind it is no graph, so limpa may
  // only overwrite the pointer.
  auto* graph = reinterpret_cast<OvGrafoCorrespondencias*>(&platform);  // any non-null marker
  OvIdentificaLog identification(&platform);
  OvVerificaLog verification(&platform);
  OvIdentificaLatenteLog latent(&platform);
  for (OvResultadosLog* log : {static_cast<OvResultadosLog*>(&identification),
                               static_cast<OvResultadosLog*>(&verification),
                               static_cast<OvResultadosLog*>(&latent)}) {
    fill(*log);
    log->graph = graph;
    log->limpa();
    EXPECT_EQ(log->score, 0);
    EXPECT_EQ(log->initialListSize, 0);
    EXPECT_EQ(log->platform, &platform);
  }
  EXPECT_EQ(identification.graph, nullptr);
  EXPECT_EQ(latent.graph, nullptr);
  // A verification log keeps its graph pointer across limpa, so after clearing it may still name
  // the graph of an earlier comparison.
  EXPECT_EQ(verification.graph, graph);
}

}  // namespace

// The classifier's data files: the readers' layout and every refusal, and the
// loading of full-size files through the classifier's initialisation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "ClassifierFiles.h"
#include "extraction/pcasys/pcasys.h"
#include "extraction/pcasys/pcasys_files.h"
#include "extraction/pcasys/pcasys_stages.h"

namespace {

using dactyra::test::DataSet;
using dactyra::test::lines_of;
using dactyra::test::TempFolder;

// Binary mode keeps CRLF and all other bytes as stored, so sizes and contents compare exactly. A
// file that cannot be opened reads as an empty string.
std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is flushed and closed at the end of the statement, so a reader called next
// sees the whole file.
void put_bytes(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// Steps of one half from -3 (n = 15 ends at 4) are exact in binary floating point and all
// different, so the values can be compared for equality and a misplaced one shows.
std::vector<float> counting(int n) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[i] = 0.5f * i - 3;
  return v;
}

TEST(ClassifierFiles, MatrixRoundTripAndLeadingBlock) {
  TempFolder dir;
  const std::string name = dir.prefix() + "m.bin";
  const std::vector<float> values = counting(15);
  ASSERT_TRUE(pcasys::pcasys_matrix_write(name, 3, 5, values.data(), "three by five"));
  // An 8-byte magic and four 4-byte words make the 24-byte header; the 13 characters of the
  // description and 15 floats follow, 97 bytes in all.
  EXPECT_EQ(file_bytes(name).size(), 24u + 13 + 4 * 15);
  pcasys::MatrixHeader header;
  ASSERT_TRUE(pcasys::pcasys_matrix_dims(name, &header));
  EXPECT_EQ(header.rows, 3u);
  EXPECT_EQ(header.cols, 5u);
  EXPECT_EQ(header.description, "three by five");
  std::vector<float> all, block;
  ASSERT_TRUE(pcasys::pcasys_matrix_read(name, 3, 5, &all));
  EXPECT_EQ(all, values);
  // The leading 2 x 3 block is read with the file's row stride.
  ASSERT_TRUE(pcasys::pcasys_matrix_read(name, 2, 3, &block));
  // Row 1 of the block starts at value 5, not 3: the two columns beyond the block are skipped.
  EXPECT_EQ(block, (std::vector<float>{values[0], values[1], values[2], values[5], values[6], values[7]}));
}

TEST(ClassifierFiles, ClassesRoundTripAcceptBlanksAndCrlf) {
  TempFolder dir;
  const std::string name = dir.prefix() + "c.asc";
  const std::vector<uint8_t> classes = {1, 5, 0, 4, 2};
  ASSERT_TRUE(pcasys::pcasys_classes_write(name, {"A", "L", "R", "S", "T", "W"}, classes.data(), 5));
  EXPECT_EQ(file_bytes(name), "PCACLS1\nnames 6 A L R S T W\ncount 5\n1\n5\n0\n4\n2\n");
  std::vector<uint8_t> read;
  std::vector<std::string> names;
  // Asking for 3 of the 5 entries gives the first three. The count may exceed the request but not
  // fall below it, as count_short.asc shows further down.
  ASSERT_TRUE(pcasys::pcasys_classes_read(name, 3, &read, &names));
  EXPECT_EQ(read, (std::vector<uint8_t>{1, 5, 0}));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "L", "R", "S", "T", "W"}));
  // Written by hand to vary the spacing: CRLF line ends, a doubled blank, a tab between names and
  // blanks around a number.
  put_bytes(name, "PCACLS1\r\nnames  2 A\tB\r\ncount 2\r\n 1 \r\n0\r\n");
  ASSERT_TRUE(pcasys::pcasys_classes_read(name, 2, &read, &names));
  EXPECT_EQ(read, (std::vector<uint8_t>{1, 0}));
}

// A well-formed 2 x 3 matrix file with a 4-byte description.
std::string good_matrix() {
  std::ostringstream out;
  // Words go out lowest byte first whatever the host's order: le(2) writes the bytes 2, 0, 0, 0.
  auto le = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
  };
  // Version 1, 2 rows, 3 columns and description length 4 land at offsets 8, 12, 16 and 20, where
  // with_word patches them. The values start at 28 and the file is 52 bytes long.
  out << "PCAMAT1\n";
  le(1);
  le(2);
  le(3);
  le(4);
  out << "desc";
  for (int i = 0; i < 6; ++i) {
    float f = static_cast<float>(i);
    // The bit pattern is copied into an integer for le to write; a cast would convert the number
    // instead.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    le(bits);
  }
  return out.str();
}

// The 28 is the header plus the 4-byte description, so this fits files made by good_matrix only;
// index 4 patches bytes 44 to 47. The file is taken by value, which leaves the caller's copy
// intact for the next case.
std::string with_float(std::string file, size_t index, float v) {
  std::memcpy(&file[28 + 4 * index], &v, 4);
  return file;
}

// Overwrites one header word without changing the file's length, so a patched dimension no longer
// agrees with the bytes that follow.
std::string with_word(std::string file, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<char>(v >> (8 * i));
  return file;
}

struct BadFile {
  const char* fixture;
  std::string bytes;  // absent file when it is "missing"
};

// Each bad file is refused with exactly one fatalerr line that names it.
TEST(ClassifierFiles, BadMatrixFilesAreRefusedWithOneLine) {
  const std::string good = good_matrix();
  // rows_mis_sized claims 3 x 3 values, 36 bytes, where 24 follow. In huge_dimensions rows times
  // columns is 2^62, and at four bytes each the size is 2^64, which wraps to 0 in 64 bits, so a
  // plain multiplication would hide it.
  const std::vector<BadFile> cases = {
      {"missing.bin", "missing"},
      {"empty.bin", ""},
      {"short_header.bin", good.substr(0, 20)},
      {"truncated_by_one_float.bin", good.substr(0, good.size() - 4)},
      {"truncated_by_one_byte.bin", good.substr(0, good.size() - 1)},
      {"trailing_byte.bin", good + "x"},
      {"bad_magic.bin", "PCAMAT2\n" + good.substr(8)},
      {"version_2.bin", with_word(good, 8, 2)},
      {"zero_rows.bin", with_word(good, 12, 0)},
      {"zero_columns.bin", with_word(good, 16, 0)},
      {"rows_mis_sized.bin", with_word(good, 12, 3)},
      {"huge_dimensions.bin", with_word(with_word(good, 12, 0x80000000u), 16, 0x80000000u)},
      {"description_too_long.bin", with_word(good, 20, 70000)},
      {"description_past_the_end.bin", with_word(good, 20, 1000)},
      {"nan_value.bin", with_float(good, 4, std::numeric_limits<float>::quiet_NaN())},
      {"infinite_value.bin", with_float(good, 0, std::numeric_limits<float>::infinity())},
  };
  TempFolder dir;
  for (const BadFile& c : cases) {
    const std::string name = dir.prefix() + c.fixture;
    if (c.bytes != "missing") put_bytes(name, c.bytes);
    // Starts non-empty, so that the check for an empty vector below proves that a refusal clears
    // it.
    std::vector<float> out = {1};
    testing::internal::CaptureStdout();  // the library's console
    EXPECT_FALSE(pcasys::pcasys_matrix_read(name, 2, 3, &out)) << c.fixture;
    const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
    // This must be an ASSERT, since the next checks read lines[0].
    ASSERT_EQ(lines.size(), 1u) << c.fixture;
    EXPECT_EQ(lines[0].rfind("ERROR: pcasys_matrix_", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(name), std::string::npos) << lines[0];
    EXPECT_TRUE(out.empty()) << c.fixture;
  }
  // A block larger than the file is refused too.
  put_bytes(dir.prefix() + "good.bin", good);
  // The file is well formed here; asking for 3 rows where it has 2 is the only reason for the
  // refusal.
  std::vector<float> out;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(pcasys::pcasys_matrix_read(dir.prefix() + "good.bin", 3, 3, &out));
  EXPECT_EQ(lines_of(testing::internal::GetCapturedStdout()).size(), 1u);
}

TEST(ClassifierFiles, BadClassFilesAreRefusedWithOneLine) {
  const std::string head = "PCACLS1\nnames 6 A L R S T W\ncount 3\n";
  // The reader is asked for 3 entries each time, so count_short.asc is refused although its count
  // matches its lines. Six names allow the indices 0 to 5, which makes 6 the first one out of
  // range, and 2147483648 is one more than a 32-bit int holds.
  const std::vector<BadFile> cases = {
      {"missing.asc", "missing"},
      {"empty.asc", ""},
      {"bad_magic.asc", "PCACLS2\nnames 6 A L R S T W\ncount 3\n1\n2\n3\n"},
      {"magic_only.asc", "PCACLS1\n"},
      {"names_over_255.asc", "PCACLS1\nnames 256 A L R S T W\ncount 3\n1\n2\n3\n"},
      {"names_count_wrong.asc", "PCACLS1\nnames 5 A L R S T W\ncount 3\n1\n2\n3\n"},
      {"no_names.asc", "PCACLS1\nnames 0\ncount 3\n1\n2\n3\n"},
      {"count_keyword.asc", "PCACLS1\nnames 6 A L R S T W\ncounts 3\n1\n2\n3\n"},
      {"count_short.asc", "PCACLS1\nnames 6 A L R S T W\ncount 2\n1\n2\n"},
      {"count_missing.asc", "PCACLS1\nnames 6 A L R S T W\n"},
      {"count_beyond_int.asc", "PCACLS1\nnames 6 A L R S T W\ncount 2147483648\n1\n2\n3\n"},
      {"index_6.asc", head + "1\n6\n3\n"},
      {"negative_index.asc", head + "1\n-1\n3\n"},
      {"not_a_number.asc", head + "1\nW\n3\n"},
      {"two_numbers.asc", head + "1 2\n2\n3\n"},
      {"ends_early.asc", head + "1\n2\n"},
      {"long_line.asc", head + std::string(5000, '1') + "\n2\n3\n"},
  };
  TempFolder dir;
  for (const BadFile& c : cases) {
    const std::string name = dir.prefix() + c.fixture;
    if (c.bytes != "missing") put_bytes(name, c.bytes);
    std::vector<uint8_t> out = {1};
    std::vector<std::string> names = {"x"};
    testing::internal::CaptureStdout();  // the library's console
    EXPECT_FALSE(pcasys::pcasys_classes_read(name, 3, &out, &names)) << c.fixture;
    const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 1u) << c.fixture;
    EXPECT_EQ(lines[0].rfind("ERROR: pcasys_classes_read: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(name), std::string::npos) << lines[0];
    // The names must go too, even when their line was good and the fault comes later, as in
    // ends_early.asc.
    EXPECT_TRUE(out.empty() && names.empty()) << c.fixture;
  }
}

// Full-size files written at test time, through the public initialisation.
class ClassifierInit : public testing::Test {
 protected:
  // The loaded data are process-wide and a second initialisation keeps the first data, so without
  // this release the next test would not read its own files.
  void TearDown() override { pcasys_classifier_free(); }

  // The result of initialising from the prefix, with what it printed on the
  // library's console: the file names it reads, and its error lines.
  int init(const std::string& prefix) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = pcasys_classifier_init(prefix.c_str());
    // Cleared because a test may call init repeatedly; both lists then describe the last call
    // alone.
    names.clear();
    err.clear();
    for (std::string& line : lines_of(testing::internal::GetCapturedStdout()))
      (line.rfind("ERROR", 0) == 0 || line.rfind("WARNING", 0) == 0 ? err : names).push_back(line);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    return result;
  }
  // 0 when the loaded classifier answers a blank image.
  int classify_blank() {
    // A uniform image is enough, as only the return code matters here; class and confidence are
    // dropped.
    const std::vector<unsigned char> blank(512 * 480, 128);
    int cls = -1;
    float conf = -1;
    return pcasys_classify_image(blank.data(), 512, 480, &cls, &conf);
  }

  TempFolder dir;
  std::vector<std::string> names;
  std::vector<std::string> err;
};

TEST_F(ClassifierInit, FullSizeFilesLoadAndTheNamesArePrinted) {
  dactyra::test::write_data_set(dir.prefix(), DataSet{});
  ASSERT_EQ(init(dir.prefix()), 0);
  EXPECT_TRUE(err.empty());
  // Comparing the whole list also fixes the order of reading: transform, prototypes, classes.
  EXPECT_EQ(names, (std::vector<std::string>{dir.prefix() + "pnn_tmat.bin", dir.prefix() + "profvs.bin",
                                             dir.prefix() + "procls.asc"}));
  EXPECT_EQ(classify_blank(), 0);
}

// The prefix is glued as it stands: without its '/' the names change.
TEST_F(ClassifierInit, PrefixWithoutItsSeparatorNamesOtherFiles) {
  dactyra::test::write_data_set(dir.prefix(), DataSet{});
  // Without the '/' the name runs on, as in pcasys_4242_0pnn_tmat.bin, which lies beside the
  // folder and not in it, so the data set just written is not found.
  const std::string folder = dir.prefix().substr(0, dir.prefix().size() - 1);
  EXPECT_EQ(init(folder), -1);
  // The name is printed even when its file cannot be read.
  EXPECT_EQ(names[0], folder + "pnn_tmat.bin");
  ASSERT_EQ(err.size(), 1u);
  EXPECT_NE(err[0].find(folder + "pnn_tmat.bin"), std::string::npos);
  EXPECT_EQ(classify_blank(), -1);
}

TEST_F(ClassifierInit, ShortOrMisShapedDataFailWithOneLine) {
  struct Case {
    const char* what;
    DataSet set;
    const char* line;  // the expected line, or its start
  };
  DataSet rows63, protos24299, cols1679, fewFeatures, classes24299, wrongNames, classIndex;
  rows63.transformRows = 63;
  protos24299.prototypeRows = 24299;
  cols1679.transformCols = 1679;
  fewFeatures.prototypeCols = 63;
  classes24299.classCount = 24299;
  wrongNames.names = {"A", "L", "R", "T", "S", "W"};
  // Too few prototypes, features or classes fail in the file readers, which are asked for more
  // than the file has. The transform's shape and the order of the names are judged by the
  // initialisation. Swapping T and S keeps six valid names but would change what indices 3 and 4
  // mean.
  const Case cases[] = {
      {"63 transform rows", rows63,
       "ERROR: pcasys_init: trnsfrm_nrows_use > # rows actually in trnsfrm matrix: Must be <= # rows"},
      {"24299 prototypes", protos24299, "ERROR: pcasys_matrix_read: "},
      {"1679 columns", cols1679, "ERROR: pcasys_init: trnsfrm matrix columns differ"},
      {"63 features", fewFeatures, "ERROR: pcasys_matrix_read: "},
      {"24299 classes", classes24299, "ERROR: pcasys_classes_read: "},
      {"names out of order", wrongNames, "ERROR: pcasys_init: class names differ"},
  };
  for (const Case& c : cases) {
    // Lives for one pass, so the files, about 6 MB of prototypes among them (24300 x 64 floats),
    // are gone before the next case writes its own.
    TempFolder here;
    dactyra::test::write_data_set(here.prefix(), c.set);
    // No release is needed between the cases: a failed initialisation leaves nothing loaded, which
    // the -1 from classify_blank confirms.
    EXPECT_EQ(init(here.prefix()), -1) << c.what;
    ASSERT_EQ(err.size(), 1u) << c.what;
    EXPECT_EQ(err[0].rfind(c.line, 0), 0u) << c.what << ": " << err[0];
    EXPECT_EQ(classify_blank(), -1) << c.what;
  }
}

TEST_F(ClassifierInit, LargerFilesLoadTheirLeadingBlocks) {
  DataSet set;
  // Rows, prototypes, features and classes may all exceed what is used. The transform's columns
  // stay at 1680, because that number is checked for a difference, as the 1679 case shows.
  set.transformRows = 128;
  set.prototypeRows = 24400;
  set.prototypeCols = 70;
  set.classCount = 24400;
  dactyra::test::write_data_set(dir.prefix(), set);
  EXPECT_EQ(init(dir.prefix()), 0);
  EXPECT_TRUE(err.empty());
}

}  // namespace

namespace {

// The loader's other classifier types: the network-weights variant has no
// file format here, and an unknown type says so on standard output.
TEST(ClassifierTypes, OnlyTheNetworkOfPrototypesLoads) {
  PcasysParams p;
  pcasys_parms_mlp(&p);
  pcasys::ClassifierData data;
  testing::internal::CaptureStdout();
  // The exact match on the output shows that the refusal comes before any file name is printed.
  EXPECT_FALSE(pcasys::load_classifier_data(p, "", &data));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR: pcasys_init2: mlp ninps != trnsfrm_nrows_use: must be equal\n");
  // Only the type changes; 3 is outside the two types that the message lists.
  p.cls_type = 3;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(pcasys::load_classifier_data(p, "", &data));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown classifier type (3) 1-PNN, 2-MLP\n");
  // Checked after both refusals, since the same object went through each: neither may leave part
  // of a data set behind.
  EXPECT_TRUE(data.transform.empty() && data.prototypes.empty() && data.classes.empty());
}

}  // namespace

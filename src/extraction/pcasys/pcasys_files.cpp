/*
 * Reads and writes a binary matrix format and a line-based class list, and builds the network's
 * arrays from three such files. The functions that take a file name open it and hand the stream to
 * a reader, which checks the structure before it trusts a size or an index. Values are collected
 * in locals and moved to the caller's outputs only after the last check, so a failure never leaves
 * half a result. load_classifier_data runs these readers in turn and adds the checks that tie the
 * files to the parameter record. Nothing is kept here between calls.
 */
#include "extraction/pcasys/pcasys_files.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <istream>
#include <sstream>

#include "extraction/lfs/lfs.h"
#include "extraction/pcasys/pcasys_stages.h"
#include "platform/Console.h"

namespace pcasys {

namespace {

// The matrix header: the magic, then four little-endian uint32 words at these
// offsets; the description and the values follow it.
constexpr char kMatrixMagic[8] = {'P', 'C', 'A', 'M', 'A', 'T', '1', '\n'};
constexpr size_t kVersionAt = 8;
constexpr size_t kRowsAt = 12;
constexpr size_t kColsAt = 16;
constexpr size_t kDescriptionLengthAt = 20;
constexpr size_t kMatrixHeaderSize = 24;
constexpr uint32_t kMatrixVersion = 1;
// Bounds the allocation made for a length that comes from the file.
constexpr uint32_t kMaxDescription = 65536;
// The class file's magic line and the keywords of its next two lines.
constexpr char kClassesMagic[] = "PCACLS1";
constexpr char kNamesKeyword[] = "names";
constexpr char kCountKeyword[] = "count";
// Keeps a file without line breaks from being gathered into one huge string.
constexpr size_t kMaxLine = 4096;
// With at most 255 names the largest index is 254, which fits the uint8_t entries.
constexpr int kMaxNames = 255;

// Always returns false, so a reader can report and leave in one statement.
bool fail(const char* reader, const std::string& what, const std::string& name) {
  fatalerr(reader, what.c_str(), name.c_str());
  return false;
}

// Shifting makes the result independent of the host's byte order: bytes 01 02 00 00 give 1 + 2 *
// 256 = 513. The top byte is widened to unsigned first, because shifting a value of 128 or more by
// 24 would not fit a signed int.
uint32_t le32(const unsigned char* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// The inverse of le32: 513 is stored as 01 02 00 00.
void put_le32(unsigned char* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Clears old error flags first, since a seek on a failed stream does nothing. On success the
// stream is back at its start, where read_matrix_header expects it.
bool stream_size(std::istream& in, uint64_t* size) {
  in.clear();
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  in.seekg(0, std::ios::beg);
  if (end < 0 || !in) return false;
  *size = static_cast<uint64_t>(end);
  return true;
}

// kEnd means that no character was left to read; an empty line in the middle of a file is kOk with
// an empty string.
enum class Line { kOk, kEnd, kTooLong };

// One line without its "\n" or "\r\n", at most kMaxLine characters.
Line read_line(std::istream& in, std::string* line) {
  line->clear();
  for (int ch; (ch = in.get()) != std::char_traits<char>::eof();) {
    if (ch == '\n') break;
    // Tested before the character is added, so a line of exactly 4096 characters passes and the
    // 4097th fails. A trailing '\r' counts towards the limit.
    if (line->size() == kMaxLine) return Line::kTooLong;
    line->push_back(static_cast<char>(ch));
  }
  // A last line without a newline still counts as a line; only an empty read at the end of the
  // stream gives kEnd.
  if (line->empty() && in.eof()) return Line::kEnd;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return Line::kOk;
}

// Splits at runs of whitespace, so extra blanks do not matter and a blank line gives no tokens.
std::vector<std::string> tokens(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream words(line);
  for (std::string w; words >> w;) out.push_back(w);
  return out;
}

// A whole-token decimal number 0..limit.
bool parse_count(const std::string& token, long limit, long* value) {
  if (token.empty() || token.size() > 10) return false;
  long v = 0;
  for (char c : token) {
    // Signs and decimal points are refused, while leading zeros pass: "007" is 7.
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > limit) return false;
  *value = v;
  return true;
}

}  // namespace

// On success the stream stands at the first matrix value, and *header is filled only then.
bool read_matrix_header(std::istream& in, const std::string& name, MatrixHeader* header) {
  const char* reader = "pcasys_matrix_dims";
  uint64_t size = 0;
  if (!stream_size(in, &size)) return fail(reader, "file cannot be read", name);
  unsigned char b[kMatrixHeaderSize];
  if (size < kMatrixHeaderSize || !in.read(reinterpret_cast<char*>(b), sizeof b))
    return fail(reader, "header is short", name);
  if (std::memcmp(b, kMatrixMagic, sizeof kMatrixMagic) != 0)
    return fail(reader, "not a PCAMAT1 matrix file", name);
  if (le32(b + kVersionAt) != kMatrixVersion) return fail(reader, "format version is not 1", name);
  const uint32_t rows = le32(b + kRowsAt), cols = le32(b + kColsAt), d = le32(b + kDescriptionLengthAt);
  // Must come before the size check, which divides by rows.
  if (rows == 0 || cols == 0) return fail(reader, "a dimension is zero", name);
  if (d > kMaxDescription) return fail(reader, "description is longer than 65536 bytes", name);
  // 24 + d + 4 rows cols bytes, checked without forming the product.
  const uint64_t data = size >= kMatrixHeaderSize + d ? size - kMatrixHeaderSize - d : 1;
  // Two 32-bit dimensions times 4 can exceed 64 bits, hence the divisions. For a 2 x 3 matrix with
  // a 10-byte description the file has 58 bytes: 58 - 24 - 10 = 24, 24 / 4 = 6, 6 % 2 = 0 and 6 /
  // 2 = 3 columns.
  if (data % 4 != 0 || (data / 4) % rows != 0 || (data / 4) / rows != cols)
    return fail(reader, "file size does not match the dimensions", name);
  std::string description(d, '\0');
  if (d > 0 && !in.read(description.data(), d)) return fail(reader, "description is short", name);
  header->rows = rows;
  header->cols = cols;
  header->description = std::move(description);
  return true;
}

bool read_matrix(std::istream& in, const std::string& name, int rows, int cols,
                 std::vector<float>* out, MatrixHeader* headerOut) {
  const char* reader = "pcasys_matrix_read";
  out->clear();
  MatrixHeader header;
  if (!read_matrix_header(in, name, &header)) return false;
  // The tests for values below 1 come first, because a negative number cast to unsigned would turn
  // into a large one.
  if (rows < 1 || cols < 1 || static_cast<uint32_t>(rows) > header.rows ||
      static_cast<uint32_t>(cols) > header.cols)
    return fail(reader, "the file holds fewer rows or columns than are read", name);
  // The block is no larger than the matrix in the header, whose size has been matched against the
  // file, so a false header cannot cause a huge allocation.
  std::vector<float> values(static_cast<size_t>(rows) * cols);
  std::vector<unsigned char> bytes(static_cast<size_t>(cols) * 4);
  const uint64_t start = kMatrixHeaderSize + header.description.size();
  for (int i = 0; i < rows; ++i) {
    // Seeks for every row because the file may have more columns than are read. With 128 columns
    // in the file and 64 wanted, row 2 starts 4 * 128 * 2 = 1024 bytes after the first value.
    in.seekg(static_cast<std::streamoff>(start + 4ull * header.cols * i));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
      return fail(reader, "file is short", name);
    for (int j = 0; j < cols; ++j) {
      const uint32_t bits = le32(&bytes[4 * static_cast<size_t>(j)]);
      float v;
      // Copying the bits gives the float without breaking the aliasing rules.
      std::memcpy(&v, &bits, sizeof v);
      // A NaN or infinity would spread into every sum formed with it, so one such value rejects
      // the whole read. Columns and rows outside the requested block are not examined.
      if (!std::isfinite(v)) return fail(reader, "a value is not finite", name);
      values[static_cast<size_t>(i) * cols + j] = v;
    }
  }
  *out = std::move(values);
  // May be null, as it is by default in pcasys_matrix_read.
  if (headerOut) *headerOut = std::move(header);
  return true;
}

bool read_classes(std::istream& in, const std::string& name, int n, std::vector<uint8_t>* out,
                  std::vector<std::string>* names) {
  const char* reader = "pcasys_classes_read";
  out->clear();
  names->clear();
  std::string line;
  if (read_line(in, &line) != Line::kOk || line != kClassesMagic)
    return fail(reader, "not a PCACLS1 class file", name);
  if (read_line(in, &line) != Line::kOk) return fail(reader, "names line is missing", name);
  std::vector<std::string> t = tokens(line);
  long count = 0;
  // The size test guards t[0] and t[1]. The line holds the keyword, N and N names: "names 6 A L R
  // S T W" has 6 + 2 = 8 tokens.
  if (t.size() < 2 || t[0] != kNamesKeyword || !parse_count(t[1], kMaxNames, &count) || count < 1 ||
      t.size() != static_cast<size_t>(count) + 2)
    return fail(reader, "names line is not \"names N\" with N names, N 1..255", name);
  // Copied out now because t is reused for the lines that follow.
  std::vector<std::string> table(t.begin() + 2, t.end());
  long entries = 0;
  if (read_line(in, &line) != Line::kOk || (t = tokens(line)).size() != 2 || t[0] != kCountKeyword ||
      !parse_count(t[1], 2147483647L, &entries))
    return fail(reader, "count line is not \"count M\"", name);
  // The stated count may be larger than n; entries after the first n are not read or checked.
  if (n < 0 || entries < n) return fail(reader, "the file holds fewer entries than are read", name);
  std::vector<uint8_t> classes(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Line got = read_line(in, &line);
    if (got != Line::kOk) return fail(reader, "file ends before its entries", name);
    t = tokens(line);
    long index = 0;
    // With 6 names the limit is 5, so "5" passes and "6" fails. A blank line has no token and is
    // refused as well.
    if (t.size() != 1 || !parse_count(t[0], count - 1, &index))
      return fail(reader, "an entry is not a class index below N", name);
    classes[static_cast<size_t>(i)] = static_cast<uint8_t>(index);
  }
  *out = std::move(classes);
  *names = std::move(table);
  return true;
}

bool pcasys_matrix_dims(const std::string& name, MatrixHeader* header) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return fail("pcasys_matrix_dims", "file cannot be opened", name);
  return read_matrix_header(in, name, header);
}

// Clears the output before opening, so a missing file also leaves it empty.
bool pcasys_matrix_read(const std::string& name, int rows, int cols, std::vector<float>* out,
                        MatrixHeader* header) {
  out->clear();
  std::ifstream in(name, std::ios::binary);
  if (!in) return fail("pcasys_matrix_read", "file cannot be opened", name);
  return read_matrix(in, name, rows, cols, out, header);
}

bool pcasys_classes_read(const std::string& name, int n, std::vector<uint8_t>* out,
                         std::vector<std::string>* names) {
  out->clear();
  names->clear();
  // Binary mode leaves line endings as they are in the file; read_line accepts both "\n" and
  // "\r\n".
  std::ifstream in(name, std::ios::binary);
  if (!in) return fail("pcasys_classes_read", "file cannot be opened", name);
  return read_classes(in, name, n, out, names);
}

// values must hold rows * cols finite floats, row by row, as read_matrix refuses any other value
// in the block it reads. An existing file is truncated on opening, so its content is gone even if
// a later write fails.
bool pcasys_matrix_write(const std::string& name, int rows, int cols, const float* values,
                         const std::string& description) {
  const char* writer = "pcasys_matrix_write";
  if (rows < 1 || cols < 1 || description.size() > kMaxDescription)
    return fail(writer, "dimensions or description out of range", name);
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  unsigned char header[kMatrixHeaderSize];
  std::memcpy(header, kMatrixMagic, sizeof kMatrixMagic);
  put_le32(header + kVersionAt, kMatrixVersion);
  put_le32(header + kRowsAt, static_cast<uint32_t>(rows));
  put_le32(header + kColsAt, static_cast<uint32_t>(cols));
  put_le32(header + kDescriptionLengthAt, static_cast<uint32_t>(description.size()));
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out.write(description.data(), static_cast<std::streamsize>(description.size()));
  std::vector<unsigned char> row(static_cast<size_t>(cols) * 4);
  // Testing the stream in the condition stops the loop at the first failed write.
  for (int i = 0; i < rows && out; ++i) {
    for (int j = 0; j < cols; ++j) {
      uint32_t bits;
      std::memcpy(&bits, &values[static_cast<size_t>(i) * cols + j], sizeof bits);
      put_le32(&row[4 * static_cast<size_t>(j)], bits);
    }
    out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
  }
  // Closing flushes the buffered bytes, so the stream is tested only afterwards; a full disk may
  // not show before that.
  out.close();
  return out ? true : fail(writer, "file cannot be written", name);
}

// Names must be non-empty and free of whitespace, since read_classes counts the tokens on the
// line, and each index must be below names.size() to be read back.
bool pcasys_classes_write(const std::string& name, const std::vector<std::string>& names,
                          const uint8_t* classes, int count) {
  const char* writer = "pcasys_classes_write";
  if (names.empty() || names.size() > kMaxNames || count < 0)
    return fail(writer, "name table or count out of range", name);
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << kClassesMagic << '\n' << kNamesKeyword << ' ' << names.size();
  for (const std::string& n : names) out << ' ' << n;
  out << '\n' << kCountKeyword << ' ' << count << '\n';
  // The cast makes the stream print digits; a uint8_t would be written as a raw character.
  for (int i = 0; i < count; ++i) out << static_cast<int>(classes[i]) << '\n';
  out.close();
  return out ? true : fail(writer, "file cannot be written", name);
}

std::vector<std::string> class_names(const char* letters) {
  std::vector<std::string> names;
  for (const char* c = letters; *c; ++c) names.emplace_back(1, *c);
  return names;
}

// The transform's header is checked first, so an unsuitable file is refused before the much larger
// prototype block, 24300 * 64 = 1,555,200 floats in the built-in set, is read.
bool load_classifier_data(const PcasysParams& parms, const std::string& prefix, ClassifierData* data) {
  *data = ClassifierData();
  if (parms.cls_type == kPcasysMlp) {
    // Network weights have no file format in this library.
    fatalerr("pcasys_init2", "mlp ninps != trnsfrm_nrows_use", "must be equal");
    return false;
  }
  if (parms.cls_type != kPcasysPnn) {
    console_print("Unknown classifier type (%d) 1-PNN, 2-MLP\n", parms.cls_type);
    return false;
  }
  // No separator is added: prefix "data/" gives "data/pnn_tmat.bin", but "data" gives
  // "datapnn_tmat.bin".
  const std::string transformName = prefix + parms.trnsfrm_matrix_file;
  const std::string prototypesName = prefix + parms.prototypes_file;
  const std::string classesName = prefix + parms.classes_file;
  MatrixHeader header;
  if (!pcasys_matrix_dims(transformName, &header)) return false;
  // More rows than needed are accepted; the built-in set then uses the first 64.
  if (header.rows < static_cast<uint32_t>(parms.trnsfrm_nrows_use)) {
    fatalerr("pcasys_init", "trnsfrm_nrows_use > # rows actually in trnsfrm matrix", "Must be <= # rows");
    return false;
  }
  // The columns must match the orientation array one to one: 2 components * 28 rows * 30 columns =
  // 1680.
  if (header.cols != static_cast<uint32_t>(kOrientationArrayLength)) {
    fatalerr("pcasys_init", "trnsfrm matrix columns differ from the 1680 orientation values",
             transformName.c_str());
    return false;
  }
  // A missing version mark only draws a warning, and loading goes on.
  if (header.description.find(kFeatureVersion) == std::string::npos) {
    console_print("WARNING: pcasys_init: %s was not made for these features (%s)\n",
                  transformName.c_str(), kFeatureVersion);
  }
  // Filled apart from *data, which stays empty if any later step fails.
  ClassifierData loaded;
  std::vector<std::string> names;
  if (!pcasys_matrix_read(prototypesName, parms.pnn.nprotos_use, parms.pnn.nfeats_use, &loaded.prototypes) ||
      !pcasys_classes_read(classesName, parms.pnn.nprotos_use, &loaded.classes, &names))
    return false;
  // The order counts as well as the letters, because a class index is a position in this table:
  // index 5 has to be W, the whorl class.
  if (static_cast<int>(names.size()) != parms.pnn.nclasses || names != class_names(parms.pnn.cls_str)) {
    fatalerr("pcasys_init", "class names differ from A L R S T W", classesName.c_str());
    return false;
  }
  if (!pcasys_matrix_read(transformName, parms.trnsfrm_nrows_use, kOrientationArrayLength, &loaded.transform))
    return false;
  loaded.transformRows = parms.trnsfrm_nrows_use;
  loaded.transformCols = kOrientationArrayLength;
  *data = std::move(loaded);
  return true;
}

}  // namespace pcasys

// Template files: binary records in any stored format, and the text form.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/OvMaquinaVirtualBase.h"
#include "templates/OvTemplate.h"
#include "templates/RecordCaps.h"
#include "templates/RegistroSerializadores.h"

namespace {

// Shorter files hold no record; longer ones are not template files.
constexpr long kMinFileBytes = 22;
// Both ends of the range are accepted: a file of exactly 16,777,216 bytes still passes.
constexpr long kMaxFileBytes = 16L << 20;
// A larger *size is lowered to this cap of 4,194,304 bytes rather than refused, so a caller's huge
// figure cannot force a huge allocation.
constexpr int kMaxWriteCapacity = 4 << 20;
constexpr int kTextLineCapacity = 256;

struct FileCloser {
  // unique_ptr runs its deleter only on a non-null pointer, so a failed fopen never reaches
  // fclose.
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Parses exactly `count` decimal integers separated by spaces.
bool parse_numbers(const char* line, long* out, int count) {
  const char* p = line;
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    out[i] = std::strtol(p, &end, 10);
    // strtol leaves end at p when it finds no digits, so a row with too few numbers fails here;
    // one with too many fails the end-of-line test below. With count 1, "12 7" is refused because
    // the 7 remains.
    if (end == p) return false;
    p = end;
  }
  while (*p == ' ' || *p == '\r' || *p == '\n') ++p;
  return *p == '\0';
}

}  // namespace

bool OvTemplate::readFile(const std::string& name) {
  File f(std::fopen(name.c_str(), "rb"));
  if (!f) return false;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(f.get());
  // ftell's -1 on failure also falls below the minimum, so the cast to size_t further down only
  // sees a positive size.
  if (size < kMinFileBytes || size > kMaxFileBytes) return false;
  std::rewind(f.get());
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
  f.reset();
  deserializa(bytes.data(), bytes.size());
  return true;  // the bytes reached the readers, whatever they made of them
}

bool OvTemplate::writeFile(const std::string& name, int* size, int formatId) {
  // *size is the room allowed on entry and the bytes written on success; on every failure it keeps
  // the caller's value.
  if (*size < 1) return false;
  int capacity = *size < kMaxWriteCapacity ? *size : kMaxWriteCapacity;
  std::vector<uint8_t> bytes(static_cast<size_t>(capacity));
  // Serialise first: a refusal leaves an existing file as it was.
  if (writeTemplateById(*this, bytes.data(), &capacity, formatId) == nullptr) return false;
  File f(std::fopen(name.c_str(), "wb"));
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, static_cast<size_t>(capacity), f.get()) ==
                       static_cast<size_t>(capacity);
  // fclose flushes buffered data and can fail even after a complete fwrite, so its result counts
  // too. release() gives up ownership first, otherwise the deleter would close the file a second
  // time.
  const bool closed = std::fclose(f.release()) == 0;
  if (!written || !closed) return false;
  *size = capacity;
  return true;
}

bool OvTemplate::readPlatformFile(int handle, OvMaquinaVirtualBase& platform) {
  // The size stays 64-bit until the range check has passed; only then does the narrowing to int
  // lose nothing.
  const int64_t size = platform.tamanhoArquivo(handle);
  if (size < kMinFileBytes || size > kMaxFileBytes) return false;
  const int n = static_cast<int>(size);
  unsigned char* block = platform.alocaMemoria(n);
  if (block == nullptr) return false;
  const bool read = platform.leBytes(handle, block, n);
  if (read) deserializa(block, static_cast<size_t>(n));
  // The block goes back with the size it was allocated with, whether or not leBytes succeeded.
  platform.liberaMemoria(block, n);
  return read;
}

// Reads two sections of the same shape, minutiae then edges: a line that is skipped unread, a
// count, another skipped line, then that many rows of five numbers. Two minutiae therefore take
// five lines.
bool OvTemplate::readText(int handle, OvMaquinaVirtualBase& platform) {
  using Row = std::array<long, 5>;
  char line[kTextLineCapacity];
  auto next = [&]() { return platform.leLinha(handle, line, kTextLineCapacity); };
  auto count = [&](long cap, long* out) {
    return next() && parse_numbers(line, out, 1) && *out >= 0 && *out <= cap;
  };
  // Every row is parsed before the template changes: a refused file leaves
  // what it held.
  auto rows = [&](long n, std::vector<Row>& out) {
    out.resize(static_cast<size_t>(n));
    for (Row& row : out) {
      if (!next() || !parse_numbers(line, row.data(), 5)) return false;
    }
    return true;
  };

  long n = 0, m = 0;
  std::vector<Row> minutiaRows, edgeRows;
  if (!next() || !count(kMaxStoredMinutiae, &n) || !next() || !rows(n, minutiaRows)) return false;
  if (!next() || !count(kMaxStoredEdgesWide, &m) || !next() || !rows(m, edgeRows)) return false;
  for (const Row& v : edgeRows) {
    // Ends are zero-based minutia indices, checked while still long so that the cast to 16 bits
    // cannot wrap a bad one into range. With n = 3 the ends 0 to 2 pass; with n = 0 any edge row
    // refuses the file.
    if (v[0] < 0 || v[0] >= n || v[1] < 0 || v[1] >= n) return false;
  }

  ensureMinutiaCapacity(static_cast<int>(n));
  for (long i = 0; i < n; ++i) {
    const Row& v = minutiaRows[static_cast<size_t>(i)];
    TemplateMinutia& p = minutiae_[i];
    // Column 0 of a minutia row is parsed but not stored: a minutia's index is its row position.
    p.x = static_cast<int16_t>(v[1]);
    p.y = static_cast<int16_t>(v[2]);
    p.angle = static_cast<int16_t>(v[3]);
    p.type = static_cast<uint8_t>(v[4]);
  }
  ensureEdgeCapacity(static_cast<int>(m));
  for (long e = 0; e < m; ++e) {
    const Row& v = edgeRows[static_cast<size_t>(e)];
    edges_[e] = TemplateEdge{static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]),
                             static_cast<int16_t>(v[2]), static_cast<int16_t>(v[3]),
                             static_cast<uint8_t>(v[4])};
  }
  minutiaCount_ = static_cast<int32_t>(n);
  edgeCount_ = static_cast<int32_t>(m);
  return true;
}

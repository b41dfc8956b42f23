/*
 * Implements the machine interface on POSIX and C streams. Work memory is one arena described by a
 * fixed table of block records, linked in address order from a head record; allocation, release
 * and resizing edit those links and keep no bookkeeping inside the arena. Files live in a small
 * slot table whose index plus one is the handle, and file operations reach their stream through
 * streamOf, which rejects unknown handles. Sines and cosines are tabulated at construction, and
 * the timer measures from marks set there.
 */
#include "platform/OvMaquinaVirtualIT.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/Console.h"

namespace {

// Pi of the sine and cosine tables: the value of templates/GeometryMath.h,
// which lies above this folder.
constexpr double kPi = 3.141592653589793;
// Aligned operator new[] must be paired with a delete that gets the same alignment, hence the
// custom deleter.
constexpr std::align_val_t kArenaAlignment{16};
// Record 0 is the list's permanent start and never describes memory handed out.
constexpr int kHead = 0;

// The remainder keeps the sign of its operand, so -90 stays -90 and needs the added 360 to become
// 270.
int reduceDegrees(int16_t degrees) { return ((degrees % 360) + 360) % 360; }

// Byte offset of a record, or -1 when it does not fit the file API.
long recordOffset(int index, int recordLength, int elementSize, int base) {
  // Base 16, index 2 and records of 10 elements of 4 bytes give 16 + 80 = 96.
  if (index < 0 || recordLength < 0 || elementSize < 0 || base < 0) return -1;
  int64_t offset = int64_t{base} + int64_t{index} * recordLength * elementSize;
  return offset > INT32_MAX ? -1 : static_cast<long>(offset);
}

}  // namespace

void OvMaquinaVirtualIT::ArenaDeleter::operator()(unsigned char* p) const {
  ::operator delete[](p, kArenaAlignment);
}

OvMaquinaVirtualIT::OvMaquinaVirtualIT(int arenaBytes) {
  startTime_ = lastMark_ = nowSeconds();
  if (arenaBytes > 0) {
    arena_.reset(static_cast<unsigned char*>(
        ::operator new[](static_cast<size_t>(arenaBytes), kArenaAlignment, std::nothrow)));
    // The size is recorded only once the memory is held; with arenaBytes_ at 0 alocaBloco refuses
    // every request.
    if (arena_) arenaBytes_ = arenaBytes;
  }
  // The head lies just before the arena: offset -1 plus capacity 1 makes blockEnd 0, where the
  // first block goes. Being marked in use, it is never picked as a free record.
  blocks_[kHead] = {-1, 1, 0, -1, 1};
  for (int i = 0; i < 360; ++i) {
    sines_[i] = std::sin(i * kPi / 180);
    cosines_[i] = std::cos(i * kPi / 180);
  }
}

OvMaquinaVirtualIT::~OvMaquinaVirtualIT() {
  // Streams the caller left open are closed here, which also writes out their buffered data.
  for (OvArquivoSlot& slot : fileSlots_) {
    if (slot.inUse) std::fclose(slot.stream);
  }
}

// ---- Arena -----------------------------------------------------------------

int32_t OvMaquinaVirtualIT::blockEnd(int record) const {
  return blocks_[record].offset + blocks_[record].capacity;
}

// The gap after a block runs from its blockEnd to this offset: the next block's start, or the
// arena's end after the last one.
int32_t OvMaquinaVirtualIT::roomEnd(int record) const {
  int next = blocks_[record].next;
  return next < 0 ? arenaBytes_ : blocks_[next].offset;
}

int OvMaquinaVirtualIT::procuraBlocoLivre() const {
  for (int r = 0; r < kBlockRecords; ++r) {
    if (!blocks_[r].inUse) return r;
  }
  return -1;
}

// Returns the record before the one that starts at p, because unlinking in a singly linked list
// needs the predecessor. Only a block's exact start matches; a pointer into its middle, outside
// the arena or null gives -1.
int OvMaquinaVirtualIT::procuraAnterior(const unsigned char* p) const {
  if (!arena_ || !p) return -1;
  auto address = reinterpret_cast<uintptr_t>(p);
  auto base = reinterpret_cast<uintptr_t>(arena_.get());
  if (address < base || address >= base + static_cast<uintptr_t>(arenaBytes_)) return -1;
  auto offset = static_cast<int32_t>(address - base);
  for (int c = kHead; blocks_[c].next >= 0; c = blocks_[c].next) {
    if (blocks_[blocks_[c].next].offset == offset) return c;
  }
  return -1;
}

int OvMaquinaVirtualIT::alocaBloco(int n) {
  if (n <= 0 || arenaBytes_ == 0) return -1;
  int c = kHead;
  // The gap must exceed n, so at least one byte stays free behind every block: an empty arena of
  // 100 bytes grants 99 but not 100.
  while (roomEnd(c) - blockEnd(c) <= n) {
    c = blocks_[c].next;
    if (c < 0) return -1;
  }
  // The record is sought before any link changes, so a full table leaves the list as it was.
  // Inserting right after c keeps the list in address order, on which roomEnd depends.
  int record = procuraBlocoLivre();
  if (record < 0) return -1;
  blocks_[record] = {blockEnd(c), n, n, blocks_[c].next, 1};
  blocks_[c].next = record;
  return record;
}

void OvMaquinaVirtualIT::liberaBloco(int record) {
  for (int c = kHead; blocks_[c].next >= 0; c = blocks_[c].next) {
    if (blocks_[c].next == record) {
      // The successor has to be taken over before the record is reset, since the reset wipes its
      // link.
      blocks_[c].next = blocks_[record].next;
      blocks_[record] = OvBlocoMemoria{};
      return;
    }
  }
}

unsigned char* OvMaquinaVirtualIT::alocaMemoria(int n) {
  int record = alocaBloco(n);
  return record < 0 ? nullptr : arena_.get() + blocks_[record].offset;
}

// The size is ignored, as the record knows it; a pointer that starts no block is left alone.
void OvMaquinaVirtualIT::liberaMemoria(unsigned char* p, int) {
  int previous = procuraAnterior(p);
  if (previous >= 0) liberaBloco(blocks_[previous].next);
}

// Tries the cheapest way first: shrink in place, grow into the gap behind, then move. Unlike
// realloc, a null p yields null, and so does a size of 0 or less for a known block, which stays
// allocated.
unsigned char* OvMaquinaVirtualIT::realocaMemoria(unsigned char* p, int oldSize, int newSize,
                                                  bool keep) {
  if (!p) return nullptr;
  if (oldSize == newSize) return p;
  int previous = procuraAnterior(p);
  // A pointer the arena does not know gets a new block, with nothing copied into it.
  if (previous < 0) return alocaMemoria(newSize);
  if (newSize <= 0) return nullptr;
  int record = blocks_[previous].next;
  OvBlocoMemoria& block = blocks_[record];
  // Capacity is kept when shrinking, so the block can grow back in place: 100 bytes cut to 40 can
  // return to 80 without moving.
  if (newSize < block.capacity) {
    block.usedSize = newSize;
    return p;
  }
  // Measured from the block's own start to the next block; the strict comparison again keeps one
  // byte free behind it.
  if (roomEnd(record) - block.offset > newSize) {
    block.capacity = block.usedSize = newSize;
    return p;
  }
  if (keep) {
    // Old and new blocks exist together here, so the arena needs room for both; if it lacks it,
    // the old block and its contents remain valid.
    unsigned char* moved = alocaMemoria(newSize);
    if (!moved) return nullptr;
    // usedSize, not capacity, bounds the copy, so bytes given up by an earlier shrink are not
    // carried over.
    std::memcpy(moved, p, static_cast<size_t>(std::min(block.usedSize, newSize)));
    liberaBloco(record);
    return moved;
  }
  // Without keep the old room may be reused; if the new block still does not
  // fit, the old one is linked back where it was.
  const OvBlocoMemoria saved = block;
  liberaBloco(record);
  unsigned char* fresh = alocaMemoria(newSize);
  if (!fresh) {
    // A failed alocaMemoria changes no record, so the saved link to the next block still holds.
    blocks_[record] = saved;
    blocks_[previous].next = record;
  }
  return fresh;
}

// Since a gap must exceed the request, the largest block that can be allocated is one byte smaller
// than this.
int OvMaquinaVirtualIT::maiorBlocoLivre() {
  int largest = 0;
  for (int c = kHead; c >= 0; c = blocks_[c].next) largest = std::max(largest, roomEnd(c) - blockEnd(c));
  return largest;
}

// Adds up all gaps, so a request below this total can still fail when the space is split. Room
// kept by shrunken blocks is not counted.
int OvMaquinaVirtualIT::memoriaLivre() {
  int total = 0;
  for (int c = kHead; c >= 0; c = blocks_[c].next) total += roomEnd(c) - blockEnd(c);
  return total;
}

// Doubles as a consistency check: blocks reachable through the links must equal the records marked
// in use, head excluded, or the result is -1.
int OvMaquinaVirtualIT::contaBlocos() {
  int listed = 0;
  for (int c = blocks_[kHead].next; c >= 0; c = blocks_[c].next) ++listed;
  int marked = 0;
  for (int r = 1; r < kBlockRecords; ++r) marked += blocks_[r].inUse ? 1 : 0;
  return listed == marked ? listed : -1;
}

// ---- Files -----------------------------------------------------------------

bool OvMaquinaVirtualIT::hasFreeSlot() const { return openFiles_ < kFileSlots; }

// Takes ownership of the stream: it lands in the lowest free slot or is closed. Slot 0 becomes
// handle 1, leaving 0 to mean none.
int OvMaquinaVirtualIT::adoptStream(std::FILE* stream) {
  for (int i = 0; i < kFileSlots; ++i) {
    if (!fileSlots_[i].inUse) {
      fileSlots_[i] = {stream, 1};
      ++openFiles_;
      std::rewind(stream);
      return i + 1;
    }
  }
  std::fclose(stream);
  return 0;
}

int OvMaquinaVirtualIT::openWith(const char* path, const char* mode) {
  // The slot is checked first so that a refused open never creates or
  // truncates the file.
  if (!path || !hasFreeSlot()) return 0;
  std::FILE* stream = std::fopen(path, mode);
  return stream ? adoptStream(stream) : 0;
}

int OvMaquinaVirtualIT::openForUpdate(const char* path) {
  // Read-write, created when missing, never truncated.
  if (!path || !hasFreeSlot()) return 0;
  // No fopen mode does this: "r+" needs an existing file and "w+" empties it. The descriptor is
  // not passed on to programs started with exec.
  int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  std::FILE* stream = ::fdopen(fd, "r+");
  // Until fdopen succeeds the descriptor belongs to no stream and must be closed by hand.
  if (!stream) {
    ::close(fd);
    return 0;
  }
  return adoptStream(stream);
}

std::FILE* OvMaquinaVirtualIT::streamOf(int handle) const {
  if (handle < 1 || handle > kFileSlots || !fileSlots_[handle - 1].inUse) return nullptr;
  return fileSlots_[handle - 1].stream;
}

void OvMaquinaVirtualIT::rebobinaArquivo(int handle) {
  if (std::FILE* stream = streamOf(handle)) std::rewind(stream);
}

// POSIX makes no difference between text and binary streams, so both forms share one path.
int OvMaquinaVirtualIT::abreArquivoAtualizacaoBinario(const char* path) { return openForUpdate(path); }
int OvMaquinaVirtualIT::abreArquivoAtualizacaoTexto(const char* path) { return openForUpdate(path); }
int OvMaquinaVirtualIT::abreArquivoLeituraBinario(const char* path) { return openWith(path, "rb"); }
int OvMaquinaVirtualIT::abreArquivoLeituraTexto(const char* path) { return openWith(path, "r"); }
int OvMaquinaVirtualIT::abreArquivoEscritaBinario(const char* path) { return openWith(path, "wb"); }
int OvMaquinaVirtualIT::abreArquivoEscritaTexto(const char* path) { return openWith(path, "w"); }

bool OvMaquinaVirtualIT::apagaArquivo(const char* path) { return path && std::remove(path) == 0; }

// On POSIX an existing file at newPath is replaced.
bool OvMaquinaVirtualIT::renomeiaArquivo(const char* oldPath, const char* newPath) {
  return oldPath && newPath && std::rename(oldPath, newPath) == 0;
}

// A handle that is not open counts as closed already and returns true. The slot is freed before
// fclose, so it becomes available even when the final write of buffered data fails and the result
// is false.
bool OvMaquinaVirtualIT::fechaArquivo(int handle) {
  std::FILE* stream = streamOf(handle);
  if (!stream) return true;
  fileSlots_[handle - 1] = OvArquivoSlot{};
  --openFiles_;
  return std::fclose(stream) == 0;
}

// With capacity 5, "abcdefg" is stored as "abcd" and the rest is consumed. A last line without a
// newline returns false yet is in the buffer; bad arguments leave the buffer untouched.
bool OvMaquinaVirtualIT::leLinha(int handle, char* buffer, int capacity) {
  std::FILE* stream = streamOf(handle);
  if (!stream || !buffer || capacity <= 0) return false;
  int length = 0;
  for (;;) {
    int c = std::fgetc(stream);
    if (c == EOF || c == '\n') {
      buffer[length] = '\0';
      return c == '\n';
    }
    if (length < capacity - 1) buffer[length++] = static_cast<char>(c);
  }
}

// A short read returns false, though the bytes that were there are already in buffer. On an update
// handle, C requires a reposition such as rebobinaArquivo between writing and reading.
bool OvMaquinaVirtualIT::leBytes(int handle, void* buffer, int n) {
  std::FILE* stream = streamOf(handle);
  if (!stream || !buffer || n < 0) return false;
  return std::fread(buffer, 1, static_cast<size_t>(n), stream) == static_cast<size_t>(n);
}

bool OvMaquinaVirtualIT::leRegistro(int handle, int index, int recordLength, void* buffer,
                                    int elementSize, int base) {
  std::FILE* stream = streamOf(handle);
  long offset = recordOffset(index, recordLength, elementSize, base);
  // The absolute seek makes the result independent of the current position and also permits a read
  // straight after a write.
  if (!stream || !buffer || offset < 0 || std::fseek(stream, offset, SEEK_SET) != 0) return false;
  return std::fread(buffer, static_cast<size_t>(elementSize), static_cast<size_t>(recordLength),
                    stream) == static_cast<size_t>(recordLength);
}

bool OvMaquinaVirtualIT::escreveLinha(int handle, const char* text) {
  if (handle == 0 || !text) return false;
  if (handle == MQV_CONSOLE) {
    escreveConsole(text, static_cast<int>(std::strlen(text)));
    return true;
  }
  std::FILE* stream = streamOf(handle);
  if (!stream) return false;
  // A file gets the text up to its first newline plus one newline, so "ab\ncd" is stored as "ab";
  // the console branch prints the text as it is and adds none.
  size_t length = std::strcspn(text, "\n");
  bool written = std::fwrite(text, 1, length, stream) == length && std::fputc('\n', stream) != EOF;
  return std::fflush(stream) == 0 && written;
}

// True means the stream accepted the bytes; unlike escreveLinha, nothing is flushed here.
bool OvMaquinaVirtualIT::escreveBytes(int handle, const void* buffer, int n) {
  std::FILE* stream = streamOf(handle);
  if (!stream || !buffer || n < 0) return false;
  return std::fwrite(buffer, 1, static_cast<size_t>(n), stream) == static_cast<size_t>(n);
}

bool OvMaquinaVirtualIT::escreveRegistro(int handle, int index, int recordLength,
                                         const void* buffer, int elementSize, int base) {
  std::FILE* stream = streamOf(handle);
  long offset = recordOffset(index, recordLength, elementSize, base);
  if (!stream || !buffer || offset < 0 || std::fseek(stream, offset, SEEK_SET) != 0) return false;
  return std::fwrite(buffer, static_cast<size_t>(elementSize), static_cast<size_t>(recordLength),
                     stream) == static_cast<size_t>(recordLength);
}

// Seeking to the end writes out pending data first, so the size includes it; the caller's position
// is then restored.
int64_t OvMaquinaVirtualIT::tamanhoArquivo(int handle) {
  std::FILE* stream = streamOf(handle);
  if (!stream) return -1;
  off_t position = ::ftello(stream);
  if (position < 0 || ::fseeko(stream, 0, SEEK_END) != 0) return -1;
  off_t size = ::ftello(stream);
  ::fseeko(stream, position, SEEK_SET);
  return size;
}

bool OvMaquinaVirtualIT::reservaTamanhoArquivo(int handle, int n) {
  std::FILE* stream = streamOf(handle);
  if (!stream) return false;
  int64_t size = tamanhoArquivo(handle);
  // Only a shorter file is extended: existing bytes are never overwritten.
  if (size < 0) return false;
  if (size >= n) return true;
  off_t position = ::ftello(stream);
  // One zero byte at n - 1 is enough to extend the file: growing 40 bytes to 100 writes byte 99,
  // and POSIX reads the skipped 40 to 98 as zeros. The flush brings a failed write to light here.
  if (position < 0 || ::fseeko(stream, n - 1, SEEK_SET) != 0 || std::fputc(0, stream) == EOF ||
      std::fflush(stream) != 0) {
    return false;
  }
  return ::fseeko(stream, position, SEEK_SET) == 0;
}

int OvMaquinaVirtualIT::contaArquivosAbertos() { return openFiles_; }

// ---- Console, time, trigonometry ---------------------------------------------

void OvMaquinaVirtualIT::escreveConsole(const char* text, int n) { console_write(text, n); }

// Text that is no number, or the end of input, gives 0 and a zeroed *out.
int OvMaquinaVirtualIT::leInteiroConsole(int* out) {
  if (!out) return 0;
  if (std::scanf("%d", out) == 1) return 1;
  *out = 0;
  return 0;
}

// The steady clock ignores changes to the system time; its origin is arbitrary, so only
// differences mean anything.
double OvMaquinaVirtualIT::nowSeconds() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int OvMaquinaVirtualIT::imprimeTempo() {
  double now = nowSeconds();
  char line[64];
  std::snprintf(line, sizeof line, "mqv Tempo %5.1lf | %5.1lf\n", now - lastMark_, now - startTime_);
  lastMark_ = now;
  // The usual line has 24 characters; 40 is just a limit, as console_write stops at the
  // terminator.
  escreveConsole(line, 40);
  return 0;
}

double OvMaquinaVirtualIT::seno(int16_t degrees) { return sines_[reduceDegrees(degrees)]; }

double OvMaquinaVirtualIT::cosseno(int16_t degrees) { return cosines_[reduceDegrees(degrees)]; }

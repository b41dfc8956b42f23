#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/OvMaquinaVirtualBase.h"

// The platform object over the C run-time library. Each comparison engine owns
// one; the matcher and its graph take their work arrays from its arena once, at
// construction, and their trigonometry from its tables.
//
// The arena base is 16-byte aligned; callers that keep typed arrays there ask
// for multiples of 16 bytes so that every block stays aligned. A gap is used
// only when it is strictly larger than the request, so a request can never take
// the whole arena.
class OvMaquinaVirtualIT : public OvMaquinaVirtualBase {
 public:
  static constexpr int kFileSlots = 10;
  static constexpr int kBlockRecords = 100;

  explicit OvMaquinaVirtualIT(int arenaBytes);
  ~OvMaquinaVirtualIT() override;
  OvMaquinaVirtualIT(const OvMaquinaVirtualIT&) = delete;
  OvMaquinaVirtualIT& operator=(const OvMaquinaVirtualIT&) = delete;

  unsigned char* alocaMemoria(int n) override;
  unsigned char* realocaMemoria(unsigned char* p, int oldSize, int newSize, bool keep) override;
  void liberaMemoria(unsigned char* p, int size) override;

  void rebobinaArquivo(int handle) override;
  int abreArquivoAtualizacaoBinario(const char* path) override;
  int abreArquivoAtualizacaoTexto(const char* path) override;
  int abreArquivoLeituraBinario(const char* path) override;
  int abreArquivoLeituraTexto(const char* path) override;
  int abreArquivoEscritaBinario(const char* path) override;
  int abreArquivoEscritaTexto(const char* path) override;
  bool apagaArquivo(const char* path) override;
  bool renomeiaArquivo(const char* oldPath, const char* newPath) override;
  bool fechaArquivo(int handle) override;
  bool leLinha(int handle, char* buffer, int capacity) override;
  bool leBytes(int handle, void* buffer, int n) override;
  bool leRegistro(int handle, int index, int recordLength, void* buffer, int elementSize,
                  int base) override;
  bool escreveLinha(int handle, const char* text) override;
  bool escreveBytes(int handle, const void* buffer, int n) override;
  bool escreveRegistro(int handle, int index, int recordLength, const void* buffer,
                       int elementSize, int base) override;

  void escreveConsole(const char* text, int n) override;
  int leInteiroConsole(int* out) override;

  int maiorBlocoLivre() override;
  int memoriaLivre() override;
  int contaBlocos() override;
  int contaArquivosAbertos() override;

  int imprimeTempo() override;
  int64_t tamanhoArquivo(int handle) override;

  double seno(int16_t degrees) override;
  double cosseno(int16_t degrees) override;

  bool reservaTamanhoArquivo(int handle, int n) override;

  // Size of the arena, 0 when it could not be allocated.
  int arenaBytes() const { return arenaBytes_; }

 private:
  struct OvArquivoSlot {
    std::FILE* stream = nullptr;
    uint8_t inUse = 0;
  };
  // A block of the arena. Record 0 is the list head: an empty block that ends
  // at offset 0. Blocks in use form one list in ascending order of offset.
  struct OvBlocoMemoria {
    int32_t offset = 0;
    int32_t capacity = 0;
    int32_t usedSize = 0;
    int32_t next = -1;
    uint8_t inUse = 0;
  };
  struct ArenaDeleter {
    void operator()(unsigned char* p) const;
  };

  // First record not in use, or -1.
  int procuraBlocoLivre() const;
  // Record before the block that starts at p (the head included), or -1.
  int procuraAnterior(const unsigned char* p) const;
  // Allocates a block of n bytes; its record, or -1.
  int alocaBloco(int n);
  // Unlinks the block of `record` and frees the record.
  void liberaBloco(int record);
  // First byte after a block, and the offset where the free room after it ends.
  int32_t blockEnd(int record) const;
  int32_t roomEnd(int record) const;

  // Puts an open stream into the lowest free slot; its handle.
  int adoptStream(std::FILE* stream);
  bool hasFreeSlot() const;
  int openWith(const char* path, const char* mode);
  int openForUpdate(const char* path);
  // The stream of an open handle, or null.
  std::FILE* streamOf(int handle) const;
  static double nowSeconds();

  OvArquivoSlot fileSlots_[kFileSlots];
  int32_t openFiles_ = 0;
  OvBlocoMemoria blocks_[kBlockRecords];
  std::unique_ptr<unsigned char, ArenaDeleter> arena_;
  double sines_[360];
  double cosines_[360];
  int32_t arenaBytes_ = 0;
  double startTime_ = 0;
  double lastMark_ = 0;
};

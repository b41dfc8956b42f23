#pragma once
#include <cstdint>

// Handle that stands for standard output in escreveLinha; fechaArquivo ignores it.
constexpr int MQV_CONSOLE = -1234;

// The library's view of the machine: files addressed by small handles (1..10,
// 0 meaning none), the console, an arena for work memory, sine and cosine by
// whole degree, and a timer. Failures come back as null, false, 0 or -1; no
// operation throws.
class OvMaquinaVirtualBase {
 public:
  virtual ~OvMaquinaVirtualBase() = default;

  // Work memory from the arena, first fit in address order.
  virtual unsigned char* alocaMemoria(int n) = 0;
  virtual unsigned char* realocaMemoria(unsigned char* p, int oldSize, int newSize, bool keep) = 0;
  virtual void liberaMemoria(unsigned char* p, int size) = 0;

  // Files. Every open returns the new handle or 0.
  virtual void rebobinaArquivo(int handle) = 0;
  virtual int abreArquivoAtualizacaoBinario(const char* path) = 0;
  virtual int abreArquivoAtualizacaoTexto(const char* path) = 0;
  virtual int abreArquivoLeituraBinario(const char* path) = 0;
  virtual int abreArquivoLeituraTexto(const char* path) = 0;
  virtual int abreArquivoEscritaBinario(const char* path) = 0;
  virtual int abreArquivoEscritaTexto(const char* path) = 0;
  virtual bool apagaArquivo(const char* path) = 0;
  virtual bool renomeiaArquivo(const char* oldPath, const char* newPath) = 0;
  virtual bool fechaArquivo(int handle) = 0;
  // Reads one line into buffer (at most capacity - 1 characters, always
  // terminated; the rest of a longer line is skipped). False when the file
  // ends before a newline.
  virtual bool leLinha(int handle, char* buffer, int capacity) = 0;
  virtual bool leBytes(int handle, void* buffer, int n) = 0;
  // Record `index` of recordLength elements of elementSize bytes each, after
  // `base` bytes.
  virtual bool leRegistro(int handle, int index, int recordLength, void* buffer, int elementSize,
                          int base) = 0;
  virtual bool escreveLinha(int handle, const char* text) = 0;
  virtual bool escreveBytes(int handle, const void* buffer, int n) = 0;
  virtual bool escreveRegistro(int handle, int index, int recordLength, const void* buffer,
                               int elementSize, int base) = 0;

  // Console. Text is Windows-1252; accented letters are folded to plain ones.
  virtual void escreveConsole(const char* text, int n) = 0;
  virtual int leInteiroConsole(int* out) = 0;

  // Arena and file statistics.
  virtual int maiorBlocoLivre() = 0;
  virtual int memoriaLivre() = 0;
  virtual int contaBlocos() = 0;
  virtual int contaArquivosAbertos() = 0;

  // Prints the seconds since the last call and since construction.
  virtual int imprimeTempo() = 0;
  virtual int64_t tamanhoArquivo(int handle) = 0;

  // Table lookups; any angle is reduced into 0..359 first.
  virtual double seno(int16_t degrees) = 0;
  virtual double cosseno(int16_t degrees) = 0;

  // Makes a file at least n bytes long.
  virtual bool reservaTamanhoArquivo(int handle, int n) = 0;
};

#pragma once
// The classifier's data files, as docs/classifier-files.md defines them:
// little-endian float32 matrix files ("PCAMAT1") for the transform and the
// prototypes, and a text class file ("PCACLS1"). Every reader failure writes
// one fatalerr line naming the reader, the fault and the file, and leaves the
// outputs empty. The writers serve the training tool and the tests.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "extraction/pcasys/pcasys.h"

namespace pcasys {

struct MatrixHeader {
  uint32_t rows = 0;
  uint32_t cols = 0;
  std::string description;
};

// Header only; the file size must match the header exactly.
bool pcasys_matrix_dims(const std::string& name, MatrixHeader* header);
// The leading rows x cols block, row-major (rows <= the file's rows,
// cols <= its columns); every value must be finite.
bool pcasys_matrix_read(const std::string& name, int rows, int cols, std::vector<float>* out,
                        MatrixHeader* header = nullptr);
// The first n class indices and the class-name table.
bool pcasys_classes_read(const std::string& name, int n, std::vector<uint8_t>* out,
                         std::vector<std::string>* names);

bool pcasys_matrix_write(const std::string& name, int rows, int cols, const float* values,
                         const std::string& description);
bool pcasys_classes_write(const std::string& name, const std::vector<std::string>& names,
                          const uint8_t* classes, int count);

// The same readers over a stream; `name` is only used in messages.
bool read_matrix_header(std::istream& in, const std::string& name, MatrixHeader* header);
bool read_matrix(std::istream& in, const std::string& name, int rows, int cols,
                 std::vector<float>* out, MatrixHeader* header);
bool read_classes(std::istream& in, const std::string& name, int n, std::vector<uint8_t>* out,
                  std::vector<std::string>* names);

// The class file's name table for a class string: one name per letter, so
// "ALRSTW" gives A L R S T W.
std::vector<std::string> class_names(const char* letters);

// What the network reads from the three files.
struct ClassifierData {
  std::vector<float> transform;  // trnsfrm_nrows_use rows of transformCols
  int transformRows = 0;
  int transformCols = 0;
  std::vector<float> prototypes;  // nprotos_use rows of nfeats_use
  std::vector<uint8_t> classes;   // nprotos_use indices below nclasses
};

// Loads the files named prefix + the record's file names for the record's
// classifier type. False after one fatalerr line (or, for an unknown type,
// one line on standard output), with *data empty.
bool load_classifier_data(const PcasysParams& parms, const std::string& prefix, ClassifierData* data);

}  // namespace pcasys

#pragma once
// Classifier data files made at test time in a temporary folder.
#include <cstdint>
#include <string>
#include <vector>

namespace dactyra::test {

// A fresh empty folder below the test's temporary folder, removed with the
// object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // The folder with its trailing '/', as a data prefix.
  const std::string& prefix() const { return prefix_; }

 private:
  std::string prefix_;
};

// What goes into the three files; the defaults are the full shape the
// classifier reads (64 x 1680 transform, 24300 x 64 prototypes, 24300
// classes), every value `value` and every prototype of class `cls`. With
// value 0 every image lands on every prototype: class cls, confidence 1.
struct DataSet {
  int transformRows = 64;
  int transformCols = 1680;
  int prototypeRows = 24300;
  int prototypeCols = 64;
  int classCount = 24300;
  uint8_t cls = 1;
  float value = 0.0f;
  std::vector<std::string> names = {"A", "L", "R", "S", "T", "W"};
};

// Writes pnn_tmat.bin, profvs.bin and procls.asc with the prefix.
void write_data_set(const std::string& prefix, const DataSet& set);

// The lines of a text, without their newlines.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace dactyra::test

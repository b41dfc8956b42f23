#pragma once

// Assigns one of the six pattern classes to a working image. The process-wide
// classifier data is loaded by the first module that classifies.
class PatternClassifier {
 public:
  virtual ~PatternClassifier() = default;

  // Loads the classifier's data files, each name glued to dataPathPrefix.
  // 0, or a negative code when the data cannot be loaded.
  virtual int initialise(const char* dataPathPrefix) = 0;

  // Gives the class index (0 arch, 1 left loop, 2 right loop, 3 scar,
  // 4 tented arch, 5 whorl) and its confidence 0..1. 0, or a negative code
  // when the classifier is not initialised; the outputs are then untouched.
  virtual int classify(const unsigned char* image, int width, int height, int* classIndex,
                       float* confidence) = 0;

  // Releases the process-wide classifier data.
  virtual void release() = 0;
};

#pragma once
#include "extraction/PatternClassifier.h"

// The extraction module's classifier over the process-wide classifier
// driver. It holds no state of its own; one object serves every module.
class PcasysClassifier : public PatternClassifier {
 public:
  int initialise(const char* dataPathPrefix) override;
  int classify(const unsigned char* image, int width, int height, int* classIndex,
               float* confidence) override;
  void release() override;
};

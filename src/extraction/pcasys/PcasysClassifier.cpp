/*
 * Forwards each call to the process-wide driver functions, so what one object initialises or
 * releases is initialised or released for every other object too.
 */
#include "extraction/pcasys/PcasysClassifier.h"

#include "extraction/pcasys/pcasys.h"

int PcasysClassifier::initialise(const char* dataPathPrefix) {
  return pcasys_classifier_init(dataPathPrefix);
}

int PcasysClassifier::classify(const unsigned char* image, int width, int height, int* classIndex,
                               float* confidence) {
  return pcasys_classify_image(image, width, height, classIndex, confidence);
}

void PcasysClassifier::release() { pcasys_classifier_free(); }

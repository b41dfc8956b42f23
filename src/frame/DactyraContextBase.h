/*
 * Declares the abstract interface through which a context is initialised, used and deleted;
 * DactyraContext implements it.
 */
#pragma once

// The operations every context export reaches, one per export. Results are
// public result codes.
class DactyraContextBase {
 public:
  virtual ~DactyraContextBase() = default;
  // ContextManager::fillSlot calls this once on a new context and deletes the context when the
  // result is negative.
  virtual int initialize() = 0;
  virtual int extract(const unsigned char* pixels, int width, int height, int resolution,
                      unsigned char* templ, int* size, int format) = 0;
  virtual int convertTemplate(const unsigned char* source, unsigned char* destination, int* size,
                              int format) = 0;
  virtual int verify(const unsigned char* query, const unsigned char* reference, int* score) = 0;
  virtual int identifyPrepare(const unsigned char* query) = 0;
  // Takes only the reference; the query must have gone to identifyPrepare before.
  virtual int identify(const unsigned char* reference, int* score) = 0;
  // A pair out of range gives 3, which is not negative, and resets both values to defaults.
  virtual int setIdentifyParameters(int threshold, int rotationMax) = 0;
  virtual int setVerifyParameters(int threshold, int rotationMax) = 0;
  virtual int getIdentifyParameters(int* threshold, int* rotationMax) = 0;
  virtual int getVerifyParameters(int* threshold, int* rotationMax) = 0;
  virtual int reservedOperation(int first, int second) = 0;
  virtual int startEnroll() = 0;
  virtual int enroll(const unsigned char* pixels, int width, int height, int resolution,
                     unsigned char* templ, int* size, int* quality, int format) = 0;
};

// Exported capture and raw-image functions.
#include "dactyra.h"

// Not yet available: every call reports an internal error.
extern "C" {
DACTYRA_API int OvCapInitialize(CaptureStatusCallback) { return OV_INTERNAL_ERROR; }
DACTYRA_API int OvCapFinalize(void) { return OV_NOT_INITIALISED; }
DACTYRA_API int OvCapAddPlugin(OvCaptureBase* source) {
  return source ? OV_INTERNAL_ERROR : OV_NULL_POINTER;
}
DACTYRA_API int OvCapStartCapture(const char* readerId, CaptureStatusCallback, CaptureImageCallback) {
  return readerId ? OV_NOT_INITIALISED : OV_NULL_POINTER;
}
DACTYRA_API int OvCapStopCapture(const char* readerId) {
  return readerId ? OV_NOT_INITIALISED : OV_NULL_POINTER;
}
DACTYRA_API int OvCapLoadImageFromFile(const char* fileName, int) {
  return fileName ? OV_NOT_INITIALISED : OV_NULL_POINTER;
}
DACTYRA_API int OvCapRawImageToHandle(const unsigned char*, int, int, HDC, HBITMAP* bitmap) {
  return bitmap ? OV_INTERNAL_ERROR : OV_NULL_POINTER;
}
DACTYRA_API int OvCapSaveRawImageToFile(const unsigned char*, int, int, const char*, int) {
  return OV_INTERNAL_ERROR;
}
}

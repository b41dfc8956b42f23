// Exported biometric display functions.
#include "dactyra.h"

// Not yet available: every call reports an internal error.
extern "C" {
DACTYRA_API int OvBiometricDisplay(const unsigned char*, const unsigned char*, int, int, int, HDC,
                                   HBITMAP*, int) {
  return OV_INTERNAL_ERROR;
}
DACTYRA_API int OvBiometricDisplayRaw(const unsigned char*, const unsigned char*, int, int, int,
                                      unsigned char*, int) {
  return OV_INTERNAL_ERROR;
}
DACTYRA_API int OvSetBiometricDisplayColors(COLORREF, COLORREF, COLORREF, COLORREF, COLORREF,
                                            COLORREF) {
  return OV_INTERNAL_ERROR;
}
}

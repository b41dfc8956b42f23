// Exported biometric display functions. The drawing exports check, in this
// order, that the library is initialised, that the required pointers are
// set, that the display exists and that the context (if one is named; -1
// names none) exists; the context stays locked while its last result is
// drawn.
#include "acquisition/BiometricDisplay.h"
#include "dactyra.h"
#include "frame/ContextManager.h"
#include "frame/LockedContext.h"

namespace {

constexpr int kNoContext = -1;

// Runs a render with the context, if one is named, locked throughout.
template <typename Render>
int withContext(int context, Render render) {
  try {
    if (context == kNoContext) return render(nullptr);
    LockedContext locked(context);
    if (!locked.context()) return OV_INVALID_CONTEXT;
    return render(locked.context());
  } catch (...) {
    return OV_INTERNAL_ERROR;
  }
}

}  // namespace

extern "C" {

DACTYRA_API int OvBiometricDisplay(const unsigned char* templ, const unsigned char* pixels,
                                   int width, int height, int resolution, HDC dc,
                                   HBITMAP* bitmap, int context) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  if (!templ || !pixels || !bitmap) return OV_NULL_POINTER;
  const BiometricDisplay* display = BiometricDisplay::instance();
  if (!display) return OV_OUT_OF_MEMORY;
  return withContext(context, [&](const DactyraContext* c) {
    return display->renderToHandle(c, templ, pixels, width, height, resolution, dc, bitmap);
  });
}

DACTYRA_API int OvBiometricDisplayRaw(const unsigned char* templ, const unsigned char* pixels,
                                      int width, int height, int resolution, unsigned char* rgb,
                                      int context) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  if (!templ || !pixels || !rgb) return OV_NULL_POINTER;
  const BiometricDisplay* display = BiometricDisplay::instance();
  if (!display) return OV_OUT_OF_MEMORY;
  return withContext(context, [&](const DactyraContext* c) {
    return display->render(c, templ, pixels, width, height, resolution, rgb);
  });
}

DACTYRA_API int OvSetBiometricDisplayColors(COLORREF minutiae, COLORREF matchedMinutiae,
                                            COLORREF segments, COLORREF matchedSegments,
                                            COLORREF directions, COLORREF matchedDirections) {
  BiometricDisplay* display = BiometricDisplay::instance();
  if (!display) return OV_OUT_OF_MEMORY;
  return display->setColors(minutiae, matchedMinutiae, segments, matchedSegments, directions,
                            matchedDirections);
}
}

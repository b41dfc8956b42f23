// Exported biometric display functions. The drawing exports check, in this
// order, that the library is initialised, that the required pointers are
// set, that the display exists and that the context (if one is named; -1
// names none) exists; the context stays locked while its last match is
// drawn. The display itself sees only that match, never the context.
#include "dactyra.h"
#include "display/BiometricDisplay.h"
#include "frame/ContextManager.h"
#include "frame/DactyraContext.h"
#include "frame/LockedContext.h"

namespace {

constexpr int kNoContext = -1;

// Runs a render with the last match of the context, if one is named, which
// stays locked throughout.
template <typename Render>
int withLastMatch(int context, Render render) {
  try {
    if (context == kNoContext) return render(nullptr);
    LockedContext locked(context);
    if (!locked.context()) return OV_INVALID_CONTEXT;
    const LastMatch match{locked.context()->lastMatchOperation(),
                          locked.context()->lastMatchedPairs()};
    return render(&match);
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
  return withLastMatch(context, [&](const LastMatch* match) {
    return display->renderToHandle(match, templ, pixels, width, height, resolution, dc, bitmap);
  });
}

DACTYRA_API int OvBiometricDisplayRaw(const unsigned char* templ, const unsigned char* pixels,
                                      int width, int height, int resolution, unsigned char* rgb,
                                      int context) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  if (!templ || !pixels || !rgb) return OV_NULL_POINTER;
  const BiometricDisplay* display = BiometricDisplay::instance();
  if (!display) return OV_OUT_OF_MEMORY;
  return withLastMatch(context, [&](const LastMatch* match) {
    return display->render(match, templ, pixels, width, height, resolution, rgb);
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

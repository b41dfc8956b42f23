// The exported C functions of the library frame: lifecycle, contexts,
// templates, matching, enrolment and base64. Context exports check, in this
// order, that the library is initialised, that the required pointers are set,
// and that the context exists; only then does the context run the call, with
// the context's mutex held throughout.
#include "dactyra.h"
#include "frame/Base64.h"
#include "frame/ContextManager.h"
#include "frame/DactyraContext.h"
#include "frame/LockedContext.h"

namespace {

// Both parts are char because OvGetDactyraVersion writes one char through each of its pointers.
constexpr char kVersionMajor = DACTYRA_VERSION_MAJOR;
constexpr char kVersionMinor = DACTYRA_VERSION_MINOR;

// Takes pointers of mixed types, so one call can test a byte buffer and an int together. The fold
// stops at the first null. It tests for null only and says nothing about how large a buffer is.
template <typename... Pointers>
bool allSet(const Pointers*... pointers) {
  return (... && (pointers != nullptr));
}

// Runs one context operation under the context's mutex. The context catches
// what its parts throw; this catches a failure of the lock itself.
template <typename Operation>
int onContext(int context, Operation operation) {
  // The try also covers the operation itself: no C++ exception may leave through the C functions
  // that call this.
  try {
    // Lives until the return below has its value, so the operation writes the caller's outputs
    // before the mutex is released.
    LockedContext locked(context);
    if (!locked.context()) return OV_INVALID_CONTEXT;
    // The operation's code goes back to the caller unchanged.
    return operation(*locked.context());
  } catch (...) {
    return OV_INTERNAL_ERROR;
  }
}

}  // namespace

extern "C" {

DACTYRA_API int OvInitialize(void) { return contextManager.initialize(); }

DACTYRA_API int OvFinalize(void) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  return contextManager.finalize();
}

// With the library uninitialised and a null pointer at once, the caller gets OV_NOT_INITIALISED,
// since that test comes first.
DACTYRA_API int OvCreateContext(int* context) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  if (!context) return OV_NULL_POINTER;
  return contextManager.createContext(context);
}

// Goes to the manager directly and not through onContext, so this call holds no LockedContext on
// the context it is destroying.
DACTYRA_API int OvDestroyContext(int context) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  return contextManager.destroyContext(context);
}

// Needs neither an initialised library nor a context. Both pointers are tested before either is
// written, so a failed call changes neither output.
DACTYRA_API int OvGetDactyraVersion(char* major, char* minor) {
  if (!major || !minor) return OV_NULL_POINTER;
  *major = kVersionMajor;
  *minor = kVersionMinor;
  return OV_SUCCESS;
}

// Width, height, resolution and format go on to the context as given; only the pointers are tested
// here. A null pointer together with an unknown context gives OV_NULL_POINTER, because the context
// is looked up later. The lambda may capture by reference since onContext runs it before
// returning.
DACTYRA_API int OvExtractEx(const unsigned char* pixels, int width, int height, int resolution,
                            unsigned char* templ, int* size, int context, int format) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  if (!allSet(templ, pixels, size)) return OV_NULL_POINTER;
  return onContext(context, [&](DactyraContext& c) {
    return c.extract(pixels, width, height, resolution, templ, size, format);
  });
}

// Makes no checks of its own: OvExtractEx does them all, and its code is returned as it is.
DACTYRA_API int OvExtract(const unsigned char* pixels, int width, int height, int resolution,
                          unsigned char* templ, int* size, int context) {
  return OvExtractEx(pixels, width, height, resolution, templ, size, context, OV_FORMAT_DEFAULT);
}

DACTYRA_API int OvConvertTemplate(const unsigned char* source, unsigned char* destination,
                                  int* size, int context, int format) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  if (!allSet(source, destination, size)) return OV_NULL_POINTER;
  return onContext(context, [&](DactyraContext& c) {
    return c.convertTemplate(source, destination, size, format);
  });
}

// Query and reference have the same type, so the compiler does not notice if a caller swaps them.
DACTYRA_API int OvVerify(const unsigned char* query, const unsigned char* reference, int* score,
                         int context) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  if (!allSet(query, reference, score)) return OV_NULL_POINTER;
  return onContext(context, [&](DactyraContext& c) { return c.verify(query, reference, score); });
}

// Takes the mutex for this call only. It is free again before OvIdentify runs, so threads sharing
// a context must keep a prepare and the identifications that follow it together themselves.
DACTYRA_API int OvIdentifyPrepare(const unsigned char* query, int context) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  if (!query) return OV_NULL_POINTER;
  return onContext(context, [&](DactyraContext& c) { return c.identifyPrepare(query); });
}

// Takes no query: it relies on the one given to OvIdentifyPrepare on the same context.
DACTYRA_API int OvIdentify(const unsigned char* reference, int* score, int context) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  if (!allSet(reference, score)) return OV_NULL_POINTER;
  return onContext(context, [&](DactyraContext& c) { return c.identify(reference, score); });
}

// Both settings are plain ints passed by value, so there is no pointer to test and a swapped pair
// still compiles.
DACTYRA_API int OvSetIdentifyParameters(int threshold, int rotationMax, int context) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  return onContext(context, [&](DactyraContext& c) {
    return c.setIdentifyParameters(threshold, rotationMax);
  });
}

DACTYRA_API int OvSetVerifyParameters(int threshold, int rotationMax, int context) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  return onContext(context, [&](DactyraContext& c) {
    return c.setVerifyParameters(threshold, rotationMax);
  });
}

// Both outputs are required; a caller who wants one value must still pass a place for the other.
DACTYRA_API int OvGetIdentifyParameters(int* threshold, int* rotationMax, int context) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  if (!allSet(threshold, rotationMax)) return OV_NULL_POINTER;
  return onContext(context, [&](DactyraContext& c) {
    return c.getIdentifyParameters(threshold, rotationMax);
  });
}

DACTYRA_API int OvGetVerifyParameters(int* threshold, int* rotationMax, int context) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  if (!allSet(threshold, rotationMax)) return OV_NULL_POINTER;
  return onContext(context, [&](DactyraContext& c) {
    return c.getVerifyParameters(threshold, rotationMax);
  });
}

DACTYRA_API int OvStartEnroll(int context) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  return onContext(context, [](DactyraContext& c) { return c.startEnroll(); });
}

// Here format comes before context, while OvExtractEx has context before format. Both are ints, so
// arguments in the wrong order compile without an error.
DACTYRA_API int OvEnroll(const unsigned char* pixels, int width, int height, int resolution,
                         unsigned char* templ, int* size, int* quality, int format, int context) {
  if (!contextManager.isInitialised()) return OV_NOT_INITIALISED;
  if (!allSet(templ, pixels, size, quality)) return OV_NULL_POINTER;
  return onContext(context, [&](DactyraContext& c) {
    return c.enroll(pixels, width, height, resolution, templ, size, quality, format);
  });
}

// The base64 functions use no context and skip the initialisation test, so they also work before
// OvInitialize. Pointers and length reach the helper untested.
DACTYRA_API int OvEncodeBase64(const unsigned char* data, int length, char* text, int* size) {
  return encodeBase64(data, length, text, size);
}

DACTYRA_API int OvDecodeBase64(const char* text, int length, unsigned char* data, int* size) {
  return decodeBase64(text, length, data, size);
}

// Returns a plain 1 or 0, not one of the public result codes.
DACTYRA_API unsigned char OvIsBase64Encoding(const char* text, int length) {
  return isBase64Encoding(text, length) ? 1 : 0;
}

}  // extern "C"

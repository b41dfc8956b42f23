#include "acquisition/CaptureResultCodes.h"

#include "dactyra.h"

int mapCaptureResult(int sourceResult) {
  switch (sourceResult) {
    case 0: return OV_SUCCESS;
    case -16: return OV_CAPTURE_CODE_16;
    case -15: return OV_CAPTURE_CODE_15;
    case -14: return OV_TEMPLATE_REJECTED;
    case -13: return OV_CAPTURE_CODE_13;
    case -10: return OV_NO_MATCH_RESULT;
    case -4: return OV_UNKNOWN_SENSOR;
    case -2: return OV_OUT_OF_MEMORY;
    default: return OV_INTERNAL_ERROR;
  }
}

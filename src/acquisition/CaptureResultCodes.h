#pragma once

// Public code (OvResultCode) of a capture-source result.
int mapCaptureResult(int sourceResult);

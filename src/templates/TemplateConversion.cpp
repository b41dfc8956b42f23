#include "templates/TemplateConversion.h"

// Placeholder until the serialisers land: nothing is recognised.
int convertTemplateBuffer(const unsigned char*, unsigned char*, int*, int) { return -208; }

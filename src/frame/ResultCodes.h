#pragma once
#include <cstdint>

// Translations from the codes of the lower layers to the public result codes
// (OvResultCode), and the quality classes the exports report.

// Serialiser id selected by a public template format code, or -208 when the
// code is not one of OvTemplateFormat.
int formatToSerializerId(int format);

// Public code of a comparison-engine result.
int mapSessionResult(int engineResult);

// Quality class 0, 1 or 2 of an extracted template's quality score.
int extractionQualityClass(int8_t quality);

// Enrolment quality class 0..3 of a consolidated template: its quality, the
// number of samples fused and their coverage in per cent.
int enrolmentQualityClass(int quality, int samplesFused, int coverage);

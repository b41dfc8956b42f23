#pragma once
// Records of the consolidation library made from the synthetic finger kit,
// the two ways they arise: a sample read from the format-1 record extraction
// writes, and a record whose links the library builds itself.
#include <memory>
#include <vector>

#include "enrolment/GeoTables.h"
#include "enrolment/MinutiaeSet.h"
#include "support/SyntheticFinger.h"

namespace dactyra::test {

// The kit's minutiae as a record with links built by the library (Delaunay,
// diagonals, 8 nearest, at least 4 px).
std::unique_ptr<enrol::MinutiaeSet> linked_set(const std::vector<TemplateMinutia>& minutiae);

// The kit's format-1 record of the minutiae (the templates' graph) read back.
std::unique_ptr<enrol::MinutiaeSet> sample_set(const std::vector<TemplateMinutia>& minutiae,
                                               const enrol::GeoTables& tables);

}  // namespace dactyra::test

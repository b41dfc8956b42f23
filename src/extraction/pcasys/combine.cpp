// Combination of the network's class with the pseudo-ridge finding: a
// concave-upward pseudo-ridge makes the print a whorl, with full confidence
// when the network agrees and the clash confidence when it does not.
#include "extraction/pcasys/pcasys_stages.h"

namespace pcasys {

void combine(int pnnClass, float pnnConfidence, bool whorlLike, const PcasysParams::Combine& p,
             int* cls, float* confidence) {
  if (!whorlLike) {
    *cls = pnnClass;
    *confidence = pnnConfidence;
    return;
  }
  *cls = kWhorlClass;
  *confidence = pnnClass == kWhorlClass ? 1.0f : static_cast<float>(p.clash_confidence);
}

}  // namespace pcasys

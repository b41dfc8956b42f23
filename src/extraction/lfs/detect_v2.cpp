// The detector's stage sequence: maps and binary image, then minutiae on the
// binary image and the removal of false ones.
#include "extraction/lfs/minutiae_stages.h"

namespace lfs {

int lfs_detect_minutiae_V2(std::vector<Candidate>& minutiae, ImageMaps& maps, std::vector<std::uint8_t>& bdata,
                           const unsigned char* idata, int iw, int ih, const LFSPARMS& params) {
  minutiae.clear();
  const int ret = gen_maps_and_binary(maps, bdata, idata, iw, ih, params);
  if (ret != 0) return ret;
  BinaryView image{bdata.data(), iw, ih};
  detect_minutiae_V2(minutiae, image, maps, params);
  remove_false_minutia_V2(minutiae, image, maps, params);
  return 0;
}

}  // namespace lfs

// The detector's stage sequence: maps and binary image, then minutiae on the
// binary image and the removal of false ones.
#include "extraction/lfs/minutiae_stages.h"

namespace lfs {

int check_minutiae_parms(const LFSPARMS& p) {
  // Contour lengths and distances bound the work per minutia; indices into
  // traced contours need steps of at least 1 and in increasing order.
  auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  const bool ok = within(p.high_curve_half_contour, 1, 200) && within(p.min_loop_len, 0, 1000) &&
                  within(p.max_minutia_delta, 0, 200) && within(p.max_rmtest_dist, 0, 200) &&
                  within(p.max_half_loop, 1, 500) && within(p.small_loop_len, 1, 1000) &&
                  within(p.trans_dir_pix, 0, 200) && within(p.inv_block_margin, 0, 200) &&
                  within(p.rm_valid_nbr_min, 0, 9) && within(p.side_half_contour, 1, 200) &&
                  within(p.max_hook_len, 1, 500) && within(p.max_overlap_dist, 0, 200) &&
                  within(p.maxtrans, 0, 1000) && within(p.malformation_steps_1, 1, 500) &&
                  within(p.malformation_steps_2, p.malformation_steps_1, 500) &&
                  within(p.max_malformation_dist, 0, 10000) && within(p.pores_trans_r, 0, 200) &&
                  within(p.pores_perp_steps, 1, 200) && within(p.pores_steps_fwd, 1, 500) &&
                  within(p.pores_steps_bwd, 1, 500) && within(p.max_nbrs, 0, 100) &&
                  within(p.max_ridge_steps, 0, 500);
  return ok ? 0 : kErrBadParams;
}

int lfs_detect_minutiae_V2(std::vector<Candidate>& minutiae, ImageMaps& maps, std::vector<std::uint8_t>& bdata,
                           const unsigned char* idata, int iw, int ih, const LFSPARMS& params,
                           std::vector<std::uint8_t>* normalised) {
  minutiae.clear();
  int ret = check_minutiae_parms(params);
  if (ret != 0) return ret;
  ret = gen_maps_and_binary(maps, bdata, idata, iw, ih, params, normalised);
  if (ret != 0) return ret;
  BinaryView image{bdata.data(), iw, ih};
  detect_minutiae_V2(minutiae, image, maps, params);
  remove_false_minutia_V2(minutiae, image, maps, params);
  return 0;
}

}  // namespace lfs

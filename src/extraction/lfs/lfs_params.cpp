// The detector's parameter records and the checks the stages rely on.
#include <cmath>

#include "extraction/lfs/lfs.h"
#include "extraction/lfs/lfs_stages.h"
#include "templates/GeometryMath.h"

namespace {

// The published version 2 set, field by field in record order.
constexpr LFSPARMS published_v2() {
  LFSPARMS p{};
  p.pad_value = 128;
  p.join_line_radius = 1;
  p.blocksize = 8;
  p.windowsize = 24;
  p.windowoffset = 8;
  p.num_directions = 16;
  p.start_dir_angle = kPi / 2.0;
  p.rmv_valid_nbr_min = 3;
  p.dir_strength_min = 0.2;
  p.dir_distance_max = 3;
  p.smth_valid_nbr_min = 7;
  p.vort_valid_nbr_min = 7;
  p.highcurv_vorticity_min = 5;
  p.highcurv_curvature_min = 5;
  p.min_interpolate_nbrs = 2;
  p.percentile_min_max = 10;
  p.min_contrast_delta = 5;
  p.num_dft_waves = 4;
  p.powmax_min = 100000.0;
  p.pownorm_min = 3.8;
  p.powmax_max = 50000000.0;
  p.fork_interval = 2;
  p.fork_pct_powmax = 0.7;
  p.fork_pct_pownorm = 0.75;
  p.dirbin_grid_w = 7;
  p.dirbin_grid_h = 9;
  p.isobin_grid_dim = 0;
  p.num_fill_holes = 3;
  p.max_minutia_delta = 10;
  p.max_high_curve_theta = kPi / 3.0;
  p.high_curve_half_contour = 14;
  p.min_loop_len = 20;
  p.min_loop_aspect_dist = 1.0;
  p.min_loop_aspect_ratio = 2.25;
  p.link_table_dim = 0;
  p.max_link_dist = 0;
  p.min_theta_dist = 0;
  p.maxtrans = 2;
  p.score_theta_norm = 0.0;
  p.score_dist_norm = 0.0;
  p.score_dist_weight = 0.0;
  p.score_numerator = 0.0;
  p.max_rmtest_dist = 16;
  p.max_hook_len = 30;
  p.max_half_loop = 30;
  p.trans_dir_pix = 4;
  p.small_loop_len = 15;
  p.side_half_contour = 7;
  p.inv_block_margin = 4;
  p.rm_valid_nbr_min = 7;
  p.max_overlap_dist = 8;
  p.max_overlap_join_dist = 6;
  p.malformation_steps_1 = 10;
  p.malformation_steps_2 = 20;
  p.min_malformation_ratio = 2.0;
  p.max_malformation_dist = 20;
  p.pores_trans_r = 3;
  p.pores_perp_steps = 12;
  p.pores_steps_fwd = 10;
  p.pores_steps_bwd = 8;
  p.pores_min_dist2 = 0.5;
  p.pores_max_ratio = 2.25;
  p.max_nbrs = 5;
  p.max_ridge_steps = 10;
  p.remove_perimeter_pts = 0;
  p.min_pp_distance = 10;
  return p;
}

// The library's set: twice the directions, with the two direction-unit
// thresholds and the fork interval doubled so that their angles stay the
// published ones. dir_distance_max keeps its value (half its published angle)
// and highcurv_vorticity_min 10 is above the largest vorticity count of 8, so
// only the curvature test marks high curvature.
constexpr LFSPARMS library_set() {
  LFSPARMS p = published_v2();
  p.num_directions = 32;
  p.highcurv_vorticity_min = 10;
  p.highcurv_curvature_min = 10;
  p.fork_interval = 4;
  // Dry prints break ridges into dashes with gaps that can exceed 8 px; the
  // overlap step's lateral bound keeps ends of neighbouring ridges apart.
  p.max_overlap_dist = 14;
  return p;
}

bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

const LFSPARMS lfsparms_V2 = published_v2();
const LFSPARMS lfsparms_dactyra = library_set();

namespace lfs {

int check_lfsparms(const LFSPARMS& p) {
  const bool ok = in_range(p.num_directions, 4, 64) && in_range(p.windowsize, 4, 64) &&
                  in_range(p.blocksize, 2, p.windowsize) &&
                  in_range(p.windowoffset, 0, p.windowsize) &&
                  in_range(p.num_dft_waves, 1, 8) &&
                  p.num_dft_waves <= p.windowsize / 2 && in_range(p.dirbin_grid_w, 1, 15) &&
                  in_range(p.dirbin_grid_h, 1, 15) && in_range(p.pad_value, 0, 255) &&
                  in_range(p.percentile_min_max, 0, 50) && in_range(p.num_fill_holes, 0, 16) &&
                  in_range(p.fork_interval, 0, p.num_directions / 2) &&
                  std::isfinite(p.start_dir_angle) && std::isfinite(p.dir_strength_min) &&
                  std::isfinite(p.powmax_min) && std::isfinite(p.pownorm_min) &&
                  std::isfinite(p.powmax_max) && std::isfinite(p.fork_pct_powmax) &&
                  std::isfinite(p.fork_pct_pownorm);
  return ok ? 0 : kErrBadParams;
}

}  // namespace lfs

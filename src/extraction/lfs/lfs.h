#pragma once
// The minutiae detector: block maps (direction, contrast, flow, curvature,
// quality), a directional binary image and the minutiae of an 8-bit grey
// image. Names, argument orders, units and value conventions follow the
// published NIST LFS (mindtct) interface that the extraction code is written
// against; the implementation is this library's own.
//
// Conventions shared by every output:
// - Coordinates are pixels of the image handed in, origin top left, y down.
// - Blocks are blocksize x blocksize (8 x 8) pixels counted from (0, 0); a
//   map is ceil(w / 8) x ceil(h / 8) ints, row by row. Pixel (x, y) lies in
//   block (x / 8, y / 8), also in a partial last column or row.
// - Direction map: -1 where no direction, else 0..num_directions-1. Value d
//   is the ridge-flow axis turned d * 180 / num_directions degrees clockwise
//   from vertical on the screen: with 32 directions 0 is vertical, 8 "/",
//   16 horizontal, 24 "\".
// - Flag maps (low contrast, low flow, high curvature) hold 0 or 1.
// - Quality map: levels 0 (background, no direction) to 4 (clean interior).
// - Binary image: the input's size, 0 on ridges, 255 in valleys and
//   background, no other value.
// - MINUTIA.direction: 0 .. 2 * num_directions - 1, the pointing vector
//   turned clockwise from "up" in steps of 180 / num_directions degrees.
//
// Every handed-out block is allocated with malloc: the caller releases maps
// and images with free() and the minutiae with free_minutiae(). Calls share
// no mutable state, so different threads may run the detector at once.

/* Published parameter record, in its published field order. */
typedef struct lfsparms {
  /* image */
  int pad_value;
  int join_line_radius;
  /* maps */
  int blocksize;
  int windowsize;
  int windowoffset;
  int num_directions;
  double start_dir_angle;
  int rmv_valid_nbr_min;
  double dir_strength_min;
  int dir_distance_max;
  int smth_valid_nbr_min;
  int vort_valid_nbr_min;
  int highcurv_vorticity_min;
  int highcurv_curvature_min;
  int min_interpolate_nbrs;
  int percentile_min_max;
  int min_contrast_delta;
  /* DFT */
  int num_dft_waves;
  double powmax_min;
  double pownorm_min;
  double powmax_max;
  int fork_interval;
  double fork_pct_powmax;
  double fork_pct_pownorm;
  /* binarisation */
  int dirbin_grid_w;
  int dirbin_grid_h;
  int isobin_grid_dim;
  int num_fill_holes;
  /* minutiae detection */
  int max_minutia_delta;
  double max_high_curve_theta;
  int high_curve_half_contour;
  int min_loop_len;
  double min_loop_aspect_dist;
  double min_loop_aspect_ratio;
  /* minutiae links (unused by the version 2 algorithm) */
  int link_table_dim;
  int max_link_dist;
  int min_theta_dist;
  int maxtrans;
  double score_theta_norm;
  double score_dist_norm;
  double score_dist_weight;
  double score_numerator;
  /* false minutiae removal */
  int max_rmtest_dist;
  int max_hook_len;
  int max_half_loop;
  int trans_dir_pix;
  int small_loop_len;
  int side_half_contour;
  int inv_block_margin;
  int rm_valid_nbr_min;
  int max_overlap_dist;
  int max_overlap_join_dist;
  int malformation_steps_1;
  int malformation_steps_2;
  double min_malformation_ratio;
  int max_malformation_dist;
  int pores_trans_r;
  int pores_perp_steps;
  int pores_steps_fwd;
  int pores_steps_bwd;
  double pores_min_dist2;
  double pores_max_ratio;
  /* ridge counting */
  int max_nbrs;
  int max_ridge_steps;
  /* removal near the scan perimeter (off in version 2) */
  int remove_perimeter_pts;
  int min_pp_distance;
} LFSPARMS;

/* One detected minutia. */
typedef struct minutia {
  int x;               /* feature pixel */
  int y;
  int ex;              /* neighbour across the ridge/valley boundary */
  int ey;
  int direction;       /* 0 .. 2 * num_directions - 1, clockwise from up */
  double reliability;  /* 0 .. 1 */
  int type;            /* RIDGE_ENDING or BIFURCATION */
  int appearing;       /* 1 when the feature appears along the scan */
  int feature_id;      /* pixel-pair pattern that found it, 10 for loops */
  int* nbrs;           /* up to max_nbrs neighbour indices, or NULL */
  int* ridge_counts;   /* ridges crossed to each neighbour, or NULL */
  int num_nbrs;
} MINUTIA;

/* A list of separately allocated minutiae; sorting moves the pointers. */
typedef struct minutiae {
  int alloc;
  int num;
  MINUTIA** list;
} MINUTIAE;

#define RIDGE_ENDING 1
#define BIFURCATION 0

/* The published version 2 parameter set (16 directions). */
extern const LFSPARMS lfsparms_V2;

/* The library's detector parameters: the version 2 set with 32 directions,
 * vorticity and curvature minima of 10 and a fork interval of 4. The
 * extraction module copies this record. */
extern const LFSPARMS lfsparms_dactyra;

/* Finds the minutiae and block maps of an 8-bit image (id must be 8; any
 * other depth gives -2). On success (0) every output is set: five maps of
 * *omap_w x *omap_h blocks, the binary image of exactly iw x ih pixels with
 * *obd = 8, and the minutiae list (possibly empty). On failure (negative)
 * nothing is handed out and every output pointer is set to NULL. ppmm is the
 * resolution in pixels per millimetre (19.69 at 500 dpi). */
int get_minutiae(MINUTIAE** ominutiae, int** oquality_map, int** odirection_map,
                 int** olow_contrast_map, int** olow_flow_map, int** ohigh_curve_map,
                 int* omap_w, int* omap_h, unsigned char** obdata, int* obw, int* obh,
                 int* obd, unsigned char* idata, const int iw, const int ih, const int id,
                 const double ppmm, const LFSPARMS* lfsparms);

/* Releases a list from get_minutiae, each record with its neighbour arrays.
 * Accepts NULL and an empty list. */
void free_minutiae(MINUTIAE* minutiae);

/* Runs only the set-up, map and binarisation stages: 0 with the binary image
 * (0 ridge, 255 valley and background) of exactly iw x ih pixels, or a
 * negative code: -580 when the working copy cannot be allocated, -581 when
 * the result has the wrong size, another negative code for a bad image or
 * parameter record. */
int lfs_get_binary_image_V2(unsigned char* idata, const int iw, const int ih,
                            unsigned char** obdata, int* obw, int* obh,
                            const LFSPARMS* lfsparms);

/* Number of validated valley runs met on the straight line from (x1, y1) to
 * (x2, y2) of a 0/255 image, 0 for equal points or a NULL image, or a
 * negative code from the crossing validation. */
int ridge_count_between_points(int x1, int y1, int x2, int y2, unsigned char* bdata,
                               const int iw, const int ih);

/* Error reporter of the detector and the classifier readers: writes
 * "ERROR: s1[: s2[: s3]]" to the library's console and returns (it never ends
 * the process). s2 and s3 may be NULL. */
void fatalerr(const char* s1, const char* s2, const char* s3);

#pragma once
// The pattern classifier: a probabilistic neural network over a
// Karhunen-Loeve projection of the registered ridge-orientation field,
// corrected by a pseudo-ridge tracer for whorls. Names, parameter names and
// values, array sizes and the class order follow the published NIST PCASYS
// classifier that the extraction code is written against; the stages and the
// data-file formats are this library's own (docs/classifier-files.md).
//
// Class indices 0..5 are arch, left loop, right loop, scar, tented arch and
// whorl ("ALRSTW").
//
// The loaded data are process-wide. One mutex guards them: initialisation,
// classification and release may be called from any thread.

/* The built-in parameter records, one per stage. */
struct PcasysParams {
  struct Sgmnt {
    int fac_n, min_fg, max_fg, nerode, rsblobs, fill, min_n, hist_thresh;
    int origras_wmax, origras_hmax;
    double fac_min, fac_del, slope_thresh;
  } sgmnt;
  struct Enhnc {
    int rr1, rr2;
    double pow;
  } enhnc;
  struct Rors {
    int slit_range_thresh;
  } rors;
  struct R92a {
    double discard_thresh;
  } r92a;
  struct Rgar {
    int std_corepixel_x, std_corepixel_y;
  } rgar;
  int cls_type;           /* kPcasysPnn or kPcasysMlp */
  int trnsfrm_nrows_use;  /* features taken from the transform matrix */
  struct Pnn {
    int nclasses;
    char cls_str[8];
    int nprotos_use, nfeats_use;
    double osf;
    int trnsfrm_rws, trnsfrm_cls; /* the transform in use, set at initialisation */
  } pnn;
  struct Pseudo {
    double slthresh0, slthresh1, smooth_cwt, stepsize;
    int max_tilt, min_side_turn, initi_s, initi_e, initj_s, initj_e, maxsteps_eachdir, nsmooth,
        maxturn;
  } pseudo;
  struct Combine {
    double clash_confidence;
  } combine;
  /* File names, each printed with the data prefix ("%s" + name). */
  const char* trnsfrm_matrix_file;
  const char* prototypes_file;
  const char* classes_file;
  const char* mlp_weights_file;
};

enum { kPcasysPnn = 1, kPcasysMlp = 2 };

/* Loads the data files once for the process from dataPrefix, which is glued
 * before each file name exactly as it stands (a folder needs its trailing
 * '/'; at most 500 characters are kept). 0 when the classifier is ready, also
 * when it already was (the prefix is then ignored); else the negative result
 * of pcasys_init, with nothing loaded. */
int pcasys_classifier_init(const char* dataPrefix);

/* Classifies an 8-bit grey image (rows top first, no padding; not written).
 * 0 with *cls in 0..5 and *conf in 0..1; -1 when the classifier is not
 * initialised, -2 when a stage fails. On any failure both outputs are left
 * as they were. */
int pcasys_classify_image(const unsigned char* pixels, int width, int height, int* cls,
                          float* conf);

/* Releases every loaded array and the work buffers; harmless when nothing is
 * loaded. 0. */
int pcasys_classifier_free(void);

/* Fills parms with the built-in set and loads the three data files named
 * with the prefix into the process-wide state (printing the three names on
 * standard output). 1, or -1 after one fatalerr line. */
int pcasys_init(PcasysParams* parms, const char* dataPrefix);

/* Releases the segmenter's work buffers (made on its first use). */
void pcasys_free_parms(void);

/* Fills the raster (rw x rh) with 255 and copies the image (w x h, at most
 * the raster's size) to column (rw - w) / 2, row (rh - h) / 2. */
void pcasys_pad_raster(const unsigned char* img, int w, int h, unsigned char* raster, int rw,
                       int rh);

/* The built-in set the classifier uses, and the unused second set of the
 * network-weights variant. */
void pcasys_parms_pnn(PcasysParams* parms);
void pcasys_parms_mlp(PcasysParams* parms);

/* Segments an image in place. When *w < 512 and *h < 480: 0 without work.
 * When only one side is below its minimum: -1 without work, because the
 * 512 x 480 result would not fit the buffer. Otherwise the result replaces
 * the image with its rows in reverse order (last row first), *w = 512,
 * *h = 480, and 0 (-1 when segmentation fails). Not used by the library. */
int pcasys_segment_only(unsigned char* buffer, int* w, int* h);

/* Reverses the order of the rows of an image in place. */
void flip_raster_rows(unsigned char* img, int w, int h);

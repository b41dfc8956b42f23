// The classifier driver: the process-wide loaded data, the built-in
// parameter sets, and the classification of one image. One mutex guards the
// state for the whole of every entry point; the stages below never take it.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "extraction/lfs/lfs.h"
#include "extraction/pcasys/pcasys.h"
#include "extraction/pcasys/pcasys_files.h"
#include "extraction/pcasys/pcasys_stages.h"
#include "platform/Console.h"

namespace {

constexpr size_t kMaxPrefix = 500;

// Entry points touch this record with state_mutex() held. The parameters and arrays are fit for
// classification only while initialised is true.
struct ClassifierState {
  // Set last by pcasys_classifier_init and cleared first by free_locked. A successful pcasys_init
  // fills data but leaves this flag as it was, so it does not enable classification by itself.
  bool initialised = false;
  PcasysParams parms{};
  pcasys::ClassifierData data;
  pcasys::Raster8 raster;  // grown, never shrunk, until the state is freed
  pcasys::SegmenterScratch scratch;
};

// Never destroyed: modules release the classifier from their destructors,
// which may run during the process's static destruction. Static storage, so
// that unloading the library leaves only what the state itself still holds.
ClassifierState& state() {
  alignas(ClassifierState) static unsigned char storage[sizeof(ClassifierState)];
  // The initialiser of a local static runs once even when several threads arrive together, and
  // neither the byte array nor the pointer has a destructor to run at exit.
  static ClassifierState* s = new (storage) ClassifierState;
  return *s;
}

// The mutex is not recursive, so the *_locked helpers rely on their caller's lock and must not
// call a public function that takes it.
std::mutex& state_mutex() {
  alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
  static std::mutex* m = new (storage) std::mutex;
  return *m;
}

// The data prefix as it is glued before the file names: at most kMaxPrefix
// characters, empty for none.
std::string data_prefix(const char* dataPrefix) {
  return dataPrefix ? std::string(dataPrefix, strnlen(dataPrefix, kMaxPrefix)) : std::string();
}

// Fills parms before any file is opened, so the record is set and the names are printed even when
// the load fails. Earlier data are lost on failure too, because the loader empties its target
// first.
int init_locked(PcasysParams* parms, const std::string& prefix) {
  pcasys_parms_pnn(parms);
  for (const char* file : {parms->trnsfrm_matrix_file, parms->prototypes_file, parms->classes_file})
    console_print("%s%s\n", prefix.c_str(), file);
  return pcasys::load_classifier_data(*parms, prefix, &state().data) ? 1 : -1;
}

// Assigning fresh objects gives the memory back, where clearing the vectors would keep their
// capacity.
void free_locked() {
  ClassifierState& s = state();
  s.initialised = false;
  s.raster = pcasys::Raster8();
  s.scratch.release();
  s.data = pcasys::ClassifierData();
}

int classify_locked(const unsigned char* pixels, int width, int height, int* cls, float* conf) {
  ClassifierState& s = state();
  if (!s.initialised) return -1;
  if (!pixels || width < 1 || height < 1) return -2;
  const PcasysParams& p = s.parms;
  // Each side is raised on its own: a 300 x 600 image gets a 512 x 600 raster.
  const int w = std::max(width, pcasys::kRasterWidth), h = std::max(height, pcasys::kRasterHeight);
  if (w > p.sgmnt.origras_wmax || h > p.sgmnt.origras_hmax) {
    // Refused before the raster is allocated.
    fatalerr("sgmnt", "raster size out of range", "must be 512 x 480 to origras_wmax x origras_hmax");
    return -2;
  }
  const size_t need = static_cast<size_t>(w) * h;
  // After a 1000 x 1000 image the vector keeps 1,000,000 bytes, and a 512 x 480 raster then uses
  // the first 245,760. Width and height, not pixels.size(), tell which part is in use.
  if (need > s.raster.pixels.size()) s.raster.pixels.assign(need, 255);
  s.raster.width = w;
  s.raster.height = h;
  pcasys_pad_raster(pixels, width, height, s.raster.pixels.data(), w, h);

  return pcasys::classify_raster(s.raster, p, s.data, s.scratch, cls, conf) ? 0 : -2;
}

}  // namespace

int pcasys_classifier_init(const char* dataPrefix) {
  std::lock_guard<std::mutex> lock(state_mutex());
  ClassifierState& s = state();
  if (s.initialised) return 0;
  try {
    const int loaded = init_locked(&s.parms, data_prefix(dataPrefix));
    if (loaded < 0) {
      free_locked();
      return loaded;
    }
    // The built-in set leaves these two at 0; after a load they are 64 and 1680. They are stored
    // before the flag that opens the state to classification.
    s.parms.pnn.trnsfrm_rws = s.data.transformRows;
    s.parms.pnn.trnsfrm_cls = s.data.transformCols;
    s.initialised = true;
    return 0;
  } catch (const std::bad_alloc&) {
    free_locked();
    return -1;
  }
}

// Results go to locals first, so the caller's outputs change only on success. Running out of
// memory here does not unload the classifier.
int pcasys_classify_image(const unsigned char* pixels, int width, int height, int* cls, float* conf) {
  std::lock_guard<std::mutex> lock(state_mutex());
  try {
    int c = 0;
    float k = 0;
    const int result = classify_locked(pixels, width, height, &c, &k);
    if (result == 0) {
      *cls = c;
      *conf = k;
    }
    return result;
  } catch (const std::bad_alloc&) {
    return -2;
  }
}

int pcasys_classifier_free(void) {
  std::lock_guard<std::mutex> lock(state_mutex());
  free_locked();
  return 0;
}

int pcasys_init(PcasysParams* parms, const char* dataPrefix) {
  std::lock_guard<std::mutex> lock(state_mutex());
  // A failed load leaves no data behind, so the classifier is unloaded too.
  try {
    const int loaded = init_locked(parms, data_prefix(dataPrefix));
    if (loaded < 0) free_locked();
    return loaded;
  } catch (const std::bad_alloc&) {
    free_locked();
    return -1;
  }
}

// The loaded data and the initialised flag stay, so classification can go on afterwards.
void pcasys_free_parms(void) {
  std::lock_guard<std::mutex> lock(state_mutex());
  state().scratch.release();
}

// Needs w <= rw, h <= rh and buffers that do not overlap. An odd remainder goes to the right or
// bottom: w = 301 in rw = 512 leaves 105 columns on the left and 106 on the right.
void pcasys_pad_raster(const unsigned char* img, int w, int h, unsigned char* raster, int rw, int rh) {
  std::memset(raster, 255, static_cast<size_t>(rw) * rh);
  const int x0 = (rw - w) / 2, y0 = (rh - h) / 2;
  for (int y = 0; y < h; ++y)
    std::memcpy(raster + static_cast<size_t>(y + y0) * rw + x0, img + static_cast<size_t>(y) * w, w);
}

void pcasys_parms_pnn(PcasysParams* p) {
  *p = PcasysParams{};
  // These lists are positional: adding or reordering a field in PcasysParams silently moves the
  // values after it.
  p->sgmnt = {5, 2000, 8000, 3, 1, 1, 25, 20, 4000, 8000, 0.75, 0.05, 0.9};
  p->enhnc = {150, 449, 0.3};
  p->rors = {10};
  p->r92a = {0.01};
  p->rgar = {245, 189};
  p->cls_type = kPcasysPnn;
  p->trnsfrm_nrows_use = 64;
  p->pnn = {6, "ALRSTW", 24300, 64, 1.36875, 0, 0};
  // The start window, rows 11..46 and columns 11..50, has to lie inside the 58 x 62 fine array, or
  // the tracer reports an error.
  p->pseudo = {0.0, 0.04, 0.0, 1.0, 45, 70, 11, 46, 11, 50, 200, 3, 40};
  p->combine = {0.9};
  p->trnsfrm_matrix_file = "pnn_tmat.bin";
  p->prototypes_file = "profvs.bin";
  p->classes_file = "procls.asc";
  p->mlp_weights_file = "";
}

// Starts from the other set, so fields not assigned here keep its values. load_classifier_data
// refuses this classifier type.
void pcasys_parms_mlp(PcasysParams* p) {
  pcasys_parms_pnn(p);
  p->sgmnt.origras_wmax = 2000;
  p->sgmnt.origras_hmax = 2000;
  p->sgmnt.min_fg = 2000;
  p->cls_type = kPcasysMlp;
  p->trnsfrm_nrows_use = 128;
  p->trnsfrm_matrix_file = "mlp_tmat.bin";
  p->mlp_weights_file = "mlp_wts.bin";
}

int pcasys_segment_only(unsigned char* buffer, int* w, int* h) {
  if (*w < pcasys::kRasterWidth && *h < pcasys::kRasterHeight) return 0;
  if (*w < pcasys::kRasterWidth || *h < pcasys::kRasterHeight) return -1;
  // The lock is needed for the shared scratch buffers; the loaded data are not used here.
  std::lock_guard<std::mutex> lock(state_mutex());
  try {
    PcasysParams p;
    pcasys_parms_pnn(&p);
    const pcasys::Raster8 raster = pcasys::padded_raster(buffer, *w, *h);
    pcasys::Raster8 segmented;
    pcasys::ForegroundMap foreground;
    if (!pcasys::sgmnt(raster, p.sgmnt, state().scratch, &segmented, &foreground)) return -1;
    // The 245,760 bytes fit because both sides passed the minimum test above. Until this point the
    // buffer and sizes are unchanged, so a failed call leaves the image intact.
    std::memcpy(buffer, segmented.pixels.data(), segmented.pixels.size());
    *w = segmented.width;
    *h = segmented.height;
    flip_raster_rows(buffer, *w, *h);
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

// Swaps pairs from the outside inwards: with h = 5, rows 0 and 4, then 1 and 3, while row 2 stays.
// Heights 0 and 1 do nothing.
void flip_raster_rows(unsigned char* img, int w, int h) {
  for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(img + static_cast<size_t>(top) * w, img + static_cast<size_t>(top + 1) * w,
                     img + static_cast<size_t>(bottom) * w);
}

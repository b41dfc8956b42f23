// Entry point of the detector: runs every stage on library-owned buffers and
// hands the results out as separate malloc blocks.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "extraction/lfs/minutiae_stages.h"
#include "platform/Console.h"

namespace {

template <class T>
T* malloc_copy(const std::vector<T>& v) {
  // An empty vector still gets one byte, because malloc(0) may return null and complete() would
  // read that as a failed allocation. The memcpy requires T to be trivially copyable.
  T* block = static_cast<T*>(std::malloc(v.empty() ? 1 : sizeof(T) * v.size()));
  if (block != nullptr && !v.empty()) std::memcpy(block, v.data(), sizeof(T) * v.size());
  return block;
}

// The outputs while they are being made; whatever is still held on
// destruction was not handed out and is released.
struct Outputs {
  MINUTIAE* minutiae = nullptr;
  int* quality = nullptr;
  int* direction = nullptr;
  int* lowContrast = nullptr;
  int* lowFlow = nullptr;
  int* highCurve = nullptr;
  unsigned char* binary = nullptr;

  Outputs() = default;
  // A copy would hold the same pointers, and both destructors would release them.
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;
  ~Outputs() {
    free_minutiae(minutiae);
    std::free(quality);
    std::free(direction);
    std::free(lowContrast);
    std::free(lowFlow);
    std::free(highCurve);
    std::free(binary);
  }
  // The caller owns everything from here on.
  void release() {
    minutiae = nullptr;
    quality = direction = lowContrast = lowFlow = highCurve = nullptr;
    binary = nullptr;
  }
  // One test after all the copies is enough, since a failed malloc_copy leaves its pointer null
  // and the destructor releases the rest.
  bool complete() const {
    return minutiae && quality && direction && lowContrast && lowFlow && highCurve && binary;
  }
};

// Returns null when the list or an entry cannot be made, after releasing the partly filled list.
// Fields not assigned here start at zero through m{}.
MINUTIAE* to_minutiae(const std::vector<lfs::Candidate>& found) {
  MINUTIAE* list = lfs::alloc_minutiae(static_cast<int>(found.size()));
  if (list == nullptr) return nullptr;
  for (const lfs::Candidate& c : found) {
    MINUTIA m{};
    m.x = c.x, m.y = c.y, m.ex = c.ex, m.ey = c.ey;
    m.direction = c.direction;
    m.type = c.type;
    m.appearing = c.appearing;
    m.feature_id = c.featureId;
    if (lfs::append_minutia(list, m) != 0) {
      free_minutiae(list);
      return nullptr;
    }
  }
  return list;
}

// On any error out may be partly filled; its owner releases it. mw and mh are set on success only,
// and std::bad_alloc passes through to the caller.
int run(Outputs& out, int& mw, int& mh, unsigned char* idata, int iw, int ih, int id, double ppmm,
        const LFSPARMS& params) {
  std::vector<lfs::Candidate> found;
  lfs::ImageMaps maps;
  std::vector<std::uint8_t> bdata, normalised;
  int ret = lfs::lfs_detect_minutiae_V2(found, maps, bdata, idata, iw, ih, params, &normalised);
  if (ret != 0) return ret;
  const std::vector<int> quality = lfs::gen_quality_map(maps);
  // Stored in out at once, so the error returns below need no clean-up of their own. The ridge
  // count and quality steps then work on this same list.
  out.minutiae = to_minutiae(found);
  if (out.minutiae == nullptr) return lfs::kErrOutOfMemory;
  if ((ret = lfs::count_minutiae_ridges(out.minutiae, bdata.data(), iw, ih, params)) != 0) return ret;
  ret = lfs::combined_minutia_quality(out.minutiae, quality.data(), maps.mw, maps.mh, params.blocksize,
                                      bdata.data(), normalised.data(), iw, ih, id, ppmm);
  if (ret != 0) return ret;
  // The vectors end with this function, so their contents are copied to blocks that outlive it,
  // and only after every stage has succeeded.
  out.quality = malloc_copy(quality);
  out.direction = malloc_copy(maps.direction);
  out.lowContrast = malloc_copy(maps.low_contrast);
  out.lowFlow = malloc_copy(maps.low_flow);
  out.highCurve = malloc_copy(maps.high_curve);
  out.binary = malloc_copy(bdata);
  if (!out.complete()) return lfs::kErrOutOfMemory;
  mw = maps.mw;
  mh = maps.mh;
  return 0;
}

}  // namespace

// All output pointers must be non-null, as they are written before any check. That first write
// also means an error return leaves null pointers and zero sizes. On success the caller releases
// the list with free_minutiae and the other blocks with free.
int get_minutiae(MINUTIAE** ominutiae, int** oquality_map, int** odirection_map, int** olow_contrast_map,
                 int** olow_flow_map, int** ohigh_curve_map, int* omap_w, int* omap_h, unsigned char** obdata,
                 int* obw, int* obh, int* obd, unsigned char* idata, const int iw, const int ih, const int id,
                 const double ppmm, const LFSPARMS* lfsparms) {
  *ominutiae = nullptr;
  *oquality_map = *odirection_map = *olow_contrast_map = *olow_flow_map = *ohigh_curve_map = nullptr;
  *obdata = nullptr;
  *omap_w = *omap_h = *obw = *obh = *obd = 0;
  if (id != 8) {
    console_print("ERROR : get_minutiae : input image pixel depth = %d != 8.\n", id);
    return -2;
  }
  if (lfsparms == nullptr) return lfs::kErrBadParams;
  // Written as a negated range so that NaN, for which both comparisons are false, is refused along
  // with 0 and 1000.
  if (!(ppmm > 0.0 && ppmm < 1000.0)) return lfs::kErrBadParams;
  int ret;
  int mw = 0, mh = 0;
  Outputs out;
  try {
    ret = run(out, mw, mh, idata, iw, ih, id, ppmm, *lfsparms);
  } catch (const std::bad_alloc&) {
    // The exception must not cross this interface, which reports errors by code. Whatever out
    // already holds is released on return.
    ret = lfs::kErrOutOfMemory;
  }
  if (ret != 0) return ret;
  *ominutiae = out.minutiae;
  *oquality_map = out.quality;
  *odirection_map = out.direction;
  *olow_contrast_map = out.lowContrast;
  *olow_flow_map = out.lowFlow;
  *ohigh_curve_map = out.highCurve;
  *obdata = out.binary;
  // Needed once the pointers are handed over: without it the destructor would free the blocks the
  // caller has just received.
  out.release();
  *omap_w = mw;
  *omap_h = mh;
  *obw = iw;
  *obh = ih;
  *obd = 8;
  return 0;
}

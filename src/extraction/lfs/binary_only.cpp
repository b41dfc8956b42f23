// The detector's first half on an 8-bit image, and the binarise-only entry
// point built on it.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "extraction/lfs/lfs_stages.h"
#include "platform/Console.h"

namespace lfs {

// The contrast map comes first because it sizes the maps and selects the blocks whose greys set
// the normalisation; the direction stage then reads both. On an error return, maps and bdata may
// still hold results of the stages that ran.
int gen_maps_and_binary(ImageMaps& maps, std::vector<uint8_t>& bdata, const unsigned char* idata,
                        int iw, int ih, const LFSPARMS& parms, std::vector<uint8_t>* normalised) {
  if (check_lfsparms(parms) != 0) return kErrBadParams;
  if (idata == nullptr || iw < 2 || ih < 2 || iw > kMaxSide || ih > kMaxSide) return kErrBadImage;
  try {
    const std::shared_ptr<const DetectorTables> tables = detector_tables(parms);
    PaddedImage work;
    int rc = pad_uchar_image(work, idata, iw, ih, tables->pad, parms.pad_value);
    if (rc != 0) return rc;
    bits_8to6(work);
    // Contrast is judged on the image as captured: normalising first would
    // lift the background to print contrast.
    gen_low_contrast_map(maps, work, iw, ih, parms);
    // Blocks flagged low contrast are left out of the mean and spread, so a wide plain background
    // does not pull them.
    const GreyStats stats = print_grey_stats(idata, iw, ih, maps.low_contrast, parms.blocksize);
    const std::vector<uint8_t> print = normalize_grey(idata, iw, ih, stats, kMapsMaxGain);
    if ((rc = pad_uchar_image(work, print.data(), iw, ih, tables->pad, parms.pad_value)) != 0) return rc;
    bits_8to6(work);
    // HUGE_VAL lifts the cap, leaving the gain at kPrintGreySpread / spread. Both versions start
    // from the captured pixels, so neither scaling is applied on top of the other.
    if (normalised != nullptr) *normalised = normalize_grey(idata, iw, ih, stats, HUGE_VAL);
    const int stage = gen_direction_maps(maps, work, iw, ih, *tables, parms);
    if (stage != 0) return stage;
    return binarize_V2(bdata, work, iw, ih, maps, *tables, parms);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

}  // namespace lfs

int lfs_get_binary_image_V2(unsigned char* idata, const int iw, const int ih,
                            unsigned char** obdata, int* obw, int* obh, const LFSPARMS* lfsparms) {
  // Cleared before the other checks, so that an error return leaves null here; obw and obh are
  // written on success only.
  if (obdata != nullptr) *obdata = nullptr;
  if (obdata == nullptr || obw == nullptr || obh == nullptr || lfsparms == nullptr) {
    return lfs::kErrBadParams;
  }
  lfs::ImageMaps maps;
  std::vector<uint8_t> binary;
  const int rc = lfs::gen_maps_and_binary(maps, binary, idata, iw, ih, *lfsparms);
  if (rc != 0) return rc;
  if (binary.size() != static_cast<size_t>(iw) * ih) {
    console_print("ERROR : lfs_detect_minutiae_V2 :binary image has bad dimensions : %d, %d\n", iw,
                  ih);
    return lfs::kErrBadBinarySize;
  }
  // The vector ends with this call, so the caller gets its own malloc block and must free it.
  auto* out = static_cast<unsigned char*>(std::malloc(binary.size()));
  if (out == nullptr) return lfs::kErrOutOfMemory;
  std::memcpy(out, binary.data(), binary.size());
  *obdata = out;
  *obw = iw;
  *obh = ih;
  return 0;
}

// The feature front end shared by the classifier and the training tool: one
// function, so that prototypes and classified images are made alike.
#include <algorithm>

#include "extraction/pcasys/pcasys_files.h"
#include "extraction/pcasys/pcasys_stages.h"

namespace pcasys {

bool pcasys_features(const Raster8& raster, const PcasysParams& p, SegmenterScratch& scratch,
                     Features* out) {
  Raster8 segmented;
  if (!sgmnt(raster, p.sgmnt, scratch, &segmented, &out->foreground)) return false;
  const Raster8 enhanced = enhnc(segmented, p.enhnc);
  VectorField average;
  rors(enhanced, p.rors, &out->pixels, &average);
  out->core = r92a(average, p.r92a);
  out->oa = orientation_array(rgar(out->pixels, out->core, p.rgar));
  return true;
}

bool classify_raster(const Raster8& raster, const PcasysParams& p, const ClassifierData& data,
                     SegmenterScratch& scratch, int* cls, float* confidence) {
  Features f;
  if (!pcasys_features(raster, p, scratch, &f)) return false;
  std::vector<float> features;
  if (!trnsfrm(data.transform, data.transformRows, data.transformCols, f.oa, &features)) return false;
  std::vector<float>().swap(f.oa);
  const PnnResult net = pnn(features, data.prototypes, data.classes, p.pnn.nprotos_use,
                            p.pnn.nfeats_use, p.pnn.nclasses, p.pnn.osf);
  const VectorField fine = ar2(f.pixels);
  std::vector<uint8_t>().swap(f.pixels.codes);
  const int whorlLike = pseudo(f.foreground, fine, p.pseudo);
  if (whorlLike < 0) return false;
  combine(net.cls, net.confidence, whorlLike == 1, p.combine, cls, confidence);
  return true;
}

Raster8 padded_raster(const unsigned char* pixels, int width, int height) {
  Raster8 raster(std::max(width, kRasterWidth), std::max(height, kRasterHeight), 255);
  pcasys_pad_raster(pixels, width, height, raster.pixels.data(), raster.width, raster.height);
  return raster;
}

}  // namespace pcasys

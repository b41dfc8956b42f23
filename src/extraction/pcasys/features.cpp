// The feature front end shared by the classifier and the training tool: one
// function, so that prototypes and classified images are made alike.
#include <algorithm>
#include <cmath>

#include "extraction/pcasys/pcasys_files.h"
#include "extraction/pcasys/pcasys_stages.h"

namespace pcasys {

namespace {

constexpr uint8_t kMargin = 255;

// The white margin about an image smaller than the raster (and the white
// that segmentation brings in from outside it) meets an image with a darker
// background in a straight edge, which the enhancer would sharpen into a
// ridge as strong as any of the print's. The margin, every 255 pixel joined
// to the raster's border, takes the mean grey of the image pixels along it
// instead, so that it ends the image without an edge.
void flatten_margin(Raster8& image) {
  const int w = image.width, h = image.height;
  std::vector<uint8_t> margin(image.pixels.size(), 0);
  std::vector<int> queue;
  auto visit = [&](int x, int y) {
    const size_t i = static_cast<size_t>(y) * w + x;
    if (margin[i] || image.pixels[i] != kMargin) return;
    margin[i] = 1;
    queue.push_back(static_cast<int>(i));
  };
  for (int x = 0; x < w; ++x) visit(x, 0), visit(x, h - 1);
  for (int y = 0; y < h; ++y) visit(0, y), visit(w - 1, y);
  double sum = 0;
  long count = 0;
  for (size_t head = 0; head < queue.size(); ++head) {
    const int x = queue[head] % w, y = queue[head] / w;
    const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& q : next) {
      if (q[0] < 0 || q[1] < 0 || q[0] >= w || q[1] >= h) continue;
      const size_t j = static_cast<size_t>(q[1]) * w + q[0];
      if (image.pixels[j] != kMargin) {
        sum += image.pixels[j];
        ++count;
      } else {
        visit(q[0], q[1]);
      }
    }
  }
  if (count == 0) return;
  const uint8_t fill = static_cast<uint8_t>(std::lround(sum / static_cast<double>(count)));
  for (int i : queue) image.pixels[static_cast<size_t>(i)] = fill;
}

}  // namespace

bool pcasys_features(const Raster8& raster, const PcasysParams& p, SegmenterScratch& scratch,
                     Features* out) {
  Raster8 segmented;
  if (!sgmnt(raster, p.sgmnt, scratch, &segmented, &out->foreground)) return false;
  flatten_margin(segmented);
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

#pragma once
#include <cstdint>
#include <vector>

// The image every extraction step works on: the caller's image at 500 dpi,
// cut to the template frame. Its buffer is kept between extractions and grows
// only when an image needs more room.
class WorkingImage {
 public:
  // Largest input side the resampler's packed corners can address.
  static constexpr int kMaxInputSide = 65535;
  // Resolutions taken, in dpi.
  static constexpr int kMinResolution = 50;
  static constexpr int kMaxResolution = 5000;

  // Fills the image from 8-bit grey pixels (rows top first, no padding) at
  // the given resolutions. Returns 1; -2 for a resolution outside 50..5000
  // (the image is left as it was); -3 for a side below 20 or above
  // kMaxInputSide, or an empty frame (the image is released).
  int load(const unsigned char* pixels, int width, int height, int resX, int resY, int frameWidth,
           int frameHeight);

  // Gives the buffer back; the size becomes 0 x 0.
  void release();
  // A zeroed image of the given size.
  void assignBlank(int width, int height);

  const unsigned char* pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }
  unsigned char* pixels() { return pixels_.empty() ? nullptr : pixels_.data(); }
  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

 private:
  void resize(int width, int height);

  std::vector<unsigned char> pixels_;
  int16_t width_ = 0;
  int16_t height_ = 0;
};

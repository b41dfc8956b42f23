// Writes the seed corpus of the bitmap reader's fuzz target: one small valid
// file per depth, top-down and bottom-up, RLE8 and RLE4 files, and hostile
// files named for the field they abuse.
//   make_bitmap_corpus <folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BitmapBytes.h"

using namespace bitmap_bytes;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bitmap_corpus <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  auto save = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
  };
  const int w = 7, h = 5;
  for (int depth : {1, 2, 4, 8, 24, 32}) {
    const int levels = depth <= 8 ? 1 << depth : 256;
    std::vector<uint8_t> pixels(w * h);
    for (int i = 0; i < w * h; ++i) pixels[i] = static_cast<uint8_t>((256 / levels) * ((i * 5 + i / w) % levels));
    std::string file = greyAtDepth(pixels, w, h, depth);
    save("depth_" + std::to_string(depth) + ".bmp", file);
    // The same rows stored top row first.
    const std::size_t offset = get32(file, 10);
    const std::size_t row = (file.size() - offset) / h;
    std::string down = file;
    for (int r = 0; r < h; ++r) down.replace(offset + r * row, row, file, offset + (h - 1 - r) * row, row);
    put32(down, 22, static_cast<uint32_t>(-h));
    save("depth_" + std::to_string(depth) + "_top_down.bmp", down);
    if (depth == 4 || depth == 8) {
      for (int i = 0; i < w; ++i) pixels[i] = pixels[0];  // a run in the top row
      save("rle" + std::to_string(depth) + ".bmp", greyAtDepth(pixels, w, h, depth, true));
    }
  }
  save("rle8_escapes.bmp", runLength(8, 4, 3, {2, 10, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 0, 1, 7, 0, 1}));
  save("rle4_escapes.bmp", runLength(4, 4, 3, {3, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 2, 0, 1, 1, 0xF0, 0, 1}));
  const std::string base = grey8(std::vector<uint8_t>(12, 7), 4, 3);
  auto patched = [](std::string file, std::size_t offset, uint32_t value) {
    put32(file, offset, value);
    return file;
  };
  save("palette_count_2_31.bmp", patched(base, 46, 0x80000000u));
  save("height_int_min.bmp", patched(base, 22, 0x80000000u));
  save("width_and_height_2_31_minus_1.bmp", patched(patched(base, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF));
  save("pixel_offset_4_gib.bmp", patched(base, 10, 0xFFFFFFFFu));
  save("rle8_image_size_4_gib.bmp", patched(runLength(8, 4, 3, {2, 1, 0, 1}), 34, 0xFFFFFFFFu));
  save("rle8_run_past_row.bmp", runLength(8, 4, 3, {9, 1, 0, 1}));
  save("rle4_move_below_image.bmp", runLength(4, 4, 3, {0, 2, 0, 9, 1, 0x11, 0, 1}));
  return 0;
}

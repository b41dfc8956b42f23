// mask_dump: computes the enrolment region mask of fingerprint images, as
// the enrolment sample set does (the image padded by 100 pixels of 255), and
// draws the masks over the images in one contact sheet, for looking at.
//
//   mask_dump -o SHEET.png|SHEET.bmp [--columns N] [--shrink K] IMAGE...
//
// Images are bitmaps, PNG, PGM or TIFF files of any resolution (taken pixel
// for pixel).
// Each tile is the padded image, dimmed and tinted blue outside the mask,
// with the mask's outline in red, shrunk by K (default 2); tiles are laid
// out N to a row (default 4). Prints per image the mask's share of the
// image and how far the mask reaches into the padding.
// Exit codes: 0 success, 1 an image could not be read or the sheet written,
// 2 usage.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Errors.h"
#include "ImageFile.h"
#include "PictureFile.h"
#include "enrolment/ByteImage.h"
#include "enrolment/Segmentation.h"

namespace {

constexpr int kPadding = 100;

// Blue, green, red per pixel.
struct Tile {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;
};

bool in_mask(const enrol::ByteImage& mask, int x, int y) {
  return x >= 0 && y >= 0 && x < mask.width && y < mask.height && mask.rows[y][x] != 0;
}

// The padded image with the mask drawn over it, shrunk by `shrink`.
Tile draw(const enrol::ByteImage& padded, const enrol::ByteImage& mask, int shrink) {
  Tile tile{padded.width / shrink, padded.height / shrink, {}};
  tile.bgr.resize(static_cast<size_t>(tile.width) * tile.height * 3);
  for (int ty = 0; ty < tile.height; ++ty) {
    for (int tx = 0; tx < tile.width; ++tx) {
      const int x = tx * shrink, y = ty * shrink;
      const int g = padded.rows[y][x];
      uint8_t* p = &tile.bgr[(static_cast<size_t>(ty) * tile.width + tx) * 3];
      bool outline = false;
      for (int dy = 0; dy < shrink && !outline; ++dy) {
        for (int dx = 0; dx < shrink && !outline; ++dx) {
          const int px = x + dx, py = y + dy;
          outline = in_mask(mask, px, py) && (!in_mask(mask, px - 1, py) || !in_mask(mask, px + 1, py) ||
                                              !in_mask(mask, px, py - 1) || !in_mask(mask, px, py + 1));
        }
      }
      if (outline) {
        p[0] = 0, p[1] = 0, p[2] = 255;
      } else if (in_mask(mask, x, y)) {
        p[0] = p[1] = p[2] = static_cast<uint8_t>(g);
      } else {
        p[0] = static_cast<uint8_t>(96 + g / 2), p[1] = p[2] = static_cast<uint8_t>(g / 2);
      }
    }
  }
  return tile;
}

int usage() {
  std::fprintf(stderr, "usage: mask_dump -o SHEET.png|SHEET.bmp [--columns N] [--shrink K] IMAGE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  for (const std::string& word : words) {
    if (word == "--help" || word == "-h") {
      usage();
      return 0;
    }
  }
  std::string output;
  int columns = 0, shrink = 0;
  std::vector<std::string> inputs;
  try {
    const Arguments args(words, {"-o", "--columns", "--shrink"}, {});
    output = args.value("-o").value_or("");
    columns = args.integer("--columns", 4, 1, 64);
    shrink = args.integer("--shrink", 2, 1, 16);
    inputs = args.positional();
  } catch (const UsageError&) {
    return usage();
  }
  if (!is_picture_file_name(output) || inputs.empty()) return usage();

  std::vector<Tile> tiles;
  for (const std::string& path : inputs) {
    enrol::ByteImagePtr image;
    try {
      const GreyImage grey = read_grey_image(path);
      image.reset(enrol::img_from_buffer(grey.pixels.data(), grey.width, grey.height));
    } catch (const InputError& error) {
      std::fprintf(stderr, "mask_dump: %s\n", error.what());
      return 1;
    }
    const enrol::ByteImagePtr padded(enrol::img_pad(*image, kPadding, 255));
    const enrol::ByteImagePtr mask(enrol::seg_fingerprint_mask(*padded));
    int inside = 0, reach = 0;
    for (int y = 0; y < mask->height; ++y) {
      for (int x = 0; x < mask->width; ++x) {
        if (mask->rows[y][x] == 0) continue;
        const int out = std::max({kPadding - x, kPadding - y, x - (kPadding + image->width - 1),
                                  y - (kPadding + image->height - 1), 0});
        if (out == 0) ++inside;
        reach = std::max(reach, out);
      }
    }
    std::printf("%s: mask covers %.1f %% of the image, reaches %d px into the padding\n", path.c_str(),
                100.0 * inside / (static_cast<double>(image->width) * image->height), reach);
    tiles.push_back(draw(*padded, *mask, shrink));
  }

  int tileWidth = 0, tileHeight = 0;
  for (const Tile& t : tiles) tileWidth = std::max(tileWidth, t.width), tileHeight = std::max(tileHeight, t.height);
  const int across = std::min<int>(columns, static_cast<int>(tiles.size()));
  const int down = (static_cast<int>(tiles.size()) + columns - 1) / columns;
  const int gap = 4;
  const int width = across * tileWidth + (across - 1) * gap, height = down * tileHeight + (down - 1) * gap;
  ColourPicture sheet{width, height, 500, std::vector<unsigned char>(static_cast<size_t>(width) * height * 3, 255)};
  for (size_t i = 0; i < tiles.size(); ++i) {
    const int ox = static_cast<int>(i % columns) * (tileWidth + gap);
    const int oy = static_cast<int>(i / columns) * (tileHeight + gap);
    for (int y = 0; y < tiles[i].height; ++y) {
      std::memcpy(&sheet.bgr[(static_cast<size_t>(oy + y) * width + ox) * 3],
                  &tiles[i].bgr[static_cast<size_t>(y) * tiles[i].width * 3], static_cast<size_t>(tiles[i].width) * 3);
    }
  }
  try {
    write_picture(sheet, output);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "mask_dump: %s\n", error.what());
    return 1;
  }
  return 0;
}

/*
 * Parses a PGM's text header with stream extraction, then reads the samples as one block.
 */
#include "pgm_image.h"

#include <fstream>

namespace dactyra::test {

PgmImage readPgm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  PgmImage image;
  in >> magic >> image.width >> image.height >> maxValue;
  // Skips the one whitespace byte after the maximum value; otherwise every sample would shift by
  // one.
  in.get();
  if (magic != "P5" || maxValue != 255 || image.width <= 0 || image.height <= 0) return {};
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  // A file shorter than width * height samples fails the read and gives an empty image.
  return in ? image : PgmImage{};
}

}  // namespace dactyra::test

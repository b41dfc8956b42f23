/*
 * Checks the byte and short images from allocation up to region labelling, mostly through tables
 * of tiny pictures with results worked out by hand. The fixtures turn strings or number lists into
 * images and back, a dot standing for 0, so a case can be read as a picture. Operations that work
 * in place get a fresh image for each case, and returned images go straight into an owning
 * pointer. Refused calls are checked for their return value and, where they have a destination,
 * for leaving its pixels alone. Labelling is also compared with an independent flood fill on
 * random images, since hand-made pictures cannot cover the ways regions merge.
 */
#include "enrolment/ByteImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ImageFixtures.h"

namespace enrol {
namespace {

using test::image_of;
using test::text_of;
using test::values_of;
using ::testing::ElementsAre;
using ::testing::Each;

// The pixel count has to be worked out in more than 32 bits: 65536 x 65536 would wrap to 0 and
// look like an empty image. 46341 x 46341 = 2147488281 is just past the largest int, while a side
// of 0 is valid whatever the other side is.
TEST(ImageRecords, CheckSidesAndPixelCountBeforeAllocating) {
  const struct {
    int width, height;
    bool made;
  } cases[] = {
      {3, 2, true},      {0, 0, true},       {0, 7, true},           {7, 0, true},
      {-1, 5, false},    {5, -1, false},     {65536, 65536, false},  // 2^32 pixels
      {46341, 46341, false},                 // just above 2^31 - 1 pixels
      {0x7FFFFFFF, 0, true},                 // empty however wide
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    ByteImagePtr bytes(img_new(c.width, c.height));
    ShortImagePtr shorts(img16_new(c.width, c.height));
    // Asserted, not just expected, because the code below dereferences both pointers.
    ASSERT_EQ(bytes != nullptr, c.made);
    ASSERT_EQ(shorts != nullptr, c.made);
    if (!c.made) continue;
    EXPECT_EQ(bytes->width, c.width);
    EXPECT_EQ(bytes->height, c.height);
    for (int y = 0; y < c.height; ++y) {
      // Rows follow each other without padding, which lets other tests walk pixels as one flat
      // array.
      EXPECT_EQ(bytes->rows[y], bytes->pixels + static_cast<size_t>(y) * c.width);
      EXPECT_EQ(shorts->rows[y], shorts->pixels + static_cast<size_t>(y) * c.width);
    }
  }
  // Freeing a null image has to be harmless for both kinds.
  img_free(nullptr);
  img16_free(nullptr);
}

TEST(ImageRecords, ClonesAndBufferCopiesOwnTheirPixels) {
  std::vector<unsigned char> buffer = {1, 2, 3, 4, 5, 6};
  ByteImagePtr image(img_from_buffer(buffer.data(), 3, 2));
  // Each source is changed after it was copied. The image must still show 1 and the clone 2, which
  // they would not if they shared memory with what they were made from.
  buffer[0] = 9;
  ByteImagePtr clone(img_clone(*image));
  image->pixels[1] = 8;
  EXPECT_THAT(values_of(*image), ElementsAre(1, 8, 3, 4, 5, 6));
  EXPECT_THAT(values_of(*clone), ElementsAre(1, 2, 3, 4, 5, 6));
  EXPECT_EQ(clone->rows[1][2], 6);
  EXPECT_EQ(img_from_buffer(nullptr, 3, 2), nullptr);
  EXPECT_EQ(img_from_buffer(buffer.data(), -3, 2), nullptr);
}

// The 2 x 3 case has the same six pixels as the source and is refused all the same: the sides are
// compared, not the count. The 7s show that a refused copy writes nothing.
TEST(ImageRecords, CopyPixelsRefusesAnotherSize) {
  ByteImagePtr source = image_of({"123", "456"});
  const struct {
    int width, height, result;
  } cases[] = {{3, 2, 1}, {2, 3, 0}, {3, 3, 0}, {3, 1, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    ByteImagePtr destination(img_new(c.width, c.height));
    img_fill(*destination, 7);
    EXPECT_EQ(img_copy_pixels(*destination, *source), c.result) << c.width << " x " << c.height;
    EXPECT_EQ(destination->width, c.width);
    EXPECT_EQ(destination->height, c.height);
    if (c.result == 1) {
      EXPECT_THAT(text_of(*destination), ElementsAre("123", "456"));
    } else {
      EXPECT_THAT(values_of(*destination), Each(7));
    }
  }
}

// Byte images keep the low 8 bits, so 300 = 256 + 44 is stored as 44. Clearing a short image puts
// that byte into both halves of the pixel: 44 is 0x2C, which gives 0x2C2C, and 255 gives 0xFFFF,
// read as -1.
TEST(ImageRecords, FillsStoreTheLowBitsOfTheValue) {
  const struct {
    int value, bytePixel, shortCleared;
  } cases[] = {{0, 0, 0}, {1, 1, 0x0101}, {255, 255, -1}, {-1, 255, -1}, {256, 0, 0}, {300, 44, 0x2C2C}};
  for (const auto& c : cases) {
    ByteImagePtr bytes(img_new(4, 3));
    img_fill(*bytes, c.value);
    EXPECT_THAT(values_of(*bytes), Each(c.bytePixel)) << c.value;
    ShortImagePtr shorts(img16_new(4, 3));
    img16_clear(*shorts, c.value);
    EXPECT_THAT(values_of(*shorts), Each(c.shortCleared)) << c.value;
  }
  ShortImagePtr shorts(img16_new(2, 2));
  // Unlike the clear, the fill stores the whole 16-bit value, so -300 survives.
  img16_fill(*shorts, -300);
  EXPECT_THAT(values_of(*shorts), Each(-300));
}

// A w x h image whose pixel (x, y) is x + w * y (so every pixel differs).
ByteImagePtr numbered(int width, int height) {
  // The values stay distinct only up to 256 pixels, since they are stored in bytes. The largest
  // image made here has 13 x 13 = 169.
  std::vector<int> values(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i);
  return image_of(width, height, values);
}

TEST(ImageGeometry, NearestResizeRepeatsBySourcePixelsByTheRoundedUpFactor) {
  // 13 -> 100: factor 8, every source pixel 8 x 8 times, the last ones cut.
  ByteImagePtr source = numbered(13, 13);
  ByteImagePtr big(img_resize_nearest(*source, 100, 100));
  // One counter per source pixel. As each source value is its own index, the counts show how often
  // every source pixel was repeated.
  std::vector<int> seen(169, 0);
  for (int v : values_of(*big)) ++seen[v];
  EXPECT_EQ(seen[0], 64);
  EXPECT_EQ(seen[11 + 13 * 11], 64);
  EXPECT_EQ(seen[12], 4 * 8);        // column 12 keeps 100 - 96 = 4 columns
  EXPECT_EQ(seen[12 + 13 * 12], 16);  // the corner 4 x 4
  EXPECT_EQ(big->rows[99][99], 12 + 13 * 12);
  EXPECT_EQ(big->rows[0][7], 0);
  EXPECT_EQ(big->rows[0][8], 1);

  // 4 -> 5: factor 2, so source row and column 3 are never read.
  ByteImagePtr small(img_resize_nearest(*numbered(4, 4), 5, 5));
  // Output column x reads source column x / 2, so columns 0 to 4 read 0, 0, 1, 1, 2. The factor is
  // rounded up from 5 / 4, and the picture is cut instead of being squeezed to fit.
  EXPECT_THAT(values_of(*small), ElementsAre(0, 0, 1, 1, 2, 0, 0, 1, 1, 2, 4, 4, 5, 5, 6, 4, 4, 5, 5, 6,
                                             8, 8, 9, 9, 10));
  // 10 -> 6: factor 1, the top-left corner.
  ByteImagePtr corner(img_resize_nearest(*numbered(10, 10), 6, 6));
  // The crop takes left, right, top and bottom, with right and bottom excluded.
  ByteImagePtr expected(img_crop(*numbered(10, 10), 0, 6, 0, 6));
  EXPECT_EQ(values_of(*corner), values_of(*expected));
  // An empty source has nothing to repeat.
  ByteImagePtr empty(img_new(0, 0));
  EXPECT_EQ(img_resize_nearest(*empty, 8, 8), nullptr);
}

// The margin is added on both sides, so 2 + 2 x 100 = 202. Pasting keeps whatever part of the
// picture lands inside, and positions with no overlap change nothing.
TEST(ImageGeometry, PadSurroundsTheImageAndPasteClipsOnEverySide) {
  ByteImagePtr two = image_of({"12", "34"});
  ByteImagePtr padded(img_pad(*two, 100, 255));
  ASSERT_EQ(padded->width, 202);
  ASSERT_EQ(padded->height, 202);
  // All but the four pixels of the picture have the margin value, so none of the margin was left
  // unset.
  EXPECT_EQ(img_count_value(*padded, 255), 202 * 202 - 4);
  EXPECT_EQ(padded->rows[100][100], 1);
  EXPECT_EQ(padded->rows[100][101], 2);
  EXPECT_EQ(padded->rows[101][100], 3);
  EXPECT_EQ(padded->rows[101][101], 4);
  EXPECT_EQ(img_pad(*two, -1, 0), nullptr);

  const struct {
    int x, y;
    std::vector<std::string> result;
  } cases[] = {
      {1, 1, {"....", ".12.", ".34.", "...."}}, {3, 3, {"....", "....", "....", "...1"}},
      {-1, 0, {"2...", "4...", "....", "...."}}, {0, -1, {"34..", "....", "....", "...."}},
      {-2, 0, {"....", "....", "....", "...."}}, {4, 0, {"....", "....", "....", "...."}},
  };
  for (const auto& c : cases) {
    // A new destination for each case, as the paste writes into it and earlier pixels would show
    // up in the next comparison.
    ByteImagePtr destination(img_new(4, 4));
    img_fill(*destination, 0);
    img_paste(*destination, *two, c.x, c.y);
    EXPECT_EQ(text_of(*destination), c.result) << c.x << ", " << c.y;
  }
}

// The quarter turn is counter-clockwise, as the right column 3, 6 becomes the top row. Halving
// keeps every second row and column from the first on, so three columns give two. The threshold
// sends values below the limit to the first number and the limit itself to the second.
TEST(ImageGeometry, ReshapingOperationsOnASmallImage) {
  ByteImagePtr source = image_of({"123", "456"});
  const struct {
    const char* name;
    std::function<ByteImage*(const ByteImage&)> op;
    std::vector<std::string> result;
  } cases[] = {
      {"transpose", img_transpose, {"14", "25", "36"}},
      {"rotate90", img_rotate90, {"36", "25", "14"}},
      {"half", img_half, {"13"}},
      {"crop", [](const ByteImage& i) { return img_crop(i, 1, 3, 0, 2); }, {"23", "56"}},
      {"empty crop", [](const ByteImage& i) { return img_crop(i, 2, 2, 1, 1); }, {}},
      {"flip", [](const ByteImage& i) { ByteImage* o = img_clone(i); img_flip_vertical(*o); return o; },
       {"456", "123"}},
      {"border", [](const ByteImage& i) { ByteImage* o = img_clone(i); img_fill_border(*o, 1, 0); return o; },
       {"...", "..."}},
      {"threshold", [](const ByteImage& i) { return img_threshold(i, 4, 1, 9); }, {"111", "999"}},
      {"threshold 0", [](const ByteImage& i) { return img_threshold(i, 0, 1, 9); }, {"999", "999"}},
  };
  for (const auto& c : cases) {
    // Owns the image that the operation returns. The in-place operations are wrapped to change and
    // return a clone, so the shared source stays the same for every case.
    ByteImagePtr out(c.op(*source));
    ASSERT_NE(out, nullptr) << c.name;
    EXPECT_EQ(text_of(*out), c.result) << c.name;
  }
  // The two-row case above is all border, so this larger picture is needed to show that the inside
  // is kept.
  ByteImagePtr wide = image_of({"12345", "12345", "12345", "12345"});
  img_fill_border(*wide, 1, 0);
  EXPECT_THAT(text_of(*wide), ElementsAre(".....", ".234.", ".234.", "....."));
  // One bad limit at a time: left below 0, right past the width of 3, right before left, bottom
  // past the height of 2. Equal limits, as in the empty crop above, are still valid.
  for (auto bad : {std::make_tuple(-1, 2, 0, 2), std::make_tuple(0, 4, 0, 2), std::make_tuple(2, 1, 0, 2),
                   std::make_tuple(0, 3, 1, 3)}) {
    EXPECT_EQ(img_crop(*source, std::get<0>(bad), std::get<1>(bad), std::get<2>(bad), std::get<3>(bad)),
              nullptr);
  }
}

// The mask is logical: 200 and 100 give 255, not their common bits. Blending with k weighs the
// images as (k a + b) / 4 for k = 3, so 200 and 100 give 700 / 4 = 175, and 255 and 9 give 774 / 4
// = 193 after truncation.
TEST(ImagePointOperations, TwoImageOperationsCombineAndRefuseAnotherSize) {
  const struct {
    const char* name;
    std::function<int(ByteImage&, const ByteImage&)> op;
    std::vector<int> result;  // of a = (0, 200, 7, 255), b = (5, 100, 0, 9)
  } cases[] = {
      {"and mask", img_and_mask, {0, 255, 0, 255}},
      {"mark zero", img_mark_zero, {0, 200, 255, 255}},
      {"blend k 0", [](ByteImage& a, const ByteImage& b) { return img_blend(a, b, 0); }, {5, 100, 0, 9}},
      {"blend k 3", [](ByteImage& a, const ByteImage& b) { return img_blend(a, b, 3); }, {1, 175, 5, 193}},
      {"add saturate", img_add_saturate, {5, 255, 7, 255}},
      {"copy", img_copy_pixels, {5, 100, 0, 9}},
  };
  for (const auto& c : cases) {
    ByteImagePtr a = image_of(4, 1, {0, 200, 7, 255});
    ByteImagePtr b = image_of(4, 1, {5, 100, 0, 9});
    EXPECT_EQ(c.op(*a, *b), 1) << c.name;
    EXPECT_EQ(values_of(*a), c.result) << c.name;
    // The 2 x 2 image has as many pixels as the 4 x 1 one, so an operation that compared only the
    // counts would wrongly go ahead.
    for (const auto& size : {std::make_pair(2, 2), std::make_pair(3, 1), std::make_pair(5, 1)}) {
      ByteImagePtr other(img_new(size.first, size.second));
      img_fill(*other, 1);
      ByteImagePtr unchanged = image_of(4, 1, {0, 200, 7, 255});
      EXPECT_EQ(c.op(*unchanged, *other), 0) << c.name;
      EXPECT_THAT(values_of(*unchanged), ElementsAre(0, 200, 7, 255)) << c.name;
    }
  }
  ByteImagePtr a = image_of(4, 1, {0, 200, 7, 255});
  // A negative k is refused. With k = -1 the divisor k + 1 of the weighted mean would be 0.
  EXPECT_EQ(img_blend(*a, *a, -1), 0);
}

// Values are taken by their low byte, so 100 + 256 looks for 100 and -1 writes 255. Shift counts
// use their low five bits: 33 and -31 both shift by 1. Stretching 10..130 maps 100 to 90 x 255 /
// 120 = 191 and holds values beyond the limits at 0 and 255.
TEST(ImagePointOperations, GreyMappingsOfOneImage) {
  const std::vector<int> source = {0, 10, 100, 130, 255};
  const struct {
    const char* name;
    std::function<void(ByteImage&)> op;
    std::vector<int> result;
  } cases[] = {
      {"replace", [](ByteImage& i) { img_replace(i, 100 + 256, -1); }, {0, 10, 255, 130, 255}},
      {"invert", img_invert, {255, 245, 155, 125, 0}},
      {"stretch", [](ByteImage& i) { img_stretch(i, 10, 130); }, {0, 0, 191, 255, 255}},
      {"stretch hi <= lo", [](ByteImage& i) { img_stretch(i, 130, 130); }, {0, 10, 100, 130, 255}},
      {"stretch full", img_stretch_full, {0, 10, 100, 130, 255}},
      {"shift right 33", [](ByteImage& i) { img_shift_right(i, 33); }, {0, 5, 50, 65, 127}},
      {"shift left 1", [](ByteImage& i) { img_shift_left(i, 1); }, {0, 20, 200, 4, 254}},
      {"shift left -31", [](ByteImage& i) { img_shift_left(i, -31); }, {0, 20, 200, 4, 254}},
      {"shift left 31", [](ByteImage& i) { img_shift_left(i, 31); }, {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    ByteImagePtr image = image_of(5, 1, source);
    c.op(*image);
    EXPECT_EQ(values_of(*image), c.result) << c.name;
  }
  // 60 lies halfway between 50 and 70: 10 x 255 / 20 = 127.5 is truncated to 127.
  ByteImagePtr narrow = image_of(3, 1, {50, 60, 70});
  img_stretch_full(*narrow);
  EXPECT_THAT(values_of(*narrow), ElementsAre(0, 127, 255));
  ByteImagePtr flat = image_of(3, 1, {50, 50, 50});
  img_stretch_full(*flat);
  // A flat image has no range to stretch, and dividing by it would be a division by zero, so the
  // pixels stay as they are.
  EXPECT_THAT(values_of(*flat), Each(50));
  EXPECT_EQ(img_count_value(*flat, 50 + 512), 3);
}

// Each pixel moves to the wanted mean plus or minus its scaled distance from the old mean. The
// factor 2 is sqrt(400 / 100), so a distance of 10 becomes 20 and gives 80 or 120 around 100.
TEST(ImagePointOperations, NormaliseReachesTheWantedMeanAndVariance) {
  const struct {
    std::vector<int> pixels;
    // Both are floats, so the result has to be converted back to a byte: the flat image lands on
    // 99.5 and keeps 99. Sums above 255 wrap and are not held at 255, as 270 becomes 14.
    float mean0, variance0;
    std::vector<int> result;
  } cases[] = {
      // m = 20, v = 100: r = |p - m| x 2.
      {{10, 30, 10, 30}, 100, 400, {80, 120, 80, 120}},
      {{10, 30, 10, 30}, 250, 400, {230, 270 - 256, 230, 270 - 256}},  // low 8 bits
      {{7, 7, 7, 7}, 99.5f, 400, {99, 99, 99, 99}},                   // flat image
      {{0, 255, 0, 255}, 128, 1e30f, {0, 0, 0, 0}},                    // huge r keeps its low bits
  };
  for (const auto& c : cases) {
    ByteImagePtr image = image_of(4, 1, c.pixels);
    img_normalize(*image, c.mean0, c.variance0);
    EXPECT_EQ(values_of(*image), c.result) << c.mean0 << " " << c.variance0;
  }
}

// A full element: every cell takes part. Elements with zeros, such as the one-cell element used
// further down, select single neighbours instead.
ByteImagePtr ones(int width, int height) {
  ByteImagePtr element(img_new(width, height));
  img_fill(*element, 1);
  return element;
}

TEST(ImageNeighbourhood, ErosionAndDilationLeaveOutCellsOutsideTheImage) {
  // Erosion with ones: a border pixel gets the minimum of itself and its
  // inside neighbours only (outside cells would have given 0 or 255).
  ByteImagePtr grey = image_of(3, 3, {9, 8, 7, 6, 5, 4, 3, 2, 200});
  img_erode(*grey, *ones(3, 3));
  // The corner pixel 9 has only 8, 6 and 5 beside it inside the image and becomes 5. The 200 in
  // the opposite corner becomes 2.
  EXPECT_THAT(values_of(*grey), ElementsAre(5, 4, 4, 2, 2, 2, 2, 2, 2));
  ByteImagePtr bright = image_of(2, 1, {200, 100});
  img_erode(*bright, *ones(3, 3));
  EXPECT_THAT(values_of(*bright), ElementsAre(100, 100));

  // Dilation of a 0/1 map turns on the 8-neighbourhood of every 1.
  ByteImagePtr map = image_of({".....", ".....", "..1..", ".....", "1...."});
  img_dilate(*map, *ones(3, 3));
  EXPECT_THAT(text_of(*map), ElementsAre(".....", ".111.", ".111.", "1111.", "11..."));
  // Dilation of grey values is the true maximum under the element.
  ByteImagePtr values = image_of(3, 3, {1, 2, 3, 4, 90, 6, 7, 8, 9});
  img_dilate(*values, *ones(3, 1));
  // The element is one row high, so the 90 spreads along its own row and leaves the rows above and
  // below to their own maxima.
  EXPECT_THAT(values_of(*values), ElementsAre(2, 3, 3, 90, 90, 90, 8, 9, 9));

  // A one-cell element right of the centre: erosion reads the pixel to the
  // right, dilation (reflected) the pixel to the left; none inside gives the
  // start value.
  ByteImagePtr right = image_of({"...", "..1", "..."});
  ByteImagePtr eroded = image_of(4, 1, {1, 2, 3, 4});
  ByteImagePtr dilated = image_of(4, 1, {1, 2, 3, 4});
  EXPECT_EQ(img_erode(*eroded, *right), 1);
  EXPECT_EQ(img_dilate(*dilated, *right), 1);
  // The last pixel has nothing to its right, so it keeps 255, the value a minimum starts from. For
  // the dilation the first pixel keeps 0 in the same way.
  EXPECT_THAT(values_of(*eroded), ElementsAre(2, 3, 4, 255));
  EXPECT_THAT(values_of(*dilated), ElementsAre(0, 1, 2, 3));

  // Both sides of an element must be odd so that it has a centre cell. Elements with an even or
  // zero side are refused and the image is left alone.
  for (const auto& size : {std::make_pair(2, 3), std::make_pair(3, 2), std::make_pair(0, 0), std::make_pair(4, 4)}) {
    ByteImagePtr image = image_of(4, 1, {1, 2, 3, 4});
    EXPECT_EQ(img_erode(*image, *ones(size.first, size.second)), 0);
    EXPECT_EQ(img_dilate(*image, *ones(size.first, size.second)), 0);
    EXPECT_THAT(values_of(*image), ElementsAre(1, 2, 3, 4));
  }
}

TEST(ImageNeighbourhood, WindowFilters) {
  const struct {
    const char* name;
    std::function<ByteImage*(const ByteImage&)> op;
    std::vector<int> pixels, result;  // 5 x 1 images, or 3 x 3 for Sobel
  } cases[] = {
      {"box mean r 0", [](const ByteImage& i) { return img_box_mean(i, 0); }, {0, 1, 4, 9, 9}, {0, 1, 4, 9, 9}},
      // (0 + 1) / 2 + 0.5 = 1; 5 / 3 + 0.5 -> 2; 14 / 3 + 0.5 -> 5; 22 / 3 + 0.5 -> 7; 18 / 2 + 0.5 -> 9.
      {"box mean r 1", [](const ByteImage& i) { return img_box_mean(i, 1); }, {0, 1, 4, 9, 9}, {1, 2, 5, 7, 9}},
      {"box mean r 9", [](const ByteImage& i) { return img_box_mean(i, 9); }, {0, 1, 4, 9, 9}, {5, 5, 5, 5, 5}},
      {"gradient", img_gradient, {0, 0, 90, 0, 0}, {0, 90, 90, 90, 0}},
      {"sobel down", img_sobel, {0, 0, 0, 50, 50, 50, 10, 10, 10}, {0, 0, 0, 0, 40, 0, 0, 0, 0}},
      // gx = 2 (0 - 255) + 0 + 0 - 255 - 255 = -1020; sqrt(1020^2) = 1020 keeps 252.
      {"sobel low bits", img_sobel, {0, 0, 255, 0, 0, 255, 0, 0, 255}, {0, 0, 0, 0, 252, 0, 0, 0, 0}},
      {"sobel diagonal", img_sobel, {0, 0, 0, 0, 0, 0, 0, 0, 30}, {0, 0, 0, 0, 42, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // The length of the list decides the shape: nine values make the 3 x 3 Sobel image, other
    // lists are lines of five.
    const int width = c.pixels.size() == 9 ? 3 : 5;
    ByteImagePtr image = image_of(width, static_cast<int>(c.pixels.size()) / width, c.pixels);
    ByteImagePtr out(c.op(*image));
    EXPECT_EQ(values_of(*out), c.result) << c.name;
    // Guards against a filter that works in place, where later windows would read pixels already
    // replaced.
    EXPECT_EQ(values_of(*image), c.pixels) << c.name << " changed its source";
  }
  EXPECT_EQ(img_box_mean(*image_of({"1"}), -1), nullptr);
}

// Labels start at 2, and only pixels that share a side are connected, so a diagonal touch gives
// two regions. Arms that first get labels of their own are merged when they meet lower down, and
// the final numbers are closed up again. With a limit of 4 there is one provisional label: once it
// is used up the scan ends, and even the pixel under the labelled one stays 0.
TEST(ImageRegions, LabelsFollowTheScanOrderOfEachRegionsFirstPixel) {
  const struct {
    const char* name;
    std::vector<const char*> image;
    int maxLabels;
    std::vector<std::string> labels;
    int regions;
  } cases[] = {
      {"U whose arms meet below", {"#.#", "#.#", "###"}, 100, {"2.2", "2.2", "222"}, 1},
      {"two blobs", {"##..#", "##..#", "....."}, 100, {"22..3", "22..3", "....."}, 2},
      {"diagonal touch", {"#.", ".#"}, 100, {"2.", ".3"}, 2},
      {"right arm first", {"..#", "#.#", "###"}, 100, {"..2", "2.2", "222"}, 1},
      {"merge renumbers", {"#.#.#", "#...#", "#####", "..#.."}, 100, {"2.3.2", "2...2", "22222", "..2.."}, 2},
      {"4 labels: one provisional", {"##.#", "#..."}, 4, {"2...", "...."}, 1},
      {"3 labels: none", {"#."}, 3, {".."}, 0},
      {"0 labels", {"#."}, 0, {".."}, 0},
      {"empty", {"..."}, 100, {"..."}, 0},
  };
  for (const auto& c : cases) {
    // The width comes from the first string, so all rows of a case must have the same length.
    ByteImagePtr image(img_new(static_cast<int>(std::strlen(c.image[0])), static_cast<int>(c.image.size())));
    for (size_t y = 0; y < c.image.size(); ++y) {
      for (int x = 0; x < image->width; ++x) image->rows[y][x] = c.image[y][x] == '#' ? 255 : 0;
    }
    // Labels replace the pixels in place, so the picture is compared only after the call.
    EXPECT_EQ(img_label_regions(*image, c.maxLabels), c.regions) << c.name;
    EXPECT_EQ(text_of(*image), c.labels) << c.name;
  }
}

// Reference labelling: breadth-first 4-connected flood fill from each
// unlabelled foreground pixel in scan order.
std::vector<int> flood_labels(const ByteImage& image, int* regions) {
  const int w = image.width, h = image.height;
  // Labels are kept apart from the image, so 0 can mean "not reached yet" while the image still
  // tells foreground from background.
  std::vector<int> labels(static_cast<size_t>(w) * h, 0);
  int next = 2;
  for (int start = 0; start < w * h; ++start) {
    if (image.pixels[start] == 0 || labels[start] != 0) continue;
    std::vector<int> queue = {start};
    // A pixel gets its label when it is queued, not when it is taken out. Otherwise two neighbours
    // could queue the same pixel twice.
    labels[start] = next;
    // The queue grows inside this loop. An index stays valid when push_back moves the storage,
    // which an iterator would not.
    for (size_t q = 0; q < queue.size(); ++q) {
      const int x = queue[q] % w, y = queue[q] / w;
      const int nx[] = {x + 1, x - 1, x, x}, ny[] = {y, y, y + 1, y - 1};
      for (int k = 0; k < 4; ++k) {
        // Checked on x and y before the flat index is made: x - 1 in column 0 would otherwise
        // point to the last pixel of the row above.
        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
        const int i = ny[k] * w + nx[k];
        if (image.pixels[i] == 0 || labels[i] != 0) continue;
        labels[i] = next;
        queue.push_back(i);
      }
    }
    // Raised once per finished region, so the labels have no gaps and follow the first pixel of
    // each region in scan order.
    ++next;
  }
  *regions = next - 2;
  return labels;
}

// Compares three ways of labelling with the reference: from bytes into a short image, within a
// short image, and within the byte image.
TEST(ImageRegions, LabellingAgreesWithAFloodFillOnSeededImages) {
  int images = 0, above254 = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    // Widths run from 8 to 67 and heights from 8 to 47, so most images are not square and a mix-up
    // of the two sides would show.
    const int width = 8 + static_cast<int>(rng() % 60), height = 8 + static_cast<int>(rng() % 40);
    // Densities from sparse dots to almost solid, with the maze-like
    // densities near 0.5 where regions merge late and often.
    const double density = 0.1 + 0.8 * (seed % 9) / 8.0;
    std::bernoulli_distribution on(density);
    ByteImagePtr image(img_new(width, height));
    // Foreground pixels get any value from 1 to 255, which checks that every nonzero value counts
    // as foreground and that differing values still join into one region.
    for (size_t i = 0; i < img_pixel_count(*image); ++i) image->pixels[i] = on(rng) ? static_cast<uint8_t>(1 + rng() % 255) : 0;

    int expectedRegions = 0;
    const std::vector<int> expected = flood_labels(*image, &expectedRegions);
    ShortImagePtr labels(img16_new(width, height));
    ASSERT_EQ(img_label_regions_into(*image, 10000, *labels), expectedRegions) << "seed " << seed;
    ASSERT_EQ(values_of(*labels), expected) << "seed " << seed;

    ShortImagePtr shorts(img16_new(width, height));
    img16_from_image(*shorts, *image);
    ASSERT_EQ(img16_label_regions(*shorts, 10000), expectedRegions);
    ASSERT_EQ(values_of(*shorts), expected) << "seed " << seed;

    // Comes last because it overwrites the image that the two other ways read from.
    ASSERT_EQ(img_label_regions(*image, 10000), expectedRegions);
    std::vector<int> low(expected);
    // A byte keeps only the low 8 bits of a label, so the reference is cut down in the same way
    // before comparing.
    for (int& v : low) v &= 0xFF;
    ASSERT_EQ(values_of(*image), low) << "seed " << seed;
    ++images;
    // Labels 2 to 255 give 254 regions that a byte can tell apart. Images beyond that are counted
    // so the check after the loop can prove that the wrap was really exercised.
    above254 += expectedRegions > 254;
  }
  EXPECT_EQ(images, 300);
  EXPECT_GT(above254, 5);  // the seeds reach label wrap-around in bytes
}

TEST(ImageRegions, MoreThan254RegionsStayDistinctInSixteenBits) {
  // 320 single pixels, 2 apart: labels 2..321.
  ByteImagePtr dots(img_new(64, 20));
  img_fill(*dots, 0);
  for (int y = 0; y < 20; y += 2) {
    for (int x = 0; x < 64; x += 2) dots->rows[y][x] = 1;
  }
  ShortImagePtr labels(img16_new(64, 20));
  // Ten rows of 32 dots make 320 regions. The dot at row 18, column 62 is the last of them and
  // gets 319 + 2 = 321.
  EXPECT_EQ(img_label_regions_into(*dots, 10000, *labels), 320);
  EXPECT_EQ(labels->rows[0][0], 2);
  EXPECT_EQ(labels->rows[18][62], 321);
  EXPECT_EQ(labels->rows[7][0], 0);
  ShortImagePtr small(img16_new(3, 3));
  // A label image of another size is answered with -1, which cannot be confused with a count of 0
  // regions.
  EXPECT_EQ(img_label_regions_into(*dots, 10000, *small), -1);
  // In bytes, label 256 becomes 0 and 258 aliases 2: the documented limit.
  EXPECT_EQ(img_label_regions(*dots, 10000), 320);
  EXPECT_EQ(dots->rows[0][0], 2);
  // Row 14 is the eighth row of dots and column 60 the 31st dot in it, so 7 x 32 + 30 = 254 dots
  // come before it.
  EXPECT_EQ(dots->rows[14][60], 0);  // label 256
  EXPECT_EQ(dots->rows[16][0], 2);   // label 258

  // A short image's negative pixels are background.
  ShortImagePtr mixed(img16_new(4, 1));
  // Background is judged by sign, so only the 5 and the 300 are regions, and the negative pixels
  // come back as 0.
  mixed->pixels[0] = -3, mixed->pixels[1] = 5, mixed->pixels[2] = -1, mixed->pixels[3] = 300;
  EXPECT_EQ(img16_label_regions(*mixed, 100), 2);
  EXPECT_THAT(values_of(*mixed), ElementsAre(0, 2, 0, 3));
}

// Codes run counter-clockwise in the picture from 0 at the right: 2 is up, 4 left, 6 down. The
// top-left corner therefore has only 0, 6 and 7 inside, and the opposite corner only 2, 3 and 4.
TEST(ImageRegions, NeighbourTestsStayInsideTheImage) {
  ByteImagePtr image = image_of({"...", ".7.", "..."});
  const PackedPos corner = pos_pack(0, 0), farCorner = pos_pack(2, 2);
  const struct {
    PackedPos pos;
    std::vector<int> inside;  // per code 0..7
  } cases[] = {
      {corner, {1, 0, 0, 0, 0, 0, 1, 1}},
      {farCorner, {0, 0, 1, 1, 1, 0, 0, 0}},
      {pos_pack(1, 1), {1, 1, 1, 1, 1, 1, 1, 1}},
      {pos_pack(-5, 1), {0, 0, 0, 0, 0, 0, 0, 0}},  // outside: every neighbour too
  };
  ShortImagePtr shorts(img16_new(3, 3));
  img16_from_image(*shorts, *image);
  for (const auto& c : cases) {
    for (DirectionCode code = 0; code < 8; ++code) {
      EXPECT_EQ(img_neighbour_inside(*image, code, c.pos), c.inside[code]) << code;
      EXPECT_EQ(img16_neighbour_inside(*shorts, code, c.pos), c.inside[code]) << code;
    }
  }
  // Codes outside 0..7 name no neighbour, so the answer is 0 even in the middle of the image.
  EXPECT_EQ(img_neighbour_inside(*image, 8, pos_pack(1, 1)), 0);
  EXPECT_EQ(img_neighbour_inside(*image, -1, pos_pack(1, 1)), 0);
  EXPECT_EQ(img_neighbour_value(*image, 7, corner), 7);
  EXPECT_EQ(img16_neighbour_value(*shorts, 3, farCorner), 7);
  // Up and left of the corner is outside the image, and the value read there is 0.
  EXPECT_EQ(img_neighbour_value(*image, 3, corner), 0);

  // At a corner only the three inside neighbours are looked at; a short
  // image reads outside neighbours as 0.
  EXPECT_EQ(img_has_neighbour_value(*image, 7, corner), 1);
  // The only 7 is at column 2, row 1. It touches (1, 0) but not the corner (0, 0), and there is no
  // 0 anywhere, so a 0 can be found only by counting outside cells.
  ByteImagePtr grey = image_of({"555", "557", "555"});
  ShortImagePtr greyShorts(img16_new(3, 3));
  img16_from_image(*greyShorts, *grey);
  EXPECT_EQ(img_has_neighbour_value(*grey, 7, corner), 0);
  EXPECT_EQ(img_has_neighbour_value(*grey, 7, pos_pack(1, 0)), 1);
  EXPECT_EQ(img_has_neighbour_value(*grey, 0, corner), 0);
  // The byte version answers 0 to the same question. Code that is moved from one image type to the
  // other changes its result at the border.
  EXPECT_EQ(img16_has_neighbour_value(*greyShorts, 0, corner), 1);
  EXPECT_EQ(img16_has_neighbour_value(*greyShorts, 0, pos_pack(1, 1)), 0);
  EXPECT_EQ(img16_has_neighbour_value(*greyShorts, 7, pos_pack(1, 1)), 1);
}

// Codes 8 and -1 leave the position where it is.
TEST(ImageRegions, PackedPositionsStepEachHalfInSixteenBits) {
  const struct {
    DirectionCode code;
    int column, row;
  } steps[] = {{0, 6, 7}, {1, 6, 6}, {2, 5, 6}, {3, 4, 6}, {4, 4, 7}, {5, 4, 8}, {6, 5, 8}, {7, 6, 8}, {8, 5, 7}, {-1, 5, 7}};
  for (const auto& s : steps) {
    const PackedPos p = pos_step(s.code, pos_pack(5, 7));
    EXPECT_EQ(pos_column(p), s.column) << s.code;
    EXPECT_EQ(pos_row(p), s.row) << s.code;
  }
  // The row is in the upper 16 bits and the column in the lower: -2 is stored as FFFE and must not
  // spill its sign into the row.
  EXPECT_EQ(pos_pack(-2, 3), 0x0003FFFEu);
  // Both halves wrap by themselves. The column steps from 32767 to -32768 without a carry into the
  // row, and the row steps from -32768 to 32767.
  const PackedPos wrapped = pos_step(1, pos_pack(32767, -32768));
  EXPECT_EQ(pos_column(wrapped), -32768);
  EXPECT_EQ(pos_row(wrapped), 32767);
}

TEST(ImageRegions, CentroidAndRingSums) {
  ByteImagePtr image = image_of({".3..", "....", "...3"});
  float x = 0, y = 0;
  // The two 3s are at (1, 0) and (3, 2), so their mean is (2, 1). When the value does not occur,
  // both outputs are set to -1 so that no old result remains.
  EXPECT_EQ(img_centroid(*image, 3, &x, &y), 1);
  EXPECT_FLOAT_EQ(x, 2.0f);
  EXPECT_FLOAT_EQ(y, 1.0f);
  EXPECT_EQ(img_centroid(*image, 4, &x, &y), 0);
  EXPECT_EQ(x, -1.0f);
  EXPECT_EQ(y, -1.0f);

  ByteImagePtr five = numbered(5, 5);
  EXPECT_EQ(img_ring_sum(*five, 2, 2, 0), 12);
  EXPECT_EQ(img_ring_sum(*five, 2, 2, 1), 6 + 7 + 8 + 11 + 13 + 16 + 17 + 18);
  // The pixels 0 to 24 add up to 300. Taking away the centre and the inner ring, which is 96,
  // leaves the outermost ring.
  EXPECT_EQ(img_ring_sum(*five, 2, 2, 2), 300 - 12 - 96);
  EXPECT_EQ(img_ring_sum(*five, 2, 2, 3), 0);
  ByteImagePtr six = numbered(6, 6);
  for (int r = 0; r <= 2; ++r) {
    // These centres are one pixel away from a border. They give 0 even for radius 0, so a centre
    // needs two pixels on every side whatever the radius.
    for (const auto& p : {std::make_pair(1, 3), std::make_pair(3, 1), std::make_pair(4, 3), std::make_pair(3, 4)}) {
      EXPECT_EQ(img_ring_sum(*six, p.first, p.second, r), 0) << p.first << ", " << p.second << " r " << r;
    }
  }
  EXPECT_GT(img_ring_sum(*six, 3, 3, 1), 0);
}

// Returns the whole text including line ends, since the dumps are compared to the last space. A
// file that cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ImageRecords, ChannelsAndTextDumps) {
  const unsigned char rgba[] = {1, 2, 3, 4, 5, 6, 7, 8, 250, 0, 0, 0, 9, 9, 9, 9};
  ByteImagePtr image(img_from_channel(rgba, 2, 2));
  EXPECT_THAT(values_of(*image), ElementsAre(1, 5, 250, 9));
  img_fill(*image, 0);
  // Every fourth byte is taken from the given address on, so moving the pointer by one selects the
  // second channel: 2, 6, 0, 9.
  img_take_channel(*image, rgba + 1);
  EXPECT_THAT(values_of(*image), ElementsAre(2, 6, 0, 9));
  EXPECT_EQ(img_from_channel(nullptr, 2, 2), nullptr);

  const std::string path = ::testing::TempDir() + "image_dump.txt";
  image = image_of(2, 2, {1, 23, 255, 0});
  ASSERT_EQ(img_write_text(*image, path), 1);
  // Each value is padded to three places and followed by a space, also at the end of a row.
  EXPECT_EQ(read_file(path), "  1  23 \n255   0 \n");
  ShortImagePtr shorts(img16_new(3, 1));
  shorts->pixels[0] = -5, shorts->pixels[1] = 1000, shorts->pixels[2] = 7;
  ASSERT_EQ(img16_write_text(*shorts, path), 1);
  // Three places are a minimum: 1000 takes four and pushes the rest of the row to the right.
  EXPECT_EQ(read_file(path), " -5 1000   7 \n");
  std::remove(path.c_str());
  // The folder does not exist, so the file cannot be created and the call reports 0.
  EXPECT_EQ(img_write_text(*image, ::testing::TempDir() + "no/such/folder/x.txt"), 0);
}

TEST(ImageRecords, ShortImageCopies) {
  ByteImagePtr bytes = image_of({"123", "456"});
  ShortImagePtr shorts(img16_new(3, 2));
  ASSERT_EQ(img16_from_image(*shorts, *bytes), 1);
  EXPECT_THAT(values_of(*shorts), ElementsAre(1, 2, 3, 4, 5, 6));
  ShortImagePtr other(img16_new(2, 3));
  // Again six pixels on both sides but another shape, which is refused as for byte images.
  EXPECT_EQ(img16_from_image(*other, *bytes), 0);

  const unsigned char buffer[] = {200, 0, 9, 9, 1, 2};
  img16_from_buffer(*shorts, buffer);
  // The 200 stays positive, so the bytes are widened as unsigned values.
  EXPECT_THAT(values_of(*shorts), ElementsAre(200, 0, 9, 9, 1, 2));
  img16_replace(*shorts, 9, -9);
  EXPECT_THAT(values_of(*shorts), ElementsAre(200, 0, -9, -9, 1, 2));
  ShortImagePtr cut(img16_crop(*shorts, 1, 3, 1, 2));
  EXPECT_THAT(values_of(*cut), ElementsAre(1, 2));
  EXPECT_EQ(img16_crop(*shorts, 0, 4, 0, 1), nullptr);
  // Placed one column to the left of the image, the cut loses its 1, and only the 2 lands, on the
  // first pixel.
  img16_paste(*shorts, *cut, -1, 0);
  EXPECT_THAT(values_of(*shorts), ElementsAre(2, 0, -9, -9, 1, 2));
}

}  // namespace
}  // namespace enrol

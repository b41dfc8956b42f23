#include "enrolment/ByteImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "ImageFixtures.h"

namespace enrol {
namespace {

using test::image_of;
using test::text_of;
using test::values_of;
using ::testing::ElementsAre;
using ::testing::Each;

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
    ASSERT_EQ(bytes != nullptr, c.made);
    ASSERT_EQ(shorts != nullptr, c.made);
    if (!c.made) continue;
    EXPECT_EQ(bytes->width, c.width);
    EXPECT_EQ(bytes->height, c.height);
    for (int y = 0; y < c.height; ++y) {
      EXPECT_EQ(bytes->rows[y], bytes->pixels + static_cast<size_t>(y) * c.width);
      EXPECT_EQ(shorts->rows[y], shorts->pixels + static_cast<size_t>(y) * c.width);
    }
  }
  img_free(nullptr);
  img16_free(nullptr);
}

TEST(ImageRecords, ClonesAndBufferCopiesOwnTheirPixels) {
  std::vector<unsigned char> buffer = {1, 2, 3, 4, 5, 6};
  ByteImagePtr image(img_from_buffer(buffer.data(), 3, 2));
  buffer[0] = 9;
  ByteImagePtr clone(img_clone(*image));
  image->pixels[1] = 8;
  EXPECT_THAT(values_of(*image), ElementsAre(1, 8, 3, 4, 5, 6));
  EXPECT_THAT(values_of(*clone), ElementsAre(1, 2, 3, 4, 5, 6));
  EXPECT_EQ(clone->rows[1][2], 6);
  EXPECT_EQ(img_from_buffer(nullptr, 3, 2), nullptr);
  EXPECT_EQ(img_from_buffer(buffer.data(), -3, 2), nullptr);
}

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
  img16_fill(*shorts, -300);
  EXPECT_THAT(values_of(*shorts), Each(-300));
}

}  // namespace
}  // namespace enrol

/*
 * Tests the bitmap and device context functions through their C interface. Bitmaps are created
 * from a header, then checked for pixel address, row stride and colour table, and selected into
 * contexts. Selection is a link seen from both sides, so the tests query the context and the
 * bitmap after moves and deletions. Each test deletes the objects it created.
 */
#include <gtest/gtest.h>

#include "dactyra.h"
#include "ovgdi.h"

namespace {

// 40 is the byte size of the header itself and 1 the number of planes; the fields left at 0
// include compression, so the pixels are uncompressed.
OvGdiBitmapInfoHeader header_of(int width, int height, int depth) {
  return OvGdiBitmapInfoHeader{40, width, height, 1, static_cast<uint16_t>(depth), 0, 0, 0, 0, 0, 0};
}

TEST(OvGdi, CreationChecksSizeAndDepth) {
  struct Case {
    int width, height, depth;
    bool created;
  } cases[] = {{3, 2, 8, true},       {3, -2, 24, true},     {0, 2, 8, false},
               {3, 0, 8, false},      {3, 2, 16, false},     {3, INT32_MIN, 8, false},
               {65536, 65536, 24, false}};
  for (const Case& c : cases) {
    const OvGdiBitmapInfoHeader h = header_of(c.width, c.height, c.depth);
    // Starting from a non-null marker proves that a refused creation also writes the pointer,
    // setting it to null.
    void* bits = reinterpret_cast<void*>(1);
    HBITMAP b = OvGdiCreateDIBSection(nullptr, &h, nullptr, 0, OVGDI_DIB_RGB_COLORS, &bits);
    EXPECT_EQ(b != nullptr, c.created) << c.width << "x" << c.height << "x" << c.depth;
    EXPECT_EQ(bits, b ? static_cast<void*>(OvGdiGetBits(b)) : nullptr);
    OvGdiDeleteBitmap(b);
  }
}

TEST(OvGdi, StrideAndTablesFollowTheDepth) {
  const OvGdiBitmapInfoHeader grey = header_of(5, 2, 8);
  const OvGdiRgbQuad two[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  HBITMAP g = OvGdiCreateDIBSection(nullptr, &grey, two, 2, OVGDI_DIB_RGB_COLORS, nullptr);
  ASSERT_NE(g, nullptr);
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 1 byte take 8, and 5 pixels of 3 bytes
  // take 16.
  EXPECT_EQ(OvGdiGetStride(g), 8);
  OvGdiRgbQuad table[256];
  EXPECT_EQ(OvGdiGetColorTable(g, table, 256), 256);
  // Quads are stored blue, green, red, so the red of {4, 5, 6, 0} is 6. Entries beyond the two
  // supplied read as 0.
  EXPECT_EQ(table[1].rgbRed, 6);
  EXPECT_EQ(table[2].rgbRed, 0);
  const OvGdiBitmapInfoHeader colour = header_of(5, 2, 24);
  HBITMAP c = OvGdiCreateDIBSection(nullptr, &colour, nullptr, 0, OVGDI_DIB_RGB_COLORS, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(OvGdiGetStride(c), 16);
  EXPECT_EQ(OvGdiGetColorTable(c, nullptr, 0), 0);
  OvGdiDeleteBitmap(g);
  OvGdiDeleteBitmap(c);
}

TEST(OvGdi, SelectionLinksOneBitmapAndOneContext) {
  HDC first = OvGdiCreateDC();
  HDC second = OvGdiCreateDC();
  const OvGdiBitmapInfoHeader h = header_of(2, 2, 8);
  HBITMAP a = OvGdiCreateDIBSection(first, &h, nullptr, 0, 0, nullptr);
  HBITMAP b = OvGdiCreateDIBSection(first, &h, nullptr, 0, 0, nullptr);
  EXPECT_EQ(OvGdiGetSelectedBitmap(first), nullptr);  // creation selects nothing
  EXPECT_EQ(OvGdiSelectObject(first, a), nullptr);
  EXPECT_EQ(OvGdiSelectObject(first, b), a);
  EXPECT_EQ(OvGdiGetSelectedInto(a), nullptr);
  EXPECT_EQ(OvGdiSelectObject(second, b), nullptr);  // moves b
  EXPECT_EQ(OvGdiGetSelectedBitmap(first), nullptr);
  // The count grows with selections made into this context, here a and then b; losing b to the
  // other context does not lower it.
  EXPECT_EQ(OvGdiGetSelectCount(first), 2);
  EXPECT_EQ(OvGdiSelectObject(nullptr, a), nullptr);
  OvGdiDeleteBitmap(b);  // deselects first
  EXPECT_EQ(OvGdiGetSelectedBitmap(second), nullptr);
  OvGdiSelectObject(second, a);
  OvGdiDeleteDC(second);
  EXPECT_EQ(OvGdiGetSelectedInto(a), nullptr);
  OvGdiDeleteBitmap(a);
  OvGdiDeleteDC(first);
}

TEST(OvGdi, ColourTableChangesReachTheSelectedBitmap) {
  HDC dc = OvGdiCreateDC();
  const OvGdiBitmapInfoHeader h = header_of(2, 2, 8);
  HBITMAP b = OvGdiCreateDIBSection(dc, &h, nullptr, 0, 0, nullptr);
  const OvGdiRgbQuad red[3] = {{0, 0, 255, 0}, {0, 0, 254, 0}, {0, 0, 253, 0}};
  EXPECT_EQ(OvGdiSetDIBColorTable(dc, 0, 3, red), 0u);  // nothing selected
  OvGdiSelectObject(dc, b);
  // Writing starts at entry 254 and the table ends at 255, so two of the three colours fit. Entry
  // 255 receives red[1], whose red is 254.
  EXPECT_EQ(OvGdiSetDIBColorTable(dc, 254, 3, red), 2u);
  OvGdiRgbQuad table[256];
  OvGdiGetColorTable(b, table, 256);
  EXPECT_EQ(table[255].rgbRed, 254);
  const unsigned long before = OvGdiGetFlushCount();
  EXPECT_EQ(OvGdiFlush(), 1);
  EXPECT_EQ(OvGdiGetFlushCount(), before + 1);
  OvGdiDeleteBitmap(b);
  OvGdiDeleteDC(dc);
}

}  // namespace

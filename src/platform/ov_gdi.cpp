// Device-independent bitmaps and device contexts of the bitmap library.
#include "ovgdi.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

struct OvGdiBitmap {
  OvGdiBitmapInfoHeader header;
  std::vector<OvGdiRgbQuad> colorTable;
  unsigned usage;
  int stride;
  std::vector<unsigned char> bits;
  OvGdiDc* selectedInto;
};

struct OvGdiDc {
  OvGdiBitmap* selected;
  int selectCount;
};

namespace {

std::atomic<unsigned long> flushes{0};

void deselect(OvGdiBitmap* bitmap) {
  if (bitmap && bitmap->selectedInto) {
    bitmap->selectedInto->selected = nullptr;
    bitmap->selectedInto = nullptr;
  }
}

}  // namespace

extern "C" {

OVGDI_API HDC OvGdiCreateDC(void) { return new (std::nothrow) OvGdiDc{nullptr, 0}; }

OVGDI_API void OvGdiDeleteDC(HDC dc) {
  if (!dc) return;
  deselect(dc->selected);
  delete dc;
}

OVGDI_API HBITMAP OvGdiGetSelectedBitmap(HDC dc) { return dc ? dc->selected : nullptr; }

OVGDI_API int OvGdiGetSelectCount(HDC dc) { return dc ? dc->selectCount : 0; }

OVGDI_API HBITMAP OvGdiCreateDIBSection(HDC, const OvGdiBitmapInfoHeader* header,
                                        const OvGdiRgbQuad* colours, int colourCount,
                                        unsigned usage, void** bits) {
  if (bits) *bits = nullptr;
  if (!header || header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN ||
      (header->biBitCount != 8 && header->biBitCount != 24) || colourCount < 0 ||
      colourCount > 256 || (colourCount > 0 && !colours)) {
    return nullptr;
  }
  const uint64_t rows = header->biHeight < 0 ? -int64_t{header->biHeight} : header->biHeight;
  const uint64_t stride = (uint64_t{static_cast<uint32_t>(header->biWidth)} * header->biBitCount + 31) / 32 * 4;
  if (stride * rows > OVGDI_MAX_BITS_BYTES) return nullptr;
  try {
    auto* bitmap = new OvGdiBitmap{*header, {}, usage, static_cast<int>(stride),
                                   std::vector<unsigned char>(stride * rows, 0), nullptr};
    if (header->biBitCount == 8) bitmap->colorTable.assign(colours, colours + colourCount);
    bitmap->colorTable.resize(header->biBitCount == 8 ? 256 : 0);
    if (bits) *bits = bitmap->bits.data();
    return bitmap;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

OVGDI_API HBITMAP OvGdiSelectObject(HDC dc, HBITMAP bitmap) {
  if (!dc) return nullptr;
  OvGdiBitmap* previous = dc->selected;
  if (previous == bitmap) return previous;
  deselect(previous);
  if (bitmap) {
    deselect(bitmap);
    bitmap->selectedInto = dc;
    dc->selected = bitmap;
    ++dc->selectCount;
  }
  return previous;
}

OVGDI_API unsigned OvGdiSetDIBColorTable(HDC dc, unsigned start, unsigned count,
                                         const OvGdiRgbQuad* colours) {
  if (!dc || !dc->selected || !colours) return 0;
  std::vector<OvGdiRgbQuad>& table = dc->selected->colorTable;
  if (start >= table.size()) return 0;
  const unsigned n = std::min<unsigned>(count, static_cast<unsigned>(table.size()) - start);
  std::copy(colours, colours + n, table.begin() + start);
  return n;
}

OVGDI_API int OvGdiFlush(void) {
  ++flushes;
  return 1;
}

OVGDI_API unsigned long OvGdiGetFlushCount(void) { return flushes.load(); }

OVGDI_API void OvGdiDeleteBitmap(HBITMAP bitmap) {
  deselect(bitmap);
  delete bitmap;
}

OVGDI_API int OvGdiGetHeader(HBITMAP bitmap, OvGdiBitmapInfoHeader* header) {
  if (!bitmap || !header) return -1;
  *header = bitmap->header;
  return 0;
}

OVGDI_API unsigned char* OvGdiGetBits(HBITMAP bitmap) { return bitmap ? bitmap->bits.data() : nullptr; }

OVGDI_API int OvGdiGetStride(HBITMAP bitmap) { return bitmap ? bitmap->stride : 0; }

OVGDI_API int OvGdiGetColorTable(HBITMAP bitmap, OvGdiRgbQuad* colours, int capacity) {
  if (!bitmap) return 0;
  const int n = static_cast<int>(bitmap->colorTable.size());
  if (colours && capacity > 0) std::copy_n(bitmap->colorTable.begin(), std::min(n, capacity), colours);
  return n;
}

OVGDI_API unsigned OvGdiGetUsage(HBITMAP bitmap) { return bitmap ? bitmap->usage : 0; }

OVGDI_API HDC OvGdiGetSelectedInto(HBITMAP bitmap) { return bitmap ? bitmap->selectedInto : nullptr; }

}  // extern "C"

/*
 * Dactyra bitmap library: device-independent bitmaps and device contexts.
 *
 * The recognition library returns its bitmaps (OvCapRawImageToHandle, the
 * biometric display) as HBITMAP handles of this library; hosts link it
 * (-ldactyra-bitmap) to read their header, colour table and pixel rows and to
 * delete them. A device context only records which bitmap is selected into it.
 *
 * Rows are padded to a multiple of 4 bytes (the stride). With a positive
 * biHeight, row 0 of the bits is the bottom row of the picture.
 *
 * A bitmap or device context may be used from one thread at a time. Include
 * dactyra.h before this header (it declares HDC and HBITMAP too), or define
 * DACTYRA_NO_GDI_TYPES before including dactyra.h after it.
 *
 * Compiles as C99 and as C++.
 */
#ifndef OVGDI_H
#define OVGDI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(OVGDI_BUILDING)
#define OVGDI_API __attribute__((visibility("default")))
#else
#define OVGDI_API
#endif

#if !defined(DACTYRA_H) || defined(DACTYRA_NO_GDI_TYPES)
typedef struct OvGdiDc* HDC;
typedef struct OvGdiBitmap* HBITMAP;
#endif

/* The BITMAPINFOHEADER of a bitmap. */
typedef struct OvGdiBitmapInfoHeader {
  uint32_t biSize; /* 40 */
  int32_t biWidth;
  int32_t biHeight; /* positive: bottom row first */
  uint16_t biPlanes;
  uint16_t biBitCount; /* 8 (with a colour table) or 24 */
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
} OvGdiBitmapInfoHeader;

/* One colour table entry. */
typedef struct OvGdiRgbQuad {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
} OvGdiRgbQuad;

/* Colour usage of a bitmap: its table holds RGB colours. */
#define OVGDI_DIB_RGB_COLORS 0u

/* The largest pixel block a bitmap may have, in bytes. */
#define OVGDI_MAX_BITS_BYTES (256u * 1024u * 1024u)

/* ---- Device contexts ---------------------------------------------------- */

/* A new device context with nothing selected; null when out of memory. */
OVGDI_API HDC OvGdiCreateDC(void);
/* Deletes a device context; its selected bitmap stays (deselected). */
OVGDI_API void OvGdiDeleteDC(HDC dc);
/* The bitmap selected into the context, or null. */
OVGDI_API HBITMAP OvGdiGetSelectedBitmap(HDC dc);
/* How many times a bitmap was selected into the context. */
OVGDI_API int OvGdiGetSelectCount(HDC dc);

/* ---- Bitmaps ------------------------------------------------------------ */

/* Creates a bitmap of the header's size and depth, its bits zeroed, and
 * stores the address of the bits in *bits (when bits is set). An 8-bit bitmap
 * takes colourCount entries (at most 256) as its colour table. Null when the
 * width is <= 0, the height 0, the depth not 8 or 24, the size above
 * OVGDI_MAX_BITS_BYTES, or memory is short. The context is not changed. */
OVGDI_API HBITMAP OvGdiCreateDIBSection(HDC dc, const OvGdiBitmapInfoHeader* header,
                                        const OvGdiRgbQuad* colours, int colourCount,
                                        unsigned usage, void** bits);
/* Selects the bitmap into the context (moving it from any other context) and
 * returns the bitmap selected before. A null context does nothing. */
OVGDI_API HBITMAP OvGdiSelectObject(HDC dc, HBITMAP bitmap);
/* Sets colour table entries start.. of the bitmap selected into the context;
 * returns how many were set. */
OVGDI_API unsigned OvGdiSetDIBColorTable(HDC dc, unsigned start, unsigned count,
                                         const OvGdiRgbQuad* colours);
/* Completes pending drawing (there is none); counts the calls. 1. */
OVGDI_API int OvGdiFlush(void);
OVGDI_API unsigned long OvGdiGetFlushCount(void);
/* Deselects the bitmap from its context and deletes it. */
OVGDI_API void OvGdiDeleteBitmap(HBITMAP bitmap);

/* Copies the bitmap's header. 0; -1 for a null bitmap or header. */
OVGDI_API int OvGdiGetHeader(HBITMAP bitmap, OvGdiBitmapInfoHeader* header);
/* The pixel rows: stride x |biHeight| bytes. */
OVGDI_API unsigned char* OvGdiGetBits(HBITMAP bitmap);
OVGDI_API int OvGdiGetStride(HBITMAP bitmap);
/* Copies up to capacity colour table entries; returns the table's size. */
OVGDI_API int OvGdiGetColorTable(HBITMAP bitmap, OvGdiRgbQuad* colours, int capacity);
OVGDI_API unsigned OvGdiGetUsage(HBITMAP bitmap);
/* The context the bitmap is selected into, or null. */
OVGDI_API HDC OvGdiGetSelectedInto(HBITMAP bitmap);

#ifdef __cplusplus
}
#endif

#endif /* OVGDI_H */

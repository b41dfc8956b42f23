/*
 * Dactyra fingerprint recognition library: the public C interface.
 *
 * Every function returns a 32-bit signed integer (OvIsBase64Encoding returns a
 * one-byte boolean). Negative values are errors (OvResultCode); zero and
 * positive values are outcomes. A "size" argument points to an int that holds
 * the capacity of an output buffer in bytes on entry and the number of bytes
 * written on success. A "context" argument is a context number 0..31.
 *
 * Context exports check, in this order: the library is initialised (else
 * OV_NOT_INITIALISED), the required pointers are set (else OV_NULL_POINTER,
 * nothing touched), the context exists (else OV_INVALID_CONTEXT). Calls on one
 * context are serialised; calls on different contexts run in parallel.
 *
 * Compiles as C99 and as C++.
 */
#ifndef DACTYRA_H
#define DACTYRA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(DACTYRA_BUILDING)
#define DACTYRA_API __attribute__((visibility("default")))
#else
#define DACTYRA_API
#endif

/* Public result codes. */
typedef enum OvResultCode {
  OV_SUCCESS = 0,               /* success; no match; lowest quality class */
  OV_ALREADY_INITIALISED = -1,
  OV_NOT_INITIALISED = -2,      /* library, capture manager or sources, or no "File" source */
  OV_CAPTURE_CODE_15 = -3,      /* capture source code -15, passed on */
  OV_CAPTURE_CODE_16 = -4,      /* capture source code -16, passed on */
  OV_NULL_POINTER = -5,         /* also: unreadable identification query, null capture source */
  OV_BITMAP_FAILED = -6,
  OV_OUT_OF_MEMORY = -7,        /* also: no free context slot */
  OV_TEMPLATE_REJECTED = -8,    /* a template cannot be read */
  OV_NO_MATCH_RESULT = -107,    /* no prepared query; no comparison yet to display */
  OV_IMAGE_REFUSED = -108,
  OV_CONTEXT_EMPTY = -111,
  OV_INVALID_CONTEXT = -112,
  OV_INTERNAL_ERROR = -113,
  OV_BUFFER_TOO_SMALL = -114,
  OV_LOW_QUALITY = -115,
  OV_CAPTURE_CODE_13 = -201,    /* capture source code -13, passed on */
  OV_UNKNOWN_SENSOR = -204,
  OV_FILE_NOT_WRITTEN = -207,
  OV_UNKNOWN_FORMAT = -208
} OvResultCode;

/* Template formats a caller may ask for.
 *
 * Format 2 (at most 255 minutiae, no edges) does not report a buffer that is
 * too small while one record fits: into a buffer short of the whole template,
 * even by one byte, it writes as many minutiae as fit, thinned evenly over
 * the template, and succeeds with the size written. -114 comes only for a
 * buffer below 11 bytes.
 *
 * Every export reads the own formats in a 640 x 640 frame: formats 1 and 3
 * hold positions 0..639, the classic format 0..640, and converting a
 * template with a position outside that into them gives -113. */
typedef enum OvTemplateFormat {
  OV_FORMAT_DEFAULT = 0,   /* own format 1 */
  OV_FORMAT_1 = 1,
  OV_FORMAT_2 = 2,         /* thins to fit the buffer, see above */
  OV_FORMAT_3 = 3,
  OV_FORMAT_CLASSIC = 100,
  OV_FORMAT_ISO_19794_2 = 200,
  OV_FORMAT_ANSI_378 = 201
} OvTemplateFormat;

/* Image file formats of OvCapSaveRawImageToFile. */
typedef enum ImageFileFormat {
  OV_IMAGE_FILE_BMP = 501  /* Windows bitmap */
} ImageFileFormat;

#ifndef DACTYRA_NO_GDI_TYPES
/* A colour as 0x00BBGGRR. */
typedef uint32_t COLORREF;
/* Device contexts and bitmaps of the bitmap library (ovgdi.h). */
typedef struct OvGdiDc* HDC;
typedef struct OvGdiBitmap* HBITMAP;
#endif

/* Colour value that switches a drawing element off. */
#define OV_COLOR_NONE 0x1FFFFFFFu

/* Host callbacks of the capture exports. The pixels are 8-bit grey, rows top
 * first, and belong to the library: they are valid only during the call. */
typedef void (*CaptureImageCallback)(const char* readerId, int width, int height,
                                     unsigned char* pixels, int resolution);
typedef void (*CaptureStatusCallback)(const char* readerId, int event);

/* Status event that replaces an image a source relayed and the library does
 * not pass on: a width or height outside 1..65535 or more than 2^26 pixels,
 * no pixels, or a resolution outside 50..5000 dpi (-1, not known, is passed
 * on). Events and images without a reader id are dropped. */
#define OV_CAPTURE_EVENT_IMAGE_REFUSED OV_IMAGE_REFUSED

/* A capture source; plug-in authors implement it in C++ (dactyra_capture.h). */
#ifdef __cplusplus
class OvCaptureBase;
#else
typedef struct OvCaptureBase OvCaptureBase;
#endif

/* ---- Library and contexts ------------------------------------------------ */

/* Creates context 0. 0; -1 already initialised; -7 context 0 cannot be built. */
DACTYRA_API int OvInitialize(void);
/* Deletes every context. 0; -2 not initialised. */
DACTYRA_API int OvFinalize(void);
/* Takes the first free slot and writes its number. 0; -2; -5; -7 none free. */
DACTYRA_API int OvCreateContext(int* context);
/* 0; -2; -112 number outside 0..31; -111 slot already empty. */
DACTYRA_API int OvDestroyContext(int context);
/* Writes the major and minor version bytes; needs no initialisation. 0; -5. */
DACTYRA_API int OvGetDactyraVersion(char* major, char* minor);

/* ---- Templates -----------------------------------------------------------
 *
 * Template buffers hold one whole record. The readers (OvConvertTemplate,
 * OvVerify, OvIdentifyPrepare, OvIdentify and the display exports) take no
 * length: they trust the record's own length field and counts, so a buffer
 * must hold every byte the record's header announces. A host that takes
 * records from files or the network should compare those fields with the
 * bytes it received and refuse a shorter record (the dactyra tool does), and
 * hand the library a buffer of at least 1 MiB that is zero past the record: a
 * record that fails its own format's checks is offered to the readers of the
 * other formats, and none of them reads more than 1 MiB.
 *
 * The largest record of each format, in bytes, for n minutiae and m edges;
 * an output buffer of that capacity never gives -114:
 *   format 1         6 + 7n + 2m                    67325 (n <= 255, m <= 32767)
 *   format 2         8 + 3n                           773 (n <= 255)
 *   format 3         13 + 9n + 5m + 4(p + r)       339524 (n <= 512, m <= 32767,
 *                                                          p <= 32767 polyline points,
 *                                                          r <= 10000 polylines)
 *   classic          41 + 7n + 10m                 657176 (n <= 255, m <= 65535)
 *   ISO/IEC 19794-2  its 4-byte length field        67094 as written; records of
 *                                                          up to 1048576 are read
 *   ANSI INCITS 378  its 2-byte length field        65534 as written; records of
 *                                                          up to 65535 are read
 * A template that the library extracts holds at most 100 minutiae.
 */

/* Extracts minutiae from an 8-bit grey image and writes the template in the
 * given format. Returns the quality class 0, 1 or 2; -2; -5 (template, pixels,
 * size); -112; -108 image refused; -115 quality too low; -114 buffer too small;
 * -208 unknown format (the context still holds the new template); -113. */
DACTYRA_API int OvExtractEx(const unsigned char* pixels, int width, int height, int resolution,
                            unsigned char* templ, int* size, int context, int format);
/* OvExtractEx in the default format. */
DACTYRA_API int OvExtract(const unsigned char* pixels, int width, int height, int resolution,
                          unsigned char* templ, int* size, int context);
/* Reads a template in any supported format and writes it in another.
 * 0; -2; -5 (source, destination, size); -112; -208 unrecognised source or
 * unknown format; -114 buffer too small; -113 the target format cannot hold the
 * template (destination untouched). */
DACTYRA_API int OvConvertTemplate(const unsigned char* source, unsigned char* destination,
                                  int* size, int context, int format);

/* ---- Matching ------------------------------------------------------------ */

/* One-to-one comparison at the verification parameters. 1 match, 0 no match;
 * -2; -5 (query, reference, score); -112; -8 unreadable template; -7; -113. */
DACTYRA_API int OvVerify(const unsigned char* query, const unsigned char* reference, int* score,
                         int context);
/* Prepares the probe of an identification run. 0; -2; -5 null or unreadable
 * query; -112; -7; -113. */
DACTYRA_API int OvIdentifyPrepare(const unsigned char* query, int context);
/* Compares one candidate with the prepared probe. 1 match, 0 no match; -2;
 * -5 (reference, score); -112; -8; -107 no prepared probe; -7; -113. */
DACTYRA_API int OvIdentify(const unsigned char* reference, int* score, int context);
/* Accepts 10 <= threshold <= 200 and 0 <= rotationMax <= 180 (0); otherwise
 * restores the built-in defaults (threshold 45 for identification, 25 for
 * verification, rotation 180) and returns 3. A new context starts at 35 and
 * 20. -2; -112. */
DACTYRA_API int OvSetIdentifyParameters(int threshold, int rotationMax, int context);
DACTYRA_API int OvSetVerifyParameters(int threshold, int rotationMax, int context);
/* 0; -2; -5 (threshold, rotationMax); -112. */
DACTYRA_API int OvGetIdentifyParameters(int* threshold, int* rotationMax, int context);
DACTYRA_API int OvGetVerifyParameters(int* threshold, int* rotationMax, int context);

/* ---- Enrolment ----------------------------------------------------------- */

/* Drops the context's enrolment samples. 0; -2; -112. */
DACTYRA_API int OvStartEnroll(int context);
/* Adds one capture. The first two accepted captures return 0 and write
 * nothing (templ, *size and *quality keep their values); from the third on
 * the captures are fused, the template written in the given format and
 * *quality set, returning the enrolment quality class 0..3. A fusion that
 * keeps too few samples also returns 0 with nothing written. 4 when 20
 * captures are already held. -2; -5 (template, pixels, size, quality); -112;
 * -208 unknown format (refused before the image is looked at); -108; -115;
 * -114; -113. A call that fails after extraction leaves the held captures as
 * they were, so it may simply be repeated. */
DACTYRA_API int OvEnroll(const unsigned char* pixels, int width, int height, int resolution,
                         unsigned char* templ, int* size, int* quality, int format, int context);

/* ---- Base64 text form of template buffers (no initialisation needed) ---- */

/* RFC 4648 standard alphabet with '=' padding and no line breaks; the text is
 * not NUL-terminated. 0; -5 null pointer or negative length; -114 the output
 * does not fit (output and *size untouched). Decoding stops without error at
 * the first NUL, '=' or character outside the alphabet and decodes what came
 * before it. No initialisation needed; safe from any thread. */
DACTYRA_API int OvEncodeBase64(const unsigned char* data, int length, char* text, int* size);
DACTYRA_API int OvDecodeBase64(const char* text, int length, unsigned char* data, int* size);
/* 1 when length is a multiple of 4 and every character is of the base64
 * alphabet or '=' (anywhere), else 0 (also for a null text). */
DACTYRA_API unsigned char OvIsBase64Encoding(const char* text, int length);

/* ---- Capture and images -------------------------------------------------- */

/* Loads the capture plug-ins, registers the file source "File" and
 * initialises every source. 0; -7; -113 already initialised or called from
 * inside a capture callback. */
DACTYRA_API int OvCapInitialize(CaptureStatusCallback plugEvents);
/* 0; -2 no capture manager or sources not initialised. */
DACTYRA_API int OvCapFinalize(void);
/* Registers a capture source (the library then owns it). 0; -5 null source;
 * -113 another source has its name (the caller keeps this one), or called
 * from inside a capture callback. OvCapFinalize gives the same -113 from
 * inside a callback. */
DACTYRA_API int OvCapAddPlugin(OvCaptureBase* source);
/* Starts capture on a reader (ids of at most 11 characters). 0; -5 null or
 * too long id; -2; -204 unknown sensor; -7 no free reader record (the source is
 * not started); or a source code translated (-3, -4, -7, -8, -107, -201, -113). */
DACTYRA_API int OvCapStartCapture(const char* readerId, CaptureStatusCallback status,
                                  CaptureImageCallback image);
DACTYRA_API int OvCapStopCapture(const char* readerId);
/* Reads a bitmap file and delivers it through the image callback of the
 * reader "File" before returning. A resolution of -1 takes the file's (-1
 * when it records none). 0; -5; -2; -207; -208 not a bitmap; -7; -113
 * unreadable or too large, a resolution outside 50..5000 other than -1, or
 * "File" not started. */
DACTYRA_API int OvCapLoadImageFromFile(const char* fileName, int resolution);
/* Makes an 8-bit grey bitmap of the pixels; the caller deletes it
 * (ovgdi.h). 0; -5 null pixels or bitmap; -6 width or height <= 0 or the
 * bitmap cannot be made; -7. */
DACTYRA_API int OvCapRawImageToHandle(const unsigned char* pixels, int width, int height, HDC dc,
                                      HBITMAP* bitmap);
/* Writes the pixels as an 8-bit grey Windows bitmap file (format 501).
 * 0; -5 null pixels or file name; -6 width or height <= 0; -207 file not
 * written (the file is replaced only by a complete one, through a temporary
 * file in the same folder, so an existing file is then left as it was);
 * -208 other format. */
DACTYRA_API int OvCapSaveRawImageToFile(const unsigned char* pixels, int width, int height,
                                        const char* fileName, int imageFormat);

/* ---- Display ------------------------------------------------------------- */

/* Draws the template's minutiae, directions and edges over the image, and with
 * a context (context -1 for none) the pairs its last comparison matched, into
 * a new 24-bit bitmap. 0; -2; -5 null pointer, or a size or resolution out of
 * range (width and height > 0, 3 x width x height within an int, resolution
 * 1..10000); -7; -8 unreadable template; -107 no comparison yet on the
 * context (the template is still drawn); -112; -6. */
DACTYRA_API int OvBiometricDisplay(const unsigned char* templ, const unsigned char* pixels,
                                   int width, int height, int resolution, HDC dc,
                                   HBITMAP* bitmap, int context);
/* As OvBiometricDisplay, into the caller's buffer of 3 x width x height bytes
 * (blue, green, red per pixel, top row first). */
DACTYRA_API int OvBiometricDisplayRaw(const unsigned char* templ, const unsigned char* pixels,
                                      int width, int height, int resolution, unsigned char* rgb,
                                      int context);
/* Sets the six drawing colours (OV_COLOR_NONE: not drawn); no initialisation
 * needed. 0; -7. */
DACTYRA_API int OvSetBiometricDisplayColors(COLORREF minutiae, COLORREF matchedMinutiae,
                                            COLORREF segments, COLORREF matchedSegments,
                                            COLORREF directions, COLORREF matchedDirections);

#ifdef __cplusplus
}
#endif

#endif /* DACTYRA_H */

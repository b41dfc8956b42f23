/* A host that shows a match: it reads two fingerprint bitmaps through the
 * file capture source, extracts a template from each, verifies the first
 * against the second and writes the first print with its minutiae, the
 * matched ones in magenta, as a 24-bit bitmap file.
 *
 *   display_host FIRST.bmp SECOND.bmp PICTURE.bmp
 *
 * Exits 0 when every call succeeded (match or not), 1 otherwise. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <dactyra.h>

/* The print the file source delivered last. */
static struct {
  int width, height, resolution;
  unsigned char* pixels;
} delivered;

static void on_image(const char* reader, int width, int height, unsigned char* pixels,
                     int resolution) {
  size_t bytes = (size_t)width * (size_t)height;
  (void)reader;
  free(delivered.pixels);
  delivered.pixels = malloc(bytes);
  if (!delivered.pixels) return;
  memcpy(delivered.pixels, pixels, bytes);
  delivered.width = width;
  delivered.height = height;
  delivered.resolution = resolution;
}

static void on_status(const char* reader, int event) {
  (void)reader;
  (void)event;
}

/* A print read from a bitmap file, and its template. */
typedef struct {
  int width, height, resolution;
  unsigned char* pixels;
  unsigned char templ[16384];
} Print;

static int load_print(const char* path, Print* print) {
  int size = (int)sizeof print->templ;
  int quality;
  delivered.pixels = NULL;
  if (OvCapLoadImageFromFile(path, -1) != OV_SUCCESS || !delivered.pixels) {
    fprintf(stderr, "%s: not a readable bitmap\n", path);
    return 0;
  }
  print->width = delivered.width;
  print->height = delivered.height;
  print->resolution = delivered.resolution > 0 ? delivered.resolution : 500;
  print->pixels = delivered.pixels;
  quality = OvExtract(print->pixels, print->width, print->height, print->resolution, print->templ,
                      &size, 0);
  if (quality < 0) {
    fprintf(stderr, "%s: no template (code %d)\n", path, quality);
    return 0;
  }
  return 1;
}

static void put_le(unsigned char* at, unsigned long value, int bytes) {
  int i;
  for (i = 0; i < bytes; ++i) at[i] = (unsigned char)(value >> (8 * i));
}

/* Writes blue, green, red pixels (top row first) as a bottom-up 24-bit bitmap. */
static int write_bitmap(const char* path, const unsigned char* bgr, int width, int height) {
  unsigned char header[54] = {'B', 'M'};
  unsigned char padding[3] = {0, 0, 0};
  const size_t row = 3 * (size_t)width;
  const size_t stride = (row + 3) / 4 * 4;
  FILE* out = fopen(path, "wb");
  int y, ok;
  if (!out) return 0;
  put_le(header + 2, (unsigned long)(54 + stride * (size_t)height), 4);
  put_le(header + 10, 54, 4);
  put_le(header + 14, 40, 4);
  put_le(header + 18, (unsigned long)width, 4);
  put_le(header + 22, (unsigned long)height, 4);
  put_le(header + 26, 1, 2);
  put_le(header + 28, 24, 2);
  put_le(header + 34, (unsigned long)(stride * (size_t)height), 4);
  ok = fwrite(header, sizeof header, 1, out) == 1;
  for (y = height - 1; ok && y >= 0; --y)
    ok = fwrite(bgr + (size_t)y * row, row, 1, out) == 1 &&
         (stride == row || fwrite(padding, stride - row, 1, out) == 1);
  return fclose(out) == 0 && ok;
}

int main(int argc, char** argv) {
  Print first, second;
  unsigned char* picture = NULL;
  int score = 0, verified, drawn, ok = 0;

  first.pixels = second.pixels = NULL;

  if (argc != 4) {
    fprintf(stderr, "usage: %s FIRST.bmp SECOND.bmp PICTURE.bmp\n", argv[0]);
    return 1;
  }
  if (OvInitialize() != OV_SUCCESS || OvCapInitialize(NULL) != OV_SUCCESS ||
      OvCapStartCapture("File", on_status, on_image) != OV_SUCCESS) {
    fprintf(stderr, "the library cannot start\n");
    return 1;
  }
  if (load_print(argv[1], &first) && load_print(argv[2], &second)) {
    /* The first print is the query: the display draws its matched minutiae. */
    verified = OvVerify(first.templ, second.templ, &score, 0);
    picture = malloc(3 * (size_t)first.width * (size_t)first.height);
    if (verified >= 0 && picture) {
      OvSetBiometricDisplayColors(0xFF0000, 0xFF00FF, OV_COLOR_NONE, 0xFF00FF, 0x0000FF, 0xFF00FF);
      drawn = OvBiometricDisplayRaw(first.templ, first.pixels, first.width, first.height,
                                    first.resolution, picture, 0);
      ok = drawn == OV_SUCCESS && write_bitmap(argv[3], picture, first.width, first.height);
      printf("%s (score %d): %s %s\n", verified == 1 ? "match" : "no match", score, argv[3],
             ok ? "written" : "not written");
    } else {
      fprintf(stderr, "verification failed (code %d)\n", verified);
    }
    free(picture);
  }
  free(second.pixels);
  free(first.pixels);
  OvCapFinalize();
  OvFinalize();
  return ok ? 0 : 1;
}

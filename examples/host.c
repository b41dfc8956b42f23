/* A minimal host of the Dactyra library: it initialises the library, creates
 * a context, reads the matching parameters, turns a buffer into base64 text
 * and finalises. Exits 0 when every call gave the expected result. */
#include <stdio.h>
#include <string.h>

#include <dactyra.h>

static int failures = 0;

static void expect(const char* call, int result, int expected) {
  if (result != expected) {
    fprintf(stderr, "%s returned %d, expected %d\n", call, result, expected);
    ++failures;
  }
}

int main(void) {
  char major = 0, minor = 0;
  int context = -1, threshold = 0, rotation = 0;
  const unsigned char data[] = {'A', 'B', 'C'};
  char text[8];
  int size = (int)sizeof text;

  expect("OvGetDactyraVersion", OvGetDactyraVersion(&major, &minor), OV_SUCCESS);
  expect("OvInitialize", OvInitialize(), OV_SUCCESS);
  expect("OvCreateContext", OvCreateContext(&context), OV_SUCCESS);
  expect("context number", context, 1);
  expect("OvGetVerifyParameters", OvGetVerifyParameters(&threshold, &rotation, context), OV_SUCCESS);
  expect("OvEncodeBase64", OvEncodeBase64(data, 3, text, &size), OV_SUCCESS);
  expect("base64 text", size == 4 && memcmp(text, "QUJD", 4) == 0, 1);
  expect("OvDestroyContext", OvDestroyContext(context), OV_SUCCESS);
  expect("OvFinalize", OvFinalize(), OV_SUCCESS);
  expect("OvFinalize again", OvFinalize(), OV_NOT_INITIALISED);

  printf("Dactyra %d.%d: verification threshold %d, rotation up to %d degrees\n", major, minor,
         threshold, rotation);
  return failures == 0 ? 0 : 1;
}

#pragma once
// Run-length pixel data of bitmap files (RLE8 and RLE4). A pair (n, v) with
// n > 0 repeats v n times (RLE4: the two nibbles of v alternate, high first);
// after a 0 byte: 0 ends the row, 1 ends the bitmap, 2 dx dy moves right and
// down, n >= 3 starts an absolute run of n pixels padded to an even byte count.
// Rows are in stored order: the first decoded row is the bottom image row.
#include <cstddef>
#include <cstdint>
#include <vector>

enum RleDecodeResult {
  RLE_DECODE_OK = 0,
  RLE_DECODE_TRUNCATED = -1,  // the data ends inside a pair, escape or absolute run
  RLE_DECODE_PAST_ROW = -2,   // a run or move goes beyond the end of a row
  RLE_DECODE_PAST_IMAGE = -3, // pixels or a move below the last row
};

// Decodes into width x height indices (zero-filled beforehand by the caller),
// checking every write against the row and the image. bitsPerPixel is 4 or 8.
int rle_decode(const uint8_t* data, std::size_t size, int bitsPerPixel, int width, int height,
               uint8_t* indices);

// Appends one encoded row of indices (runs of at most 254 pixels, absolute
// runs of at least 3), without the end-of-row escape.
void rle_encode_row(const uint8_t* indices, int width, int bitsPerPixel,
                    std::vector<uint8_t>& out);
// The escapes that separate rows and end the data.
void rle_append_end_of_row(std::vector<uint8_t>& out);
void rle_append_end_of_bitmap(std::vector<uint8_t>& out);

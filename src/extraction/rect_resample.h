#pragma once
#include <cstdint>

// Area-weighted resampling of one rectangle of an 8-bit image into another.
//
// A corner packs a pixel position as x in the high and y in the low 16 bits;
// both corners of a rectangle are included in it. Destination rows are stored
// one after another with the destination rectangle's width as row length.

inline uint32_t rect_corner(uint32_t x, uint32_t y) { return (x << 16) | (y & 0xFFFFu); }
inline uint32_t rect_corner_x(uint32_t corner) { return corner >> 16; }
inline uint32_t rect_corner_y(uint32_t corner) { return corner & 0xFFFFu; }

// Scales the source rectangle onto the destination rectangle. Each destination
// pixel is the area-weighted mean of the source pixels it covers, with linear
// interpolation along an axis that is enlarged. Returns 1.
int img_resample_rect(unsigned char* destination, const unsigned char* source,
                      uint32_t destinationTopLeft, uint32_t destinationBottomRight,
                      uint32_t sourceTopLeft, uint32_t sourceBottomRight, uint32_t sourceRowLength);

// Address of the pixel at column x and row (y + rowOffset) of the point.
const unsigned char* img_rect_pixel(const unsigned char* image, uint32_t point, int rowOffset,
                                    uint32_t rowLength);

// Copies rowLength bytes starting at img_rect_pixel of the same arguments.
void img_rect_copy_row(unsigned char* destination, const unsigned char* image, uint32_t point,
                       int rowOffset, uint32_t rowLength);

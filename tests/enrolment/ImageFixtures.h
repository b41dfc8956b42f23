#pragma once
// Small images written as text, for the image library and segmentation tests.
#include <initializer_list>
#include <string>
#include <vector>

#include "enrolment/ByteImage.h"

namespace enrol::test {

// One string per row; '.' is 0, digits are their value, any other character
// is 255.
ByteImagePtr image_of(std::initializer_list<const char*> rows);
// A width x height image with these pixel values, row after row.
ByteImagePtr image_of(int width, int height, const std::vector<int>& values);
// The pixels as text, in image_of's notation ('#' for 255; values 10..254 as
// '?').
std::vector<std::string> text_of(const ByteImage& image);
std::vector<int> values_of(const ByteImage& image);
std::vector<int> values_of(const ShortImage& image);

}  // namespace enrol::test

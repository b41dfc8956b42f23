#pragma once
#include <string>
#include <utility>
#include <vector>

// A detection error trade-off curve (FNMR against FMR, both on logarithmic
// axes) as the text of an SVG file.
std::string det_svg(const std::string& title, const std::vector<std::pair<double, double>>& points);

#pragma once
#include <string>
#include <utility>
#include <vector>

// Writes a detection error trade-off curve (FNMR against FMR, both on
// logarithmic axes) as an SVG file. False when the file cannot be written.
bool write_det_svg(const std::string& path, const std::string& title,
                   const std::vector<std::pair<double, double>>& points);

/*
 * Builds the SVG text of an error trade-off plot: a white page with a title, a grid line per
 * decade, axis labels, a frame and the curve. Both axes go through the same function, which turns
 * a rate into a distance from the origin of the plot.
 */
#include "DetCurve.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Json.h"

namespace {

constexpr double kSize = 480, kMargin = 60;
constexpr double kLowest = 1e-4;  // rates below are drawn on the axis

// Maps a rate to 0..kSize on a log scale. A rate of 0.01 lies 2 of the 4 decades above kLowest, so
// it lands at 2 / 4 * 480 = 240. Clamping to kLowest first keeps log10 away from zero, which real
// curves contain.
double axis(double rate) {
  const double decades = std::log10(std::max(rate, kLowest)) - std::log10(kLowest);
  return decades / -std::log10(kLowest) * kSize;
}

// Covers the characters that matter in text between tags, which is where the title goes; quotes
// are left alone, so the result is not fit for an attribute value.
std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

}  // namespace

std::string det_svg(const std::string& title, const std::vector<std::pair<double, double>>& points) {
  std::ostringstream svg;
  const double width = kSize + 2 * kMargin;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << width
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"" << width / 2 << "\" y=\"24\" text-anchor=\"middle\" font-size=\"14\">"
      << escape(title) << "</text>\n";
  // Grid: one line per decade on both axes.
  for (double rate = kLowest; rate <= 1.0001; rate *= 10) {
    // The rates 0.0001 to 1 fall at 0, 120, 240, 360 and 480. The loop bound sits slightly above 1
    // so that rounding in the repeated multiplication cannot drop the last line.
    const double at = axis(rate);
    svg << "<line x1=\"" << kMargin + at << "\" y1=\"" << kMargin << "\" x2=\"" << kMargin + at
        << "\" y2=\"" << kMargin + kSize << "\" stroke=\"#ddd\"/>\n"
        << "<line x1=\"" << kMargin << "\" y1=\"" << kMargin + kSize - at << "\" x2=\""
        << kMargin + kSize << "\" y2=\"" << kMargin + kSize - at << "\" stroke=\"#ddd\"/>\n"
        << "<text x=\"" << kMargin + at << "\" y=\"" << kMargin + kSize + 16
        << "\" text-anchor=\"middle\">" << json_number(rate) << "</text>\n"
        << "<text x=\"" << kMargin - 6 << "\" y=\"" << kMargin + kSize - at + 4
        << "\" text-anchor=\"end\">" << json_number(rate) << "</text>\n";
  }
  svg << "<text x=\"" << width / 2 << "\" y=\"" << width - 16
      << "\" text-anchor=\"middle\">FMR (false match rate)</text>\n"
      << "<text transform=\"translate(16," << width / 2
      << ") rotate(-90)\" text-anchor=\"middle\">FNMR (false non-match rate)</text>\n"
      << "<rect x=\"" << kMargin << "\" y=\"" << kMargin << "\" width=\"" << kSize << "\" height=\""
      << kSize << "\" fill=\"none\" stroke=\"black\"/>\n"
      << "<polyline fill=\"none\" stroke=\"#c00\" stroke-width=\"2\" points=\"";
  // SVG y grows downwards, so the FNMR distance is subtracted from the bottom edge. The points are
  // joined in the order given.
  for (const auto& [fmr, fnmr] : points)
    svg << kMargin + axis(fmr) << "," << kMargin + kSize - axis(fnmr) << " ";
  svg << "\"/>\n</svg>\n";
  return svg.str();
}

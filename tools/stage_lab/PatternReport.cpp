/*
 * Prints how consistently the impressions of each finger were classified. The samples are grouped
 * by finger number, each outcome is reduced to a letter, and agreement is counted on those letters
 * while the lines are written. The totals gathered on the way form the closing summary.
 */
#include "PatternReport.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <ostream>

#include "templates/OvTemplate.h"

namespace {

// Agreement is counted on this letter, so all values that fall to the default count as one class,
// and a finger with only '?' is unanimous.
char letter(int patternClass) {
  switch (patternClass) {
    case kArch: return 'A';
    case kLeftLoop: return 'L';
    case kRightLoop: return 'R';
    case kScar: return 'S';
    case kTentedArch: return 'T';
    case kWhorl: return 'W';
    case kNotClassified: return '-';
    default: return '?';  // not extracted
  }
}

}  // namespace

void print_pattern_report(const std::vector<FvcSample>& samples, const std::vector<PatternOutcome>& outcomes,
                          std::ostream& out) {
  std::map<long, std::vector<size_t>> fingers;
  for (size_t i = 0; i < samples.size(); ++i) fingers[samples[i].finger].push_back(i);
  std::map<char, int> counts;
  int agreeing = 0, impressions = 0, unanimous = 0, confident = 0;
  out << "pattern classes per finger (class confidence%; agreement of the most frequent class):\n";
  for (auto& [finger, images] : fingers) {
    // Sorts indices rather than samples, so that each index still finds its entry in outcomes.
    std::sort(images.begin(), images.end(),
              [&](size_t a, size_t b) { return samples[a].impression < samples[b].impression; });
    std::map<char, int> here;
    out << "  " << finger << ":";
    for (size_t i : images) {
      const char c = letter(outcomes[i].patternClass);
      ++here[c];
      ++counts[c];
      confident += outcomes[i].confidence >= 85;
      out << " " << c << std::setw(3) << outcomes[i].confidence;
    }
    // For W W W L this gives 3, printed as 3/4.
    int most = 0;
    for (const auto& [c, n] : here) most = std::max(most, n);
    // Pooled over impressions: fingers with 3/4 and 8/8 give 11/12 in the summary, so larger
    // fingers weigh more.
    agreeing += most;
    impressions += static_cast<int>(images.size());
    unanimous += most == static_cast<int>(images.size());
    out << "  agree " << most << "/" << images.size() << "\n";
  }
  out << "classes:";
  for (const auto& [c, n] : counts) out << " " << c << " " << n;
  out << "\nimpressions agreeing with their finger's most frequent class: " << agreeing << "/" << impressions
      << "; fingers with all impressions alike: " << unanimous << "/" << fingers.size()
      << "; confidence 85% or more: " << confident << "\n";
}

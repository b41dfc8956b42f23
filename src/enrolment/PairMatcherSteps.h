#pragma once
#include <memory>
#include <vector>

#include "enrolment/PairMatcher.h"

namespace enrol {

// The index cmatch_score builds over the first record's links (maximum
// length 600, params' angle and length tolerances, 5 entries per key).
bool build_match_index(LinkIndex& index, MinutiaeSet& first, const MatchParams& params);

// The filters of one peak slot on its copy of the candidates: rotation
// within rotationTolerance of the peak, then, when more than 100 pairs
// remain, a translation vote at the peak's rotation and the translation
// filter around its peak ((0, 0) when none was found).
void filter_peak_slot(LinkPairList& slot, int rotation, int voteThreshold, const MinutiaeSet& first,
                      const MinutiaeSet& second, const MatchParams& params, const GeoTables& trig);

// The peak loop both candidate paths share: per rotation peak (an empty slot
// runs at rotation 0), a copy of the candidates filtered by rotation, by
// translation when more than 100 pairs remain (vote threshold as given), then
// the graph and the score. The best result goes to `best`; its score is
// returned (0 and `best` untouched when no peak scored).
int run_peak_slots(const LinkPairList& candidates, const std::vector<RotationPeak>& peaks, int voteThreshold,
                   const MinutiaeSet& first, const MinutiaeSet& second, const MatchParams& params,
                   const GeoTables& trig, std::unique_ptr<PairMatchResult>& best);

}  // namespace enrol

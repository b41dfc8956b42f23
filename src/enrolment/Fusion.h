#pragma once
// Ranking and fusion of the samples of one enrolment. The samples are ranked
// by how well each matches all others; the best-connected sample's row orders
// them, the first becomes the reference, and the others are merged into the
// accumulated template one by one: aligned (Alignment.h), their images and
// region masks blended in, their minutiae paired with the accumulated ones and
// averaged. Every minutia counts the samples that found it (hits), the
// samples whose overlap covered its place (seen) and the type each gave it
// (votes); at the end a minutia stays when it was found often enough for how
// often it could have been, or when no second sample could have confirmed it,
// and the links are rebuilt.
//
// Records are in the padded frame of the sample set (EnrollSampleSet.h);
// everything here works on copies, except that the matcher fills in the
// samples' link angles once.
#include <cstdint>
#include <memory>
#include <vector>

#include "enrolment/ByteImage.h"
#include "enrolment/MinutiaeSet.h"
#include "enrolment/PairMatcher.h"

namespace enrol {

// Room of the records the fusion makes: at most 399 minutiae.
constexpr uint32_t kFusedMinutiaRoom = 400;
constexpr uint32_t kFusedLinkRoom = 2000;
// A sample merges when it scores above this against the accumulated record.
constexpr int kMergeScore = 10;
// mset_add_minutia's radius for every minutia the fusion adds.
constexpr int kFusedDuplicateRadius = 5;
// Pairs of the merge lie closer than this (truncated distance, pixels).
constexpr int kMergePairLimit = 8;
// The inside test probes the overlap this far from the minutia.
constexpr int kInsideProbe = 10;

struct FusionResult {
  std::unique_ptr<MinutiaeSet> fused;
  int fusedCount = 0;  // samples fused; 1 when none could be merged
  int reference = 0;   // the sample the others were merged into (0 when none was)
  ByteImagePtr image;  // accumulated image and mask, null without pixels
  ByteImagePtr mask;   // per pixel, the fused samples covering it (saturating)
};

// Fuses the samples (each present; masks and images may be null per sample,
// and each vector has one entry per sample). With one sample, or when no
// sample merges, the result is a copy of the sample with the most minutiae
// (the first of equal ones), its point lists emptied, with copies of its
// image and mask and fusedCount 1.
FusionResult fusion_consolidate(const std::vector<MinutiaeSet*>& samples, const std::vector<const ByteImage*>& masks,
                                const std::vector<const ByteImage*>& images);

// The merge order: every pair of samples matched (the diagonal too); a cell
// holds the minutia pairs found (the score on the diagonal, -1 for a missing
// sample); the row with the greatest mean of its other cells (the first of
// equal ones) lists all samples by falling value. Null samples are missing.
std::vector<int> fusion_rank_samples(const std::vector<MinutiaeSet*>& samples, const MatchParams& params);

// Merges sample S into the accumulated record A with weight k, given the
// result of cmatch_score(S, A): the new accumulated record, with the
// accumulated image and mask updated in place when both masks (and for the
// image, both images) are present; A's working counters are spent on it.
// Null, with nothing changed, when the result holds no link pairs or its
// alignment cannot be fitted.
std::unique_ptr<MinutiaeSet> fusion_merge_sample(const MinutiaeSet& sample, MinutiaeSet& accumulated,
                                                 const ByteImage* sampleImage, ByteImage* accumulatedImage,
                                                 const ByteImage* sampleMask, ByteImage* accumulatedMask,
                                                 PairMatchResult& result, int k);

// Sets each minutia's `inside`: 1 when it lies at least kInsideProbe from the
// mask's edges and the four mask pixels kInsideProbe away on either axis are
// all 255. Returns how many are inside.
int fusion_mark_inside_mask(const ByteImage& mask, MinutiaeSet& set);

// The box and the links of the accumulated record between merges, as every
// extracted template gets them: Delaunay sides, their diagonals and the 8
// nearest neighbours, at least 4 px long.
void fusion_rebuild_links(MinutiaeSet& set);

// A minutia the fused record's diagonals may join: found by this many
// samples or more, and by every sample whose overlap covered its place.
constexpr int kEstablishedHits = 3;

// The box and the links of the fused record that is handed out, at least
// 4 px long: every Delaunay side; the 8 nearest neighbours only between
// minutiae two samples or more found; the diagonals across adjacent triangles
// only between established minutiae (kEstablishedHits). A comparison scores
// the links both templates share beyond a tree of their paired minutiae, so a
// reference's link density sets how high chance alignments with other fingers
// score: with every link an extracted template carries, a fused template (the
// minutiae its captures agree on) matched other fingers at the verification
// threshold more often than a capture does, and without any diagonal it
// shared fewer links with its own finger than a good capture. Every kind of
// link is about as likely to be shared by the finger's own probe rather than
// a stranger's, but only a probe that found both ends can share it: the links
// kept are those whose ends a probe most likely holds, and a minutia that one
// sample alone found keeps its Delaunay sides only.
void fusion_link_fused_record(MinutiaeSet& set);

// A minutia that no second sample covered stays unless its own quality is
// below this (format 1 records none and reads 50).
constexpr int kMinUnconfirmedQuality = 50;

// The final keep rule of a fused minutia for a record of the given quality:
// seen by two samples or more, it stays when found in two or more and in more
// than a share r of them (r = 0.5 above quality 60, 0.4 from 40, else 0.3).
// Seen by fewer, nothing could confirm it: it stays where the reference
// sample shows ridges (insideReference), as it would in that capture alone,
// with a quality of kMinUnconfirmedQuality or more. What another sample saw
// alone, outside the reference, is left out.
bool fusion_keeps_minutia(const Minutia& m, int recordQuality, bool insideReference);

// The type a fused minutia takes: 1 when more samples gave it type 1 than type
// 2, else 2 (type-0 votes do not count).
uint8_t fusion_voted_type(const Minutia& m);

// The hits-weighted mean direction of two directions (degrees): atan2 of the
// weighted sines and cosines, truncated, brought into 0..359.
int fusion_mean_direction(int first, int firstWeight, int second, int secondWeight);

// Offered besides the consolidation's path: the same procedure with the
// caller's match settings and another final selection, into a record of room
// 200 (199 minutiae): a minutia seen fewer than twice stays when its quality
// is above 2, others when hits / seen is above 0.49; types are not voted, the
// record's quality and box are not set and no reference index is given.
FusionResult fusion_consolidate_alt(const std::vector<MinutiaeSet*>& samples, const std::vector<const ByteImage*>& masks,
                                    const std::vector<const ByteImage*>& images, const MatchParams& params);

}  // namespace enrol

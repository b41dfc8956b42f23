#pragma once
// Fingerprint region segmentation: the area of an image that holds ridges,
// found from ridge crossings. Along every row and column the short dark runs
// between a sharp fall and a sharp rise of grey are marked; 8 x 8 blocks with
// many marks are ridge blocks; the largest connected area of them is
// outlined, its outline smoothed with LOWESS and filled row by row.
//
// Images are ByteImage records (ByteImage.h); every function returns new
// records that the caller releases, and leaves its arguments unchanged.
#include <vector>

#include "enrolment/ByteImage.h"
#include "enrolment/PackedPos.h"

namespace enrol {

// Grey step that counts as a ridge flank for the enrolment samples.
constexpr int kSampleTransitionThreshold = 20;
// Labels available to the region labelling of a mask.
constexpr int kMaskRegionLabels = 10000;
// Longest contour followed, and the length a contour must exceed to count.
constexpr int kMaxContourPoints = 10000;
constexpr int kMinContourPoints = 50;
// Contour points repeated on each side of the closed outline for smoothing.
constexpr int kOutlineWrap = 50;

// The region mask of an image: the ridge-block map (threshold as
// seg_transition_block_map) scaled back to the image's size by
// nearest-neighbour resizing, then seg_region_mask. 0/1, the image's size.
ByteImage* seg_fingerprint_mask(const ByteImage& image, int threshold = kSampleTransitionThreshold);

// Same size as the image; 1 on the dark runs found along each row. In a row,
// from a fall p(f) - p(f + 3) >= threshold the first rise
// p(r + 3) - p(r) >= threshold is searched at r = f .. f + 19; the pixels
// f + 3 .. r + 3 are marked when 2 <= r - f <= 14 (when the row ends first,
// f + 3 .. width - 1 when that is 3 to 15 pixels). The next fall is searched
// from r. Rows narrower than 4 pixels get no marks.
ByteImage* seg_transition_map(const ByteImage& image, int threshold);

// ceil(width / 8) x ceil(height / 8) blocks: 1 where the row marks plus the
// column marks inside the block number more than 16, then dilated to the
// 8 neighbouring blocks.
ByteImage* seg_transition_block_map(const ByteImage& image, int threshold);

// 0/1 mask of the map's size: the largest 4-connected region of non-zero
// pixels (the first in scan order on equal sizes), outlined by
// seg_follow_contour, the outline's rows and columns smoothed with LOWESS
// (span 0.1, no robustness steps, over the closed outline with kOutlineWrap
// points of wrap on each side), drawn with seg_draw_outline and filled with
// seg_fill_rows. All zero when no contour of more than kMinContourPoints
// points is found. Regions are told apart in 16-bit labels, so any number of
// regions keeps the largest.
ByteImage* seg_region_mask(const ByteImage& map);

// The outer contour of a region of value `label` in a labelled image: the
// chain of border pixels (non-zero, on the image's edge or with a zero among
// their 8 neighbours) that have a neighbour of value `label`, from the first
// such pixel in rows and columns 1 .. size - 2, following
// seg_next_contour_step with d starting at 3 and then (step + 2) mod 8.
// A chain of kMinContourPoints points or fewer is dropped and the search
// goes on after its start. Empty when none is longer; at most
// kMaxContourPoints points.
std::vector<PackedPos> seg_follow_contour(const ByteImage& labelled, int label);

// The next step of the contour follower from `pos`: tries the directions d,
// d - 1, .., d - 7 (mod 8) that stay inside the image. -2 when a neighbour
// is the start (the contour closes); the direction of the first unvisited
// border pixel (mark above 0 in `borderMarks`) that has a neighbour of value
// `label`; -1 when there is none (or the images differ in size).
int seg_next_contour_step(const ShortImage& borderMarks, const ByteImage& labelled, PackedPos pos, PackedPos start,
                          int label, DirectionCode direction);

// Sets the mask's pixel at each point (rows[i], columns[i]), rounded to the
// nearest integer with halves toward zero and clamped to 0 .. height and
// 0 .. width: a point left of the image is drawn in column 0, one at column
// = width (or row = height) is dropped. Points not finite are skipped.
void seg_draw_outline(ByteImage& mask, const std::vector<double>& rows, const std::vector<double>& columns);

// Sets every pixel of a row between its leftmost and rightmost 1 (rows
// without a 1 stay empty; concavities along a row are filled).
void seg_fill_rows(ByteImage& mask);

}  // namespace enrol

#pragma once
#include "extraction/DetectorOutputs.h"

// Quality of a whole image, 0..100: 30 points for the share of minutiae with
// reliability 0.6 or more, 100 for the share of level-4 blocks among the
// blocks above level 0, at most 100 together. 0 without minutiae or without
// a block above level 0.
int compute_quality_score(const DetectorOutputs& outputs);

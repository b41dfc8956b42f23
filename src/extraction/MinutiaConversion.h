#pragma once
#include "extraction/lfs/lfs.h"

// Detector direction (units of 180 / numDirections degrees, clockwise from
// up, pointing into the ridge) to the template's whole degrees
// counter-clockwise from east, pointing out of the ridge: 0..359.
int detector_direction_to_degrees(int direction, int numDirections);

// Order of the minutiae list before selection: negative when a is the more
// reliable, positive when b is, 0 when equal.
int compareMinutiaReliability(const MINUTIA& a, const MINUTIA& b);

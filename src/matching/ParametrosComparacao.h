#pragma once
#include <cstdint>

// The 17 integers that steer one matching run, p0..p16 in this order. The
// threshold p4 and the maximum rotation p5 are the two the public interface
// sets. p0..p3 gate the ridge refinement; every record the library builds
// holds 0 there, so it never runs. The default constructor gives the
// verification defaults. docs/matching.md shows which step reads which field.
struct ParametrosComparacao {
  int32_t p0 = 0;       // refinement gate: a score above p0 that misses the threshold is refined
                        // from the comparison's matched minutiae; 0 turns this off
  int32_t p1 = 0;       // refinement from every minutia pair when the smaller minutia count is at
                        // most p1
  int32_t p2 = 0;       // refinement from the minutia pairs of the generated segment pairs when the
                        // smaller minutia count is at most p2
  int32_t p3 = 0;       // refinement from a correspondence graph of all generated pairs when the
                        // smaller minutia count is at most p3
  int32_t p4 = 25;      // score threshold: a score of at least p4 matches; a refined score must
                        // exceed it
  int32_t p5 = 180;     // maximum rotation between the two templates, whole degrees 0..180
  int32_t p6 = 250000;  // translation bound, square pixels: a segment pair whose translation
                        // (tx, ty) has tx^2 + ty^2 >= p6 is dropped; 250000 keeps every
                        // translation below 500 px, inside the translation histogram's
                        // -W..W-1 of the 500 x 500 frame, and so the alignment of
                        // impressions pressed at opposite ends of a sensor
  int32_t p7 = 45;      // rotation tolerance around the rotation peak, degrees
  int32_t p8 = 2000;    // translation tolerance around the translation peak, square pixels
  int32_t p9 = 2;       // a rotation peak counts when its weighted sum exceeds p9
  int32_t p10 = 2;      // a translation peak counts when its weighted sum exceeds p10
  int32_t p11 = 15;     // tolerance of an end minutia's direction relative to its segment, degrees
  int32_t p12 = 2;      // fewest segment pairs a candidate needs after the translation steps and
                        // after the last connectivity filter
  int32_t p13 = 5;      // smallest segment length tolerance, pixels
  int32_t p14 = 12;     // largest segment length tolerance, pixels
  int32_t p15 = 2;      // score weight of each matched segment pair
  int32_t p16 = -2;     // score weight of each matched minutia pair

  int32_t refinementGate() const { return p0; }
  int32_t refineFromAllPairsUpTo() const { return p1; }
  int32_t refineFromListUpTo() const { return p2; }
  int32_t refineFromGraphUpTo() const { return p3; }
  int32_t threshold() const { return p4; }
  int32_t maxRotation() const { return p5; }
  int32_t translationBoundSquared() const { return p6; }
  int32_t rotationTolerance() const { return p7; }
  int32_t translationToleranceSquared() const { return p8; }
  int32_t rotationPeakMinimum() const { return p9; }
  int32_t translationPeakMinimum() const { return p10; }
  int32_t endDirectionTolerance() const { return p11; }
  int32_t minimumPairs() const { return p12; }
  int32_t lengthToleranceMinimum() const { return p13; }
  int32_t lengthToleranceMaximum() const { return p14; }
  int32_t segmentWeight() const { return p15; }
  int32_t minutiaWeight() const { return p16; }

  void setThreshold(int32_t v) { p4 = v; }
  void setMaxRotation(int32_t v) { p5 = v; }
  void setPeakMinimums(int32_t v) { p9 = p10 = v; }

  static ParametrosComparacao identificationDefaults() {
    ParametrosComparacao p;
    p.p4 = 45; p.p7 = 16; p.p8 = 400; p.p9 = 15; p.p10 = 10; p.p12 = 5;
    return p;
  }
  static ParametrosComparacao verificationDefaults() { return ParametrosComparacao(); }
};

#pragma once
#include "templates/OvTemplate.h"
#include "templates/OwnRecordFields.h"

// Whether every minutia direction lies in 0..359, the range the own formats'
// readers accept: their writers refuse anything else rather than write a
// record no reader takes.
inline bool minutia_angles_in_range(const OvTemplate& tpl) {
  for (int i = 0; i < tpl.minutiaCount(); ++i) {
    if (tpl.minutia(i).angle < 0 || tpl.minutia(i).angle > 359) return false;
  }
  return true;
}

// Whether every minutia lies inside a square of the given side from the
// origin (see position_inside): a writer refuses a template whose record the
// readers of the reading frame would refuse.
inline bool minutiae_inside(const OvTemplate& tpl, int32_t side) {
  for (int i = 0; i < tpl.minutiaCount(); ++i) {
    if (!position_inside(tpl.minutia(i), side, side)) return false;
  }
  return true;
}

#pragma once
#include "templates/OvTemplate.h"

// Whether every minutia direction lies in 0..359, the range the own formats'
// readers accept: their writers refuse anything else rather than write a
// record no reader takes.
inline bool minutia_angles_in_range(const OvTemplate& tpl) {
  for (int i = 0; i < tpl.minutiaCount(); ++i) {
    if (tpl.minutia(i).angle < 0 || tpl.minutia(i).angle > 359) return false;
  }
  return true;
}

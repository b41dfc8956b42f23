#pragma once
#include <cstdint>

// The direction 0..179 the template readers give an edge whose ends lie
// (dx, dy) apart (first end less second): 90 when dx = 0, 0 when dy = 0, else
// the single-precision arc tangent of dy / dx in degrees, rounded half away
// from zero and folded into 0..179. Offsets below 256 on both axes, nearly
// every edge of a print, are looked up in a table built once per process from
// the formula.
int16_t readEdgeDirection(int dx, int dy);
// The formula itself, the table's source and the path for longer offsets.
int16_t readEdgeDirectionByFormula(int dx, int dy);

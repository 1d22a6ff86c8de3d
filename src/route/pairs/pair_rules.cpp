/*
 * Every query gives a fixed answer: each rule value and distance is 0, and no wires match.
 */
#include "route/pairs/pair_rules.h"

bool dp_snap_to_grid_on = false;

int32_t dp_wire_query(const wire_typ* wire, int layer, int code, int extra) { return 0; }

bool dp_same_pair_id(const wire_typ* a, const wire_typ* b) { return false; }

int32_t pair_distance_query(int32_t* q, const wire_typ* a, const wire_typ* b, int layer) {
  if (q) *q = 0;
  return 0;
}

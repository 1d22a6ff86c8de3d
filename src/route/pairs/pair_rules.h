// Differential-pair queries that the geometry kernel makes.  The pair
// router grows here; until pair rules exist the queries answer nothing.
#pragma once

#include <cstdint>

struct wire_typ;

// Whether pair geometry snaps to the wire grid.
extern bool dp_snap_to_grid_on;
// A pair rule value of the wire by code (0, 2 and 3 are used); 0 when none.
int32_t dp_wire_query(const wire_typ* wire, int layer, int code, int extra);
// True when the guides of both wires carry the same non-zero pair flags.
bool dp_same_pair_id(const wire_typ* a, const wire_typ* b);
// The two distances of a pair of wires on a layer: P is the result, Q is set.
int32_t pair_distance_query(int32_t* q, const wire_typ* a, const wire_typ* b, int layer);

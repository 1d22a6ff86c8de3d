// Trace hugging of differential pairs: the partner wire a paired wire hugs
// and how far apart two wires' ends lie, and the time/length factor the pair
// measures weigh a wire's length with.
#pragma once

#include <cstdint>

struct wire_typ;

// The wire of the pair partner that the wire should hug: among the path
// wires of the first other guide of its guide's pair that are not marked
// kNoHug and are routed exactly when the wire is, the one of least
// hug_distance (the first of equals).  None without a guide or partner.
wire_typ* find_hug_pair_wire(const wire_typ* wire);
// How far apart two wires' ends lie: the Manhattan sums of from-to-from and
// to-to-to, or crossed, counting only pairings whose terminals are of the
// same kind; the least of those, INT32_MAX when neither pairing counts.
int32_t hug_distance(const wire_typ* a, const wire_typ* b);

// The "time_length_factor" of the wire's compiled rule on its layer; 0
// when none is above 0.
double wire_time_length_factor(const wire_typ* wire);

// Rule services of differential pairs and trace hugging: the partner wire a
// paired wire hugs, the net of a net's guide partners, the length window a
// pair wire is given, the ends of the last path found in pair mode, and the
// time/length factor of a wire's compiled rule.
#pragma once

#include <cstdint>

struct net_typ;
struct shape_typ;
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
// The one net to which the pair partners of the net's guides belong; none
// when no guide has a partner or the partners lie in different nets.
net_typ* net_of_partner_guides(const net_typ* net);
// The router's length window of a pair wire narrowed so that its partner
// keeps room: with both limits set and the maximum above the minimum, a
// step of a tenth of the pseudo inch (a span above half of it) or a quarter
// of the span comes off the maximum while that stays above the wire's own
// length, and is added to the minimum.  Unset limits stay as they are.
void narrow_pair_length_window(int32_t* maximum, int32_t* minimum, int32_t wire_length, int32_t pseudo_inch);

// The length limits of the connection being routed, per method (index 0 to
// 7): from-to and net maximum and minimum (INT32_MIN unset, INT32_MAX
// unbounded), and the wire's own length.
struct pair_length_limits {
  int32_t fromto_max[8], fromto_min[8], net_max[8], net_min[8];
  int32_t wire_length = 0;
  pair_length_limits();
};
// The router's current limits.
const pair_length_limits& router_pair_length_limits();

// Moves the limits onto the wire's net rule (slot 4) and from-to rule (slot
// 0) as method rules, corrected for the part of the value the wire itself
// does not carry, for every method that can value a wire; a level without
// limits loses its rule.  The one-argument form takes the router's limits.
void transfer_pair_length_limits(wire_typ* wire, const pair_length_limits& limits);
void transfer_pair_length_limits(wire_typ* wire);
// Forgets every constraint made for the net and for its from-tos.
void drop_net_constraints(net_typ* net);

// The "time_length_factor" of the wire's compiled rule; 0 when none.
double wire_time_length_factor(const wire_typ* wire);
// Sets the design's "time_length_factor" (0 or less: none).
void set_time_length_factor(double factor);

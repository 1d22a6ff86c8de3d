// Rule services of differential pairs: the net of a net's guide partners,
// the length window a pair wire is given and the ends of the last path found
// in pair mode.  The partner wire a paired wire hugs and the time/length
// factor live with the design (database/pair_hugging.h).
#pragma once

#include <cstdint>

struct net_typ;
struct shape_typ;
struct wire_typ;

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

// Moves the limits onto the wire's net rule (slot 4) and from-to rule (slot
// 0) as method rules, corrected for the part of the value the wire itself
// does not carry, for every method that can value a wire; a level without
// limits loses its rule.  The router, which keeps the limits of the
// connection it routes, hands them in.
void transfer_pair_length_limits(wire_typ* wire, const pair_length_limits& limits);
// Forgets every constraint made for the net and for its from-tos.
void drop_net_constraints(net_typ* net);


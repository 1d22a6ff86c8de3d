// Interchange: a round swaps pairs of placed components of one class
// (large or small, by the run's small pass) whenever the exchange lowers
// their cost, or their length-rule excess, and both keep the placement
// rules.  Two parts on opposite sides trade sides too, where both may.
#pragma once

struct place_typ;

// One round: every eligible component tries every eligible partner near
// its connectivity target, then the components moved in the round are
// tried once more.  Returns the number of swaps kept.
int plc_interchange_round();
// Whether the component takes part in the round's class.
bool plc_interchange_eligible(place_typ* component);
// Whether the run's kind set admits the component: every kind in the large
// pass; in the small pass a discrete, capacitor or resistor by its bit of
// `interchange_types`, a part of none of these kinds by 0x100.
bool plc_kind_in_interchange(const place_typ* component);
// Whether two components exchange places (each also taking the side the
// other leaves) keeping their rotations (1) or taking each other's (0):
// footprints of one size standing across each other trade turns, when both
// may take them.  1 when an image is missing.
int plc_rotation_exchange_rule(const place_typ* a, const place_typ* b);
// Counts a kept exchange (two moves) for the run, shows the count and
// stores the two components' violation words where they stand now.
void plc_show_swap_count(place_typ* a, place_typ* b);

// Whether a pair trial is kept: excess before and after of A and of B (in
// cells beyond the length rules), and the pair's cost before and after.
bool plc_swap_accepted(int excess_a, int excess_a_after, int excess_b, int excess_b_after, double cost,
                       double cost_after);

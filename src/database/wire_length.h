// Lengths of wiring: the routed length of a wire and of a guide's path, the
// span of unrouted connections, via lengths, pair averages, and the marks
// with which wires and terminals shared by several guides are counted once.
// Lengths are in database units unless said otherwise.
#pragma once

#include <cstdint>

struct guide_group_typ;
struct guide_typ;
struct link_typ;
struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// -- segment and wire lengths ------------------------------------------------------------
// The segment's length (45-degree and other diagonals by their true length,
// truncated), scaled by the wire's length factor when a wire is given.
int64_t shape_run_length(const wire_typ* wire, const shape_typ* segment);
// The plain segment length; in IC mode the parts of the wire's first and last
// segment inside an SMD pad at its ends are taken off.
int64_t segment_length_outside_pads(const wire_typ* wire, const shape_typ* segment);
// The length of the wire's leading segments inside the shapes of its first
// terminal and of the terminals fixed-connected to it.
int64_t pad_exit_length(const wire_typ* wire);
// The routed length; in IC mode without the parts inside the end pads.
int64_t wire_length(wire_typ* wire);
// wire_length of a routed wire, else the distance of its ends.
int64_t wire_or_guide_length(wire_typ* wire);
// wire_length times the length factor, truncated; 0 for an unrouted wire.
int64_t wire_weighted_length(wire_typ* wire);
// The weighted length, or for an unrouted wire the distance of its ends times
// its guide's (or net's) length factor, rounded.
int64_t weighted_length_or_span(wire_typ* wire);
// The distance of the wire's ends times its guide's (or net's) length
// factor, rounded, whether it is routed or not.
int64_t weighted_span(wire_typ* wire);

// While on, the length rules measure what the placement implies: every wire
// counts as the span of its ends, as if it were not yet routed.
void set_placement_evaluated_lengths(bool on);
bool placement_evaluated_lengths();
// Missing, deleted, fixed or connection-locked wires count in no length total.
bool excluded_from_length(const wire_typ* wire);
// Adds a wire that is not excluded: its weighted length to routed, or the
// Manhattan distance of its ends to unrouted.
void add_wire_length(wire_typ* wire, int64_t* routed, int64_t* unrouted);
// What the wire's tuning patterns add beyond the straight way they replace.
int64_t tuning_excess_length(const wire_typ* wire);
double wire_shape_length(const wire_typ* wire);

// -- guides and runs ------------------------------------------------------------------------
// The routed length of the path's counted wires in user units.
double path_length_user_units(guide_typ* guide);
// The guide's via length times the VIA terminals at the ends of its path's
// wires not yet counted (marked now); with clear the marks are cleared first.
int64_t guide_via_length(guide_typ* guide, bool clear);
// The counting step of guide_via_length: the number of uncounted VIA ends.
int count_path_vias(guide_typ* guide, int64_t via_length);
// The number of distinct VIA terminals at the ends of the path's wires.
int count_path_via_terms(guide_typ* guide);
// Over a run (chained through run_link, head first).
int64_t run_routed_length(wire_typ* run);
int64_t run_via_length(wire_typ* run);
int64_t run_length_with_vias(wire_typ* run);
int64_t run_total_span(wire_typ* run);
int64_t net_total_span(net_typ* net);
// a, b: the routed and unrouted length of the wire's connection (plus its
// guide's via length in a); c, d: the same over the whole net.
void connection_length_totals(wire_typ* wire, int64_t* a, int64_t* b, int64_t* c, int64_t* d);
// selector 1: all path wires; 0: those realising this guide; 2: the others.
int64_t guide_routed_length(guide_typ* guide, int selector);
int64_t guide_unrouted_span(guide_typ* guide);
int64_t guide_total_length(guide_typ* guide, bool all);
// The detail of a guide's length; the result is routed + unrouted +
// fixed_routed + fixed_unrouted + via.
int64_t guide_length_detail(guide_typ* guide, bool all, int64_t* routed, int64_t* unrouted, int64_t* fixed_routed,
                            int64_t* fixed_unrouted, int64_t* via, int64_t* span, int64_t* tuning);
// The length of the net's other member wiring that the guide shares.
void net_member_totals(guide_typ* guide, int64_t* routed, int64_t* unrouted, int64_t* via);
void net_member_totals_plain(net_typ* net, int64_t* routed, int64_t* unrouted, int64_t* via);
int64_t net_length_detail(net_typ* net);
int64_t group_guide_length(const guide_group_typ* group);

// Pair averages: with a paired guide, the integer average of both guides'
// values (each total separately); else the guide's own.
int64_t pair_guide_routed_length(guide_typ* guide);
int64_t pair_guide_unrouted_span(guide_typ* guide);
int64_t pair_guide_total_length(guide_typ* guide, bool all);
void pair_net_member_totals(guide_typ* guide, int64_t* routed, int64_t* unrouted, int64_t* via);
int64_t pair_guide_length_detail(guide_typ* guide, bool all, int64_t* routed, int64_t* unrouted,
                                 int64_t* fixed_routed, int64_t* fixed_unrouted, int64_t* via, int64_t* span,
                                 int64_t* tuning);
// Sums the pair-averaged details of the guides of the list: the total, the
// routed and unrouted lengths (fixed wiring included) and the via length.
void sum_guide_details(const link_typ* guides, int64_t* total, int64_t* routed, int64_t* unrouted, int64_t* via);

// Debugging drawing of a guide's path (only while debugging output is on).
void draw_guide_path(guide_typ* guide);
// Rebuilds the terminal's links when asked; a VIA or XYZ terminal then goes
// through the clean-up's via check.
void refresh_links_and_check_via(term_typ* t, bool refresh);

// -- length marks ---------------------------------------------------------------------------
void set_guide_counted_marks(guide_typ* guide, bool value);
// Member marks get the value, counted marks the opposite.
void set_guide_member_marks(guide_typ* guide, bool value);
void set_net_counted_marks(net_typ* net, bool value);
void set_net_member_marks(net_typ* net, bool value);
void set_list_member_marks(const link_typ* wires, bool value);
// Marks each path wire counted; a wire met a second time loses its member mark.
void mark_guide_path_once(guide_typ* guide);
// False when two or more live member wires linked to the terminal lie on one layer.
bool term_member_ok(term_typ* t);
void clear_unshared_member_terms(guide_typ* guide);
void group_set_member_marks(const guide_group_typ* group, bool value);
void group_set_counted_marks(const guide_group_typ* group, bool value);
void group_mark_path_once(const guide_group_typ* group);
void group_clear_unshared_member_terms(const guide_group_typ* group);
int count_member_wires(const net_typ* net);
int count_uncounted_members(guide_typ* guide);
int group_count_uncounted_members(const guide_group_typ* group);

// The marks themselves.
bool wire_length_counted(const wire_typ* wire);
bool wire_length_member(const wire_typ* wire);
bool term_via_counted(const term_typ* t);
bool term_length_member(const term_typ* t);

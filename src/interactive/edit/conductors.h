// Conductors (copper rectangles and polygons held by METAL terminals) and vias
// drawn or read without a net live in unassigned special nets.  These
// operations find the copper such an object overlaps, move it into the net
// that copper belongs to, join it there by its node kinds, cut it loose from
// a net it leaves, and merge special nets that touch.  Every change is made
// through the undoable primitives inside a checkpoint.
#pragma once

struct link_typ;
struct net_typ;
struct shape_typ;
struct term_typ;

// Results of scan_overlaps.
enum overlap_scan_code {
  OVERLAP_FOUND = 0,      // overlaps found and recorded
  OVERLAP_TWO_NETS = 1,   // the object touches copper of two different nets
  OVERLAP_NONE = 2,       // no overlap at all
  OVERLAP_VIA_VIA = 3,    // two vias overlap
};

// What joining two overlapping terminals does, by their node kinds.
enum conductor_join_kind { JOIN_KIND_NONE = 0, JOIN_KIND_WIRE, JOIN_KIND_VIA_WIRE, JOIN_KIND_ABSORB, JOIN_KIND_REFUSE };
// The entry of the join table for the node kinds of the first and the second
// terminal; *absorb_first tells (for ABSORB) whether the first terminal is
// the pseudo terminal that goes.
conductor_join_kind conductor_join_rule(int first_node, int second_node, bool* absorb_first);

// Looks at the copper the terminal's shapes meet.  Terminals of the
// terminal's own net are added to *found (once each); copper of another net
// becomes *target (unless own_net_only).  See overlap_scan_code.
int scan_overlaps(term_typ* term, net_typ** target, link_typ** found, bool own_net_only, bool pairs);
// Each list holds a terminal followed by the terminals it overlaps: the first
// is joined with every other not yet wired to it.  False (after showing why)
// when a pair could not be joined.
bool join_overlapping_terminals(link_typ** lists, int count);
// Whether a wire links a and b (not counting temporary wires; with
// routed_only only routed ones).
bool terms_wired(term_typ* a, term_typ* b, bool routed_only);
// Moves the terminal to target (or judges it in place when target is null)
// and joins it to the copper it overlaps: 1 done, 0 refused and undone, -1
// the terminal touches two nets (undone).
int assign_conductor(term_typ* term, net_typ* target, bool own_net_only, bool keep, bool pairs);
// The same for a terminal just made.
int assign_new_conductor(term_typ* term);
// Cuts a conductor's wiring loose: connections go (or are replaced by
// guides), routed wires end on pseudo pins of their own.
void detach_conductor(term_typ* term, bool keep, bool clean_vias);
// Whether the terminal is, or now gets, connected to the net.
bool connect_to_nearest(term_typ* term, net_typ* net);
// -1 conflict, 0 nothing done, 1 assigned to a net, 2 merged into another
// special net.
int resolve_special_net(net_typ* net);
void resolve_all_special_nets();
// Moves the conductors of one special net to another net; the emptied net goes.
void merge_special_net(net_typ* from, net_typ* into);

// While one lives, the operations above tell the user nothing: a trial that
// is taken back and then made again speaks once, when it is made.
struct quiet_conductor_checks {
  quiet_conductor_checks();
  ~quiet_conductor_checks();
  quiet_conductor_checks(const quiet_conductor_checks&) = delete;
  quiet_conductor_checks& operator=(const quiet_conductor_checks&) = delete;
};

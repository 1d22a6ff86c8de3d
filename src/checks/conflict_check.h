// The conflict checker's entry points: the pair tests, the clearance a pair
// must keep, the searches for what conflicts with a shape, the whole-design
// and area checks, and the small geometric predicates they share.  Every
// search and check sets the check mode itself (shape_has_conflict keeps its
// caller's); after a test check_clearance() holds the clearance it found.
#pragma once

#include <cstdint>
#include <vector>

struct box_typ;
struct link_typ;
struct net_typ;
struct place_typ;
struct rule_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;
class wire_base;

// -- pair tests -------------------------------------------------------------------------

// Whether the two shapes conflict on the layer (the searches' and the
// whole check's test).
bool wires_conflict(shape_typ* a, shape_typ* b, int layer, int other_layer);
// Test kind 1 plain, 2 with the IC diffusion rules, 3 same-net pairs only.
bool shapes_conflict(shape_typ* a, shape_typ* b, int layer, int kind);
bool shapes_conflict_plain(shape_typ* a, shape_typ* b, int layer);
// The wiring-polygon variant: only the pairs of wiring polygons.
bool shapes_conflict_polygon(shape_typ* a, shape_typ* b, int layer);
bool wires_conflict_polygon(shape_typ* a, shape_typ* b, int layer, int other_layer);
bool pair_checkable(const shape_typ* a, const shape_typ* b, int layer);
bool pair_exempt(const shape_typ* a, const shape_typ* b);
bool pair_skipped(const shape_typ* a, const shape_typ* b);
bool owner_kind_allows(const shape_typ* a, const shape_typ* b);
bool is_polygon_pair(const shape_typ* a, const shape_typ* b);

// -- the clearance of a pair ----------------------------------------------------------------

// The clearance the two objects must keep on the layer; 0 when they cannot
// conflict.  No geometric test.
int32_t objects_conflict(shape_typ* a, shape_typ* b, int layer);
// The clearance raised to the crosstalk spacing of two wires while
// interactive crosstalk checking is on.
int32_t crosstalk_clearance(shape_typ* a, shape_typ* b, int32_t clearance);
int32_t contact_pair_spacing(const shape_typ* a, const shape_typ* b);
bool region_rules_skip(const wire_typ* wire, const term_typ* term);
void region_rules_at_pair(const shape_typ* a, const shape_typ* b, rule_typ** rule_a, rule_typ** rule_b);
rule_typ* region_rule_at_point(const shape_typ* s, const shape_typ* other, int32_t x, int32_t y, int lo, int hi);
// The region rule of s's side of a pair whose other side spans toward: taken
// at the first corner of the two extents' overlap (their facing sides when
// apart) that lies in s, on the layers lo to hi.  The caller owns it.
rule_typ* region_rule_facing(const shape_typ* s, const shape_typ* other, const box_typ& toward, int lo, int hi);
bool term_has_shape_on_layer(const term_typ* t, int layer);
bool term_spans_box(const term_typ* t, const box_typ& box, int layer1, int layer2);
bool same_net_link_between(const net_typ* net, shape_typ* a, shape_typ* b, int la, int lb);
bool connected_by_metal(const net_typ* net, shape_typ* a, shape_typ* b, int la, int lb);

// -- normalisation and the IC diffusion tests -------------------------------------------------

shape_typ* component_outline_shape(shape_typ* s, int32_t* clearance, int index, bool orthogonal);
// other_stored: the other shape as stored (other may be its normalised copy).
shape_typ* trim_end_at_pad(shape_typ* w, shape_typ* unnormalised, const shape_typ* other, int index,
                           shape_typ* other_stored);
// True when a shape vanished; the shapes may be replaced by normalised copies.
bool adjust_pair_shapes(shape_typ** a, shape_typ** b, shape_typ** a0, shape_typ** b0, int32_t* clearance,
                        bool* adjusted);
bool diffusion_pair_test(shape_typ* a, shape_typ* b, int layer, bool* allowed, const box_typ* box);
bool diffusion_contact_overlap(const shape_typ* a, const shape_typ* b);
bool gate_edge_covered(const box_typ& box, int layer1, int layer2, const place_typ* device);
bool poly_keepout_in_diffusion(const shape_typ* keepout);
int32_t diffusion_clearance(const shape_typ* a, const shape_typ* b, int dir);
// The larger lower corner and the smaller upper corner, each axis ordered.
box_typ gap_box(const box_typ& a, const box_typ& b);
bool terminals_touch(term_typ* a, term_typ* b);

// -- searches -----------------------------------------------------------------------------------

int32_t conflict_search_box(shape_typ* s);
bool object_has_conflict(shape_typ* s);
// Whether a via's shape comes nearer than the rules allow to the exact
// outline of a pad whose pieces leave some of it bare (a pad turned off the
// axes, one with slanted sides), as the check a user asks for measures it.
bool via_too_near_pad_outline(shape_typ* s);
// The same for the shapes of a wire.
bool wire_too_near_pad_outline(wire_typ* w);
// A piece of the pad whose outline a wire's shape comes too near, or null.
shape_typ* pad_piece_too_near(shape_typ* s);
// Whether the shape comes too near the exact outline that holds the pad
// piece on the layer (false for a piece no such outline holds).
bool too_near_outline_of_piece(shape_typ* s, const shape_typ* piece, int layer);
// A wire or via the design fixed: its shapes carry the fixed mark the
// searches pass over, though it is copper like any other.  The router also
// marks shapes so while it hides them (a rip-up's victims, a stub); those
// belong to wiring it may move and are not these.
bool fixed_wiring_shape(const shape_typ* s);
// Whether a conflicting object counts as fixed: fixed copper, a fixed net's,
// a pin, a keepout or a component outline.
bool counts_as_fixed(const shape_typ* s);
// Appends the shapes that the shape is in conflict with.
void collect_conflicting_shapes(shape_typ* s, std::vector<shape_typ*>* out);
bool object_conflicts_with(shape_typ* s, term_typ* t);
bool shape_has_conflict(shape_typ* s, int search_mode);
bool list_has_conflict(shape_typ* first, int check_mode, int search_mode);
bool owner_has_conflict(wire_base* owner, int check_mode = 0, int search_mode = 0);
bool chain_has_conflict(shape_typ* first, shape_typ* last, int check_mode);
bool chain_has_same_net_conflict(shape_typ* first, shape_typ* last);
bool list_has_same_net_conflict(shape_typ* first, bool flag);
bool owner_has_same_net_conflict(wire_base* owner);
int count_chain_conflicts(shape_typ* first, bool* fixed_hit);
int owner_collect_conflicts(wire_base* owner, bool* fixed_hit);
bool segment_has_conflict(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer, wire_typ* wire,
                          bool whole_net_exempt = false);
// The shapes that a segment of the wire, drawn as asked, would be in
// conflict with (its own net's left aside), pushed on *out.
void collect_segment_conflicts(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer,
                               wire_typ* wire, std::vector<shape_typ*>* out);
// Whether a segment of the terminal's net, drawn as asked, would come too
// close to a pin or pad of another net (the terminal itself and its own
// net's pins left aside; the pieces of polygon pads only with pieces).
bool segment_meets_other_pin(const term_typ* t, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                             int layer, bool pieces);
// The shape's conflicts with other nets' objects (its own net's are not
// asked); a run over a via of its own net that it does not end on still
// counts, unless whole_net_exempt leaves every object of the net aside.
bool shape_has_other_net_conflict(shape_typ* s, bool whole_net_exempt = false);
// The shapes that touch the shape (within 1, or exactly with exact), pushed
// on *out; the callback skips a candidate when it answers true.  Everyone
// asks it as find_conflicts (database/check_services.h), which reaches it
// through the check service hooks.
int find_touching_shapes(link_typ** out, shape_typ* shape, bool (*callback)(shape_typ*, shape_typ*, int),
                         uint32_t filter, bool visible_only, bool exact);
// The shapes that conflict with the shape under the full pair test.
int count_conflicts(link_typ** out, shape_typ* shape, uint32_t filter, bool visible_only);
bool find_bend_stop(int32_t x, int32_t y, shape_typ* s);
bool is_polygon_piece(const shape_typ* s);
// True when the filter skips the shape.
bool shape_passes_filter(uint32_t filter, const shape_typ* s);
bool region_rule_conflict(shape_typ* s);

// -- the whole-design and area checks ----------------------------------------------------------

// report 1 writes a line per conflict into the open conflict report, 0 is
// a plain check, -1 a silent one.
void check_all_conflicts(int report);
// The whole check as a user asks for it (the check and report commands):
// wire copper inside the wire's own pads is measured against the pads of
// other nets too, which the router's checks leave to the pads.
void check_all_conflicts_asked(int report);
void check_area_conflicts(int report, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer);
int recheck_all_conflicts(int report);
void check_wiring_polygons(bool run);
// Set while a via site is tested.
extern bool via_test_active;
// Set by "check -off": no whole-design check runs.
extern bool checking_off;
// The totals of the last whole check: every pair of pieces of copper, as
// the router weighs them.
extern int conflict_cross_total;
extern int conflict_clear_total;
// The same check's totals as it reports them: pairs of objects (a wire, a
// pin, a via), each once however many of their pieces meet.
extern int conflict_cross_reported;
extern int conflict_clear_reported;
// Hands the last whole check's totals to the router's status, which the
// next row of the routing history copies: a command whose check runs before
// its row is made (a read, a check) would otherwise show a board without
// conflicts there.
void note_check_counts_in_route_status();
// What the last whole check counted: its totals, and the figures it and
// the wiring count leave in the routing history's newest row (conflicts
// and vias).  A command that changes the wiring by recorded edits keeps
// them for its undo and redo, which run no check: the status and the
// newest row then tell of the wiring the undo or redo leaves.
struct check_counts {
  int cross_total = 0, clear_total = 0, cross_reported = 0, clear_reported = 0;
  int crossovers = 0, clearances = 0, reported_crossovers = 0, reported_clearances = 0;
  int crosstalk = 0, length_violations = 0, polygon_conflicts = 0, reentrant = 0, total_vias = 0;
};
const check_counts& standing_check_counts();
void put_back_check_counts(const check_counts& counts);
bool check_jumper_length(shape_typ* s);
int count_incorrect_connections(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
int check_wire_end_connection(shape_typ* s, bool start);
int check_via_connections(term_typ* via);
void note_all_angle_path(const shape_typ* s);

// -- entry points and predicates ------------------------------------------------------------------

int run_conflict_check(int report);
void run_area_check(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
bool wire_shape_conflicts(shape_typ* s);
bool chain_rule_conflict(shape_typ* first);
bool shape_rule_conflict(shape_typ* s);
// The first shape of a wire or terminal.
shape_typ* owner_first_shape(wire_base* owner);
bool circle_within_circle(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2);
bool ranges_touch(int32_t a, int32_t b, int32_t c, int32_t d);
bool circles_within_clearance(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2);
bool circle_inside_circle(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2);
int64_t box_distance_squared(const box_typ& a, const box_typ& b);
int32_t box_gap(const box_typ& a, const box_typ& b);
bool box_overlaps_strict(const box_typ& box, int32_t lox, int32_t loy, int32_t hix, int32_t hiy);
bool box_inside_rect(const box_typ& box, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
bool box_contains_rect(const box_typ& box, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
bool box_contains_corners(const box_typ& box, int32_t lox, int32_t loy, int32_t hix, int32_t hiy);
// Whether the layer is shown in the view (always while no view exists).
bool layer_shown(int layer);
// The object classes whose display is switched off, as filter bits.
uint32_t hidden_object_class_bits();

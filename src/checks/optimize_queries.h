// What the checker asks of post-route optimisation and test points: the
// one-shot corner flag of mitring, the corner table, the test-point rules
// and their spacing tests, and the device predicates of IC designs.
// Optimisation grows here.
#pragma once

#include <cstdint>

#include "database/testpoint_rules.h"

struct net_typ;
struct padstack_typ;
struct shape_typ;
struct term_typ;

// Set by the corner mitring for one pair test; the checker clears it.
extern bool corner_touch_once;
// Whether two direction codes form an acceptable corner (an all-angle
// shape always passes).
bool corner_acceptable(int dir_a, int dir_b);
// The corner counts of all wiring: right angles (two orthogonal runs, or
// two diagonals across each other), 135 degrees (an orthogonal run and a
// diagonal), the quarter arcs followed by more of their wire, and every
// other turn.  While debugging, the two segments of each other turn are
// drawn in the design view.
void count_wire_corners(long* corners_135, long* corners_90, long* arcs, long* other);

// The effective test-point rule of a net (the PCB rule's test-point part,
// overlaid by its classes' and then its own), or none.  The record is the
// caller's to read until a few more requests have been made.
const testpoint_rule_typ* get_net_testpoint_rule(const net_typ* net);
// The test-point part its classes give the net, or none; read the same way.
const testpoint_rule_typ* get_class_testpoint_rule(const net_typ* net);
// How far around a test point the checker looks for what it may stand too
// close to: the largest test-point spacing of the design's nets, and as far
// again as the largest via pad where an image outline clearance is measured
// from the pad (0 or less: no rules).  Computed afresh and kept for
// testpoint_halo; the rule cache recomputes it whenever the rules are
// compiled, and the whole check before it looks.
int32_t compute_testpoint_halo();
int32_t testpoint_halo();
// Whether the test point and the component shape violate the rule; the kind
// violated goes out: 0 the image outline clearance, 1 the distance of the
// test point's centre from the component's edge.
bool testpoint_component_violation(const term_typ* tp, const shape_typ* tp_shape, const shape_typ* candidate,
                                   const testpoint_rule_typ* rule, int* kind);
// The distance a kind of testpoint_component_violation stands for.
int32_t testpoint_violation_distance(const testpoint_rule_typ* rule, int kind);
// Two test points on one side closer than the larger center_center of
// their nets' rules.
bool testpoint_spacing_violation(const term_typ* a, const term_typ* b);

// The probe being judged: the rule, the side (0 front, 1 back) and the
// least centre distance between test points of that side (below 1: none).
// The test-point pass sets it per net; the checker per pair.
struct testpoint_probe {
  const testpoint_rule_typ* rule = nullptr;
  int side = 0;
  int32_t spacing = -1;
};
testpoint_probe& current_testpoint_probe();

// A net the pass gives a test point: two terminals or more, wired, not
// skipped and not one of a pair.
bool testpoint_net_eligible(const net_typ* net);
// A net the test-point report lists as failing when it has none: with
// terminals and wires, and not one of a pair (its partner's test points
// serve it).
bool testpoint_report_eligible(const net_typ* net);
// Which = 3 any side, 2 the front, otherwise the back.
bool net_has_testpoint(const net_typ* net, int which);
// -1 for a net the pass leaves alone, else whether it has a test point.
int net_testpoint_state(const net_typ* net, int which);
bool is_testpoint_on_side(const term_typ* t, int side);
// A test point of the current side closer to the point than the spacing
// (on one axis: strictly below; otherwise by the squared distance).
bool testpoint_near_point(const term_typ* t, int32_t x, int32_t y);
// How much farther than their clearance the test point (on the current
// side) and the other terminal must stand apart so that their centres keep
// the current spacing: the spacing less both half padstack sizes and the
// clearance, not below 0; 0 for any other terminal.
int32_t testpoint_spacing_excess(const term_typ* t, int32_t clearance, const term_typ* other);
// How far from a component shape a via of the padstack must keep under the
// current rule: its image outline clearance beyond the clearance, or, with
// a centre-to-edge distance, that distance plus half the via's size
// (rounded up, never below the clearance), the larger of the two; 0
// without a current rule.
int32_t testpoint_component_distance(int32_t clearance, const padstack_typ* via);
// What a maze probe pays for coming near test points while a net's test
// point is searched: 25 for every unfixed test point on the layer within
// center_center of the box (0 when the context has no spacing).
int testpoint_probe_cost(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer);
bool shape_is_testpoint(const shape_typ* s);
// The cached test-point rule; -1 when invalidated.
extern int testpoint_rule_cache;

// The gate terminal of a device: a terminal with a component whose first or
// last layer is a polysilicon layer.
bool device_gate_terminal(const term_typ* t);
// A VIA joining a well and a diffusion of the other type.
bool is_tie_via(const term_typ* t);
// A VIA on a diffusion that is not a tie.
bool is_diffusion_contact(const term_typ* t);

// The copper of a pour as the design has it now: a plane on a layer the
// router routes on is refilled around the other nets' copper (their pads,
// vias and wires, and the pins of no net), and the pour's own terminals are
// joined through it only where one refilled piece, or pieces its own copper
// ties together, reaches them.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/pour_refill.h"

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Whether the shape lies on the layer: a live shape without a layer lies
// on every layer, a pad through the board on each layer of its range.
bool shape_on_layer(const shape_typ* s, int layer);

// The outline of a shape bounded by straight edges: a square-ended path by
// its four corners, a triangle or trapezoid by its corners, any other kind
// by its box (which holds all its copper).
sla_ring shape_ring(const shape_typ* s);

// The pieces as the areas they cover together: a polygon cut into strips
// comes out whole, without the slits between the strips.  Should the
// polygon engine fail, each piece is its own area.
std::vector<sla_ring> merged_rings(const std::vector<sla_ring>& pieces);

// Whether the plane copper lies on a signal layer (not a power or mixed
// plane layer): such a plane is a pour, poured again around other nets.
bool is_pour(const term_typ* plane);

// Whether the plane copper is drawn on a plane layer: it lies between the
// routing layers and meets only what passes through that layer.
bool drawn_on_plane_layer(const term_typ* plane);

// The gap the pour keeps from another net's shape (the owner's net may be
// none) on its layer.  The rules live on a higher floor: the caller brings
// them.
using pour_gap_fn = int32_t (*)(const term_typ* pour, const shape_typ* other, int layer);
// The PCB rule's clearance between plane copper and the other shape's
// kind: the gap when no floor above has given the rules' own.
int32_t pour_pcb_rule_gap(const term_typ* pour, const shape_typ* other, int layer);
// The gap the rules' precedence gives (net, class and class-pair rules),
// which the checks floor registers at start-up; null brings back the PCB
// rule's.
void set_pour_gap_hook(pour_gap_fn gap);
pour_gap_fn pour_gap_hook();

struct pour_joins {
  bool ok = false;  // false when the polygon engine failed
  // The pour net's terminals other than its planes, and its other pours on
  // the layer, in net order, and for each the group of refilled copper it
  // reaches, or -1 for none.  Equal groups: joined through the pour.
  std::vector<term_typ*> terms;
  std::vector<int> group;
};

// Without a gap given, the registered hook's.
pour_joins refill_pour_term(const term_typ* plane, pour_gap_fn gap = nullptr);

// Whether the refill told by the joins carries the terminal's copper on to
// other copper of its net: one refilled piece reaches both.  A piece that
// reaches the terminal alone joins it to nothing.
bool pour_joins_term_onward(const pour_joins& joins, const term_typ* t);

// The pours of one net, refilled when first asked and again once told that
// the net's wiring changed (its own copper anchors the refill).
class net_pour_ties {
 public:
  explicit net_pour_ties(const net_typ* net);
  void wiring_changed() { joins_.clear(); }
  // Whether a refilled piece of a pour on a layer the via passes, other
  // than `layer`, joins the via to other copper of its net: the via then
  // carries the pour's copper over to that layer.
  bool joins_across(const term_typ* via, int layer);

 private:
  std::vector<const term_typ*> pours_;
  std::vector<pour_joins> joins_;
};

// Whether copper of the via's own net spread as an area on a layer the via
// passes reaches the via: a refilled piece of a pour, or an area the wiring
// draws.  The via then carries that copper to its other layers though no
// wire touches it, as a designer's stitching via carries a pour to its
// plane.
bool via_stands_in_own_pour(const term_typ* via);

// Whether the via stands on an area the wiring draws for its net on a
// layer the via passes (the area's copper meets the via's, or the via's
// centre lies inside a wiring polygon): the two are one copper though no
// wire runs between them.
bool via_on_wiring_area(const term_typ* area, const term_typ* via);

// The copper the plane leaves on its layer once refilled: each piece a ring
// in design units, a hole joined to its piece by a slit.  Not ok when the
// plane has no net or the polygon engine failed.  Without a gap given, the
// registered hook's.
struct pour_pieces {
  bool ok = false;
  std::vector<sla_ring> rings;
};
pour_pieces refilled_pour_pieces(const term_typ* plane, pour_gap_fn gap = nullptr);
// The plane's area cut around the other nets' copper, each piece kept
// whether its own copper reaches it or not: the copper of a plane the
// design draws where none of its net's copper meets it (the refill keeps no
// piece of it), without a short to another net.
pour_pieces plane_pieces_as_drawn(const term_typ* plane, pour_gap_fn gap = nullptr);

// The net's pours when every other plane of it is copper drawn on a plane
// layer and no plane layer carries the net whole, else none.  Such a net's islands follow the refilled copper of its
// pours: terminals join through a pour only within one refilled piece, and
// the pieces are joined by wires and vias.
std::vector<term_typ*> pour_only_planes(const net_typ* net);

// The net's planes drawn on plane layers when every other plane of it is a
// pour and no plane layer carries the net whole, else none.  Such a plane
// is refilled around the pads of other nets that pass through its layer,
// which a row of touching pins may cut in two: the net's islands follow its
// refilled pieces as they follow a pour's.
std::vector<term_typ*> plane_layer_planes(const net_typ* net);

// An open connection from terminal to terminal of a net of pours whose ends
// the last island numbering put on one island: copper joined them since.
bool pour_join_settled(const wire_typ* w);

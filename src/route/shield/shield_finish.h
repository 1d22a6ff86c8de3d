// Finishing the shield nets after the router's shield pass: the loops the
// pass made are tied down with vias where loops of one net on neighbouring
// layers cross and where a power-net loop runs over a pin of its net, and
// each shield net is then tidied and broken up into connections again, so
// that the router joins what is still apart.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Kept in the order things were met, so that a run is repeatable.
template <typename T>
struct ordered_set {
  std::vector<T*> items;
  std::unordered_set<T*> seen;
  bool insert(T* item) { return item && seen.insert(item).second && (items.push_back(item), true); }
  bool contains(T* item) const { return seen.count(item) != 0; }
  void erase(T* item) {
    if (seen.erase(item)) items.erase(std::find(items.begin(), items.end(), item));
  }
  void clear() { items.clear(), seen.clear(); }
};

// What one finishing run works on: the loops by layer (index 0 unused), the
// loop ends and the shield nets met.
struct shield_finish_sets {
  std::vector<ordered_set<wire_typ>> loops;
  ordered_set<term_typ> ends;
  ordered_set<net_typ> nets;
  // Loops that routing rebuilt over an earlier tie-down: where the via went
  // with the loop it tied, the loop it still tied ends at the crossing.
  bool rebuilt = false;
};

// A loop wire joins the set of its layer.
void enter_loop(shield_finish_sets& sets, wire_typ* w);

// layers: the layers named by the shield word (by number; empty when none
// were named); spacing: the spacing of power tie-down vias (0 or less: one
// at the middle of each overlap).
void finish_shield_nets(const std::vector<wire_typ*>& inner_wires, const std::vector<bool>& layers, int32_t spacing);
// Only the tie-down vias of that finishing, among the loops of the inner
// wires: for loops that routing rebuilt while the shield nets' connections
// are still the router's work, which a tidy would break up.
void tie_down_loops(const std::vector<wire_typ*>& inner_wires, const std::vector<bool>& layers, int32_t spacing);

// Splits the wire of the path shape at the point on its centre line, the
// terminal becoming the junction (undoably); the piece beyond the point is a
// new wire, a loop of the same inner wires when the wire is a loop.  That
// piece, or null when the point is an end of the wire.
wire_typ* split_wire_at(shape_typ* s, term_typ* t, int32_t x, int32_t y);

// A wire of the net from a to b along the points on the layer, made
// undoably with the template's attributes and the shield kind; none when the
// database refuses it or the points make no segment.
wire_typ* wire_along_points(term_typ* a, term_typ* b, const std::vector<std::pair<int32_t, int32_t>>& points,
                            int layer, int32_t width, wire_typ* like, int shield_kind);

// Tie-down vias.  Whether a via stack may join the two layers: neither is a
// cut layer, the stack takes no more vias than the design's via-stack
// limit, and vias may stack on every layer it passes.
bool layer_path_allowed(int a, int b);
// The count of via stacks placed.
int place_tie_down_vias(shield_finish_sets& sets, const std::vector<bool>& layers, int32_t spacing);
// A via at or near the point joining the loop shape s to o (a loop shape of
// the same net on another layer, or a pin shape of the net); the loop
// pieces that splitting makes join the sets.  True when one was placed.
bool place_via_stack(shield_finish_sets& sets, int32_t x, int32_t y, shape_typ* s, shape_typ* o);

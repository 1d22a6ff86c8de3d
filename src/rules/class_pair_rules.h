// Rules that apply only between the nets of two classes, and the clearance
// questions the router and the checker ask: between two kinds of objects on
// a layer, between a shape and the object being routed, and of a terminal
// for placement.
#pragma once

#include <cstdint>

#include "database/layers.h"
#include "database/net.h"
#include "database/rule_answer_epoch.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"

struct layer_rule_cell;
struct net_typ;
struct rule_region;
struct rule_typ;
struct segment_rule_entry;
struct shape_typ;
struct term_typ;

// The read table (as the class-pair readers give the rules; [a][b] and
// [b][a] may hold one record) and the compiled table, indexed by class
// number from 1; both grow in steps of 50 classes.
int pair_rule_capacity();
rule_typ* read_pair_rule(int a, int b);
void set_read_pair_rule(int a, int b, rule_typ* rule);
rule_typ* compiled_pair_rule(int a, int b);
// Makes both tables hold the current number of classes.
void grow_pair_rule_table();
// Rebuilds the compiled table: symmetry and the shielding minimums.
void compile_class_pair_rules();
// Forgets both tables (a new design); the records go back to the pool.
void reset_class_pair_rules();
// The parallel and the tandem coupled-segment rules exist.
extern bool parallel_segment_rules_exist;
extern bool tandem_segment_rules_exist;

// Whether the design has class-pair rules (set by the class-pair reader).
extern bool class_pair_rules_exist;
// The class-pair clearance of cell (i, j) between the nets on the layers,
// or -1.
// Read from compiled answers, made again whenever the records, the rules,
// the clearance scale or the layers change.
int32_t class_pair_rule_value_compiled(const net_typ* a, const net_typ* b, int i, int j, int first, int last,
                                       const shape_typ* shape_a, const shape_typ* shape_b);
// Inline: the maze and the checker ask it per probe and pair, and on most
// boards (no class-pair rules, or nets in no class) the answer is -1
// without a call.
inline int32_t class_pair_rule_value(const net_typ* a, const net_typ* b, int i, int j, int first, int last,
                                     const shape_typ* shape_a, const shape_typ* shape_b) {
  if (!class_pair_rules_exist || !a || !b || !a->classes || !b->classes) return -1;
  return class_pair_rule_value_compiled(a, b, i, j, first, last, shape_a, shape_b);
}
// The same answer found by walking the compiled records' rule lists: what
// the compiled answers must always agree with.
int32_t class_pair_rule_value_walked(const net_typ* a, const net_typ* b, int i, int j, int first, int last,
                                     const shape_typ* shape_a, const shape_typ* shape_b);
int32_t class_pair_pin_via_gap(const net_typ* a, const net_typ* b, int first, int last, const shape_typ* shape_a,
                               const shape_typ* shape_b);
int32_t class_pair_via_via_gap(const net_typ* a, const net_typ* b, int first, int last, const shape_typ* shape_a,
                               const shape_typ* shape_b);
// The largest entry (i, j) of the inter-layer records that the class-pair
// rules of the two nets give for the two layers (unscaled), or -1: a record
// for a layer pair answers for that pair, one for any two layers answers
// while the layers lie no farther apart than its depth.
int32_t class_pair_inter_layer_value(const net_typ* a, const net_typ* b, int i, int j, int layer_a, int layer_b,
                                     const shape_typ* shape_a, const shape_typ* shape_b);
rule_typ* class_pair_rule_in_region(const rule_region* region, const net_typ* a, const net_typ* b,
                                    const shape_typ* shape_a, const shape_typ* shape_b);
// The tandem (32) or parallel (64) list of a compiled class-pair rule, the
// layer's sub-rule first.
segment_rule_entry* class_pair_segment_list(const rule_typ* rule, int kind, int layer);
segment_rule_entry* class_pair_rule_for_nets(const net_typ* a, const net_typ* b, int kind, int layer);

// The clearance cells of a layer's working and current rules, scaled by the
// clearance scale, compiled for the layer when first asked after anything
// they are read from changed: the rules, the current rules, the clearance
// scale or the layers (each raises the rule answer epoch). The maze and the
// checker read them per probe, obstacle and layer, where following the
// layer record to its rules and scaling each cell cost more than the rest
// of the question. Cells are indexed i * 8 + j.
struct layer_clearance_answers {
  uint64_t epoch = ~uint64_t{0};
  // As a rule lookup scales a cell (an unset cell scaled too): the current
  // rule's, and the larger of the working rule's and the current rule's.
  int32_t current[64];
  int32_t working_or_current[64];
  // Unset cells kept at -1, set ones scaled: as the maze reads a cell.
  int32_t working_set[64];
  int32_t current_set[64];
  // What the maze takes from the layer, cells set as above: for an obstacle
  // without a rule of its own the larger of the working and the current
  // cell, and for an SMD pad (which answers to the pin and the SMD kinds
  // alike, indexed by the first kind) the largest of the two cells of each.
  int32_t unowned[64];
  int32_t current_pad[8];
  int32_t unowned_pad[8];
};
// Layers 0 (the board) to kMaxRoutingLayers.
extern layer_clearance_answers compiled_layer_clearances[kMaxRoutingLayers + 1];
const layer_clearance_answers& compile_layer_clearances(int layer);
// The answers of a layer from 0 to the layer count.
inline const layer_clearance_answers& layer_clearances(int layer) {
  const layer_clearance_answers& a = compiled_layer_clearances[layer];
  return a.epoch == rule_answer_epoch ? a : compile_layer_clearances(layer);
}
// The clearance between a shape of the design and the object being routed,
// read from the compiled answers of the layer and of the class pairs: what
// the remembered answers are taken from. Only for shapes no rule region can
// cover, cells other than the test-point cell and layers from 0 to the
// layer count (the walk answers the others).
int32_t clearance_for_shapes_compiled(shape_typ* shape, int layer, int i, int j);

// The clearance between a shape of the design and the object being routed.
// The answers for the shape asked last, by layer: the router and the
// checker ask one neighbour for every layer of a probe, and the maze asks it
// again probe after probe. An answer is used only while everything the walk
// read is as it was. The shape's owner, owner kind and cached rule, and the
// owner's net: every write of these drops the answers (the shape is then no
// longer shape_with_kept_answers). The rule answer epoch, which every change
// of the rules, class lists, class-pair records, current rules, clearance
// scale, layers and rule regions raises. Nothing is remembered while rule
// regions exist.
struct shape_answer_memo {
  static constexpr int32_t kNotAsked = INT32_MIN;
  // The rule answer epoch and the cell (i, j) the answers were found at,
  // packed as stamp_of packs them: one word to compare per question.
  uint64_t stamp = ~uint64_t{0};
  // The layer count the answers were found with. Every entry above it is
  // kNotAsked, so that a question is bounded by the array alone and needs
  // no read of the count.
  unsigned layers = 0;
  // Whether every layer from 0 to the count is answered, so that the
  // answers can be handed out as a table.
  bool every_layer = false;
  // By layer, kNotAsked until the walk answered; inline, so that reading
  // an answer is one load beside the checks.
  int32_t by_layer[kMaxRoutingLayers + 1];

  // Constant: the memo is filled before any code of the program runs.
  constexpr shape_answer_memo() : by_layer{} {
    for (int32_t& v : by_layer) v = kNotAsked;
  }
  // The epoch above the cell's six bits (the cell's kinds run from 0 to 7).
  // The epoch only counts up: it would take 2^58 changes of the rules to
  // reach the bits shifted out.
  static uint64_t stamp_of(int i, int j) {
    return rule_answer_epoch << 6 | static_cast<uint64_t>(static_cast<unsigned>(i * 8 + j) & 63u);
  }
  static bool cell_in_range(int i, int j) { return (static_cast<unsigned>(i) | static_cast<unsigned>(j)) < 8u; }
  // Whether the answers are the shape's at the cell: the differences folded
  // into one word, so that the lookup takes one branch on them.
  bool holds(const shape_typ* s, int i, int j) const {
    const uint64_t differs =
        (reinterpret_cast<uintptr_t>(shape_with_kept_answers) ^ reinterpret_cast<uintptr_t>(s)) |
        (stamp ^ stamp_of(i, j)) | static_cast<uint64_t>(!cell_in_range(i, j));
    return differs == 0;
  }
};
extern shape_answer_memo shape_answers_asked_last;
// The walk, remembering its answer for the next question.
int32_t clearance_for_shapes_remembered(shape_typ* shape, int layer, int i, int j);

// The clearance between a shape of the design and the object being routed
// (inline: the maze and the checker ask it per probe, layer and neighbour).
// The layer is bounded by the array, not the count: a layer above the count
// reads kNotAsked and is walked.
inline int32_t clearance_for_shapes(shape_typ* shape, int layer, int i, int j) {
  const shape_answer_memo& m = shape_answers_asked_last;
  if (shape && static_cast<unsigned>(layer) <= static_cast<unsigned>(kMaxRoutingLayers)) {
    const int32_t known = m.by_layer[layer];
    if (m.holds(shape, i, j) && known != shape_answer_memo::kNotAsked) return known;
  }
  return clearance_for_shapes_remembered(shape, layer, i, j);
}
// The same answers for every layer at once, indexed from 0 to the layer
// count, for a reader that goes through the layers of one shape: the
// checks are made once for the shape, not once a layer. The table holds
// until the next clearance question or change of the design.
const int32_t* clearances_by_layer_for_shape_remembered(shape_typ* shape, int i, int j);
inline const int32_t* clearances_by_layer_for_shape(shape_typ* shape, int i, int j) {
  const shape_answer_memo& m = shape_answers_asked_last;
  if (shape && m.every_layer && m.layers == static_cast<unsigned>(design_layer_count) && m.holds(shape, i, j))
    return m.by_layer;
  return clearances_by_layer_for_shape_remembered(shape, i, j);
}
// The same answer found by walking the rules: what the remembered answers
// must always agree with.
int32_t clearance_for_shapes_walked(shape_typ* shape, int layer, int i, int j);
int32_t clearance_for_shape_kind(shape_typ* shape, int kind, int layer);
int32_t terminal_clearance(term_typ* term, int i, int j);

const rule_typ* merge_layer_clearances(rule_typ* target, const layer_rule_cell* list, int layer);
void merge_rule_clearances_for_shape(rule_typ* target, const rule_typ* rule, const shape_typ* shape, bool* started);
void refresh_shape_rule(shape_typ* shape);

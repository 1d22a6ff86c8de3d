// The rules each layer routes under and the numbers derived from them: the
// working rule (the PCB rule overlaid with the layer's own rule), the current
// rule (the working rule, or a private copy while a wire's rule is applied),
// the current width, clearance, pitch and half width the maze search reads,
// and the largest clearances any rule can demand on the layer.  Index 0 is
// the pseudo-layer that stands for the whole board.
#pragma once

#include <cstdint>
#include <vector>

#include "database/layers.h"
#include "database/rule_record.h"
#include "rules/compiled_rules.h"

struct net_typ;
struct rule_typ;
struct wire_typ;
struct link_typ;

// The rule values of layer 1 to the layer count, kept on the layer record;
// layer 0 (and any number outside that range) is the board's.
// (Inline, with the two rule views below: the search and the checks read
// them per probe and layer.)
inline layer_typ& layer_rules_of(int layer) {
  layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  return l ? *l : pcb_layer_values();
}
// Frees every working and private rule (a new design).
void reset_layer_rule_states();

// The layer's own rule as read (none for layer 0, whose own rule is the PCB
// rule's working copy).
rule_typ* layer_own_rule(int layer);
// The wire-to-wire clearance of the layer's own rule when it gives one,
// else of the PCB rule, scaled by the global clearance factor.
int32_t layer_rule_wire_clearance(int layer);
void layer_set_working_rule(int layer, rule_typ* rule);
inline rule_typ* layer_working_rule(int layer) {
  layer_typ& st = layer_rules_of(layer);
  return st.working_rule ? st.working_rule : &design_default_rule();
}
// Copy on write: the private copy becomes current, made from the working rule.
rule_typ* layer_current_rule(int layer);
// The current rule without making a copy.
inline const rule_typ* layer_current_rule_view(int layer) {
  layer_typ& st = layer_rules_of(layer);
  return st.current_rule ? st.current_rule : layer_working_rule(layer);
}
void layer_reset_current_rule(int layer);

// Builds every layer's working rule from the PCB rule and its own, reports a
// signal layer without a width ("noLayerWidth") and routes it with width 1,
// and gathers the board maxima.
void check_layer_width_rules();
// Pitch (clearance plus width, snapped to the layer's wire grid) and half
// width from the layer's current values.
void update_layer_pitch(int layer);
// After loading: values every layer rule sets alike move into the PCB rule.
void fold_layer_rules_into_pcb();
// Raises the board's and the layers' largest clearances by one rule applied
// on the layers first to last.
void compute_layer_maxima(const rule_typ* rule, int first, int last);
// compute_layer_maxima over every holder of rules.
void compute_rule_maxima();
// The larger clearance of the first width-based entry that applies to wires
// (or to vias); -1 when none does.
int32_t widest_wire_clear_entry(const void* width_based_list);
int32_t widest_via_clear_entry(const void* width_based_list);
// Every usable layer has a non-zero pitch.
bool layers_have_pitch();
// [a][b]: how strongly a wire on layer a is disturbed by one on layer b.
// Built as 1.0 where no shielding layer lies between the two layers, 0.0
// where one does; the layer noise weights of the design overwrite cells,
// and a rebuild for more layers keeps the cells already there.
void build_layer_coupling_table();
// 0.0 for a layer outside the table, and before the table is built.
double layer_coupling(int a, int b);
// Builds the table when needed, then sets [a][b] and [b][a].
void set_layer_coupling(int a, int b, double weight);
void reset_layer_coupling_table();
// The cells as they stand (empty before the table is built), and a table
// put back from them, for undoing a definition.
std::vector<std::vector<double>> layer_coupling_cells();
void restore_layer_coupling_cells(const std::vector<std::vector<double>>& cells);
void compute_shield_extents();
void mark_adjacent_layers();
// The via size the checker subtracts from centre-to-centre buried via gaps.
extern int32_t checker_via_size;
// The buried via gap as the checker measures it (centre to centre when the
// design says so, less the design's via size).
int32_t adjusted_buried_via_gap(int32_t gap);

// Saves and restores the largest clearances (both copies kinds).
void save_layer_maxima_for_wire();
void restore_layer_maxima_from_wire();
void save_layer_maxima_for_cache();
void restore_layer_maxima_from_cache();

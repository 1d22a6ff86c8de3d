// The design holds the rule records; the rules floor above it compiles them
// (a wire's current rule, the rule regions, the class-pair tables, the
// length factors and the grids the rules define).  The design's own code
// asks for those answers through this table, which the rules floor fills in.
// Unset (no rules floor installed) each answer is the one of a design without
// compiled rules: nothing compiled, no region or class-pair rule, a length
// factor of 1, no via grid, and every grid test passed.
#pragma once

#include <cstdint>

struct guide_typ;
struct net_typ;
struct padstack_typ;
struct rule_region;
struct rule_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

struct rule_compiler_hooks {
  // The compiled rule state (see database/rules.h for each).
  void (*set_rules_for_wire)(const wire_typ* wire) = nullptr;
  void (*refresh_stale_rules)() = nullptr;
  rule_typ* (*region_rule_at)(int32_t x, int32_t y, int layer, const net_typ* net, bool snap) = nullptr;
  // A new rule region with a generated name, at the end of the design's list.
  rule_region* (*new_auto_region)() = nullptr;
  // The class-pair rules as read: the table's size and one cell of it.
  int (*pair_rule_capacity)() = nullptr;
  rule_typ* (*read_pair_rule)(int a, int b) = nullptr;
  // The class-pair clearance of cell (i, j) between the nets, or -1.
  int32_t (*class_pair_rule_value)(const net_typ* a, const net_typ* b, int i, int j, int first, int last,
                                   const shape_typ* shape_a, const shape_typ* shape_b) = nullptr;
  // The length factors of a wire, a guide and a net.
  double (*wire_length_factor)(const wire_typ* wire) = nullptr;
  double (*guide_length_factor)(const guide_typ* guide) = nullptr;
  double (*net_length_factor)(const net_typ* net) = nullptr;
  // The grids against the manufacturing pitch, and the off-grid tests.
  int (*check_wire_grid_against_pitch)(int layer, int32_t width, int32_t step, int32_t offset, int32_t pitch, int axis,
                                       bool report, bool all_layers) = nullptr;
  bool (*check_pitch_widths)(int32_t pitch, int layer) = nullptr;
  void (*recheck_all_grids_against_pitch)(int32_t pitch, int layer) = nullptr;
  bool (*path_end_off_wire_grid)(int32_t x, int32_t y, int layer, int32_t width, int dir) = nullptr;
  bool (*pin_off_grid)(const term_typ* pin) = nullptr;
  bool (*via_off_grid)(const term_typ* via) = nullptr;
  // The room a shielded inner wire's rule keeps on a layer for its shields.
  void (*shield_layer_rule)(rule_typ& working, const wire_typ* wire, int layer) = nullptr;
  // Per axis the via's own grid, else the global via grid; -1 when none.
  void (*get_via_grid)(const padstack_typ* via, int32_t* x_step, int32_t* y_step, int32_t* x_offset,
                       int32_t* y_offset) = nullptr;
};

inline rule_compiler_hooks& rule_compiler_hook_table() {
  static rule_compiler_hooks hooks;
  return hooks;
}

/*
 * Builds the routing rule of each layer and derives from it the figures that searches and the
 * router read: largest wire and via clearances, pitch, half width, shield extent and coupling
 * between layers. Layer 0 stands for the whole board and gathers the maxima of the layers above
 * it. check_layer_width_rules comes first, as it sets the working and current rules;
 * compute_rule_maxima then raises the maxima by the rules of classes, groups, nets, guides, class
 * pairs and regions. Maxima only grow in these passes, and only the restore functions put earlier
 * values back. Each layer has a working rule, a private copy for writing, and a current rule that
 * points at one of them or at a shared one.
 */
#include "rules/layer_rules.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/check_settings.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/guide.h"
#include "database/wire.h"
#include "database/width_clear.h"
#include "database/routing/wire_grid.h"
#include "rules/class_pair_rules.h"
#include "rules/compiled_rules.h"
#include "rules/regions.h"
#include "database/rule_holders.h"
#include "rules/rule_lookups.h"
#include "database/rule_answer_epoch.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "rules/shield_rules.h"
#include "runtime/messages.h"

// Taken off a buried via gap by adjusted_buried_via_gap when bbv_ctr2ctr is set; at 0 the gap
// stays as it is.
int32_t checker_via_size = 0;

namespace {

// Frees a working or private rule: its references were copied from other
// rules, so only the record itself goes.
void free_shallow(rule_typ*& rule) {
  // The pointer comes in by reference so that the layer's slot ends up null, which the later tests
  // for a missing record rely on.
  if (!rule) return;
  rule->layer_rules = nullptr;
  rule->testpoint_rule = rule->hs_rule = rule->hs_prop = nullptr;
  rule_typ::destroy(rule);
  rule = nullptr;
}

// Function codes of device layers: diffusions and wells.
int layer_kind(int layer) {
  // Layer 0, the board, has no device function and gives 0, as does a layer without a record.
  const layer_typ* l = layer >= 1 ? layer_record(layer) : nullptr;
  return l ? l->function : 0;
}
// Wells neither raise their own maxima nor pass any on to the board.
bool kind_takes_no_maxima(int layer) {
  const int k = layer_kind(layer);
  return k == LAYER_FN_N_WELL || k == LAYER_FN_P_WELL;
}

// A factor of 0.0 means no scaling, not a clearance of 0. The cast drops the fraction: 7 at a
// factor of 1.5 gives 10.
int32_t scaled_inter(int32_t v) { return inter_layer_scale == 0.0 ? v : static_cast<int32_t>(v * inter_layer_scale); }

}  // namespace

void reset_layer_rule_states() {
  // A new epoch marks the rule answers worked out before it as out of date.
  ++rule_answer_epoch;
  for (int i = 0; i <= design_layer_count; ++i) {
    layer_typ& st = layer_rules_of(i);
    // Must come before the records are freed: the current rule often points at one of them and
    // would be left dangling. A current rule that points elsewhere is not owned here and stays.
    if (st.current_rule == st.private_rule || st.current_rule == st.working_rule) st.current_rule = nullptr;
    free_shallow(st.private_rule);
    // The board's working rule may be the PCB rule itself.
    if (st.working_rule == &design_default_rule()) st.working_rule = nullptr;
    free_shallow(st.working_rule);
  }
}

// Null for layer 0 and for numbers past the last layer, so callers may loop from 0 without a test
// of their own.
rule_typ* layer_own_rule(int layer) {
  const layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  return l ? l->layer_rule : nullptr;
}

int32_t layer_rule_wire_clearance(int layer) {
  const rule_typ* lr = layer_own_rule(layer);
  int32_t c = design_default_rule().clearance[RULE_WIRE][RULE_WIRE];
  // Only a positive value of the layer replaces the PCB rule's; 0 or less counts as not set. A
  // negative PCB value ends as 0 before scaling.
  if (lr && lr->clearance[RULE_WIRE][RULE_WIRE] > 0) c = lr->clearance[RULE_WIRE][RULE_WIRE];
  return scaled(std::max(c, 0));
}

// Puts the rule in the layer's slot, which owns it from then on: reset_layer_rule_states frees it
// unless it is the PCB rule itself.
void layer_set_working_rule(int layer, rule_typ* rule) {
  ++rule_answer_epoch;
  layer_typ& st = layer_rules_of(layer);
  if (st.working_rule == rule) return;
  // A current rule that merely showed the old working rule moves to the new one; a private copy or
  // a shared overlay stays in force. This has to be settled before the old record goes.
  if (st.current_rule == st.working_rule) st.current_rule = rule;
  free_shallow(st.working_rule);
  st.working_rule = rule;
}

// Gives a rule the caller may write to. The first call copies what is in force into the private
// record and makes that current; later calls return the same record, so raised values add up until
// the current rule is set to something else.
rule_typ* layer_current_rule(int layer) {
  ++rule_answer_epoch;
  layer_typ& st = layer_rules_of(layer);
  rule_typ* working = layer_working_rule(layer);
  if (!st.current_rule || st.current_rule != st.private_rule) {
    // A shared overlay result is copied, never written.
    const rule_typ* from = st.current_rule ? st.current_rule : working;
    if (!st.private_rule) st.private_rule = rule_typ::allocate();
    rule_typ::copy(st.private_rule, from);
    st.current_rule = st.private_rule;
  }
  return st.current_rule;
}

// The private record stays allocated but loses its effect: the next layer_current_rule copies over
// what it held.
void layer_reset_current_rule(int layer) {
  ++rule_answer_epoch;
  layer_typ& st = layer_rules_of(layer);
  st.current_rule = st.working_rule;
}

int32_t adjusted_buried_via_gap(int32_t gap) {
  // A negative gap means not set and passes through unchanged. Otherwise, with the option on, a
  // gap of 10 and a via size of 4 give 6, and a via size of 12 gives 0.
  if (gap < 0 || !design_check_settings.bbv_ctr2ctr) return gap;
  return std::max(0, gap - checker_via_size);
}

// The first entry whose flags concern wires decides, so the order of the list matters. The -1 for
// no match cannot raise a maximum that is 0 or more.
int32_t widest_wire_clear_entry(const void* list) {
  namespace f = width_clear_flags;
  for (auto* e = static_cast<const width_clear_typ*>(list); e; e = e->next)
    if (e->flags & (f::kWireWire | f::kPinWire | f::kViaWire | f::kAreaWire)) return std::max(e->clearance, e->long_clearance);
  return -1;
}

// The same search for the flags that concern vias; an entry flagged via to wire counts in both.
int32_t widest_via_clear_entry(const void* list) {
  namespace f = width_clear_flags;
  for (auto* e = static_cast<const width_clear_typ*>(list); e; e = e->next)
    if (e->flags & (f::kViaWire | f::kViaVia | f::kViaPin)) return std::max(e->clearance, e->long_clearance);
  return -1;
}

// Rebuilds every layer's working rule as a copy of the PCB rule with the layer's own rule merged
// over it, then raises the maxima from the results. Overlays in force before the call are dropped.
void check_layer_width_rules() {
  ++rule_answer_epoch;
  const int n = design_layer_count;
  const rule_typ& pcb = design_default_rule();
  for (int i = 0; i <= n; ++i) {
    layer_typ& st = layer_rules_of(i);
    // The board's working rule may still be the PCB rule itself (a rule
    // lookup before the layers' rules were built takes it so): it gets a
    // record of its own here, or the lines below would clear the PCB
    // rule's own test-point record, which the design then loses.
    if (!st.working_rule || st.working_rule == &pcb) st.working_rule = rule_typ::allocate();
    rule_typ::copy(st.working_rule, &pcb);
    const layer_typ* l = i >= 1 ? layer_record(i) : nullptr;
    if (l && !(l->flags & layer_flags::kFlag1)) st.working_rule->max_stagger = -1;
    st.working_rule->testpoint_rule = nullptr;
    if (const rule_typ* own = layer_own_rule(i)) rule_typ::merge(st.working_rule, own, &default_rule(), false);
    st.current_rule = st.working_rule;
  }
  for (int i = 1; i <= n; ++i) {
    const rule_typ* own = layer_own_rule(i);
    // Only when the PCB width is exactly 0 and the layer sets none of its own does the layer fall
    // back to a width of 1. The message is limited to the lower function codes, but the fallback
    // is not.
    if (pcb.width != 0 || (own && own->width > 0)) continue;
    if (layer_kind(i) <= LAYER_FN_POLYSILICON) emit_message("noLayerWidth", layer_record(i)->name);
    layer_rules_of(i).working_rule->width = 1;
  }
  // A separate pass, because compute_layer_maxima may write to the board's current rule and so
  // needs every layer's rule finished. Values raised there land in the board's private copy, not
  // in its working rule.
  for (int i = 0; i <= n; ++i) {
    compute_layer_maxima(layer_rules_of(i).current_rule, i, i);
    if (i == 0 || kind_takes_no_maxima(i)) continue;
    layer_typ& board = layer_rules_of(0);
    const layer_typ& st = layer_rules_of(i);
    board.largest_via_clearance = std::max(board.largest_via_clearance, st.largest_via_clearance);
    board.largest_wire_clearance = std::max(board.largest_wire_clearance, st.largest_wire_clearance);
  }
  layer_typ& board = layer_rules_of(0);
  board.largest_via_clearance = std::max(board.largest_via_clearance, adjusted_buried_via_gap(pcb.buried_via_gap));
}

// Does two jobs: raises the board's current rule wherever this rule asks for more, and raises the
// maxima of layers first to last. The board's rule thus covers rules that hold for one layer only.
void compute_layer_maxima(const rule_typ* rule, int first, int last) {
  if (!rule) return;
  ++rule_answer_epoch;
  const int n = design_layer_count;
  static int32_t rule_typ::*const kGaps[] = {&rule_typ::via_via_same_net, &rule_typ::smd_via_same_net,
                                                   &rule_typ::antipad_gap,      &rule_typ::buried_via_gap,
                                                   &rule_typ::pin_to_turn_gap,  &rule_typ::smd_to_turn_gap,
                                                   &rule_typ::drill_gap};
  // In IC mode a rule given for a single well layer leaves the board's rule alone; a rule over a
  // range of layers still counts.
  if (!(is_ic_mode() && first == last && kind_takes_no_maxima(first))) {
    const rule_typ* board = layer_current_rule_view(0);
    // The private copy is made only once some value is really larger. From then on board points at
    // it too, so later comparisons see the values already raised.
    rule_typ* writable = nullptr;
    for (int c = 0; c < 8; ++c)
      for (int j = 0; j < 8; ++j)
        if (scaled(rule->clearance[c][j]) > scaled(board->clearance[c][j])) {
          if (!writable) board = writable = layer_current_rule(0);
          // Written to both halves of the table so it stays symmetric. With 5 in one half, 8 in
          // the other and 0 on the board, both cells end at 8.
          writable->clearance[c][j] = writable->clearance[j][c] = rule->clearance[c][j];
        }
    for (const auto g : kGaps)
      if (rule->*g > board->*g) {
        if (!writable) board = writable = layer_current_rule(0);
        writable->*g = rule->*g;
      }
  }
  // The range is cut to 0 through the last layer; first and last of 0 address the board alone.
  for (int layer = std::max(first, 0); layer <= std::min(last, n); ++layer) {
    if (layer >= 1 && kind_takes_no_maxima(layer)) continue;
    layer_typ& st = layer_rules_of(layer);
    for (int k = 0; k < 8; ++k) {
      // Test points count as vias here, so the via maximum covers both columns.
      st.largest_via_clearance = std::max({st.largest_via_clearance, scaled(rule->clearance[k][RULE_VIA]),
                                       scaled(rule->clearance[k][RULE_TEST])});
      st.largest_wire_clearance = std::max(st.largest_wire_clearance, scaled(rule->clearance[k][RULE_WIRE]));
    }
    for (const inter_layer_typ* il = rule->inter_layer; il; il = il->next) {
      // An entry between layers counts only for the layers in its span, unless it is marked for
      // all. Its clearances use their own scale factor.
      if (!il->all_layers && (layer < il->first_layer || layer > il->last_layer)) continue;
      for (int k = 0; k < 8; ++k) {
        st.largest_via_clearance = std::max(st.largest_via_clearance, scaled_inter(il->clearance[k][RULE_VIA]));
        st.largest_wire_clearance = std::max(st.largest_wire_clearance, scaled_inter(il->clearance[k][RULE_WIRE]));
      }
    }
    st.largest_via_clearance = std::max({st.largest_via_clearance, rule->via_via_same_net, rule->smd_via_same_net,
                                     adjusted_buried_via_gap(rule->buried_via_gap)});
    st.largest_wire_clearance = std::max({st.largest_wire_clearance, rule->pin_to_turn_gap, rule->smd_to_turn_gap});
    if (rule->width_based_clear) {
      st.largest_wire_clearance = std::max(st.largest_wire_clearance, widest_wire_clear_entry(rule->width_based_clear));
      st.largest_via_clearance = std::max(st.largest_via_clearance, widest_via_clear_entry(rule->width_based_clear));
    }
  }
}

namespace {
void maxima_with_sub_rules(const rule_typ* rule, int first, int last) {
  if (!rule) return;
  compute_layer_maxima(rule, first, last);
  // A sub-rule counts only for the layer its cell names, and only one level is followed.
  for (const layer_rule_cell* c = rule->layer_rules; c; c = c->next) compute_layer_maxima(c->rule, c->layer, c->layer);
}
}  // namespace

// Must run after check_layer_width_rules, which sets the board's current rule back to its working
// rule and would drop what is raised here.
void compute_rule_maxima() {
  ++rule_answer_epoch;
  const int n = design_layer_count;
  for (int i = 1; i <= class_count(); ++i) maxima_with_sub_rules(class_by_index(i)->working_rule, 1, n);
  for (group_typ* g = first_group(); g; g = g->next) maxima_with_sub_rules(g->rule, 1, n);
  net_iter it;
  for (net_typ* net = it.first(true); net; net = it.next()) {
    maxima_with_sub_rules(net->own_rule, 1, n);
    for (guide_typ* g = net->first_guides; g; g = g->next)
      if (g->own_rule) maxima_with_sub_rules(g->own_rule, 1, n);
  }
  // A pair without a rule needs no test, as a null rule is passed over.
  for (int a = 1; a <= pair_rule_capacity(); ++a)
    for (int b = 1; b <= pair_rule_capacity(); ++b) maxima_with_sub_rules(compiled_pair_rule(a, b), 1, n);
  for (rule_region* r = rule_region_list; r; r = r->next) maxima_with_sub_rules(r->rule, 1, n);
  layer_typ& board = layer_rules_of(0);
  // Fetched only now: the passes above may have moved the board to its private copy, and a pointer
  // taken earlier would still show the values before they were raised.
  const rule_typ* board_rule = layer_current_rule_view(0);
  for (int k = 0; k < 8; ++k) {
    board.largest_via_clearance = std::max(board.largest_via_clearance, scaled(board_rule->clearance[k][RULE_VIA]));
    board.largest_wire_clearance = std::max(board.largest_wire_clearance, scaled(board_rule->clearance[k][RULE_WIRE]));
  }
  // Layer 0 goes first with its own width entries, then each layer adds its width entries before
  // the board takes its maxima.
  for (int i = 0; i <= n; ++i) {
    layer_typ& st = layer_rules_of(i);
    const rule_typ* cur = layer_current_rule_view(i);
    if (cur->width_based_clear) {
      st.largest_wire_clearance = std::max(st.largest_wire_clearance, widest_wire_clear_entry(cur->width_based_clear));
      st.largest_via_clearance = std::max(st.largest_via_clearance, widest_via_clear_entry(cur->width_based_clear));
    }
    if (i >= 1 && !kind_takes_no_maxima(i)) {
      board.largest_via_clearance = std::max(board.largest_via_clearance, st.largest_via_clearance);
      board.largest_wire_clearance = std::max(board.largest_wire_clearance, st.largest_wire_clearance);
    }
  }
  board.largest_via_clearance = std::max(board.largest_via_clearance, design_default_rule().buried_via_gap);
  count_special_rules();
}

// Depends on the current rule and current_width, so it has to be called again after either
// changes.
void update_layer_pitch(int layer) {
  ++rule_answer_epoch;
  layer_typ& st = layer_rules_of(layer);
  const rule_typ* cur = layer_current_rule_view(layer);
  int32_t c = cur->clearance[RULE_WIRE][RULE_WIRE];
  if (clearance_scale_factor != 0.0) c = static_cast<int32_t>(c * clearance_scale_factor);
  const int32_t pitch = c + st.current_width;
  if (layer >= 1) {
    const int32_t px = snap_x_to_wire_grid(pitch, layer, 0, 1);
    const int32_t py = snap_y_to_wire_grid(pitch, layer, 0, 1);
    // The grids in x and y may differ, so the wider result serves both directions. The board has
    // no grid and keeps the plain sum.
    st.current_pitch = std::max(px, py);
  } else {
    st.current_pitch = pitch;
  }
  // Widths of 10 and 11 give 4 and 5; a width of 1 gives 0.
  st.current_half_width = (st.current_width + 1) / 2 - 1;
  // The maze search reads the layer's routing fields.
  st.route.wire_width = st.current_width;
  st.route.half_width = st.current_half_width;
  // The clearance after scaling, without the width that the pitch includes.
  st.route.clearance = c;
  st.route.pitch = st.current_pitch;
}

// A layer that is not usable may have a pitch of 0 without failing the test.
bool layers_have_pitch() {
  for (int i = 1; i <= design_layer_count; ++i)
    if (layer_rules_of(i).usable && layer_rules_of(i).current_pitch == 0) return false;
  return true;
}

// Moves values that the layers agree on up into the PCB rule. With the PCB width blank and layers
// 1 and 3 both at 8, the PCB rule gets 8; with 8 and 10 it stays blank and the conflict is noted.
void fold_layer_rules_into_pcb() {
  ++rule_answer_epoch;
  rule_typ& pcb = design_default_rule();
  const rule_typ& blank = default_rule();
  const int n = design_layer_count;
  bool any_conflict = false;
  // One value at a time: the layers that set it alike give it to the PCB rule.
  auto fold = [&](auto get, auto set, auto equal) {
    bool counted = false, conflict = false;
    auto first = get(blank);
    for (int i = 1; i <= n; ++i) {
      const rule_typ* own = layer_own_rule(i);
      if (!own) continue;
      const auto v = get(*own);
      // A layer that leaves the value blank, or repeats the PCB rule's, has no say and causes no
      // conflict.
      if (equal(v, get(blank)) || equal(v, get(pcb))) continue;
      if (!counted) first = v, counted = true;
      else if (!equal(v, first)) conflict = true;
    }
    // A PCB rule with a value of its own is not overwritten: a layer that differs from it is a
    // conflict even when all such layers agree.
    if (counted && !equal(get(pcb), get(blank))) conflict = true;
    if (!conflict && counted) set(pcb, first);
    any_conflict |= conflict;
  };
  auto same = [](int32_t a, int32_t b) { return a == b; };
  auto int_field = [&](int32_t rule_typ::*f) {
    fold([f](const rule_typ& r) { return r.*f; }, [f](rule_typ& r, int32_t v) { r.*f = v; }, same);
  };
  int_field(&rule_typ::width);
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b)
      fold([a, b](const rule_typ& r) { return scaled(r.clearance[a][b]); },
           [a, b](rule_typ& r, int32_t v) { r.clearance[a][b] = v; }, same);
  for (int32_t rule_typ::*f :
       {&rule_typ::via_via_same_net, &rule_typ::smd_via_same_net, &rule_typ::antipad_gap, &rule_typ::buried_via_gap,
        &rule_typ::pin_to_turn_gap, &rule_typ::smd_to_turn_gap, &rule_typ::drill_gap, &rule_typ::shield_gap,
        &rule_typ::shield_width, &rule_typ::shield_min_separation, &rule_typ::shield_min_length,
        &rule_typ::shield_tie_down_interval, &rule_typ::tandem_shield_overhang})
    int_field(f);
  // Widened to 32 bits so that the same comparison serves, and narrowed again when stored.
  fold([](const rule_typ& r) { return static_cast<int32_t>(r.tandem_shield_depth); },
       [](rule_typ& r, int32_t v) { r.tandem_shield_depth = static_cast<int16_t>(v); }, same);
  int_field(&rule_typ::add_diag_clear);
  // Factors less than 0.0001 apart count as equal, and the lowest such layer's value is the one
  // stored.
  fold([](const rule_typ& r) { return r.length_factor; }, [](rule_typ& r, double v) { r.length_factor = v; },
       [](double a, double b) { return std::fabs(a - b) < 0.0001; });
  // One conflict in any value is enough to leave the bit as it was.
  if (!any_conflict) rule_mask &= ~(1u << 3);
}

namespace {
// Cells are indexed by layer number from 1; row and column 0 are unused, so each side has capacity
// + 1 entries.
struct coupling_table {
  int capacity = 0;
  std::vector<std::vector<double>> cells;
};
coupling_table& coupling() {
  static auto* t = new coupling_table;
  return *t;
}
// A plane with the shielding bit lies between routing layers k - 1 and k.
bool shielding_plane_below(int k) {
  for (int p = 1; p <= plane_layer_count; ++p)
    if (const layer_typ* pl = plane_layer(p); pl && pl->plane_below_layer == k - 1 && (pl->plane_byte & (1u << 6)))
      return true;
  return false;
}
}  // namespace

void build_layer_coupling_table() {
  const int n = design_layer_count;
  coupling_table& ct = coupling();
  // A table that already covers the layers is kept as it is, so changed planes or flags show only
  // after reset_layer_coupling_table.
  if (n <= 0 || (!ct.cells.empty() && ct.capacity >= n)) return;
  std::vector<std::vector<double>> t(static_cast<size_t>(n) + 1, std::vector<double>(static_cast<size_t>(n) + 1, 0.0));
  for (int i = 1; i <= n; ++i) {
    t[i][i] = 1.0;
    // Once something shields, x stays 0 for every layer further up. With four layers and a
    // shielding plane between 2 and 3, pairs 1-2 and 3-4 get 1 while 1-3, 1-4, 2-3 and 2-4 get 0.
    double x = 1.0;
    for (int k = i + 1; k <= n; ++k) {
      if (shielding_plane_below(k)) x = 0.0;
      if (const layer_typ* l = layer_record(k); l && (l->flags & (1u << 6))) x = 0.0;
      t[i][k] = t[k][i] = x;
    }
  }
  // When the table grows, the old weights replace the fresh ones, so weights given through
  // set_layer_coupling survive.
  for (int i = 1; i <= ct.capacity && i <= n; ++i)
    for (int j = 1; j <= ct.capacity && j <= n; ++j) t[i][j] = ct.cells[i][j];
  ct.cells.swap(t);
  ct.capacity = n;
}

double layer_coupling(int a, int b) {
  const coupling_table& ct = coupling();
  // Before the table is built its capacity is 0, so every pair answers 0.0, even a layer with
  // itself.
  if (a < 1 || b < 1 || a > ct.capacity || b > ct.capacity) return 0.0;
  return ct.cells[a][b];
}

void set_layer_coupling(int a, int b, double weight) {
  // Built first so that a weight can be set before anything else has asked for the table.
  build_layer_coupling_table();
  coupling_table& ct = coupling();
  if (a < 1 || b < 1 || a > ct.capacity || b > ct.capacity) return;
  ct.cells[a][b] = ct.cells[b][a] = weight;
}

void reset_layer_coupling_table() { coupling() = coupling_table(); }

// Returns a copy, which later changes do not touch; restore_layer_coupling_cells takes it back.
std::vector<std::vector<double>> layer_coupling_cells() { return coupling().cells; }

void restore_layer_coupling_cells(const std::vector<std::vector<double>>& cells) {
  coupling_table& ct = coupling();
  ct.cells = cells;
  // Row 0 is not a layer: five rows mean a capacity of 4.
  ct.capacity = cells.empty() ? 0 : static_cast<int>(cells.size()) - 1;
}

// Widens the wire clearances so that searches reach the shields wires may get. Power nets, deleted
// wires and wires whose kind lies above InnerWire add nothing.
void compute_shield_extents() {
  ++rule_answer_epoch;
  if (!shielding_rules_present()) return;
  const int n = design_layer_count;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (net->isPower()) continue;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || w->shieldKind() > InnerWire) continue;
      w->setShieldKind(InnerWire);
      if (!wire_shield_net(w)) {
        // Takes the mark back from a wire with no shield net; one with a rule of its own keeps
        // InnerWire, though it adds no extent either.
        if (!w->own_rule) w->setShieldKind(NoShield);
        continue;
      }
      for (int i = 1; i <= n; ++i) {
        const int32_t g = shield_gap_for_wire(w, i), width = shield_width_for_wire(w, i);
        // The board takes every layer's figures as well, so its maxima stay at least as large.
        for (int layer : {i, 0}) {
          layer_typ& st = layer_rules_of(layer);
          st.shield_extent = std::max(st.shield_extent, g + width);
          st.largest_wire_clearance = std::max(st.largest_wire_clearance, g);
          // The saved value rises too, or restore_layer_maxima_from_cache would lose the shield
          // gap.
          st.saved_wire_clearance = std::max(st.saved_wire_clearance, g);
        }
      }
    }
  }
  // A gap of 5 and a width of 8 make an extent of 13, which adds 26. This is a sum, not a maximum:
  // a second call adds it again unless the maxima are restored in between. The saved value does
  // not include it.
  if (deferred_shielding_on())
    for (int i = 0; i <= n; ++i) layer_rules_of(i).largest_wire_clearance += 2 * layer_rules_of(i).shield_extent;
}

void mark_adjacent_layers() {
  // Runs of usable routing layers not parted by a plane or a shielding layer:
  // each layer knows whether a neighbour of its run lies above or below it.
  const int n = design_layer_count;
  int previous = 0;
  for (int k = 1; k <= n; ++k) {
    layer_typ& st = layer_rules_of(k);
    st.adjacent_above = st.adjacent_below = false;
    const layer_typ* l = layer_record(k);
    // A shield ends the run before this layer is paired, yet the layer itself can begin a new run.
    if (shielding_plane_below(k) || !l || (l->flags & (1u << 6))) previous = 0;
    if (!l || !l->routable) {
      previous = 0;
      continue;
    }
    if (previous) {
      // The lower layer's flags were cleared on its own turn, so this mark is not wiped later.
      layer_rules_of(previous).adjacent_above = true;
      st.adjacent_below = true;
    }
    previous = k;
  }
}

// Keeps one set only, so a second save overwrites the first. Its fields are apart from those of
// the cache pair, so the two can be used within each other.
void save_layer_maxima_for_wire() {
  ++rule_answer_epoch;
  for (int i = 0; i <= design_layer_count; ++i) {
    layer_typ& st = layer_rules_of(i);
    st.wire_saved_wire_clearance = st.largest_wire_clearance;
    st.wire_saved_via_clearance = st.largest_via_clearance;
  }
}
void restore_layer_maxima_from_wire() {
  ++rule_answer_epoch;
  for (int i = 0; i <= design_layer_count; ++i) {
    layer_typ& st = layer_rules_of(i);
    st.largest_wire_clearance = st.wire_saved_wire_clearance;
    st.largest_via_clearance = st.wire_saved_via_clearance;
  }
}
// compute_shield_extents may raise the saved wire clearance afterwards, so the restore can give
// back more than was saved here.
void save_layer_maxima_for_cache() {
  ++rule_answer_epoch;
  for (int i = 0; i <= design_layer_count; ++i) {
    layer_typ& st = layer_rules_of(i);
    st.saved_wire_clearance = st.largest_wire_clearance;
    st.saved_via_clearance = st.largest_via_clearance;
  }
}
void restore_layer_maxima_from_cache() {
  ++rule_answer_epoch;
  for (int i = 0; i <= design_layer_count; ++i) {
    layer_typ& st = layer_rules_of(i);
    st.largest_wire_clearance = st.saved_wire_clearance;
    st.largest_via_clearance = st.saved_via_clearance;
  }
}

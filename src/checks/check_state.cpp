/*
 * Keeps the state that conflict tests share and turns rule records into the clearances they
 * compare against. A caller sets the mode flags before a test. The contact spacing table is filled
 * from the design's list and then looked up by layer pair; it holds pointers into that list, so it
 * must be rebuilt or emptied when the records change. Single clearance cells are read through one
 * function that picks rule or fallback and applies the scale, and the spread extras are read the
 * same way.
 */
#include "checks/check_state.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "database/check_settings.h"
#include "database/layer_pair_clearance.h"
#include "checks/checks.h"
#include "checks/ic_rules.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "checks/edit_check_modes.h"
#include "database/routing/wire_grid.h"
#include "rules/class_pair_rules.h"
#include "database/rules.h"

check_state_typ check_state;
bool via_test_active = false;

// The override and the interactive flag act at the moment of this call; switching the override
// afterwards leaves the stored mode alone until the next call. Mode 4 passes through even then:
// with the override on, 3 is stored as 0 but 4 stays 4.
void set_check_mode(bool report, int mode, bool skip_fixed, bool placement) {
  check_state.report = report;
  check_state.skip_fixed_pairs = skip_fixed;
  check_state.placement_check = placement;
  if (mode <= 3 && (check_state.override_mode || interactive_edit_mode)) mode = 0;
  check_state.mode = mode;
}

void set_check_override(bool on) { check_state.override_mode = on; }
void set_boundary_inter_layer_check(bool on) { check_state.boundary_inter_layer = on; }
bool boundary_inter_layer_check_on() { return check_state.boundary_inter_layer; }
void set_check_incorrect_connections(bool on) { check_state.incorrect_connections = on; }

// -- layer-pair tables ---------------------------------------------------------------------

namespace {

// The contact spacing records by layer pair; the clearance table beside it
// is the design's (database/layer_pair_clearance.h).
std::vector<contact_spacing_typ*>& contact_table() {
  static std::vector<contact_spacing_typ*> t(kLayerPairTableSide * kLayerPairTableSide, nullptr);
  return t;
}

}  // namespace

contact_spacing_typ* contact_spacing_record(int a, int b) {
  if (!layer_in_pair_table(a) || !layer_in_pair_table(b)) return nullptr;
  return contact_table()[layer_pair_cell(a, b)];
}

int32_t class_pair_layer_clearance(const net_typ* a, const net_typ* b, int type_a, int type_b, int layer_a,
                                   int layer_b, const shape_typ* shape_a, const shape_typ* shape_b) {
  if (!interlayer_rules_flag || !a || !b) return -1;
  const int32_t v = class_pair_inter_layer_value(a, b, type_a, type_b, layer_a, layer_b, shape_a, shape_b);
  // A negative value is returned as a plain -1 without scaling, so that no rule stays distinct
  // from a clearance of 0.
  return v < 0 ? -1 : scale_inter_layer_clearance(v);
}

void build_contact_spacing_table() {
  std::vector<contact_spacing_typ*>& t = contact_table();
  std::fill(t.begin(), t.end(), nullptr);
  for (contact_spacing_typ* r = first_contact_spacing(); r; r = r->next) {
    if (!r->layer_a || !r->layer_b) continue;
    // Both orders are filled so that a lookup need not sort its layers. When two records name the
    // same pair, the later one in the list wins.
    t[layer_pair_cell(r->layer_a, r->layer_b)] = r;
    t[layer_pair_cell(r->layer_b, r->layer_a)] = r;
  }
}

void reset_clearance_tables() {
  reset_layer_pair_clearance_table();
  std::vector<contact_spacing_typ*>& t = contact_table();
  std::fill(t.begin(), t.end(), nullptr);
}

// -- rule records ----------------------------------------------------------------------------

bool bit_matrix_test(const rule_typ* rule, int row, int column) {
  // The bounds keep the shift within 0 to 63. Row 3, column 2 reads bit 26.
  if (!rule || row < 0 || row > 7 || column < 0 || column > 7) return false;
  return (rule->explicit_clearances >> (row * 8 + column)) & 1u;
}

rule_typ* find_layer_rule(const layer_rule_cell* list, int layer) {
  for (const layer_rule_cell* c = list; c; c = c->next)
    if (c->layer == layer) return c->rule;
  return nullptr;
}

// Negative when the boxes are apart: y ranges 0 to 10 and 15 to 20 give 10 - 15 = -5 on axis 1.
// Boxes that just touch give 0, and so does any other axis number.
int32_t box_overlap_extent(int axis, const box_typ& a, const box_typ& b) {
  if (axis == 1) return std::min(a.yhi, b.yhi) - std::max(a.ylo, b.ylo);
  if (axis == 2) return std::min(a.xhi, b.xhi) - std::max(a.xlo, b.xlo);
  return 0;
}

int via_stack_rule(int layer) {
  const layer_typ* l = layer_record(layer);
  const rule_typ* r = l && l->layer_rule ? l->layer_rule : nullptr;
  int v = r ? static_cast<int>((r->rule_flags & rule_flag_bits::kStackViaMask) >> rule_flag_bits::kStackViaShift) : 0;
  // The 0 of a layer without a rule and any value above 4 both read as 1, so callers see only 1 to
  // 4.
  if (v < 1 || v > 4) v = 1;
  return v;
}

int shared_end_layer_value(const term_typ* a, const term_typ* b) {
  if (!a || !b) return 0;
  int layer;
  // Only ends that meet count. Spans 1 to 3 and 3 to 5 share layer 3, while 1 to 4 and 3 to 5 give
  // 0 although they overlap.
  if (a->zlo == b->zhi) layer = a->zlo;
  else if (b->zlo == a->zhi) layer = b->zlo;
  else return 0;
  const int v = via_stack_rule(layer);
  return v >= 2 ? v : 0;
}

int32_t scale_clearance(int32_t value) {
  // A factor of 0 means no scaling. With a factor of 1.5 a value of 25 becomes 37.
  if (clearance_scale_factor == 0.0) return value;
  return static_cast<int32_t>(value * clearance_scale_factor);
}

int32_t rule_clearance_value(const rule_typ* rule, int first, int second, const rule_typ* fallback) {
  if (!rule || first < 0 || first > 7 || second < 0 || second > 7) return -1;
  int32_t v;
  // The set mask decides, not the value. A cell holding 10 with its bit clear gives way to a
  // fallback of 8, but not to a fallback of -1.
  if (bit_matrix_test(rule, first, second) || !fallback || fallback->clearance[first][second] < 0)
    v = rule->clearance[first][second];
  else
    v = fallback->clearance[first][second];
  return scale_clearance(v);
}

// -- spread extras ------------------------------------------------------------------------------

rule_typ& spread_request_rule() {
  static rule_typ r;
  return r;
}

rule_typ& spread_rule() {
  static rule_typ r;
  return r;
}

// 0, 0x20 and 0x40 are matched as whole values, while 1, 2 and 4 can be combined in one call.
int set_spread_clearances(int flags) {
  if (flags == 0) {
    spread_active = false;
    return 0;
  }
  spread_active = true;
  rule_typ& req = spread_request_rule();
  auto value = [&](int a, int b) { return rule_clearance_value(&req, a, b, nullptr); };
  if (flags == 0x20) {
    const bool any = value(CT_WIRE, CT_PIN) || value(CT_WIRE, CT_SMD) || value(CT_WIRE, CT_WIRE) ||
                     value(CT_WIRE, CT_VIA) || value(CT_WIRE, CT_METAL) || value(CT_WIRE, CT_TESTPOINT);
    if (!any)
      for (int c : {CT_TESTPOINT, CT_WIRE, CT_SMD, CT_PIN}) req.clearance[CT_WIRE][c] = -1;
    return 7;
  }
  if (flags == 0x40) {
    // Becomes the smallest positive wire grid pitch of all layers. If no layer has one it keeps
    // the largest int, so no cell passes the test below and the result is 0.
    int32_t m = 2147483647;
    for (int l = 1; l <= design_layer_count; ++l) {
      int32_t px, py, ox, oy;
      get_layer_wire_grid(l, &px, &py, &ox, &oy);
      if (px > 0) m = std::min(m, px);
      if (py > 0) m = std::min(m, py);
    }
    static constexpr int kColumnBit[8] = {0, 1, 8, 4, 2, 16, 128, 0};
    int result = 0;
    for (int c = 0; c < 8; ++c) {
      const int32_t w = value(CT_WIRE, c), p = value(CT_PIN, c);
      if (w <= 0 || w <= p || w <= m) continue;
      // The pin row is the floor. Unscaled, with a pin cell of 6 and a pitch of 8, an extra of 20
      // becomes 10, and the next call makes it 6 because 5 would fall below the floor. A third
      // call leaves it alone.
      int32_t n = w >> 1;
      if (n < p) n = p;
      req.clearance[CT_WIRE][c] = n;
      result |= kColumnBit[c];
    }
    return result;
  }
  rule_typ& s = spread_rule();
  // Starting again from the default rule drops the extras of the previous call, so a pair whose
  // bit is not given returns to its default clearance.
  s = default_rule();
  int result = 0;
  if (flags & 1) {
    const int32_t v = value(CT_WIRE, CT_PIN);
    // Both orders are written because a clearance cell is read by row and column without swapping
    // them.
    s.clearance[CT_PIN][CT_WIRE] = s.clearance[CT_WIRE][CT_PIN] = v;
    if (v) result |= 1;
  }
  if (flags & 2) {
    const int32_t v = value(CT_WIRE, CT_SMD);
    s.clearance[CT_SMD][CT_WIRE] = s.clearance[CT_WIRE][CT_SMD] = v;
    if (v) result |= 2;
  }
  if (flags & 4) {
    const int32_t v = value(CT_WIRE, CT_WIRE);
    s.clearance[CT_WIRE][CT_WIRE] = v;
    if (v) result |= 4;
  }
  return result;
}

/*
 * Answers what shielding a single wire gets: which rule asks for it, the lengths and distances
 * that go with it, and whether a net can serve as a shield. Most values come from one walk that
 * starts at the design and layer rules and goes on through class, net, from-to and sometimes group
 * to the wire's own rule, with later levels overriding earlier ones. Verdicts on shield nets are
 * cached until cleared. The other helpers handle shield flag bits, test shield lists and measure
 * shape chains.
 */
#include "rules/shield_values.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "database/links.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/layer_rules.h"
#include "rules/rule_lookups.h"
#include "database/rule_record.h"
#include "runtime/controls.h"
#include "runtime/units.h"

namespace {

const rule_typ* layer_sub_rule(const rule_typ* rule, int layer) {
  for (const layer_rule_cell* c = rule ? rule->layer_rules : nullptr; c; c = c->next)
    if (c->layer == layer) return c->rule;
  return nullptr;
}

// One level of a wire's rules and the design feature bit that says whether
// that level's per-layer entries are in use.
struct level {
  const rule_typ* rule;
  uint32_t mask;
};

// The levels in the order they are visited; the group rule follows the
// from-to rule only where the overhang asks for it.
int wire_levels(const wire_typ* wire, bool with_group, level* out) {
  int n = 0;
  const net_typ* net = wire ? wire->net() : nullptr;
  if (!net) return 0;
  out[n++] = {net->class_rule, rule_mask_bits::kClass};
  out[n++] = {net->own_rule, rule_mask_bits::kNet};
  out[n++] = {wire->fromtoRule(), rule_mask_bits::kFromTo};
  // Later entries win, so a group value overrides the from-to one; both have their per-layer
  // entries gated by the same feature bit.
  if (with_group) out[n++] = {wire->groupRule(), rule_mask_bits::kFromTo};
  out[n++] = {wire->own_rule, rule_mask_bits::kWire};
  return n;
}

// The design value, the layer's where positive, then every level's own value
// and per-layer value where 0 or more; the last one taken wins.
template <typename T>
T resolve(const wire_typ* wire, int layer, T rule_typ::*field, bool with_group) {
  // A net's class rule is a compiled one: after a load or a rule change it
  // is made again before it is read.
  refresh_stale_rules();
  T v = design_default_rule().*field;
  if (const rule_typ* lr = layer_own_rule(layer); lr && lr->*field > 0) v = lr->*field;
  level levels[5];
  const int n = wire_levels(wire, with_group, levels);
  for (int i = 0; i < n; ++i) {
    const rule_typ* r = levels[i].rule;
    if (!r) continue;
    // A later level's plain value beats an earlier level's per-layer one: a class entry of 12 for
    // the layer followed by a net value of 8 gives 8. Zero counts as set here, but not for the
    // layer rule above.
    if (r->*field >= 0) v = r->*field;
    if (rule_mask & levels[i].mask)
      if (const rule_typ* sub = layer_sub_rule(r, layer); sub && sub->*field >= 0) v = sub->*field;
  }
  return v;
}

// Holds 1 for a usable shield net and 2 for an unusable one. Entries stay until
// clear_shield_net_validity, so a net whose terminals change keeps its old verdict until then.
std::unordered_map<const net_typ*, int>& validity() {
  static std::unordered_map<const net_typ*, int> table;
  return table;
}

}  // namespace

int32_t shield_min_separation_of_wire(const wire_typ* wire, int layer) {
  const int32_t v = resolve(wire, layer, &rule_typ::shield_min_separation, false);
  // Any closer and the shield with its clearance would not fit: clearance 6, width 5 and gap 4
  // give 16, which replaces a rule value of 10.
  const int32_t floor =
      layer_rule_wire_clearance(layer) + shield_width_for_wire(wire, layer) + shield_gap_for_wire(wire, layer) + 1;
  return std::max(v, floor);
}

int32_t shield_min_length_of_wire(const wire_typ* wire, int layer) {
  const int32_t v = resolve(wire, layer, &rule_typ::shield_min_length, false);
  // A rule value of 0 is kept; the control and then the default are used only when it is negative.
  if (v >= 0) return v;
  const int control = get_ctrl_value("min_shield");
  if (control >= 0) return control;
  return pseudo_inch / 8;
}

int32_t shield_tie_down_interval_of_wire(const wire_typ* wire, int layer) {
  return resolve(wire, layer, &rule_typ::shield_tie_down_interval, false);
}

int tandem_shield_depth_of_wire(const wire_typ* wire, int layer) {
  const int v = resolve(wire, layer, &rule_typ::tandem_shield_depth, false);
  return v < 0 ? 1 : v;
}

int32_t tandem_shield_overhang_of_wire(const wire_typ* wire, int layer) {
  const int32_t v = resolve(wire, layer, &rule_typ::tandem_shield_overhang, true);
  if (v >= 0) return v;
  int32_t width = design_default_rule().width;
  if (const rule_typ* lr = layer_own_rule(layer); lr && lr->width > 0) width = lr->width;
  level levels[5];
  const int n = wire_levels(wire, true, levels);
  // The width falls back through the same levels, but without their per-layer entries and taking
  // only positive values.
  for (int i = 0; i < n; ++i)
    if (levels[i].rule && levels[i].rule->width > 0) width = levels[i].rule->width;
  return width;
}

const rule_typ* shield_rule_of_wire(const wire_typ* wire) {
  if (!wire || wire->shieldKind() == ShieldLoop || wire->shieldKind() == StubWire) return nullptr;
  const net_typ* net = wire->net();
  if (net && net->isPower()) return nullptr;
  const rule_typ* found = nullptr;
  // The last rule with a nonzero shield wins, so a wire rule with shield 1 overrides a class rule
  // with 2. From-to comes after group here, the reverse of wire_levels.
  const rule_typ* order[] = {net ? net->class_rule : nullptr, net ? net->own_rule : nullptr, wire->groupRule(),
                             wire->fromtoRule(), wire->own_rule};
  for (const rule_typ* r : order)
    if (r && r->shield) found = r;
  return found;
}

int shield_type_of_wire(const wire_typ* wire) {
  const rule_typ* r = shield_rule_of_wire(wire);
  return r ? r->shield : 1;
}

int deferred_shielding_state(bool consult_rule) {
  if (!consult_rule) return 1;
  const uint32_t f = design_default_rule().rule_flags;
  return static_cast<int>((f & rule_flag_bits::kDeferShieldMask) >> rule_flag_bits::kDeferShieldShift);
}

void set_deferred_shielding_state(int state) {
  uint32_t& f = design_default_rule().rule_flags;
  // The shifted state is masked so that a value too large for the field cannot spill into the
  // other rule flags.
  f = (f & ~rule_flag_bits::kDeferShieldMask) |
      ((static_cast<uint32_t>(state) << rule_flag_bits::kDeferShieldShift) & rule_flag_bits::kDeferShieldMask);
}

int shield_loop_state(int layer) {
  const rule_typ* r = layer_own_rule(layer);
  uint32_t f = design_default_rule().rule_flags;
  if (r && (r->rule_flags & rule_flag_bits::kShieldLoopMask)) f = r->rule_flags;
  return static_cast<int>((f & rule_flag_bits::kShieldLoopMask) >> rule_flag_bits::kShieldLoopShift);
}

void clear_shield_net_validity() { validity().clear(); }

void note_shield_net(net_typ* net) {
  if (!net || validity().count(net)) return;
  int code = 2;
  if (net->isPower()) code = 1;
  // One metal pin, surface-mount pad or virtual member is enough to make a net usable, so the walk
  // stops at the first.
  for (const term_typ* t = net->first_term; t && code != 1; t = t->pterm)
    if (t->isMetalPinOrSmd() || t->isVirtualMember()) code = 1;
  validity()[net] = code;
}

bool is_valid_shield_net(net_typ* net) {
  note_shield_net(net);
  auto it = validity().find(net);
  return it != validity().end() && it->second == 1;
}

bool is_loop_with_shields(const wire_typ* wire) {
  return wire && wire->shield_list && wire->shieldKind() == ShieldLoop;
}
bool is_inner_with_shields(const wire_typ* wire) {
  return wire && wire->shield_list && wire->shieldKind() == InnerWire;
}
bool is_stub_with_shields(const wire_typ* wire) { return wire && wire->shield_list && wire->shieldKind() == StubWire; }

bool has_no_real_shields(const wire_typ* wire) {
  if (!wire || wire->shieldKind() != InnerWire) return true;
  const link_typ* l = wire->shield_list;
  // A list holding just the wire itself counts as having no shields.
  return !l || (!l->next && l->item == wire);
}

double shield_chain_length(const shape_typ* chain) {
  double total = 0.0;
  for (const shape_typ* s = chain; s; s = s->next) {
    if (!s->isPath()) continue;
    // For a path, xsize and ysize are read as its end point, not as extents.
    const double dx = std::abs(static_cast<double>(s->xsize) - s->xpt);
    const double dy = std::abs(static_cast<double>(s->ysize) - s->ypt);
    if (dx == 0 || dy == 0) total += dx + dy;
    else if (dx == dy) total += dx * std::sqrt(2.0);
    else total += std::sqrt(dx * dx + dy * dy);
  }
  return total;
}

double shield_path_chain_length(const shape_typ* chain) {
  // Only the first shape is tested; a chain that starts with another shape gives 0 even if paths
  // follow.
  return chain && chain->isPath() ? shield_chain_length(chain) : 0.0;
}


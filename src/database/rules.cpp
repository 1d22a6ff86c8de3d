/*
 * Answers rule questions for nets, wires, guides and layers by walking the holders of a rule in
 * order of precedence. Most lookups go from the narrowest holder to the design rule and stop at
 * the first one that gives a value; a few overlay from the widest inwards, so that the last one
 * wins. Work that needs compiled rules is passed through the hook table, and an empty hook means
 * no action or a null result. The mutable globals defined here are state shared across the
 * program, and nothing in these functions locks them.
 */
#include "database/rules.h"
#include "database/route_control.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <vector>
#include "database/guide.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/rule_compiler_hooks.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/strings.h"

// The per-layer parts of all four levels start enabled (16 + 64 + 256 + 1024 = 1360), while the
// shielding bit starts clear.
uint32_t rule_mask = rule_mask_bits::kNet | rule_mask_bits::kClass | rule_mask_bits::kFromTo | rule_mask_bits::kWire;
int design_shielding_mode = 0;
bool rules_stale_flag = false;
bool rule_caching_flag = false;
bool interlayer_rules_flag = false;
pcb_rule_typ pcb_rule;
rule_use_marks rule_marks;
rule_typ* pcb_design_rule = nullptr;
rule_region* rule_region_list = nullptr;

double min_layer_length_factor() {
  double best = 0.0;
  for (int i = 1; i <= design_layer_count; ++i) {
    const layer_typ* layer = layer_record(i);
    // A factor of 0 or less counts as not given and becomes 1.0, so factors 1.5 and unset give
    // 1.0, while 0.8 and unset give 0.8.
    const double f = layer && layer->layer_rule && layer->layer_rule->length_factor > 0 ? layer->layer_rule->length_factor : 1.0;
    if (best <= 0.0 || f < best) best = f;
  }
  return best > 0.0 ? best : 1.0;
}

// Stand-in until length rules exist: no rule leaves a guide out of the
// length totals.
bool rule_guide_skips_length(const guide_typ*) { return false; }

// The shared rules are the interned ones.
rule_typ* rule_intern(const rule_typ& rule) {
  // The lookup must come before the add, or equal rules would get separate records instead of
  // sharing one.
  if (rule_typ* r = find_special_rule(&rule)) return r;
  return add_special_rule(&rule);
}

rule_typ* rule_intern_unless(const rule_typ& rule, const rule_typ& plain) {
  bool is_plain = false;
  // A null result has two meanings here, not found or equal to plain; is_plain tells them apart,
  // so that a plain rule is never registered.
  if (rule_typ* r = find_special_rule(&rule, &plain, &is_plain)) return r;
  return is_plain ? nullptr : add_special_rule(&rule);
}

int interned_rule_count() { return count_special_rules(); }

// Stand-in until the rule compiler keeps compiled records per layer: the
// entry's own reach answers for every layer.
int32_t compiled_rule_layer_reach(const rule_typ* entry, int layer) { return entry ? entry->layer_reach : 0; }

// The layer's sub-rule goes on after the holder's general values and so overrides them. Callers
// must apply the levels from the widest to the narrowest for the same reason.
void merge_level_rule(rule_typ& working, const rule_typ* level, int layer) {
  if (!level) return;
  working.merge(*level);
  merge_object_layer_rule(&working, level->layer_rules, layer);
}

void shield_layer_rule(rule_typ& working, const wire_typ* wire, int layer) {
  if (rule_compiler_hook_table().shield_layer_rule) rule_compiler_hook_table().shield_layer_rule(working, wire, layer);
}

bool rule_regions_exist() { return rule_region_list != nullptr; }

rule_typ* region_rule_at(int32_t x, int32_t y, int layer, const net_typ* net, bool snap) {
  const rule_compiler_hooks& hooks = rule_compiler_hook_table();
  return hooks.region_rule_at ? hooks.region_rule_at(x, y, layer, net, snap) : nullptr;
}

void refresh_stale_rules() {
  if (rule_compiler_hook_table().refresh_stale_rules) rule_compiler_hook_table().refresh_stale_rules();
}

void set_rules_for_wire(const wire_typ* wire) {
  if (rule_compiler_hook_table().set_rules_for_wire) rule_compiler_hook_table().set_rules_for_wire(wire);
}

int pad_direction_mode_word = 0;
bool control_pairing = false;

// Stops at the first region in list order that meets the wire, without looking at the regions'
// sequence numbers. The output is cleared first, so it is null whenever 0 is returned.
int find_rule_region(const wire_typ* wire, rule_region** out) {
  if (out) *out = nullptr;
  if (!wire) return 0;
  for (rule_region* r = rule_region_list; r; r = r->next)
    for (const shape_typ* w = wire->shape; w; w = w->next)
      for (const shape_typ* s = r->shapes; s; s = s->next)
        if (w->zlo <= s->zhi && s->zlo <= w->zhi && w->meets(*s)) {
          if (out) *out = r;
          return 1;
        }
  return 0;
}

double rule_scale = 0.0;

// ---------------------------------------------------------------------------
// Connection order

const rule_typ* net_order_rule(const net_typ* net) {
  // Returns the whole rule rather than the order alone, so that the daisy type is read from the
  // same holder that named the order. The result is never null, even for a null net.
  if (net && net->own_rule && net->own_rule->reorder) return net->own_rule;
  if (net && net->class_rule && net->class_rule->reorder) return net->class_rule;
  return &design_default_rule();
}

int net_junction_type(const net_typ* net) {
  if (!net || net->isPower()) return 0;
  const int kind = net_order_rule(net)->reorder;
  return kind ? kind : REORDER_STARBURST;
}

int net_daisy_type(const net_typ* net) { return net_order_rule(net)->daisy_type; }

bool net_rule_names_order(const net_typ* net) {
  return net && ((net->own_rule && net->own_rule->reorder) || (net->class_rule && net->class_rule->reorder));
}

bool net_allows_redundant_wiring(const net_typ* net) {
  // A daisy order rules redundant wiring out before any setting is read, even one that turns it
  // on.
  if (!net || net_junction_type(net) == REORDER_DAISY) return false;
  for (const rule_typ* r : {static_cast<const rule_typ*>(net->own_rule), static_cast<const rule_typ*>(net->class_rule),
                            static_cast<const rule_typ*>(&design_default_rule())})
    if (r && r->redundant_wiring) return r->redundant_wiring == 2;
  return false;
}

bool shielding_in_progress = false;

bool pattern_stacking = true;
void set_pattern_stacking(bool on) { pattern_stacking = on; }

// Stand-in until the rule compiler keeps derived clearance data: nothing to
// prepare.
void rule_prepare_pair(rule_typ*, int, int) {}

int32_t guide_rule_via_length(const guide_typ* guide) {
  if (!guide) return rule_typ::kUnset;
  const net_typ* net = guide_net(guide);
  for (const rule_typ* r : std::initializer_list<const rule_typ*>{guide->own_rule, guide->fromto_rule, guide->group_rule, net ? net->own_rule : nullptr,
                            net ? net->class_rule : nullptr, static_cast<const rule_typ*>(&design_default_rule())})
    if (r && r->effective_via_length != rule_typ::kUnset) return r->effective_via_length;
  return rule_typ::kUnset;
}

int32_t layer_pitch(int layer) {
  const layer_typ* l = layer_record(layer);
  const rule_typ* r = l && l->layer_rule ? l->layer_rule : pcb_design_rule;
  if (!r) return 0;
  // Unset values are -1 and must not shrink the sum: width 800 with an unset clearance gives 800,
  // not 799.
  int32_t width = r->width > 0 ? r->width : 0;
  int32_t gap = r->clearance[RULE_WIRE][RULE_WIRE];
  return width + (gap > 0 ? gap : 0);
}

// -- values the checker reads with rule precedence ----------------------------------------------

int32_t layer_rule_value_for_net(int layer, const net_typ* net) {
  int32_t v = 0;
  auto take = [&](const rule_typ* r) {
    // Each holder that gives the setting replaces the whole byte instead of adding bits. With 0x03
    // from the PCB rule and 0x00 from the class rule the result is 0, because a zero byte without
    // the unset bit is a given value.
    if (r && !(r->via_at_smd & via_at_smd_bits::kUnset)) v = r->via_at_smd;
  };
  take(&design_default_rule());
  if (const layer_typ* l = layer_record(layer)) take(l->layer_rule);
  if (net) {
    take(net->class_rule);
    take(net->own_rule);
  }
  return v & 0x7f;
}

int32_t add_diag_clear_of_wire(const wire_typ* wire, int) {
  if (!wire) return -1;
  const net_typ* net = wire->net();
  for (const rule_typ* r :
       std::initializer_list<const rule_typ*>{wire->own_rule, wire->fromtoRule(), net ? net->own_rule : nullptr,
                                              net ? net->class_rule : nullptr, &design_default_rule()})
    if (r && r->add_diag_clear >= 0) return r->add_diag_clear;
  return -1;
}

// Takes the maximum over both wires and all their holders instead of using precedence, so a wide
// class gap still counts when the wire's own rule has a smaller one. Shapes that are not wires are
// skipped.
int32_t crosstalk_spacing(const shape_typ* a, const shape_typ* b, int) {
  int32_t gap = 0;
  for (const shape_typ* s : {a, b}) {
    if (!s || s->objKind() != OBJ_WIRE || !s->wire()) continue;
    const wire_typ* w = s->wire();
    const net_typ* n = w->net();
    for (const rule_typ* r : std::initializer_list<const rule_typ*>{w->own_rule, n ? n->own_rule : nullptr,
                                                                    n ? n->class_rule : nullptr})
      for (const segment_rule_entry* e = r ? r->parallel_segments : nullptr; e; e = e->next) gap = std::max(gap, e->gap);
  }
  return gap;
}

bool point_in_region_zone(int32_t x, int32_t y, int layer) {
  ZoneIndex* index = zone_index_for_kind(OBJ_REGION);
  if (!index || design_layer_count < 1) return false;
  // Layer 0 widens the search to layers 1 up to the layer count.
  ZoneSearch* z = zone_search_begin(x, y, x, y, layer ? layer : 1, layer ? layer : design_layer_count, 2, OBJ_REGION,
                                    false, index);
  bool inside = false;
  while (shape_typ* s = zone_search_next(z))
    if (s->objKind() == OBJ_REGION && s->contains(x, y)) {
      inside = true;
      // Leaves the loop instead of returning, so that the search is released on every path.
      break;
    }
  z->release();
  return inside;
}
namespace {
int32_t wire_spacing(const wire_typ* w, int kind) {
  if (!w || !w->net() || w->net()->isPower()) return 0;
  const rule_typ* const rules[] = {w->own_rule, w->net()->own_rule, w->net()->class_rule, &design_default_rule()};
  for (const rule_typ* r : rules) {
    if (!r) continue;
    // Pin spacing comes from the field kept apart from the matrix, SMD spacing from the matrix
    // cell. A value of 0 is accepted as given; a negative one falls through to the next holder.
    const int32_t v = kind == RULE_SMD ? r->clearance[RULE_WIRE][RULE_SMD] : r->wire_pin_clearance;
    if (v >= 0) return v;
  }
  return 0;
}
}  // namespace

int32_t wire_smd_spacing(const wire_typ* w) { return wire_spacing(w, RULE_SMD); }
int32_t wire_pin_spacing(const wire_typ* w) { return wire_spacing(w, RULE_PIN); }

#include "rules/compiled_rules.h"
#include "rules/regions.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "rules/largest_clearance.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/wire.h"
#include "rules/via_budget.h"
#include "database/testpoint_rules.h"
#include "database/zones/design_zoning.h"
#include "rules/class_pair_rules.h"
#include "rules/irdrop_sizing.h"
#include "rules/layer_rules.h"
#include "rules/layer_set_rules.h"
#include "rules/net_layer_widths.h"
#include "rules/segment_rules.h"
#include "rules/shield_cells.h"
#include "rules/shield_rules.h"
#include "rules/shield_values.h"
#include "rules/rule_lookups.h"
#include "database/route_control.h"
#include "database/rule_holders.h"
#include "rules/rule_cache_hooks.h"
#include "database/rule_answer_epoch.h"
#include "database/rule_record.h"
#include "database/rule_compiler_hooks.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"

current_rule_state current_rules;

namespace {

// -- the compiled-rule caches ------------------------------------------------------------

// An entry keeps the objects its members stand for, not the net, from-to or
// group that first asked: that record may be freed while nets of an equal
// membership still use the rule.
struct cache_entry {
  bool valid = false;
  rule_typ* rule = nullptr;
  std::vector<const void*> members;
};

struct rule_caches {
  std::vector<cache_entry*> lists[4];
};

rule_caches& caches() {
  static auto* c = new rule_caches;
  return *c;
}

// The membership list a key object stands for in a mode.
const link_typ* members_of(const void* key, int mode) {
  switch (mode) {
    case COMPILED_NET_CLASSES: return static_cast<const net_typ*>(key)->classes;
    case COMPILED_FROMTO_GROUPS:
    case COMPILED_FROMTO_GROUP_SETS: return static_cast<const guide_typ*>(key)->memberships;
    case COMPILED_GROUP_SETS: return static_cast<const fromto_group_typ*>(key)->group_sets;
    default: return nullptr;
  }
}

// The object a member link stands for: a from-to's links are its
// memberships, which stand for their groups.
const void* member_object(const void* item, int mode) {
  if (item && (mode == COMPILED_FROMTO_GROUPS || mode == COMPILED_FROMTO_GROUP_SETS))
    return static_cast<const group_member_typ*>(item)->group;
  return item;
}

// The rule a member contributes in a mode.
const rule_typ* member_rule(const void* item, int mode) {
  const void* member = member_object(item, mode);
  if (!member) return nullptr;
  switch (mode) {
    case COMPILED_NET_CLASSES: return static_cast<const net_class_typ*>(member)->working_rule;
    case COMPILED_FROMTO_GROUPS: return static_cast<const fromto_group_typ*>(member)->rule;
    case COMPILED_GROUP_SETS: return static_cast<const group_set_typ*>(member)->rule;
    case COMPILED_FROMTO_GROUP_SETS: return static_cast<const fromto_group_typ*>(member)->set_rule;
    default: return nullptr;
  }
}

bool same_members(const std::vector<const void*>& kept, const link_typ* b, int mode) {
  auto a = kept.begin();
  for (; a != kept.end() && b; ++a, b = b->next)
    if (*a != member_object(b->item, mode)) return false;
  return a == kept.end() && !b;
}

int list_length(const link_typ* l) {
  int n = 0;
  for (; l; l = l->next) ++n;
  return n;
}

void invalidate_list(int mode) {
  for (cache_entry* e : caches().lists[mode]) e->valid = false;
}

// The rule the list stands for: none, its single member's rule, or the
// compiled rule of the list.
rule_typ* rule_for_members(const void* key, int mode) {
  const link_typ* members = members_of(key, mode);
  const int n = list_length(members);
  if (n == 0) return nullptr;
  if (n == 1) return const_cast<rule_typ*>(member_rule(members->item, mode));
  if (rule_typ* r = find_compiled_rule(key, mode)) return r;
  return make_compiled_rule(key, mode);
}

// -- per-layer values ------------------------------------------------------------------------

// The layer's current rule, made private on the first change.
rule_typ* writable_current(layer_typ* l) {
  ++rule_answer_epoch;
  if (l->current_rule && l->current_rule == l->private_rule) return l->private_rule;
  // The current rule may be a shared overlay result: it is copied, never
  // written.
  const rule_typ* from = l->current_rule ? l->current_rule
                                         : l->working_rule ? l->working_rule : &design_default_rule();
  if (!l->private_rule) l->private_rule = rule_typ::allocate();
  rule_typ::copy(l->private_rule, from);
  l->current_rule = l->private_rule;
  return l->private_rule;
}

void reset_current(layer_typ* l) {
  ++rule_answer_epoch;
  l->current_rule = l->working_rule ? l->working_rule : &design_default_rule();
}

void overlay_onto_layer(layer_typ* l, const rule_typ* rule) {
  if (!rule) return;
  rule_typ::merge(writable_current(l), rule, &default_rule(), false);
}

const rule_typ* sub_rule_for_layer(const rule_typ* rule, int layer) {
  for (const layer_rule_cell* c = rule ? rule->layer_rules : nullptr; c; c = c->next)
    if (c->layer == layer) return c->rule;
  return nullptr;
}

// Width plus clearance, and the half width the search keeps, also in the
// layer's routing fields.
void update_layer_pitch(layer_typ* l) {
  const int32_t width = std::max<int32_t>(l->current_width, 0);
  const int32_t clearance = std::max<int32_t>(l->current_clearance, 0);
  l->current_pitch = width + clearance;
  l->current_half_width = (width + 1) / 2 - 1;
  // The maze search reads the layer's routing fields.
  l->route.wire_width = width;
  l->route.half_width = l->current_half_width;
  l->route.clearance = clearance;
  l->route.pitch = l->current_pitch;
}

// -- overlay results ---------------------------------------------------------------------
//
// Overlaying a wire's rules onto every layer's working rule is the same work
// for every wire whose levels hold the same rules, and the router asks for
// the wires of one net, class or group again and again.  The results are
// kept per set of level rules until the rules change; layers point at them
// and copy them before writing (writable_current).

struct overlay_entry {
  const rule_typ* levels[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  bool use_via = false, use_layer = false;
  uint64_t last_use = 0;
  std::vector<rule_typ*> layers;  // by layer number; [0] the PCB as a whole
};

struct overlay_cache {
  static constexpr size_t kEntries = 8;
  uint64_t rule_changes = ~uint64_t{0};
  int layer_count = -1;
  uint64_t clock = 0;
  std::vector<overlay_entry*> entries;
};

overlay_cache& overlays() {
  static auto* c = new overlay_cache;
  return *c;
}

// An overlay result shares the working rule's sub-rules and test-point rule;
// high-speed lists it copied while merging are its own (they know their
// owner) and go with it.
void free_shallow_rule(rule_typ* r) {
  if (!r) return;
  r->layer_rules = nullptr;
  r->testpoint_rule = nullptr;
  rule_typ::destroy(r);
}

// Drops an entry; a layer still pointing at its results falls back to its
// working rule first.
void drop_overlay(overlay_entry* e) {
  ++rule_answer_epoch;
  for (size_t i = 0; i < e->layers.size(); ++i) {
    if (!e->layers[i]) continue;
    layer_typ* l = i == 0 ? &pcb_layer_values()
                          : static_cast<int>(i) <= design_layer_count ? layer_record(static_cast<int>(i)) : nullptr;
    if (l && l->current_rule == e->layers[i]) l->current_rule = l->working_rule;
    free_shallow_rule(e->layers[i]);
  }
  delete e;
}

void drop_all_overlays() {
  overlay_cache& c = overlays();
  for (overlay_entry* e : c.entries) drop_overlay(e);
  c.entries.clear();
}

// The entry for the level rules, made empty (layers to fill) when new.
overlay_entry* overlay_for(const rule_typ* const levels[5]) {
  overlay_cache& c = overlays();
  if (c.rule_changes != rule_change_count() || c.layer_count != design_layer_count) {
    drop_all_overlays();
    c.rule_changes = rule_change_count();
    c.layer_count = design_layer_count;
  }
  ++c.clock;
  for (overlay_entry* e : c.entries)
    if (std::equal(levels, levels + 5, e->levels) && e->use_via == rule_marks.use_via &&
        e->use_layer == rule_marks.use_layer) {
      e->last_use = c.clock;
      return e;
    }
  if (c.entries.size() >= overlay_cache::kEntries) {
    auto oldest = std::min_element(c.entries.begin(), c.entries.end(),
                                   [](const overlay_entry* a, const overlay_entry* b) { return a->last_use < b->last_use; });
    drop_overlay(*oldest);
    c.entries.erase(oldest);
  }
  auto* e = new overlay_entry;
  std::copy(levels, levels + 5, e->levels);
  e->use_via = rule_marks.use_via;
  e->use_layer = rule_marks.use_layer;
  e->last_use = c.clock;
  e->layers.assign(static_cast<size_t>(design_layer_count) + 1, nullptr);
  c.entries.push_back(e);
  return e;
}

// The levels of a wire's rules, lowest precedence first.
struct wire_levels {
  const rule_typ* rules[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  bool layer_path[5] = {false, false, false, false, false};
};
enum { LEVEL_CLASS = 0, LEVEL_NET = 1, LEVEL_GROUP_SET = 2, LEVEL_GROUP = 3, LEVEL_WIRE = 4 };

wire_levels levels_of(const wire_typ* wire) {
  wire_levels v;
  if (!wire) return v;
  const net_typ* net = wire->net();
  const guide_typ* g = wire->guide;
  // A wire without a rule of its own takes its from-to's when it inherits it.
  if (!wire->own_rule && g && (g->flags & guide_flags::kInheritRule) && g->own_rule)
    const_cast<wire_typ*>(wire)->own_rule = g->own_rule;
  v.rules[LEVEL_CLASS] = net ? net->class_rule : nullptr;
  v.rules[LEVEL_NET] = net ? net->own_rule : nullptr;
  v.rules[LEVEL_GROUP_SET] = g ? g->group_set_rule : nullptr;
  v.rules[LEVEL_GROUP] = g ? g->group_rule : nullptr;
  v.rules[LEVEL_WIRE] = wire->own_rule;
  const bool marks[5] = {rule_marks.class_layer_rules, rule_marks.net_layer_rules, rule_marks.group_layer_rules,
                         rule_marks.group_layer_rules, rule_marks.wire_layer_rules || rule_marks.fromto_layer_rules};
  for (int i = 0; i < 5; ++i) v.layer_path[i] = v.rules[i] && v.rules[i]->layer_rules && marks[i];
  return v;
}

// The layers' largest clearances as they were before the last shielded
// wire widened them.  Deferred shields are laid after the routing, so their
// room stays kept for every wire routed until then.
void drop_wire_shield_room() {
  if (!current_rules.shield) return;
  if (!deferred_shielding_on()) restore_layer_maxima_from_wire();
  current_rules.shield = false;
}

}  // namespace

layer_typ& pcb_layer_values() {
  static auto* l = new layer_typ;
  return *l;
}

const rule_typ* layer_current_rule_fallback(const layer_typ* layer) {
  if (!layer) return &design_default_rule();
  if (layer->current_rule) return layer->current_rule;
  return layer->working_rule ? layer->working_rule : &design_default_rule();
}

current_layer_rule_answers current_layer_rules;

void compile_current_layer_rules() {
  current_layer_rule_answers& a = current_layer_rules;
  if (a.epoch == rule_answer_epoch) return;
  a.layers = std::clamp(design_layer_count, 0, kMaxRoutingLayers);
  a.rule[0] = layer_current_rule(layer_record(0));
  for (int i = 1; i <= a.layers; ++i) a.rule[i] = layer_current_rule(layer_record(i));
  a.epoch = rule_answer_epoch;
}

int32_t rule_int_or_default(const layer_typ* layer) {
  if (layer && layer->current_way_limit >= 0) return layer->current_way_limit;
  return current_rules.way;
}

// ---------------------------------------------------------------------------
// Limits and defaults

void set_limit_globals(const rule_typ* rule, const wire_typ* wire, bool take_all) {
  if (!rule) return;
  current_rule_state& c = current_rules;
  if (take_all || rule->limit_vias >= 0) c.vias = rule->limit_vias;
  int32_t v = c.vias;
  if (rule->max_total_vias >= 0) {
    const int32_t budget = via_budget(rule->max_total_vias, wire);
    if (rule->limit_vias < 0) c.vias = v = budget;
    c.vias = std::min<int32_t>(v, budget);
  }
  struct limit {
    int32_t current_rule_state::*field;
    int32_t value;
  };
  const limit limits[] = {{&current_rule_state::bends, rule->limit_bends},
                          {&current_rule_state::crossings, rule->limit_crossings},
                          {&current_rule_state::inside, rule->limit_inside},
                          {&current_rule_state::fence, rule->limit_fence},
                          {&current_rule_state::gpath_outside, rule->limit_gpath_outside},
                          {&current_rule_state::way, rule->limit_way}};
  for (const limit& l : limits)
    if (take_all || l.value >= 0) c.*l.field = l.value;
  // The maze search reads the limits of the connection it attempts here.
  current_wire_limits.outside = c.fence;
  current_wire_limits.gpath_outside = c.gpath_outside;
  current_wire_limits.inside = c.inside;
  current_wire_limits.limit_way = c.way;
  current_wire_limits.limit_bends = c.bends;
  current_wire_limits.limit_vias = c.vias;
  current_wire_limits.limit_crossing = c.crossings;
}

rule_typ* apply_use_defaults(rule_typ* rule) {
  if (!rule) return rule;
  if (!rule_marks.use_via) rule->use_via = default_rule().use_via;
  // Stand-in until the database keeps a default layer list: a design
  // without use_layer rules leaves every layer usable.
  if (!rule_marks.use_layer) rule->use_layer = nullptr;
  return rule;
}

int layer_width_for_net(layer_typ* layer, const wire_typ* wire, int layer_number) {
  const int32_t w = wire ? net_layer_width(wire->net(), layer_number) : 0;
  if (w <= 0 || !layer) return 0;
  layer->current_width = w;
  return 1;
}

void apply_layer_level_rules(layer_typ* layer, const wire_typ* wire) {
  const wire_levels v = levels_of(wire);
  int number = 0;
  for (int i = 1; i <= design_layer_count; ++i)
    if (layer_record(i) == layer) number = i;
  for (int level : {LEVEL_CLASS, LEVEL_NET, LEVEL_GROUP, LEVEL_WIRE}) {
    const rule_typ* r = v.rules[level];
    if (!r) continue;
    overlay_onto_layer(layer, r);
    if (v.layer_path[level]) overlay_onto_layer(layer, sub_rule_for_layer(r, number));
  }
}

// ---------------------------------------------------------------------------
// The compiled rules

rule_typ* find_compiled_rule(const void* key, int mode) {
  if (mode < 0 || mode > 3) {
    if (trace_output_on) out_printf("## Internal Error: find_compiled_rule bad mode %d\n", mode);
    return nullptr;
  }
  const link_typ* members = members_of(key, mode);
  for (cache_entry* e : caches().lists[mode])
    if (e->valid && same_members(e->members, members, mode)) return e->rule;
  return nullptr;
}

rule_typ* make_compiled_rule(const void* key, int mode) {
  std::vector<cache_entry*>& list = caches().lists[mode < 0 || mode > 3 ? 0 : mode];
  cache_entry* entry = nullptr;
  for (cache_entry* e : list)
    if (!e->valid) {
      entry = e;
      break;
    }
  if (entry) {
    rule_typ::clear(entry->rule);
    rule_typ::copy(entry->rule, &default_rule());
  } else {
    entry = new cache_entry;
    entry->rule = rule_typ::clone(&default_rule());
    list.insert(list.begin(), entry);
  }
  entry->members.clear();
  entry->valid = true;
  if (mode < 0 || mode > 3) {
    if (trace_output_on) out_printf("## Internal Error: make_compiled_rule bad mode %d\n", mode);
    return entry->rule;
  }
  for (const link_typ* m = members_of(key, mode); m; m = m->next) entry->members.push_back(member_object(m->item, mode));
  for (const link_typ* m = members_of(key, mode); m; m = m->next) {
    const rule_typ* r = member_rule(m->item, mode);
    if (!r) continue;
    rule_typ::merge(entry->rule, r, &default_rule(), false);
    entry->rule->layer_rules = merge_layer_rule_lists(entry->rule->layer_rules, r->layer_rules);
    merge_testpoint_rule(entry->rule, r, true);
  }
  return entry->rule;
}

void rebuild_class_rules() {
  for (net_class_typ* c = first_class(); c; c = c->next) {
    if (c->rule) {
      if (c->working_rule) {
        rule_typ::clear(c->working_rule);
        rule_typ::copy_deep(c->working_rule, c->rule);
      } else {
        c->working_rule = rule_typ::clone(c->rule);
      }
    } else if (c->working_rule) {
      rule_typ::destroy(c->working_rule);
      c->working_rule = nullptr;
    }
  }
  compile_net_class_rules();
}

void compile_net_class_rules() {
  invalidate_list(COMPILED_NET_CLASSES);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->class_rule = rule_for_members(n, COMPILED_NET_CLASSES);
}

void compile_fromto_group_rules() {
  if (rule_compilation_state == 2) return;
  invalidate_list(COMPILED_FROMTO_GROUPS);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (guide_typ* g = n->first_guides; g; g = g->next) {
      // Clearing a group drops its memberships, so none of a deleted group is left.
      g->group_rule = rule_for_members(g, COMPILED_FROMTO_GROUPS);
    }
}

void compile_member_rules() {
  invalidate_list(COMPILED_GROUP_SETS);
  bool any = false;
  for (fromto_group_typ* g = first_fromto_group(); g; g = g->next) {
    g->set_rule = rule_for_members(g, COMPILED_GROUP_SETS);
    any = any || g->set_rule;
  }
  if (any) compile_fromto_group_set_rules();
}

void compile_fromto_group_set_rules() {
  invalidate_list(COMPILED_FROMTO_GROUP_SETS);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (guide_typ* g = n->first_guides; g; g = g->next)
      g->group_set_rule = rule_for_members(g, COMPILED_FROMTO_GROUP_SETS);
}

void rebuild_layer_working_rules() { check_layer_width_rules(); }

void reset_compiled_rules() {
  ++rule_answer_epoch;
  for (std::vector<cache_entry*>& list : caches().lists) {
    for (cache_entry* e : list) {
      rule_typ::destroy(e->rule);
      delete e;
    }
    list.clear();
  }
  drop_all_overlays();
  current_rules = current_rule_state();
  reset_layer_rule_states();
}

void forget_freed_net(const net_typ* net) {
  ++rule_answer_epoch;
  // With every net the classes and groups of the design go too: an entry
  // kept would match the records the next design makes at their addresses.
  forget_net_layer_widths(net);
  if (!net) {
    for (int mode = 0; mode < 4; ++mode) invalidate_list(mode);
    current_rules = current_rule_state();
    return;
  }
  if (current_rules.net == net) current_rules = current_rule_state();
}

// ---------------------------------------------------------------------------
// The whole cache, and the rule of one wire

void cache_rule_info() {
  if (rule_compilation_state == 2) return;
  drop_wire_shield_room();
  // The working rules are rebuilt below: overlays made from them go.
  drop_all_overlays();
  rules_stale_flag = false;
  rule_caching_flag = true;
  emit_message("cachingRuleInfo");
  for (int i = 1; i <= design_layer_count; ++i)
    if (layer_typ* l = layer_record(i)) {
      l->largest_wire_clearance = l->saved_wire_clearance;
      l->largest_via_clearance = l->saved_via_clearance;
    }
  rebuild_class_rules();
  compile_fromto_group_rules();
  compile_member_rules();
  compile_class_pair_rules();
  update_net_layer_widths();
  rebuild_layer_working_rules();
  mark_via_on_terms_all_nets();
  // Stand-in until the length-matching methods refresh themselves.
  count_special_rules();
  compute_rule_maxima();
  summarise_segment_rules();
  // Coupled-segment rules switch the search's noise limits on: a probe
  // running beside another net's wire is cut back to what the rules allow,
  // on its own layer and on the layers it couples with.
  route_control.noise_checking = segment_rules_summary.present;
  mark_adjacent_layers();
  compute_shield_extents();
  clear_shield_net_validity();
  // Stand-in until the checker, the test points, power routing and the
  // length rules keep rule data of their own to refresh.
  for (int i = 1; i <= design_layer_count; ++i)
    if (layer_typ* l = layer_record(i)) {
      l->saved_wire_clearance = l->largest_wire_clearance;
      l->saved_via_clearance = l->largest_via_clearance;
    }
  // The checker's layer-pair and contact tables follow the rules.
  rebuild_rule_check_tables();
  invalidate_largest_clearance();
  // The zone tree: shapes may now need more layers or a split per layer.
  rules_reloaded_flag = true;
  rezone_route_index();
  rule_caching_flag = false;
  // Answers compiled while the rules were stale were made from the records
  // rebuilt above.
  ++rule_answer_epoch;
}

namespace {

void compile_stale_rules() {
  if (rules_stale_flag && !rule_caching_flag) cache_rule_info();
}

// What the last wire's rules were made current from, and the state the
// compile left.  The router asks for one connection's rules again and again
// (each attempt, each check and cost of it), and between two asks little
// changes.  The layers' current values are left as the compile wrote them
// while the rule answer epoch stands still: every write of a layer's
// current values, maxima or usable bit outside the compile raises it.  The
// wire's own fields and its levels are compared here, as the pass may move
// a wire or give it a rule without touching any layer.  The global state
// that callers adjust after a compile (the limits) is put back from the
// copy.  Not kept when the answer reads anything that moves without either:
// a via budget (the vias the wire's group has used), rule regions and the
// IR-drop widths (the grid and the sheet resistance).
struct remembered_wire_rules {
  bool valid = false;
  const wire_typ* wire = nullptr;
  const net_typ* net = nullptr;
  uint32_t net_flags = 0;
  const guide_typ* guide = nullptr;
  const rule_typ* levels[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  int wire_layer = 0;
  int32_t wire_width = 0;
  int shield_kind = 0;
  // Raised too by the clearance scale and the layer count.
  uint64_t epoch = 0;
  rule_use_marks marks;
  current_rule_state state;
  wire_route_limits limits;
};
remembered_wire_rules remembered_rules;

uint32_t net_flag_word(const net_typ* net) { return net ? net->flags : 0u; }

// Read field by field rather than through levels_of: this is the whole
// cost of asking again.  A wire about to take its from-to's rule as its own
// goes the long way once.
bool remembered_rules_hold(const wire_typ* wire) {
  const remembered_wire_rules& m = remembered_rules;
  // The marks are compared as one block of bytes rather than mark by mark.
  if (!m.valid || m.epoch != rule_answer_epoch || m.wire != wire || rules_stale_flag ||
      std::memcmp(&m.marks, &rule_marks, sizeof rule_marks) != 0)
    return false;
  if (!wire) return true;
  // The wire's own field, read without the virtual call.
  const net_typ* net = *wire->net_field();
  const guide_typ* g = wire->guide;
  if (m.net != net || m.guide != g || m.net_flags != net_flag_word(net)) return false;
  if (!wire->own_rule && g && (g->flags & guide_flags::kInheritRule) && g->own_rule) return false;
  return m.levels[LEVEL_CLASS] == (net ? net->class_rule : nullptr) &&
         m.levels[LEVEL_NET] == (net ? net->own_rule : nullptr) &&
         m.levels[LEVEL_GROUP_SET] == (g ? g->group_set_rule : nullptr) &&
         m.levels[LEVEL_GROUP] == (g ? g->group_rule : nullptr) && m.levels[LEVEL_WIRE] == wire->own_rule &&
         m.wire_layer == wire->layer && m.wire_width == wire->width && m.shield_kind == wire->shieldKind();
}

void compile_rules_for_wire_walked(const wire_typ* wire, bool* rememberable);

void compile_rules_for_wire(const wire_typ* wire) {
  if (remembered_rules_hold(wire)) {
    current_rules = remembered_rules.state;
    current_wire_limits = remembered_rules.limits;
    compile_current_layer_rules();
    // A pass between the two asks may have built the via table for other vias.
    prepare_vias_for_wire(wire);
    return;
  }
  bool rememberable = true;
  compile_rules_for_wire_walked(wire, &rememberable);
  compile_current_layer_rules();
  remembered_wire_rules& m = remembered_rules;
  m.valid = rememberable && !rule_region_list && !rules_stale_flag;
  if (!m.valid) return;
  m.wire = wire;
  m.net = wire ? wire->net() : nullptr;
  m.net_flags = net_flag_word(m.net);
  m.guide = wire ? wire->guide : nullptr;
  // Levels read after the compile: it may have given the wire its from-to's rule.
  const wire_levels after = levels_of(wire);
  std::copy(after.rules, after.rules + 5, m.levels);
  m.wire_layer = wire ? wire->layer : 0;
  m.wire_width = wire ? wire->width : 0;
  m.shield_kind = wire ? wire->shieldKind() : 0;
  m.epoch = rule_answer_epoch;
  m.marks = rule_marks;
  m.state = current_rules;
  m.limits = current_wire_limits;
  compile_current_layer_rules();
}

void compile_rules_for_wire_walked(const wire_typ* wire, bool* rememberable) {
  ++rule_answer_epoch;
  current_rule_state& c = current_rules;
  const rule_typ& pcb = design_default_rule();
  c.tjunction = pcb.tjunction;
  c.junction_kind = pcb.junction_type;
  c.impedance = default_rule().impedance;
  c.wire = wire;
  current_wire_limits = wire_route_limits{};
  set_limit_globals(&pcb, wire, true);
  if (via_budget_moves(pcb.max_total_vias)) *rememberable = false;
  // The levels merged, made only when more than one level sets rules.
  std::optional<rule_typ> acc;
  // The room the wire before kept for its shields goes with it; put back
  // before any rebuild of the cache, which starts from the layers' values.
  drop_wire_shield_room();
  if (rules_stale_flag) cache_rule_info();
  const rule_typ* q = nullptr;
  bool layer_path = false;
  bool skip_trailing = false;
  wire_levels v;
  if (wire) {
    // A parallel or coax shielded wire widens every search for neighbours
    // by its shields, so nothing is laid in the room they need.
    if (shielding_rules_present() && wire->shieldKind() == InnerWire) {
      const int t = wire_shield_type(wire);
      if (t == 2 || t == 4) {
        save_layer_maxima_for_wire();
        c.shield = true;
      }
    }
    v = levels_of(wire);
    for (int level = LEVEL_CLASS; level <= LEVEL_WIRE; ++level) {
      const rule_typ* r = v.rules[level];
      if (r) {
        if (!q) {
          q = r;
        } else {
          if (!acc || q != &*acc) {
            acc.emplace(*q);
            acc->layer_rules = nullptr;
          }
          if (r->use_layer) acc->use_layerset = nullptr;
          if (r->use_layerset) acc->use_layer = nullptr;
          rule_typ::merge(&*acc, r, &default_rule(), false);
          q = &*acc;
        }
        layer_path = layer_path || v.layer_path[level];
      }
      if (level == LEVEL_NET && wire->net()) {
        net_typ* net = wire->net();
        c.net = net;
        c.impedance = q ? q->impedance : default_rule().impedance;
        c.tjunction = net_tjunction_setting(net);
        c.junction_kind = net_junction_kind(net);
      }
    }
    if (!wire->net()) c.net = nullptr;
    if (q) {
      // The limits read no layer sub-rules.
      set_limit_globals(q, wire, false);
      if (via_budget_moves(q->max_total_vias)) *rememberable = false;
      c.previous_had_rules = true;
    } else {
      skip_trailing = !c.previous_had_rules;
    }
  } else {
    c.net = nullptr;
  }
  overlay_entry* kept = q && !layer_path ? overlay_for(v.rules) : nullptr;
  // The layer's working rule overlaid with q, made once per entry.
  auto overlay_kept = [&](layer_typ* l, size_t i) {
    rule_typ*& r = kept->layers[i];
    if (!r) {
      r = rule_typ::allocate();
      rule_typ::copy(r, layer_current_rule(l));
      rule_typ::merge(r, q, &default_rule(), false);
      apply_use_defaults(r);
    }
    l->current_rule = r;
  };
  // The PCB as a whole.
  layer_typ& zero = pcb_layer_values();
  if (!zero.working_rule) zero.working_rule = &design_default_rule();
  reset_current(&zero);
  if (kept) {
    overlay_kept(&zero, 0);
  } else if (q) {
    overlay_onto_layer(&zero, q);
    apply_use_defaults(writable_current(&zero));
  }
  if (c.shield) zero.largest_wire_clearance = std::max(zero.largest_wire_clearance, wire_shield_clearance(wire, 0));
  wire_typ* stub_inner = wire && wire->shieldKind() == StubWire && wire->width < 1
                             ? inner_wire_of_stub(const_cast<wire_typ*>(wire))
                             : nullptr;
  // The stub's loop may be laid again between two asks.
  if (stub_inner) *rememberable = false;
  // Every layer.
  for (int i = 1; i <= design_layer_count; ++i) {
    layer_typ* l = layer_record(i);
    if (!l) continue;
    l->usable = l->routable;
    l->current_way_limit = l->layer_rule ? l->layer_rule->limit_way : -1;
    if (l->current_way_limit < 0) l->current_way_limit = -1;
    reset_current(l);
    if (kept) {
      overlay_kept(l, static_cast<size_t>(i));
    } else if (q) {
      if (layer_path) apply_layer_level_rules(l, wire);
      else overlay_onto_layer(l, q);
      apply_use_defaults(writable_current(l));
    }
    const rule_typ* cur = layer_current_rule(l);
    if (!layer_width_for_net(l, wire, i)) l->current_width = cur->width;
    // A shield stub carries its loop's width on the loop's layer: routed at
    // the net's wider width, the stub's end would stand out of the loop's
    // edge where it leaves the loop, into the shield gap of the wire.
    // A stub made without a width (on a chip, or from a loop on another
    // layer) takes the shield width of the wire its loop shields.
    if (wire && wire->shieldKind() == StubWire) {
      if (wire->width > 0) {
        if (wire->layer == i) l->current_width = wire->width;
      } else if (stub_inner) {
        if (const int32_t w = shield_width_for_wire(stub_inner, i); w > 0) l->current_width = w;
      }
    }
    l->current_clearance = scaled(cur->clearance[RULE_WIRE][RULE_WIRE]);
    // A net sized for its IR drop is at least as wide as its factor asks,
    // and its wires keep that width up to the pins.
    if (c.net && wire && irdrop_width_hook(l, i, c.net)) {
      writable_current(l)->rule_flags &= ~rule_flag_bits::kTaperDown;
      *rememberable = false;
    }
    // Stand-in until the pair gaps and widths of differential pairs and the
    // width-based clearances adjust a wire's values per layer.
    update_layer_pitch(l);
    l->saved_wire_clearance = l->largest_wire_clearance;
    // Raised after the copy the cache rebuild starts from: the shield room
    // belongs to this wire alone.
    if (c.shield) {
      const int32_t room = wire_shield_clearance(wire, i);
      l->largest_wire_clearance = std::max(l->largest_wire_clearance, room);
      zero.largest_wire_clearance = std::max(zero.largest_wire_clearance, room);
    }
  }
  if (!skip_trailing) {
    prepare_vias_for_wire(wire);
    // Stand-in until the maze search prepares its via placement for the
    // wire.
    c.layer_set = nullptr;
    if (q && q->use_layer && rule_marks.use_layer) {
      for (int i = 1; i <= design_layer_count; ++i)
        if (layer_typ* l = layer_record(i)) l->usable = false;
      for (const link_typ* u = q->use_layer; u; u = u->next)
        if (auto* l = static_cast<layer_typ*>(u->item)) l->usable = l->routable;
    } else if (q && q->use_layerset && rule_marks.use_layer) {
      // One set for the wire, chosen by where its wiring already lies.
      build_layer_set_pairs(q->use_layerset);
      choose_layer_set_for_wire(wire, q->use_layerset);
      c.layer_set = q->use_layerset;
      // The choice follows the wiring, which changes between two asks.
      *rememberable = false;
    }
    // Stand-in until the length rules refresh themselves per wire.
    if (wire && rule_region_list) region_manager().ensure_built();
  }
  if (wire && !q) c.previous_had_rules = false;
}

}  // namespace

void set_rules_for_wire_walked(const wire_typ* wire) {
  bool rememberable = false;
  compile_rules_for_wire_walked(wire, &rememberable);
  compile_current_layer_rules();
}

// The design reaches the compiled rules through its hook table.
void install_compiled_rule_hooks() {
  set_net_freed_hook(forget_freed_net);
  rule_compiler_hooks& hooks = rule_compiler_hook_table();
  hooks.set_rules_for_wire = compile_rules_for_wire;
  hooks.refresh_stale_rules = compile_stale_rules;
}

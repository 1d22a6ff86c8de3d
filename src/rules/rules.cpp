/*
 * Holds the shared rule state and the basic operations on rule records: comparing, merging,
 * interning and looking up by net or position. Interned rules live in one list that only grows
 * within this code, so equal rules share a record and its pointer stays valid. Region lookup walks
 * the global region list and the shapes of each region.
 */
#include "rules/rules.h"

#include <vector>

#include "database/net.h"
#include "geometry/shape.h"

uint32_t rule_mask = rule_mask_bits::kNet | rule_mask_bits::kClass | rule_mask_bits::kFromTo | rule_mask_bits::kWire;
int design_shielding_mode = 0;
bool rules_stale_flag = false;
bool rule_caching_flag = false;
bool interlayer_rules_flag = false;
pcb_rule_typ pcb_rule;
rule_typ* pcb_design_rule = nullptr;
double clearance_scale_factor = 0.0;
rule_region* rule_region_list = nullptr;

rule_typ::rule_typ() {
  for (auto& row : clearance)
    for (int32_t& v : row) v = kUnset;
}

bool rule_typ::sameValues(const rule_typ& other) const {
  // The layer_rule field is left out here; rule_intern compares it separately.
  if (width != other.width || layer_reach != other.layer_reach) return false;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      if (clearance[i][j] != other.clearance[i][j]) return false;
  return true;
}

// Values set in the other rule win, and kUnset leaves the present one alone. The layer reach only
// grows: 2 merged with 5 gives 5, and merging 1 afterwards keeps 5.
void rule_typ::merge(const rule_typ& other) {
  if (other.width != kUnset) width = other.width;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      if (other.clearance[i][j] != kUnset) clearance[i][j] = other.clearance[i][j];
  if (other.layer_reach > layer_reach) layer_reach = other.layer_reach;
}

const rule_typ& default_rule() {
  static const rule_typ* r = new rule_typ;
  return *r;
}

namespace {
std::vector<rule_typ*>& interned() {
  static auto* v = new std::vector<rule_typ*>;
  return *v;
}
}  // namespace

// Callers with equal values get the same pointer, so a change through it would reach all of them.
rule_typ* rule_intern(const rule_typ& rule) {
  for (rule_typ* r : interned())
    if (r->sameValues(rule) && r->layer_rule == rule.layer_rule) return r;
  auto* r = new rule_typ(rule);
  interned().push_back(r);
  return r;
}

int interned_rule_count() { return static_cast<int>(interned().size()); }

void cache_rule_info() {
  // Recompiling the rule sets arrives with the rule compiler; what the
  // geometry relies on is that the rules are no longer stale afterwards.
  rules_stale_flag = false;
}

int32_t compiled_rule_layer_reach(const rule_typ* entry, int layer) { return entry ? entry->layer_reach : 0; }

rule_typ* class_rule_lookup(const net_typ* net, int code) {
  if (!net) return nullptr;
  return code == 32 ? net->class_rule32 : code == 64 ? net->class_rule64 : nullptr;
}

void shield_layer_rule(rule_typ& working, const wire_typ* wire, int layer) {}

bool rule_regions_exist() { return rule_region_list != nullptr; }

// The first matching region in list order wins, even if its rule is null. Layer bounds are
// inclusive: a shape from 1 to 3 covers layers 1, 2 and 3.
rule_typ* region_rule_at(int32_t x, int32_t y, int layer, int net_class) {
  for (rule_region* r = rule_region_list; r; r = r->next)
    for (shape_typ* s = r->shapes; s; s = s->next)
      if (layer >= s->zlo && layer <= s->zhi && s->contains(x, y)) return r->rule;
  return nullptr;
}

#include "rules/largest_clearance.h"

#include <algorithm>

#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/width_clear.h"
#include "database/wire.h"
#include "rules/class_pair_rules.h"

namespace {

struct largest_clearance_cache {
  bool valid = false;
  int32_t value = 0;
};
largest_clearance_cache largest;

int32_t rule_largest(const rule_typ* r) {
  if (!r) return 0;
  int32_t m = 0;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) m = std::max(m, scaled(r->clearance[i][j]));
  for (const width_clear_typ* w = r->width_based_clear; w; w = w->next)
    m = std::max({m, scaled(w->clearance), scaled(w->long_clearance)});
  for (const layer_rule_cell* c = r->layer_rules; c; c = c->next) m = std::max(m, rule_largest(c->rule));
  return m;
}

}  // namespace

void invalidate_largest_clearance() { largest.valid = false; }

int32_t design_largest_clearance() {
  if (largest.valid) return largest.value;
  int32_t m = rule_largest(pcb_design_rule);
  for (int l = 1; l <= design_layer_count; ++l)
    if (const layer_typ* lr = layer_record(l)) m = std::max(m, rule_largest(lr->layer_rule));
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    m = std::max({m, rule_largest(n->own_rule), rule_largest(n->class_rule), rule_largest(n->class_rule32),
                  rule_largest(n->class_rule64)});
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->own_rule || w->fromto_rule) m = std::max({m, rule_largest(w->own_rule), rule_largest(w->fromto_rule)});
  }
  // A keepout or a boundary with a rule of its own asks its clearance of
  // whatever comes near it: the check must look that far for it.
  for (const net_typ* n = first_special_net(); n; n = n->next) m = std::max(m, rule_largest(n->own_rule));
  for (const padstack_typ* p = first_padstack(); p; p = p->next) m = std::max(m, rule_largest(p->rule));
  // A rule region may ask more inside it than anything outside does: the
  // check must look that far round a shape or it never meets the pairs the
  // router kept apart.
  for (const rule_region* r = rule_region_list; r; r = r->next) m = std::max(m, rule_largest(r->rule));
  // A class pair may ask more than either class does on its own.
  const int classes = pair_rule_capacity();
  for (int i = 1; i <= classes; ++i)
    for (int j = 1; j <= classes; ++j) m = std::max(m, rule_largest(compiled_pair_rule(i, j)));
  largest.value = m;
  largest.valid = true;
  return m;
}

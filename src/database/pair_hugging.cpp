/*
 * Picks the wire of a pair partner that a paired wire runs beside, and reads the factor that turns
 * length into delay. find_hug_pair_wire takes the partner guide from the pair ring, walks its path
 * wires and ranks them by hug_distance. wire_time_length_factor stands apart and changes shared
 * state, because it sets up the wire's rules before reading them.
 */
#include "database/pair_hugging.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/pair_access.h"
#include "database/path_list.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"

namespace {

int64_t term_distance(const term_typ* a, const term_typ* b) {
  // Widened first, since the difference of two 32-bit coordinates can exceed 32 bits.
  return std::llabs(static_cast<int64_t>(a->x) - b->x) + std::llabs(static_cast<int64_t>(a->y) - b->y);
}

bool same_kind(const term_typ* a, const term_typ* b) { return a && b && a->node() == b->node(); }

bool routed(const wire_typ* w) { return w->shape != nullptr; }
}  // namespace

int32_t hug_distance(const wire_typ* a, const wire_typ* b) {
  int64_t best = INT32_MAX;
  if (!a || !b) return INT32_MAX;
  if (same_kind(a->from, b->from) && same_kind(a->to, b->to))
    best = std::min(best, term_distance(a->from, b->from) + term_distance(a->to, b->to));
  if (same_kind(a->from, b->to) && same_kind(a->to, b->from))
    best = std::min(best, term_distance(a->from, b->to) + term_distance(a->to, b->from));
  // Fits, because best starts at INT32_MAX and only goes down.
  return static_cast<int32_t>(best);
}

wire_typ* find_hug_pair_wire(const wire_typ* wire) {
  if (!wire || !wire->guide) return nullptr;
  guide_typ* own = wire->guide;
  guide_typ* partner = nullptr;
  dp_pair_wire_iter it;
  for (guide_typ* g = dp_first_pair_wire(own, &it); g && !partner; g = dp_next_pair_wire(&it))
    if (g != own) partner = g;
  if (!partner) return nullptr;
  wire_typ* best = nullptr;
  int32_t best_distance = INT32_MAX;
  for (link_typ* l = get_path_list(partner); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || (w->marks & wire_marks::kNoHug) || routed(w) != routed(wire)) continue;
    const int32_t d = hug_distance(wire, w);
    // Testing for no best yet lets a wire at INT32_MAX, whose ends match in neither pairing, be
    // taken when nothing nearer turns up.
    if (!best || d < best_distance) best = w, best_distance = d;
  }
  return best;
}

// Setting up the wire's rules leaves their overlay (PCB, layer, class,
// net, from-to, wire) as the current rule of the wire's layer.
double wire_time_length_factor(const wire_typ* wire) {
  if (!wire) return 0.0;
  set_rules_for_wire(wire);
  const layer_typ* layer = layer_record(wire->layer);
  // The current rule wins over the layer's working rule, and the design default serves when the
  // layer has neither.
  const rule_typ* rule = layer ? (layer->current_rule ? layer->current_rule : layer->working_rule) : nullptr;
  if (!rule) rule = &design_default_rule();
  return rule->time_length_factor > 0 ? rule->time_length_factor : 0.0;
}

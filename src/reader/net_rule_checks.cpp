/*
 * Reports contradictions between a net's rules and its pins or routing through messages, without
 * altering the design. check_net_rules is the dispatcher: it runs the access check once over a
 * holder's nets as a group, then calls itself for each net with the remaining checks. The access
 * check spreads reachability from the use layers through via spans and lists pins that touch no
 * reached layer. One shared state limits the pins listed in a report and the reports made until
 * reset_net_rule_checks clears it.
 */
#include "reader/net_rule_checks.h"

#include <cstdio>

#include "rules/constraint_methods.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"
#include "rules/pin_electrical.h"

#include <cstdint>

#include "database/component.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "reader/circuit_descriptor.h"
#include "database/rules.h"
#include "runtime/messages.h"

namespace {

constexpr int kMaxAccessReports = 10;
// With seven unreachable pins, five are named, the sixth produces the "too much" message and the
// seventh is not looked at.
constexpr int kMaxListedPins = 5;

// access_reports lasts across calls until the reset, while listed_pins starts again with each
// report. A listed_pins value above kMaxListedPins means the limit message has already been sent.
struct check_state {
  int access_reports = 0;
  int listed_pins = 0;
};

// Allocated on first use and never deleted, so it stays valid even during static destruction at
// exit.
check_state& the_check_state() {
  static auto* s = new check_state;
  return *s;
}

// The padstack's connecting layers: a via array template's connect layers,
// else its pad layers.
void via_span(const padstack_typ* p, int* lo, int* hi) {
  if (p->va_template && p->connect_lo) {
    *lo = p->connect_lo, *hi = p->connect_hi;
    return;
  }
  *lo = p->zlo, *hi = p->zhi;
  // A zero low layer means the padstack has no range of its own, so it is gathered from the
  // shapes. Shapes on layers 2-3 and 4-4 give 2 to 4 when zhi starts at zero; shapes with a zero
  // low layer are skipped.
  if (!*lo)
    for (const shape_typ* s = p->shapes; s; s = s->next) {
      if (!s->zlo) continue;
      if (!*lo || s->zlo < *lo) *lo = s->zlo;
      if (s->zhi > *hi) *hi = s->zhi;
    }
}

// Lists the net's pins that reach none of the marked layers; false when the
// listing stopped at its limit.
bool list_unreachable_pins(net_typ* net, const std::vector<bool>& reached) {
  check_state& s = the_check_state();
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!t->isPinOrSmd() || !t->component()) continue;
    bool reaches = false;
    // One reached layer within the pin's range is enough. The bounds test comes before the lookup
    // because a pin's range may include zero or go past the vector's end.
    for (int layer = t->zlo; layer <= t->zhi && !reaches; ++layer)
      reaches = layer > 0 && layer < static_cast<int>(reached.size()) && reached[layer];
    if (reaches) continue;
    if (s.listed_pins == 0) emit_message("NoAccessToUseLayerIntro");
    if (s.listed_pins >= kMaxListedPins) {
      emit_message("NoAccessToUseLayerTooMuch");
      // Raises the count past the limit, which is the signal that makes the group check stop
      // visiting nets.
      ++s.listed_pins;
      return false;
    }
    emit_message("NoAccessToUseLayer", t->component()->name(), t->pname ? t->pname : "", net_name(net));
    ++s.listed_pins;
  }
  return true;
}

// Sends the closing message and counts the report only if a pin was listed, so clean nets do not
// use up the report limit.
void close_report() {
  check_state& s = the_check_state();
  if (s.listed_pins == 0) return;
  emit_message("NoAccessToUseLayerEnd");
  ++s.access_reports;
}

}  // namespace

int reachable_layers(const link_typ* use_layers, const link_typ* vias, const link_typ* arrays,
                     std::vector<bool>* reached) {
  const int n = design_layer_count;
  // One extra element lets layers be indexed from 1; index 0 stays false.
  reached->assign(static_cast<size_t>(n + 1), false);
  // Holds layers that are reached but whose vias have not yet been followed. Each layer is marked
  // reached only once, so the search must end.
  std::vector<bool> expand(static_cast<size_t>(n + 1), false);
  int count = 0;
  for (const link_typ* l = use_layers; l; l = l->next) {
    const auto* layer = static_cast<const layer_typ*>(l->item);
    // Counted before the validity test, so the result also includes links with no layer or with an
    // index out of range.
    ++count;
    if (!layer || layer->index <= 0 || layer->index > n) continue;
    (*reached)[layer->index] = true;
    expand[layer->index] = true;
  }
  std::vector<const padstack_typ*> spans;
  for (const link_typ* l = vias; l; l = l->next)
    if (l->item) spans.push_back(static_cast<const padstack_typ*>(l->item));
  for (const link_typ* l = arrays; l; l = l->next)
    if (l->item) spans.push_back(static_cast<const via_array_use*>(l->item)->array_template);
  bool found = !spans.empty();
  // Sweeps repeat because a via can reach a layer below the one being expanded. From use layer 3
  // with vias 2-3 and 1-2, the first sweep marks 2, the second marks 1, and the third finds
  // nothing new and ends the loop.
  while (found) {
    found = false;
    for (int layer = 1; layer <= n; ++layer) {
      if (!expand[layer]) continue;
      expand[layer] = false;
      for (const padstack_typ* p : spans) {
        if (!p) continue;
        int lo, hi;
        via_span(p, &lo, &hi);
        if (layer < lo || layer > hi) continue;
        for (int other = lo; other <= hi && other <= n; ++other) {
          if (other < 1 || (*reached)[other]) continue;
          (*reached)[other] = true;
          expand[other] = true;
          found = true;
        }
      }
    }
  }
  return count;
}

void check_use_layer_access(net_typ* net, const rule_typ* fallback, bool finish) {
  check_state& s = the_check_state();
  if (!net || s.access_reports >= kMaxAccessReports) return;
  const rule_typ* own = net->own_rule;
  // Each list falls back separately: a net with its own use layers but no vias takes just the vias
  // from the fallback rule.
  const link_typ* layers = own && own->use_layer ? own->use_layer : fallback ? fallback->use_layer : nullptr;
  const link_typ* vias = own && own->use_via ? own->use_via : fallback ? fallback->use_via : nullptr;
  const link_typ* arrays = own && own->use_array ? own->use_array : fallback ? fallback->use_array : nullptr;
  // Without use layers, or without both vias and arrays, there is no restriction to test and
  // nothing is reported.
  if (!layers || (!vias && !arrays)) return;
  // When finish is false the caller owns the report, so the pin count carries on from the previous
  // net.
  if (finish) s.listed_pins = 0;
  std::vector<bool> reached;
  reachable_layers(layers, vias, arrays, &reached);
  list_unreachable_pins(net, reached);
  if (finish) close_report();
}

void check_group_use_layer_access(const net_rule_holder* holder) {
  check_state& s = the_check_state();
  if (!holder || !holder->rule || s.access_reports >= kMaxAccessReports) return;
  const rule_typ* r = holder->rule;
  if (!r->use_layer || (!r->use_via && !r->use_array)) return;
  s.listed_pins = 0;
  for (net_typ* net : holder->nets) {
    check_use_layer_access(net, r, false);
    if (s.listed_pins > kMaxListedPins) break;
  }
  close_report();
}

void check_net_rules(const net_rule_holder* holder, net_typ* net, int flags) {
  if (holder) {
    if (flags & net_check::kUseLayerAccess) check_group_use_layer_access(holder);
    // The access flag is removed here because the group call above has already covered these nets;
    // keeping it would list their pins again.
    for (net_typ* n : holder->nets) check_net_rules(nullptr, n, flags & ~net_check::kUseLayerAccess);
    return;
  }
  if (!net) return;
  if (flags & net_check::kMinMax)
    for (int m = 0; m < kMethodCount; ++m) {
      // Both limits must be set before they are compared; an unset one cannot conflict. The
      // comparison uses stored values, and conversion to the method's unit happens only for the
      // message.
      method_limits l;
      if (!hs_rule_of_net(net, m, SLOT_NET, &l) || hs_value_unset(l.max) || hs_value_unset(l.min) || l.max >= l.min)
        continue;
      char low[32], high[32];
      std::snprintf(low, sizeof low, "%8.4lf", convert_value_units(l.min, method_unit(m)));
      std::snprintf(high, sizeof high, "%8.4lf", convert_value_units(l.max, method_unit(m)));
      emit_message("minMaxConflict", "Net", net_name(net), low, high);
    }
  // Each of these messages appears at most once per net, however many of its connections conflict.
  bool shield_reported = false, region_reported = false;
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    wire_typ* w = g->path ? static_cast<wire_typ*>(g->path->item) : nullptr;
    if (!w) continue;
    const bool paired = dp_conn_paired(w);
    rule_region* region = nullptr;
    const bool in_region = find_rule_region(w, &region) != 0;
    if ((flags & net_check::kShieldPair) && !shield_reported && paired && in_region) {
      emit_message("routeNetKill", net_name(net), "shield rule", "differential pair");
      shield_reported = true;
    }
    // Either condition triggers this report, whereas the shield message needs both. Pairing takes
    // precedence in the wording when both hold.
    if ((flags & net_check::kRegionRule) && !region_reported && rule_regions_exist() && (paired || in_region)) {
      emit_message("noRegionRule", net_name(net), paired ? "differential pairs" : "shielding");
      region_reported = true;
    }
  }
  if (flags & net_check::kUseLayerAccess) check_use_layer_access(net, nullptr, true);
}

void reset_net_rule_checks() { the_check_state() = check_state(); }

#include "route/fanout/via_launch.h"

#include <algorithm>

#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "route/control/route_costs.h"
#include "route/fanout/via_table.h"
#include "route/maze/maze_expansion.h"
#include "route/maze/probe.h"
#include "rules/rule_record.h"
#include "rules/rules.h"
#include "database/controls.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

const padstack_typ* probe_via_pad(const probe_typ* p) { return static_cast<const padstack_typ*>(p->aux_ref); }

int32_t pad_size(const padstack_typ* p) {
  if (p->size > 0) return p->size;
  int32_t size = 0;
  for (const shape_typ* s = p->shapes; s; s = s->next) size = std::max({size, s->xhi - s->xlo, s->yhi - s->ylo});
  return size;
}

void pad_range(const padstack_typ* p, int* lo, int* hi) {
  if (p->zlo > 0) {
    *lo = p->zlo, *hi = p->zhi;
    return;
  }
  int a = 256, b = 0;
  for (const shape_typ* s = p->shapes; s; s = s->next)
    if (s->zlo > 0) a = std::min<int>(a, s->zlo), b = std::max<int>(b, s->zhi);
  *lo = b ? a : 0, *hi = b;
}

int missing_template_traces = 0;

}  // namespace

// Stand-in until the maze search makes via probes from a via area (the via
// attempts of the maze): no via probe is made, so a search stays on the
// layers its seeds start on.
void into_via(probe_typ*, shape_typ*, int, bool, term_typ*) {}

bool try_via(probe_typ*, shape_typ*, int, int, bool, term_typ*, term_typ*, bool) { return true; }

bool try_via_and_twin(probe_typ* probe, shape_typ* parent, int from_layer, int cost, bool partial_cost, term_typ* term,
                      term_typ* via, bool twin) {
  return try_via(probe, parent, from_layer, cost, partial_cost, term, via, twin);
}

void launch_via_probe(probe_typ* x) {
  const padstack_typ* pad = probe_via_pad(x);
  if (!pad) {
    term_typ* v = select_via_for_layers(x->zlo, x->zhi);
    if (trace_output_on && missing_template_traces < 10) {
      ++missing_template_traces;
      out_printf("### Via probe doesn't point to via template. Using get_current_via.\n");
    }
    if (!v || !v->p_pads) return;
    pad = v->p_pads;
  }
  for (int i = x->zlo; i <= x->zhi; ++i) {
    if (i == x->zpt) continue;
    if (via_table_active()) {
      const term_typ* c = via_table_cell(x->zpt, i);
      if (c && c->p_pads != pad) continue;
    }
    if (!layer_route(i).routing || layer_route(i).unusable) continue;
    if (!rtrla_via_layer_allowed(x->zpt, i, true)) continue;
    rtrla_expand_probe(x, i);
  }
}

void launch_via_probe_all_layers(probe_typ* x) {
  for (int i = x->zlo; i <= x->zhi; ++i)
    if (i != x->zpt) rtrla_expand_probe(x, i);
}

int32_t via_spacing(const padstack_typ* a, const padstack_typ* b, bool stacked) {
  if (!a) return -1;
  int alo, ahi;
  pad_range(a, &alo, &ahi);
  int32_t d;
  int lo, hi;
  if (b) {
    d = (pad_size(a) >> 1) + (pad_size(b) >> 1);
    int blo, bhi;
    pad_range(b, &blo, &bhi);
    lo = std::max(alo, blo), hi = std::min(ahi, bhi);
    if (lo > hi) {
      const int32_t gap = pcb_design_rule ? pcb_design_rule->buried_via_gap : -1;
      if (gap < 0) return gap;
      return get_ctrl_value("bbv_ctr2ctr") > 0 ? gap : gap + d;
    }
  } else {
    d = (pad_size(a) >> 1) - 1;
    lo = alo, hi = ahi;
  }
  if (lo == hi && stacked) {
    const layer_typ* l = layer_record(lo);
    const rule_typ* r = l && l->layer_rule ? l->layer_rule : pcb_design_rule;
    const uint32_t mode = r ? (r->rule_flags & rule_flag_bits::kStackViaMask) >> rule_flag_bits::kStackViaShift : 0;
    if (mode > 1 && !(get_ctrl_value("bbv_ctr2ctr") > 0 && mode == 3)) return 0;
  }
  int32_t e = -1, v = 0;
  for (int z = std::max(lo, 1); z <= hi; ++z) {
    const layer_typ* l = layer_record(z);
    const rule_typ* r = l ? l->layer_rule : nullptr;
    if (!r) continue;
    if (r->via_via_same_net >= 0) e = std::max(e, scaled(r->via_via_same_net));
    v = std::max(v, scaled(r->clearance[RULE_VIA][RULE_VIA]));
  }
  if (e < 0 && pcb_design_rule) e = pcb_design_rule->via_via_same_net >= 0 ? scaled(pcb_design_rule->via_via_same_net) : -1;
  if (e < 0) e = v;
  if (e == 0 && v == 0 && pcb_design_rule) e = scaled(pcb_design_rule->clearance[RULE_VIA][RULE_VIA]);
  return d + std::max(e, 0);
}

void push_via_probes(probe_typ*, int) {}
void stack_vias(probe_typ*, bool, int, term_typ*) {}
int via_cost(const probe_typ*, bool, const term_typ*) { return 0; }
bool via_backtracks(const probe_typ*, int, int) { return false; }
int stacked_via_allowed(const probe_typ*, int32_t, int32_t, const term_typ*) { return 1; }
bool find_via_site(const wire_typ*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*,
                   term_typ*) {
  return false;
}

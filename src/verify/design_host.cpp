#include "verify/design_host.h"

#include "database/component.h"
#include "database/ic/verify_markers.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pour_copper.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "runtime/units.h"

namespace verify {

namespace {

int layer_number(const std::string& name) {
  for (int n = 1; n <= design_layer_count; ++n) {
    const layer_typ* l = layer_record(n);
    if (l && l->name && name == l->name) return n;
  }
  return 0;
}

void take_chain(const shape_typ* chain, int layer, std::vector<sla_ring>& out) {
  for (const shape_typ* s = chain; s; s = s->next)
    if (shape_on_layer(s, layer)) out.push_back(shape_ring(s));
}

}  // namespace

double design_host::scale() const { return current_resolution(); }

bool design_host::has_layer(const std::string& name) const { return layer_number(name) != 0; }

std::vector<sla_ring> design_host::layer_figures(const std::string& name) const {
  std::vector<sla_ring> out;
  const int layer = layer_number(name);
  if (!layer) return out;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (const term_typ* t = n->first_term; t; t = t->pterm) take_chain(t->shape, layer, out);
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_HIDDEN && w->state() != WIRE_DELETED) take_chain(w->shape, layer, out);
  }
  // Pins on no net are drawn all the same.
  for (const place_typ* p = place_typ::firstPlace(); p; p = p->next)
    for (const term_typ* t = p->pins; t; t = t->next_in_list)
      if (!t->net()) take_chain(t->shape, layer, out);
  return out;
}

void design_host::add_marker(const box& at, const std::string& label) {
  add_verify_marker(box_typ(at.x1, at.y1, at.x2, at.y2), label);
}

int run_on_design(const rule_program& program) {
  // Rules that cannot run leave the last run's markers standing.
  if (program.severity <= 2) clear_verify_markers();
  design_host host;
  return run_rule_program(program, host);
}

}  // namespace verify

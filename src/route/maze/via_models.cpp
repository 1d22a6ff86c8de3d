/*
 * Reduces the shapes of a via's padstack to one record per layer plus a few via-wide distances,
 * kept in one table for the whole program. build_model finds the layer span, derives the distances
 * from the rules, starts layers from the wire width, then lays the pad shapes over them and turns
 * the boxes for a rotated via. Lookups return a kept model unchanged and build only when there is
 * none, so changed rules or shapes show only after build_via_model or forget_via_models. The table
 * owns the models it hands out.
 */
#include "route/maze/via_models.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "checks/optimize_queries.h"
#include "database/check_settings.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "rules/layer_rules.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/routing/via_arrays.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Kept beside the vias: a via's model lives until the models are forgotten.
std::unordered_map<const void*, std::unique_ptr<via_model>>& models() {
  // Keys are addresses of via definitions or of bare padstacks. The models sit behind unique_ptr,
  // so pointers handed out stay good when the table grows.
  static std::unordered_map<const void*, std::unique_ptr<via_model>> m;
  return m;
}

// Shapes are measured only when neither stored size is positive; the longest side of a single
// shape counts, so a 40 by 60 pad gives 60.
int32_t model_pad_size(const padstack_typ* pad) {
  if (pad->default_diameter > 0) return pad->default_diameter;
  if (pad->size > 0) return pad->size;
  int32_t size = 0;
  for (const shape_typ* s = pad->shapes; s; s = s->next) size = std::max({size, s->xhi - s->xlo, s->yhi - s->ylo});
  return size;
}

bool set(int32_t v) { return v >= 0; }

const rule_typ* rule_of_layer(int z) {
  const rule_typ* r = layer_current_rule_view(z);
  return r ? r : pcb_design_rule;
}

bool same_values(const rule_typ* a, const rule_typ* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return a->via_via_same_net == b->via_via_same_net && a->clearance[RULE_VIA][RULE_VIA] == b->clearance[RULE_VIA][RULE_VIA];
}

bool same_box(const box_typ& a, const box_typ& b) { return a.xlo == b.xlo && a.ylo == b.ylo && a.xhi == b.xhi && a.yhi == b.yhi; }

// The first box replaces what is there, so the wire-width box a layer starts with does not widen a
// smaller pad.
void grow(box_typ* b, const box_typ& by, bool first) {
  if (first) {
    *b = by;
    return;
  }
  b->xlo = std::min(b->xlo, by.xlo), b->ylo = std::min(b->ylo, by.ylo);
  b->xhi = std::max(b->xhi, by.xhi), b->yhi = std::max(b->yhi, by.yhi);
}

}  // namespace

via_layer_model* via_model::layer(int z) {
  if (z < zlo || z > zhi) return nullptr;
  return &layers[static_cast<size_t>(z - zlo)];
}
const via_layer_model* via_model::layer(int z) const {
  if (z < zlo || z > zhi) return nullptr;
  return &layers[static_cast<size_t>(z - zlo)];
}

namespace {

via_model* build_model(const padstack_typ* pad, term_typ* via) {
  if (!pad) return nullptr;
  // A via array template has no copper of its own: the maze launches its
  // one-cut array, whose pads are the array's extent until the wires it
  // lands on size it.
  if ((pad->array & 1u) && !pad->shapes && pad->name)
    if (const padstack_typ* one = get_array_of_template(pad->name, 1, 1, 0.0)) pad = one;
  // The span starts inverted, and hi still at 0 means no shape starts above layer 0. That case
  // returns before the table is touched, so a model kept earlier stays.
  int lo = 256, hi = 0;
  for (const shape_typ* s = pad->shapes; s; s = s->next)
    if (s->zlo > 0) lo = std::min<int>(lo, s->zlo), hi = std::max<int>(hi, s->zhi);
  if (hi == 0) return nullptr;
  std::unique_ptr<via_model>& slot = models()[via ? static_cast<const void*>(via) : static_cast<const void*>(pad)];
  // Stand-in until IC vias keep their merge mark: every model is rebuilt
  // from scratch rather than merged with the one it had.
  slot = std::make_unique<via_model>();
  via_model& m = *slot;
  m.via = via;
  m.pad = pad;
  m.zlo = static_cast<uint8_t>(lo), m.zhi = static_cast<uint8_t>(hi);
  m.layers.assign(static_cast<size_t>(hi - lo + 1), via_layer_model{});
  const rule_typ* rule = pcb_design_rule;
  const int32_t size = model_pad_size(pad);
  m.radius = size / 2;
  m.pwr_radius = plane_layer_count > 0 && rule && set(rule->antipad_gap) ? pad->antipad_diameter / 2 : 0;
  m.drill_radius = rule && set(rule->drill_gap) ? pad->drill_diameter / 2 : 0;
  m.big_shade = layer_route(0).big_shade;
  // The shade is how far a rule reaches beyond the pad radius. With a radius of 200, a drill
  // radius of 100 and a drill gap of 180 it must be at least 80; a reach that ends inside the pad
  // cannot lower it.
  if (rule && set(rule->drill_gap)) m.big_shade = std::max(m.big_shade, m.drill_radius + rule->drill_gap - m.radius);
  if (rule && set(rule->antipad_gap)) m.big_shade = std::max(m.big_shade, m.pwr_radius + rule->antipad_gap - m.radius);
  // While the test-point pass works on a net its spacing keeps a new via
  // that far from the other test points.
  const int32_t spacing = current_testpoint_probe().spacing;
  if (spacing > 0) m.big_shade = std::max(m.big_shade, spacing - m.radius);
  const bool through = lo == 1 && hi >= design_layer_count;
  if (through) m.bury_via_gap = -1;
  else {
    m.bury_via_gap = rule ? rule->buried_via_gap : -1;
    // The gap runs from edge to edge unless the centre-to-centre setting is on. Adding the pad
    // size, two radii, makes it a centre distance: 100 with a 400 pad becomes 500.
    if (set(m.bury_via_gap) && !design_check_settings.bbv_ctr2ctr) m.bury_via_gap += size;
  }
  m.via_step = std::max(m.radius, 1);
  m.max_via_step = 5 * m.via_step;
  m.alike = 1;
  int32_t same_net = -1, via_clearance = 0;
  const rule_typ* first_rule = nullptr;
  for (int z = lo; z <= hi; ++z) {
    via_layer_model& e = *m.layer(z);
    const layer_typ* l = layer_record(z);
    bool holds_pad = false;
    const shape_typ* first_shape = nullptr;
    for (const shape_typ* s = pad->shapes; s; s = s->next)
      if (s->zlo <= z && s->zhi >= z) {
        holds_pad = true;
        if (!first_shape) first_shape = s;
      }
    if (!is_ic_mode() || (holds_pad && !(l && l->cut))) {
      int32_t c = std::max(layer_route(z).wire_width, 0) / 2;
      const int32_t p = layer_route(z).pitch;
      if (p > 1 && first_shape) {
        // If just one of the wire's half width and the pad's left edge is a multiple of the pitch,
        // the half width shrinks by half a pitch. With pitch 10, half width 15 and a pad edge at
        // -20, it becomes 10.
        const bool c_on = c % p == 0, x_on = first_shape->xlo % p == 0;
        if (c_on != x_on) c -= p / 2;
      }
      e.radius = c;
      e.box = {-c, -c, c, c};
    }
    const rule_typ* r = rule_of_layer(z);
    if (r) {
      if (set(r->via_via_same_net)) same_net = std::max(same_net, scaled(r->via_via_same_net));
      via_clearance = std::max(via_clearance, scaled(r->clearance[RULE_VIA][RULE_VIA]));
    }
    if (z == lo) first_rule = r;
    else if (!same_values(first_rule, r)) m.alike = 0;
  }
  // The general via clearance stands in only if no layer's rule sets a same-net value; a set value
  // of 0 is kept. The pad size turns the gap into a centre distance.
  m.via_via_same = (same_net >= 0 ? same_net : via_clearance) + size;
  std::vector<bool> boxed(m.layers.size(), false);
  for (const shape_typ* s = pad->shapes; s; s = s->next) {
    for (int z = std::max<int>(s->zlo, lo); z <= s->zhi && z <= hi; ++z) {
      via_layer_model& e = *m.layer(z);
      const bool keepout = s->objKind() == OBJ_KEEPOUT || s->objKind() == OBJ_VIA_KEEPOUT;
      e.route = !keepout;
      const int32_t half = std::max(s->xhi - s->xlo, s->yhi - s->ylo) / 2;
      e.max_half = std::max(e.max_half, half);
      if (s->shapeKind() == CIRCLE) {
        // The radius starts at half the wire width, so a smaller circle does not lower it. Once a
        // shape that is no circle has set -1 it stays, whatever the order of the shapes.
        if (e.radius >= 0) e.radius = std::max(e.radius, s->diameter / 2);
      } else {
        e.radius = -1;
      }
      const size_t i = static_cast<size_t>(z - lo);
      grow(&e.box, *s, !boxed[i]);
      grow(&e.whole, *s, !boxed[i]);
      boxed[i] = true;
      e.has_box = true;
    }
  }
  for (const via_layer_model& e : m.layers)
    if (!same_box(e.box, m.layers.front().box)) m.alike = 0;
  // A via turned a quarter turn has its extent and pad boxes turned too.
  double turn = via ? std::fmod(via->rotation(), 360.0) : 0.0;
  if (turn < 0) turn += 360.0;
  const bool quarter = std::fabs(turn - 90.0) < 0.5 || std::fabs(turn - 270.0) < 0.5;
  if (quarter) {
    m.xlo = -pad->yhi - m.big_shade, m.xhi = -pad->ylo + m.big_shade;
    m.ylo = pad->xlo - m.big_shade, m.yhi = pad->xhi + m.big_shade;
    // Turning maps (x, y) to (-y, x), so (-30, -10, 30, 10) becomes (-10, -30, 10, 30). Only box
    // is turned; whole stays in the padstack's own orientation.
    for (via_layer_model& e : m.layers) e.box = {-e.box.yhi, e.box.xlo, -e.box.ylo, e.box.xhi};
  } else {
    m.xlo = pad->xlo - m.big_shade, m.ylo = pad->ylo - m.big_shade;
    m.xhi = pad->xhi + m.big_shade, m.yhi = pad->yhi + m.big_shade;
  }
  return &m;
}

}  // namespace

// Builds anew even when a model is kept. A successful build destroys the old one, so pointers to
// it must not be used afterwards.
via_model* build_via_model(term_typ* via) { return via ? build_model(via->p_pads, via) : nullptr; }

via_model* via_model_of_padstack(const padstack_typ* pad) {
  if (!pad) return nullptr;
  // A via definition is preferred because its model also carries the via's rotation; the first in
  // the list that uses the padstack decides.
  for (term_typ* v = first_via_definition(); v; v = v->next_in_list)
    if (v->p_pads == pad) return via_model_of(v);
  auto it = models().find(pad);
  if (it != models().end() && it->second) return it->second.get();
  return build_model(pad, nullptr);
}

via_model* via_model_of(term_typ* via) {
  auto it = models().find(via);
  if (it != models().end() && it->second) return it->second.get();
  return build_via_model(via);
}

void build_all_via_models() {
  for (term_typ* v = first_via_definition(); v; v = v->next_in_list) build_via_model(v);
}

// Ends the life of every model handed out. As the keys are addresses, this must run before those
// of freed vias or padstacks can be used again.
void forget_via_models() { models().clear(); }

void print_via_model(const via_model* m) {
  if (!m || !trace_output_on) return;
  out_printf("## Via %s\n", m->via && m->via->name() ? m->via->name() : "");
  out_printf("## zlo %d, zhi %d, orig_z %d, xlo %d, ylo %d, xhi %d, yhi %d\n", m->zlo, m->zhi, m->orig_z, m->xlo, m->ylo, m->xhi,
             m->yhi);
  out_printf("## radius %d, pwr_radius %d, drill_radius %d, big_shade %d, bury_via_gap %d\n", m->radius, m->pwr_radius,
             m->drill_radius, m->big_shade, m->bury_via_gap);
  out_printf("## max_via_step %d, via_step %d, alike %d, via_via_same %d \n", m->max_via_step, m->via_step, m->alike,
             m->via_via_same);
  out_printf("\n## Print rules of each layer:\n");
  for (int z = m->zlo; z <= m->zhi; ++z) {
    const via_layer_model* e = m->layer(z);
    const layer_typ* l = layer_record(z);
    out_printf("\n## Layer %s --\n", l && l->name ? l->name : "");
    if (e->route) out_printf("## ROUTE bit on\n");
    out_printf("## Via radius %d, xlo %d, ylo %d, xhi %d, yhi %d\n", e->radius, e->box.xlo, e->box.ylo, e->box.xhi, e->box.yhi);
  }
}

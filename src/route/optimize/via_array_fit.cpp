#include "route/optimize/via_array_fit.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "checks/object_conflicts.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/routing/via_arrays.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/figures/fences.h"
#include "geometry/shape.h"
#include "reader/circuit_descriptor.h"
#include "route/cleanup/dangling.h"
#include "route/optimize/via_substitution.h"
#include "rules/program_settings.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "selection/selection.h"
#include "undo/undo_commands.h"

namespace {

// The rules that govern a wire, in the order the last present one wins:
// its net's class, the net, the guide's group and from-to, its own.
int governing_rules(const wire_typ* w, const rule_typ* out[5]) {
  int n = 0;
  const net_typ* net = w ? w->net() : nullptr;
  if (net && net->class_rule) out[n++] = net->class_rule;
  if (net && net->own_rule) out[n++] = net->own_rule;
  if (w && w->groupRule()) out[n++] = w->groupRule();
  if (w && w->fromtoRule()) out[n++] = w->fromtoRule();
  if (w && w->own_rule) out[n++] = w->own_rule;
  return n;
}

// An entry fits the layer pair when its array spans exactly the pair, or
// spans more and has a cut joining both layers.
bool use_entry_fits(const via_array_use* use, int lo, int hi) {
  const padstack_typ* p = use->array_template;
  if (!p || !p->va_template) return false;
  if (p->connect_lo == lo && p->connect_hi == hi) return true;
  if (p->connect_lo > lo || p->connect_hi < hi) return false;
  bool low = false, high = false;
  for (const via_cut_typ* c = p->va_template->cuts; c; c = c->next) {
    if (c->connect1 == lo || c->connect2 == lo) low = true;
    if (c->connect1 == hi || c->connect2 == hi) high = true;
  }
  return low && high;
}

int32_t default_via_width(int layer) {
  if (layer > 0 && layer <= design_layer_count && layer_route(layer).wire_width > 0) return layer_route(layer).wire_width;
  const layer_typ* l = layer_record(layer);
  if (l && l->layer_rule && l->layer_rule->width > 0) return l->layer_rule->width;
  if (pcb_design_rule && pcb_design_rule->width > 0) return pcb_design_rule->width;
  return 0;
}

struct template_maxima {
  int32_t overhang_x = 0, overhang_y = 0, clear_x = 0, clear_y = 0, cut_x = 0, cut_y = 0;
};

template_maxima maxima_of(const padstack_typ* t) {
  template_maxima m;
  for (const via_cut_typ* c = t->va_template->cuts; c; c = c->next) {
    m.overhang_x = std::max({m.overhang_x, c->overhang1_x, c->overhang2_x});
    m.overhang_y = std::max({m.overhang_y, c->overhang1_y, c->overhang2_y});
    m.clear_x = std::max(m.clear_x, c->clear_x), m.clear_y = std::max(m.clear_y, c->clear_y);
    m.cut_x = std::max(m.cut_x, c->size_x), m.cut_y = std::max(m.cut_y, c->size_y);
  }
  return m;
}

// The overhangs a width picks from a layer's width ranges (the first range
// holding it), else the given defaults.
void range_overhang(const std::vector<via_cut_typ::width_range>& ranges, int32_t width, int32_t* x, int32_t* y) {
  if (width <= 0) return;
  for (const via_cut_typ::width_range& r : ranges)
    if (r.min_width <= width && width <= r.max_width) {
      *x = r.overhang_x, *y = r.overhang_y;
      return;
    }
}

bool is_array_via(const term_typ* t) { return t && t->isVia() && (t->kind_word & term_kind::kViaArray) != 0; }

// The instance a placed via stands for: a via built straight from its
// template is the 1 by 1 array.
const padstack_typ* instance_of(const term_typ* via) {
  padstack_typ* p = via->p_pads;
  if (p && p->va_template) return get_array_of_template(p->name, 1, 1, 0.0);
  return p;
}

struct layer_choice {
  const wire_typ* wire = nullptr;
  const shape_typ* segment = nullptr;
  int32_t width = 0;
  int orientation = 0;
};

bool live_wire(const wire_typ* w) { return w && w->state() == 0 && w->shape; }

}  // namespace

term_typ* get_via_array(padstack_typ* padstack, const wire_typ* wire, const via_array_request& ask) {
  padstack_typ* tmpl = via_array_template_of(padstack);
  if (!tmpl || !tmpl->va_template->cuts) return nullptr;
  const via_cut_typ* first = tmpl->va_template->cuts;
  const bool multi = first->next != nullptr;
  const char* name = tmpl->name ? tmpl->name : "";
  if (multi && (ask.cut_width > 0 || ask.cut_height > 0)) {
    emit_message("changeCutSizeWithMultCut", name);
    return nullptr;
  }
  int32_t ov[4];
  std::copy(ask.overhang, ask.overhang + 4, ov);
  if (ask.layer2 < ask.layer1) std::swap(ov[0], ov[2]), std::swap(ov[1], ov[3]);
  const int32_t own[4] = {first->overhang1_x, first->overhang1_y, first->overhang2_x, first->overhang2_y};
  bool differs = false;
  for (int i = 0; i < 4; ++i) differs = differs || (ov[i] >= 0 && ov[i] != own[i]);
  if (differs && multi) {
    emit_message("changeOverhangWithMultCut", name);
    return nullptr;
  }
  for (int i = 0; i < 4; ++i)
    if (ov[i] < 0 && !multi) ov[i] = own[i];
  if (ask.rows > 0 && ask.columns > 0)
    return find_or_make_via_array(tmpl, ask.rows, ask.columns, ask.stagger, true, ask.cut_width, ask.cut_height, ov);

  // The choice: oversize from the PCB rule unless the governing rule sets it.
  const rule_typ* pcb = pcb_design_rule;
  namespace b = rule_flag_bits;
  bool oversize = pcb && (pcb->rule_flags & b::kViaOversizeOn);
  int32_t oversize_max = pcb ? pcb->via_oversize : 0;
  int stagger = 0;
  const via_array_use* use = nullptr;
  const int lo = std::min(ask.layer1, ask.layer2), hi = std::max(ask.layer1, ask.layer2);
  if (wire) {
    const rule_typ* rules[5];
    const int n = governing_rules(wire, rules);
    for (int i = 0; i < n; ++i)
      for (const link_typ* l = rules[i]->use_array; l; l = l->next) {
        const auto* u = static_cast<const via_array_use*>(l->item);
        if (use_entry_fits(u, lo, hi)) use = u;
      }
    if (n > 0) {
      const rule_typ* g = rules[n - 1];
      stagger = g->stagger_array;
      if (g->rule_flags & (b::kViaOversizeOn | b::kViaOversizeOff)) {
        oversize = (g->rule_flags & b::kViaOversizeOn) != 0;
        oversize_max = g->via_oversize;
      }
    }
  }
  const int32_t bw = ask.width1 > 0 ? ask.width1 : default_via_width(ask.layer1);
  const int32_t dw = ask.width2 > 0 ? ask.width2 : default_via_width(ask.layer2);
  int32_t wx = 0, wy = 0;
  if (ask.dir2 == 0) {
    wx = wy = ask.dir1 == 0 ? std::min(bw, dw) : bw;
  } else if (ask.dir2 == 2) {
    if (ask.dir1 == 2) wx = std::min(bw, dw), wy = std::max(bw, dw);
    else wx = bw, wy = dw;
  } else if (ask.dir2 == 1) {
    if (ask.dir1 == 2) wx = dw, wy = bw;
    else wx = std::max(bw, dw), wy = std::min(bw, dw);
  } else {
    if (trace_output_on) out_printf("## Error in get_via_array: 'dir2' is not valid\n");
    return nullptr;
  }
  const template_maxima m = maxima_of(tmpl);
  int32_t count_ox = m.overhang_x, count_oy = m.overhang_y;
  if (!multi) {
    const bool ranged = !first->ranges[0].empty() || !first->ranges[1].empty();
    if (ranged) {
      const int32_t low_width = ask.layer1 <= ask.layer2 ? bw : dw, high_width = ask.layer1 <= ask.layer2 ? dw : bw;
      ov[0] = first->overhang1_x, ov[1] = first->overhang1_y, ov[2] = first->overhang2_x, ov[3] = first->overhang2_y;
      range_overhang(first->ranges[0], low_width, &ov[0], &ov[1]);
      range_overhang(first->ranges[1], high_width, &ov[2], &ov[3]);
      count_ox = std::max(ov[0], ov[2]), count_oy = std::max(ov[1], ov[3]);
    } else {
      ov[0] = first->overhang1_x, ov[1] = first->overhang1_y, ov[2] = first->overhang2_x, ov[3] = first->overhang2_y;
    }
  }
  const bool single_cut = tmpl->va_template->single_cut;
  int32_t stretched_x = 0, stretched_y = 0;
  int columns = via_array_cut_count(wx, count_ox, m.cut_x, m.clear_x, oversize, oversize_max, single_cut, &stretched_x);
  int rows = via_array_cut_count(wy, count_oy, m.cut_y, m.clear_y, oversize, oversize_max, single_cut, &stretched_y);
  int32_t cut_w = 0, cut_h = 0;
  if (single_cut) {
    if (stretched_x < 0 || stretched_y < 0) return nullptr;
    cut_w = m.cut_x > 0 ? std::max(stretched_x, m.cut_x) : stretched_x;
    cut_h = m.cut_y > 0 ? std::max(stretched_y, m.cut_y) : stretched_y;
  }
  const bool enforce = use && power_route_active && settings.enforce_use_array_rule;
  const int64_t use_area = use && use->cut_width > 0 ? int64_t{use->cut_width} * std::max(use->cut_height, 0) : -1;
  const int64_t chosen_area = int64_t{cut_w > 0 ? cut_w : m.cut_x} * (cut_h > 0 ? cut_h : m.cut_y);
  const bool use_satisfied = use && int64_t{rows} * columns >= int64_t{std::max(use->count1, 1)} * std::max(use->count2, 1) &&
                             use_area <= chosen_area;
  if (!use || !enforce || use_satisfied) {
    if (rows == 1 || columns == 1) stagger = 0;
    return find_or_make_via_array(tmpl, rows, columns, stagger, true, cut_w, cut_h, ov);
  }
  // The rule's entry governs, without stagger.
  if (use->count1 > 0) rows = use->count1;
  if (use->count2 > 0) columns = use->count2;
  if (use->count1 <= 0 && use->count2 <= 0 && use->cut_width > 0) rows = columns = 1;
  cut_w = cut_h = 0;
  if (use->cut_width > m.cut_x || use->cut_height > m.cut_y) cut_w = use->cut_width, cut_h = use->cut_height;
  const bool square_overhangs = ov[0] == ov[1] && ov[2] == ov[3];
  const bool across = (ask.dir1 == 2 && columns < rows) || (ask.dir1 == 1 && rows < columns);
  const bool full = use->count1 > 0 && use->count2 > 0;
  if (square_overhangs && !power_route_active && across && (rotate_via || !full)) std::swap(rows, columns);
  return find_or_make_via_array(tmpl, rows, columns, 0, true, cut_w, cut_h, ov);
}

bool has_use_array_rule(const wire_typ* wire) {
  const rule_typ* rules[5];
  const int n = governing_rules(wire, rules);
  for (int i = 0; i < n; ++i)
    if (rules[i]->use_array) return true;
  return false;
}

int32_t via_extension_limit(const wire_typ* wire, int layer, int32_t a, int32_t b, bool* limited) {
  *limited = false;
  const rule_typ* governing = nullptr;
  const layer_typ* l = layer_record(layer);
  if (l && l->layer_rule && l->layer_rule->extend_via_array_max > 0) governing = l->layer_rule;
  const rule_typ* rules[5];
  const int n = governing_rules(wire, rules);
  for (int i = 0; i < n; ++i)
    if (rules[i]->extend_via_array_max >= 0) governing = rules[i];
  if (!governing) return 0;
  const int64_t cap = int64_t{32} * b;
  const int32_t extension = governing->extend_via_array_max;
  const bool unlimited = extension == INT32_MAX;
  int64_t result;
  if (governing->extend_via_array_threshold >= 0 && b < governing->extend_via_array_threshold) {
    const int32_t below = governing->extend_via_array_threshold2;
    if (below <= 0) {
      result = a < cap ? a : cap;
    } else {
      result = std::min<int64_t>(a, below);
      if (below == INT32_MAX) result = std::min(result, cap);
      result = std::max<int64_t>(result, b);
    }
  } else {
    result = std::max<int64_t>(std::min<int64_t>(a, extension), b);
    if (unlimited) result = std::min(result, cap);
  }
  *limited = result != a;
  return static_cast<int32_t>(result);
}

bool fit_via_array_to_wires(term_typ* via, const wire_typ*, bool check) {
  if (!is_array_via(via) || via->fixed() || via->zlo == 0 || via->zhi == 0) return false;
  layer_choice choice[2];
  const int layers[2] = {via->zlo, via->zhi};
  int last = -1;
  for (link_typ* l = via->rebuildLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!live_wire(w)) continue;
    for (int side = 0; side < 2; ++side) {
      if (w->layer != layers[side] || w->width < choice[side].width) continue;
      if (w->width == choice[side].width && choice[side].wire) continue;
      choice[side].wire = w;
      choice[side].width = w->width;
      choice[side].orientation = wire_end_orientation(w, via);
      choice[side].segment = w->from == via ? w->shape : w->lastShape();
    }
  }
  if (!choice[0].wire && !choice[1].wire) return false;
  // The widest of the two, the upper layer's on a tie.
  last = choice[1].wire && (!choice[0].wire || choice[1].width >= choice[0].width) ? 1 : 0;
  if (!choice[0].wire) choice[0].width = choice[1].width, choice[0].orientation = choice[1].orientation;
  if (!choice[1].wire) choice[1].width = choice[0].width, choice[1].orientation = choice[0].orientation;
  // A wide shape on one layer lets the array stretch along the other
  // layer's wire as far as the rule allows.  The stretched width is asked
  // for across the wide layer's direction, so that it lies along the
  // narrow wire: asked in the wire's own direction it made the array wider
  // across both wires, its cuts standing beside them.
  bool limit_applied = false;
  if (choice[0].wire && choice[1].wire) {
    layer_choice& s = choice[last];
    layer_choice& t = choice[1 - last];
    const shape_typ* seg = t.segment;
    if (seg && seg->shapeKind() == PATH && (t.orientation == 1 || t.orientation == 2) && s.segment) {
      const bool along_x = t.orientation == 2;
      const shape_typ* wide = s.segment;
      const int32_t extent = along_x ? wide->xhi - wide->xlo : wide->yhi - wide->ylo;
      const int32_t overlap = along_x ? std::min(wide->yhi, seg->yhi) - std::max(wide->ylo, seg->ylo)
                                      : std::min(wide->xhi, seg->xhi) - std::max(wide->xlo, seg->xlo);
      const int32_t t_width = std::min(t.width, std::max(overlap, 0));
      bool limited = false;
      const int32_t limit = via_extension_limit(s.wire, layers[last], extent, t_width, &limited);
      if (limit > 0 && t_width > 0) {
        s.width = limit;
        s.orientation = along_x ? 1 : 2;
        t.width = t_width;
        limit_applied = limited;
      }
    }
  }
  via_array_request ask;
  ask.dir1 = choice[0].orientation, ask.layer1 = layers[0], ask.width1 = choice[0].width;
  ask.dir2 = choice[1].orientation, ask.layer2 = layers[1], ask.width2 = choice[1].width;
  const wire_typ* governing = choice[last].wire;
  term_typ* chosen = get_via_array(via->p_pads, governing, ask);
  if (!chosen || !chosen->p_pads) return false;
  const padstack_typ* now = instance_of(via);
  if (chosen->p_pads == now) return false;
  if (!limit_applied && now && now->va_instance && chosen->p_pads->va_instance &&
      now->va_instance->columns >= chosen->p_pads->va_instance->columns &&
      now->va_instance->rows >= chosen->p_pads->va_instance->rows)
    return false;
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  if (!redraw_via_with(via, chosen->p_pads, via->zlo, via->zhi)) {
    restore_checkpoint(checkpoint);
    return false;
  }
  if (check)
    for (shape_typ* s = via->shape; s; s = s->next)
      if (object_has_conflict(s)) {
        restore_checkpoint(checkpoint);
        return false;
      }
  release_checkpoint(checkpoint);
  if (log_level >= 3)
    out_printf("## Via array at <%d, %d> refitted to %d x %d\n", via->x, via->y, chosen->p_pads->va_instance->rows,
               chosen->p_pads->va_instance->columns);
  return true;
}

int fit_via_arrays_of_wire(wire_typ* wire, bool any, bool check) {
  if (power_route_active || !wire || wire->fixed() || !wire->shape) return 0;
  if (!wire_in_one_fence_area(wire)) return 0;
  if (!any && wire->shape->next) return 0;
  term_typ* ends[2] = {wire->from, wire->to};
  int refitted = 0;
  for (int i = 0; i < 2; ++i) {
    term_typ* other = ends[1 - i];
    if (!is_array_via(ends[i])) continue;
    if ((any || (other && other->isMetalPinOrSmd())) && fit_via_array_to_wires(ends[i], wire, check)) ++refitted;
  }
  return refitted;
}

void fit_via_array_at_other_end(term_typ* via, wire_typ* wire, bool check) {
  if (!wire) return;
  term_typ* other = wire->otherEnd(via);
  if (is_array_via(other)) fit_via_array_to_wires(other, wire, check);
}

int adjust_all_wire_vias() {
  if (!is_ic_mode() && !microvia) return 0;
  const bool selected = any_wire_selected();
  int refitted = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    bool any_array = false;
    for (const term_typ* t = n->first_term; t && !any_array; t = t->pterm) any_array = is_array_via(t);
    if (!any_array) continue;
    std::vector<wire_typ*> wires;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (live_wire(w) && !w->fixed()) wires.push_back(w);
    for (wire_typ* w : wires) {
      if (!live_wire(w)) continue;
      if (selected && !w->isSelected() && !(w->from && w->from->isSelected()) && !(w->to && w->to->isSelected()))
        continue;
      refitted += fit_via_arrays_of_wire(w, true, true);
    }
  }
  return refitted;
}

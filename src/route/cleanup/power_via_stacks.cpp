#include "route/cleanup/power_via_stacks.h"

#include <algorithm>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "database/guide.h"
#include "database/layer_pair_clearance.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/routing/bus_links.h"
#include "database/routing/stub_wire.h"
#include "database/routing/via_arrays.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "reader/circuit_descriptor.h"
#include "route/bus_power/proute_settings.h"
#include "route/cleanup/dangling.h"
#include "route/fanout/via_table.h"
#include "route/maze/via_services.h"
#include "route/optimize/via_array_fit.h"
#include "route/push/expel.h"
#include "rules/via_grid.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

namespace {

// A layer that carries wiring: a signal layer that is neither a plane nor
// a cut.
bool stack_layer_is_ordinary(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && (l->kind_flags & layer_kind_bits::kSignal) != 0 && !is_plane_layer(l) && l->function != LAYER_FN_CUT;
}

bool stack_layer_is_routable(int layer) { return stack_layer_is_ordinary(layer) && layer_route(layer).routing; }

// The next ordinary layer above the layer; 0 when there is none.
int stack_next_layer_up(int layer) {
  for (int m = layer + 1; m <= design_layer_count; ++m)
    if (stack_layer_is_ordinary(m)) return m;
  return 0;
}

// The next ordinary layer below the layer; 0 when there is none.
int stack_next_layer_down(int layer) {
  for (int k = layer - 1; k >= 1; --k)
    if (stack_layer_is_ordinary(k)) return k;
  return 0;
}

bool stack_is_junction(const term_typ* t) { return t && t->node() == XYZ; }

// A via of the design's list stands for its padstack when one is placed.
padstack_typ* stack_via_pads(const term_typ* via) { return via ? via->p_pads : nullptr; }

// The trial via of make_via_for_term: of the via's padstack on the net at
// the point; false when it would meet another net's copper.
bool stack_trial_via_is_clear(net_typ* net, int32_t x, int32_t y, int low, int high, const term_typ* via) {
  term_typ* trial = draw_clear_via(net, x, y, low, high, true, stack_via_pads(via));
  if (!trial) return false;
  remove_drawn_terminal(trial);
  return true;
}

// The via_conflicts test of a guarded via for a terminal that is not a
// junction: the point must lie on the via's grid (or be the terminal's own
// position) and a trial via there must meet nothing.
bool stack_via_refused(int32_t x, int32_t y, const term_typ* terminal, const term_typ* via, int low, int high,
                       net_typ* net) {
  const padstack_typ* pads = stack_via_pads(via);
  const bool at_terminal = terminal && terminal->x == x && terminal->y == y;
  if (!at_terminal && (snap_x_to_via_grid(x, pads, 0) != x || snap_y_to_via_grid(y, pads, 0) != y)) return true;
  return !stack_trial_via_is_clear(net, x, y, low, high, via);
}

// The junction point made into the via on the grid; the wiring in its way
// pushed aside when that may be moved.  None when the point is off the grid
// or the via stays in conflict.
term_typ* stack_via_on_grid(term_typ* junction, const term_typ* via, int low, int high) {
  static long long off_grid = 0;
  padstack_typ* pads = stack_via_pads(via);
  if (snap_x_to_via_grid(junction->x, pads, 0) != junction->x || snap_y_to_via_grid(junction->y, pads, 0) != junction->y) {
    if (trace_output_on && off_grid++ % 101 == 0) out_printf("## Proute: Off via grid.  No via created.\n");
    return nullptr;
  }
  term_typ* made = draw_via(junction, pads, junction->x, junction->y, low, high);
  if (!made) return nullptr;
  bool fixed_hit = false;
  if (owner_collect_conflicts(made, &fixed_hit) == 0) return made;
  if (fixed_hit) return nullptr;
  int32_t dx = 0, dy = 0;
  return try_push_wire(made, 0, 0, &dx, &dy) == 0 ? made : nullptr;
}

// The highest cut layer among the shapes of the via's padstack; 0 when it
// has none.
int stack_via_cut_layer(const term_typ* via) {
  const padstack_typ* pads = stack_via_pads(via);
  int cut = 0;
  for (const shape_typ* s = pads ? pads->shapes : nullptr; s; s = s->next)
    for (int z = s->zlo ? s->zhi : 0; z > cut && z >= s->zlo; --z)
      if (const layer_typ* l = layer_record(z); l && l->function == LAYER_FN_CUT) cut = z;
  return cut;
}

}  // namespace

bool stacked_vias_blocked(int low, int high, const std::vector<term_typ*>& table) {
  static bool told = false;
  const int top = std::min(high, static_cast<int>(table.size()) - 1);
  for (int i = std::max(low, 0); i <= top; ++i) {
    const int cut_i = stack_via_cut_layer(table[static_cast<size_t>(i)]);
    if (!cut_i) continue;
    for (int j = i; j <= top; ++j) {
      const int cut_j = stack_via_cut_layer(table[static_cast<size_t>(j)]);
      if (!cut_j || clearance_table_lookup(CT_VIA, CT_VIA, cut_i, cut_j) < 0) continue;
      if (trace_output_on && !told) {
        told = true;
        out_printf("## Proute: Stacked vias not inserted because proute can not handle cut-cut inter-layer rules\n");
      }
      return true;
    }
  }
  return false;
}

namespace {

// The rule a power wire's via and width choices are written to: its own,
// else its guide's (a guide without one is given a blank rule first, so
// that the choice lives as long as the connection), else a blank rule of
// its own.
rule_typ* power_wire_rule(wire_typ* w, const char* caller, int* told) {
  if (w->own_rule) return w->own_rule;
  if (guide_typ* g = w->guide) {
    if (!g->own_rule) g->own_rule = clone_rule(nullptr);
    w->own_rule = g->own_rule;
    return w->own_rule;
  }
  if (trace_output_on && *told < 6) {
    ++*told;
    out_printf("## wire without guide seen in %s\n", caller);
  }
  w->own_rule = clone_rule(nullptr);
  return w->own_rule;
}

int find_right_via_told = 0;
int adjust_wire_via_told = 0;
int power_width_told = 0;

// The template an array-capable via is sized from; none for a plain via.
padstack_typ* stack_array_base(const term_typ* via) {
  return via && via->p_pads ? via_array_template_of(via->p_pads) : nullptr;
}

// Records the array of the step (low, high) in the wire's own rule: a
// use_array entry of the template, and when an array fits the widths the
// design's via it stands for on use_via with the array's counts.  The
// array's via definition, or none.
term_typ* record_step_array(wire_typ* w, padstack_typ* base, int low, int dir1, int32_t width1, int high, int dir2,
                            int32_t width2, const char* caller, int* told) {
  rule_typ* rule = power_wire_rule(w, caller, told);
  auto* use = new via_array_use;
  use->array_template = base;
  use->count1 = use->count2 = 0;
  push_link(&rule->use_array, use);
  int rows = 0, columns = 0;
  proute_via_array_setting(&rows, &columns);
  if (dir1 == 1 && dir2 == 2) std::swap(rows, columns);
  via_array_request ask;
  ask.dir1 = dir1, ask.layer1 = low, ask.width1 = width1;
  ask.dir2 = dir2, ask.layer2 = high, ask.width2 = width2;
  ask.rows = rows, ask.columns = columns;
  term_typ* array = get_via_array(base, w, ask);
  if (!array) return nullptr;
  term_typ* listed = find_via(array->pname);
  if (!listed || !listed->p_pads) return nullptr;
  push_link(&rule->use_via, listed->p_pads);
  if (const via_array_instance_typ* inst = array->p_pads ? array->p_pads->va_instance : nullptr) {
    use->count1 = inst->rows;
    use->count2 = inst->columns;
  }
  return array;
}

}  // namespace

term_typ* find_right_via(wire_typ* w, int low, int high, int dir1, int dir2, int32_t width1, int32_t width2,
                         bool set_rules) {
  static bool told = false, told_array = false;
  if (set_rules && w) set_rules_for_wire(w);
  term_typ* via = select_via_for_layers_by_table(low, high, true);
  if (!via) {
    if (trace_output_on && !told) {
      told = true;
      out_printf("## Try to insert via in proute: current_via is null\n");
    }
    return nullptr;
  }
  padstack_typ* base = stack_array_base(via);
  if (!power_route_active || !base || !w) return via;
  term_typ* array =
      record_step_array(w, base, low, dir1, width1, high, dir2, width2, "find_right_via", &find_right_via_told);
  if (!array && trace_output_on && !told_array) {
    told_array = true;
    out_printf("## Try to insert via in proute: can't find via type for via array\n");
  }
  return array;
}

int adjust_wire_via(wire_typ* w, int dir1, int layer1, int32_t width1, int dir2, int layer2, int32_t width2,
                    bool set_rules) {
  static bool told = false;
  if (!w) return 0;
  if (set_rules) set_rules_for_wire(w);
  if (layer1 == layer2) return 0;
  const int step = layer1 < layer2 ? 1 : -1;
  int result = 0;
  for (int l = layer1; step > 0 ? l < layer2 : l > layer2; l += step) {
    if (!stack_layer_is_ordinary(l)) continue;
    const int m = step > 0 ? stack_next_layer_up(l) : stack_next_layer_down(l);
    if (!m) break;
    const int low = std::min(l, m), high = std::max(l, m);
    term_typ* via = select_via_for_layers_by_table(low, high, true);
    if (!via) {
      if (trace_output_on && !told) {
        told = true;
        out_printf("## inserting via in proute: cur_via is null\n");
      }
      return -1;
    }
    padstack_typ* base = stack_array_base(via);
    if (!base) continue;
    result = 1;
    // The far end's direction and width size the step that lands on its
    // layer; the steps before it are sized from the near end.
    const bool last = m == layer2;
    record_step_array(w, base, l, dir1, width1, m, last ? dir2 : dir1, last ? width2 : width1, "adjust_wire_via",
                      &adjust_wire_via_told);
    l = m - step;
  }
  return result;
}

int32_t power_wire_fixed_width(const wire_typ* w) {
  const guide_typ* g = w ? w->guide : nullptr;
  if (g && (g->flags & guide_flags::kFromTo) && g->own_rule && g->own_rule->width > 0) return g->own_rule->width;
  return 0;
}

int32_t set_power_wire_width(wire_typ* w, int32_t width) {
  if (!w) return width;
  // A from-to the designer gave a width fixes it: the power router neither
  // overwrites the designer's rule nor routes the connection at another.
  if (const int32_t fixed = power_wire_fixed_width(w); fixed > 0) {
    w->width = fixed;
    return fixed;
  }
  rule_typ* rule = power_wire_rule(w, "adjust_wire_via", &power_width_told);
  rule->width = width;
  w->width = width;
  return width;
}

term_typ* choose_stack_vias(wire_typ* w, int low, int high, int dir1, int dir2, int32_t width1, int32_t width2,
                            std::vector<term_typ*>* table, int* count, bool set_rules) {
  if (set_rules && w) set_rules_for_wire(w);
  table->assign(static_cast<size_t>(design_layer_count) + 1, nullptr);
  *count = 0;
  if (low < 1 || high > design_layer_count || low >= high) return nullptr;
  term_typ* first = nullptr;
  for (int l = low; l < high; ++l) {
    if (!stack_layer_is_ordinary(l)) continue;
    int m = stack_next_layer_up(l);
    if (!m) return nullptr;
    term_typ* via = find_right_via(w, l, m, dir1, dir2, width1, width2, false);
    // A design that lists only vias through several layers gets one of
    // them for the steps it spans, rather than no stack at all.
    while (!via && m < high && (m = stack_next_layer_up(m)) != 0 && m <= high)
      via = find_right_via(w, l, m, dir1, dir2, width1, width2, false);
    if (!via) return nullptr;
    (*table)[static_cast<size_t>(l)] = via;
    ++*count;
    if (!first) first = via;
    // The next step starts where this via ends.
    l = std::max(m, std::min(static_cast<int>(via->zhi), high)) - 1;
  }
  return first;
}

term_typ* make_via_for_term(term_typ* t, int32_t x, int32_t y, int low, int high, term_typ* via, bool connect) {
  if (!t || !via) return nullptr;
  net_typ* net = t->pnet;
  if (stack_is_junction(t)) {
    // The junction stays where its wires end unless the via may stand
    // there; then it becomes the via in place, its wires kept.
    if (!stack_trial_via_is_clear(net, x, y, low, high, via)) return nullptr;
    return draw_via(t, stack_via_pads(via), x, y, low, high);
  }
  if (stack_via_refused(x, y, t, via, low, high, net)) return nullptr;
  term_typ* junction = create_pseudo_term(x, y, high, net, false);
  if (!junction) return nullptr;
  term_typ* made = stack_via_on_grid(junction, via, low, high);
  if (!made) {
    // Nothing joins the point (or the via it became, which stays in
    // conflict) yet: it goes again rather than linger.
    if (junction->linkCount() == 0) remove_drawn_terminal(junction);
    return nullptr;
  }
  if (connect) connect_via_to_term(made, t, low);
  return made;
}

wire_typ* connect_via_to_term(term_typ* via, term_typ* t, int layer) {
  if (!via || !t) return nullptr;
  wire_typ* w = irtu_create_wire(t, via, nullptr, true, 0);
  if (!w) return nullptr;
  shape_typ* stub =
      irtu_CreateShape(via->x, via->y, via->x, via->y, layer_default_wire_width(layer), true, layer, DIR_NONE, 0);
  irtu_set_wire_first_shape(w, stub);
  w->layer = static_cast<uint8_t>(layer);
  w->width = stub ? stub->diameter : 0;
  return w;
}

term_typ* place_stack_via(wire_typ* w, term_typ* current, int32_t x, int32_t y, int low, int high, term_typ* via,
                          bool connect, bool single) {
  if (!w || !via) return nullptr;
  const padstack_typ* pads = stack_via_pads(via);
  x = snap_x_to_via_grid(x, pads, 0);
  y = snap_y_to_via_grid(y, pads, 0);
  term_typ* made = nullptr;
  if (current && current->isVia() && current->pnet == w->net() && current->x == x && current->y == y &&
      current->zlo <= low && high <= current->zhi) {
    made = current;
  } else {
    made = make_via_for_term(current, x, y, low, high, via, single);
    if (!made) return nullptr;
  }
  if (connect && single) {
    term_typ* old = w->termTo();
    if (old != made) w->setTermTo(made, true);
    if (guide_typ* g = w->guide; g && old != made)
      set_guide_ends(g, g->from == old ? made : g->from, g->to == old ? made : g->to);
    made->setSelectedFlag(false);
    made->setFixedFlag(true);
  }
  if (!power_route_active && w->isSelected()) made->setSelectedFlag(true);
  return made;
}

int insert_via_stack(wire_typ* w, term_typ* start, int32_t x, int32_t y, int low, int high,
                     const std::vector<term_typ*>& table, term_typ** first, term_typ** last, bool connect, bool guarded) {
  static int crossed = 0;
  *first = *last = nullptr;
  if (!w || !start) return 0;
  const bool start_junction = stack_is_junction(start);
  const int start_layer = start->zlo;
  while (low <= design_layer_count && !stack_layer_is_routable(low)) ++low;
  while (high >= 1 && !stack_layer_is_routable(high)) --high;
  if (low >= high) {
    if (trace_output_on && crossed++ < 20) out_printf("### can't determine zlo & zhi for stacking up vias\n");
    return 0;
  }
  auto step_via = [&](int l) -> term_typ* { return l < static_cast<int>(table.size()) ? table[static_cast<size_t>(l)] : nullptr; };
  // The step's top layer: a via may span several steps.
  auto step_top = [&](int l, const term_typ* via) {
    return std::min(std::max({stack_next_layer_up(l), l + 1, static_cast<int>(via->zhi)}), high);
  };
  int needed = 0;
  for (int l = low; l < high;) {
    term_typ* via = stack_layer_is_ordinary(l) ? step_via(l) : nullptr;
    if (!via) {
      ++l;
      continue;
    }
    // A via may stand on the one below only where the layer they share
    // lets vias overlap.
    if (guarded && l > low && via_stack_rule(l) < 2) return 0;
    ++needed;
    l = step_top(l, via);
  }
  if (needed == 0) return 0;
  std::vector<term_typ*> made;
  std::vector<int> step_low;
  term_typ* current = start;
  bool failed = false;
  for (int l = low; l < high && !failed;) {
    term_typ* via = stack_layer_is_ordinary(l) ? step_via(l) : nullptr;
    if (!via) {
      ++l;
      continue;
    }
    const int m = step_top(l, via);
    term_typ* v = guarded ? place_stack_via(w, current, x, y, l, m, via, connect, needed == 1)
                          : draw_clear_via(w->net(), x, y, l, m, false, stack_via_pads(via));
    if (!v) {
      failed = true;
      break;
    }
    made.push_back(v);
    step_low.push_back(l);
    current = v;
    l = m;
  }
  if (failed) {
    if (start_junction && start->isVia()) irtu_convert_via(start, start_layer);
    for (term_typ* v : made)
      if (v != start && v->isVia() && v->linkCount() == 0) remove_drawn_terminal(v);
    return 0;
  }
  *first = made.front();
  *last = made.back();
  if (made.size() == 1) return 1;
  // Each via of the stack is joined to the one below it (the start to the
  // first, unless the start became the first itself).
  term_typ* previous = start_junction ? nullptr : start;
  for (size_t i = 0; i < made.size(); ++i) {
    term_typ* v = made[i];
    if (previous && previous != v && !find_conn_at_term(previous, v)) connect_via_to_term(v, previous, step_low[i]);
    previous = v;
  }
  return static_cast<int>(made.size());
}

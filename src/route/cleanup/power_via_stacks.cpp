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
#include "database/rules.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/dangling.h"
#include "route/fanout/via_table.h"
#include "route/maze/via_services.h"
#include "route/push/expel.h"
#include "rules/via_grid.h"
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

term_typ* find_right_via(wire_typ* w, int low, int high, int, int, int32_t, int32_t, bool set_rules) {
  static bool told = false;
  if (set_rules && w) set_rules_for_wire(w);
  const bool was = via_table_active();
  set_via_table_active(true);
  term_typ* via = select_via_for_layers(low, high);
  set_via_table_active(was);
  if (!via) {
    if (trace_output_on && !told) {
      told = true;
      out_printf("## Try to insert via in proute: current_via is null\n");
    }
    return nullptr;
  }
  // Stand-in until rule records keep a wire's own use_via and use_array
  // lists: an array-capable via is taken as the design lists it, and the
  // array refit after routing sizes it to the wires that meet it.
  return via;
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
    const int m = stack_next_layer_up(l);
    if (!m) return nullptr;
    term_typ* via = find_right_via(w, l, m, dir1, dir2, width1, width2, false);
    if (!via) return nullptr;
    (*table)[static_cast<size_t>(l)] = via;
    ++*count;
    if (!first) first = via;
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
  int needed = 0;
  for (int l = low; l < high; ++l) {
    if (!stack_layer_is_ordinary(l) || !step_via(l)) continue;
    // A via may stand on the one below only where the layer they share
    // lets vias overlap.
    if (guarded && l > low && via_stack_rule(l) < 2) return 0;
    ++needed;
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
    const int m = std::min(std::max(stack_next_layer_up(l), l + 1), high);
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

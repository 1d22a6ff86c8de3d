// The elongation passes: which wires are taken, in which order and for how
// many cycles; and the recognisers of patterns already in a wire.
#include <algorithm>
#include <cstdlib>

#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "database/wire_runs.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "rules/constraints.h"
#include "rules/elongation.h"
#include "rules/shield_cells.h"
#include "rules/shield_room.h"
#include "runtime/event_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/units.h"
#include "selection/selection.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

int32_t run_of(const shape_typ* s) { return segment_manhattan_length(s); }

bool net_skipped(const net_typ* net) { return !net || (net->flags & net_flags::kSkip) != 0 || net->isPower(); }

// A wire that stands in a length constraint.
bool carries_length_rule(const wire_typ* w) { return wire_set_links(w) != nullptr; }

void setup_rules() {
  if (elongation_hook_table().setup_length_rules) elongation_hook_table().setup_length_rules();
}

int32_t lower_slack(wire_typ* w) {
  int32_t U, L;
  update_wire_constraints(w);
  elongation_window(w, &U, &L);
  return L;
}

// A fanout stub (an SMD pad to its via, under a pseudo inch) is left to the
// later passes: lengthening it first would crowd the pad.
bool short_fanout(wire_typ* w) {
  if (!w->from || !w->to) return false;
  const bool smd_via = (w->from->node() == SMD && w->to->isVia()) || (w->from->isVia() && w->to->node() == SMD);
  return smd_via && wire_length(w) < pseudo_inch;
}

}  // namespace

namespace {

// Whether a selection limits the wires the length work touches: a walk over
// every wire of the design, so a loop over wires asks it once.
bool selection_limits_wires() { return any_wire_selected() || any_net_selected(); }

bool may_fit_length(wire_typ* w, bool selection) {
  if (!w || w->state() == WIRE_DELETED) return false;
  if (selection && !w->isSelected() && !(w->net() && (w->net()->flags & net_flags::kSelected) != 0)) return false;
  if (!w->shape || w->fixed()) return false;
  return is_ic_mode() || w->shieldKind() == NoShield;
}

bool may_elongate(wire_typ* w, bool selection) {
  if (!may_fit_length(w, selection) || wire_is_degenerate(w)) return false;
  // The wire's rules decide its pattern pitch; designs without length
  // rules make no patterns, and their marks stay as the layers give them.
  if (elongation_length_rules()) refresh_wire_rule(w);
  if (w->layer < 1 || !layer_route(w->layer).routing) return false;
  return !wire_held_by_constraints(w);
}

void mark_patterns(wire_typ* wire, bool selection);

void mark_net_patterns(net_typ* net, bool selection) {
  if (!net) return;
  // In the IC mode shield wires are not passed over and layer widths are
  // not raised: the marks describe the wires as they are drawn.
  const bool saved = ic_mode_flag;
  ic_mode_flag = true;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) mark_patterns(w, selection);
  ic_mode_flag = saved;
}

}  // namespace

bool wire_may_fit_length(wire_typ* w) { return w && may_fit_length(w, selection_limits_wires()); }

bool wire_may_elongate(wire_typ* w) { return w && may_elongate(w, selection_limits_wires()); }

bool elongate(wire_typ* wires) {
  if (!elongation_length_rules() || !wires) return false;
  irtu_PrintMessage("[elongate] BEGIN");
  read_elongation_settings();
  bool result = false, last_chance = false;
  for (int pass = 0; pass < 20; ++pass) {
    bool progress = false;
    // The first pass tries trombones only, unless the wire must grow far
    // beyond its estimate: trombones alone would crowd it with loops.
    const int restriction = pass == 0 && !elongation_long_minimum() ? 1 : 0;
    for (wire_typ* w = wires; w; w = w->list_link) {
      // A pair's members are lengthened together by the pair elongation,
      // except while one connection is routed: then the new wire alone.
      if (!wire_may_elongate(w) || (dp_conn_paired(w) && !connection_routing_mode)) continue;
      if (pass == 0 && short_fanout(w)) continue;
      update_wire_constraints(w);
      // What a failed attempt left behind (split and merged segments) is
      // taken back unless this pass has made progress; the first pass keeps
      // it, as later passes start from it.
      ZORUndoCheckpointRecord* checkpoint = ZORUndo_recording_active ? create_checkpoint() : nullptr;
      if (elongate_wire(w, restriction, false)) progress = result = true;
      if (checkpoint) {
        if (pass == 0 || progress) release_checkpoint(checkpoint);
        else restore_checkpoint(checkpoint);
      }
    }
    if (!progress) {
      if (last_chance) break;
      last_chance = true;
    }
  }
  irtu_PrintMessage("[elongate] END");
  return result;
}

int lengthen_net_wires(net_typ* net, int cycles, bool fine_only) {
  if (cycles == 0) cycles = 5;
  if (cycles < 1 || net_skipped(net)) return 0;
  int total = 0;
  build_super(net);
  for (int r = 1; r <= cycles; ++r) {
    int count = 0;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (!wire_may_elongate(w) || !carries_length_rule(w)) continue;
      const int restriction = r <= 2 && !elongation_long_minimum() ? 1 : 0;
      const bool fine = (r == 1 && cycles > 1) ? true : fine_only;
      if (const int made = elongate_wire_or_dp_wire(w, restriction, fine)) {
        count += made;
        lower_slack(w);
      }
    }
    total += count;
    if (r >= 4 && count == 0) break;
  }
  return total;
}

int lengthen_wires_by_min_length(int count) {
  if (!elongation_length_rules()) return 0;
  read_elongation_settings();
  setup_rules();
  int total = 0;
  if (count > 0) {
    for (int i = 0; i < count; ++i)
      for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
        total += lengthen_net_wires(n, count, count == 1);
        process_pending_events();
      }
    return total;
  }
  for (int cycle = 0; cycle < 5; ++cycle) {
    setup_rules();
    int made = 0;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      made += lengthen_net_wires(n, 0, false);
      process_pending_events();
    }
    total += made;
    if (made == 0) break;
  }
  return total;
}

int fit_net_to_length_window(net_typ* net, int cycles, bool forced) {
  if (!elongation_length_rules() || net_skipped(net)) return 0;
  int changes = 0;
  for (int r = 1; r <= std::max(cycles, 1); ++r) {
    if (r == 1) build_super(net);
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (!carries_length_rule(w) || !wire_may_fit_length(w)) continue;
      int32_t U, L;
      update_wire_constraints(w);
      elongation_window(w, &U, &L);
      if (!forced) {
        if (!elong_set(L)) continue;
        if (!dp_conn_paired(w)) {
          compute_pattern_parameters(w->layer, w);
          if (fine_adjust_length(w, false, true)) ++changes;
        }
        if (length_within_window(w, U, L)) continue;
      }
      if (dp_conn_paired(w)) {
        if (elongate_pair_wire(w, !forced && elong_set(L) && L < 0, forced)) changes += 2;
        continue;
      }
      for (int i = 0; i < 10; ++i) {
        if (!forced) {
          update_wire_constraints(w);
          elongation_window(w, &U, &L);
          if (length_within_window(w, U, L)) break;
        }
        if (!trim_wire_length(w, forced)) break;
        ++changes;
      }
    }
    process_pending_events();
  }
  return changes;
}

int fit_wires_to_length_window(int count) {
  if (!elongation_length_rules()) return 0;
  read_elongation_settings();
  setup_rules();
  if (count > 0) {
    bool any = false;
    for (int i = 0; i < count; ++i)
      for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
        any |= fit_net_to_length_window(n, count, false) > 0;
        process_pending_events();
      }
    return any ? 1 : 0;
  }
  int productive = 0;
  for (int cycle = 0; cycle < 5; ++cycle) {
    setup_rules();
    bool cycle_changed = false;
    for (int sweep = 0; sweep < 5; ++sweep) {
      int made = 0;
      for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
        made += fit_net_to_length_window(n, 1, false);
        process_pending_events();
      }
      if (made == 0) break;
      cycle_changed = true;
    }
    if (!cycle_changed) break;
    ++productive;
  }
  return productive;
}

void elongate_after_route_pass() {
  if (!elongation_length_rules()) return;
  lengthen_wires_by_min_length(0);
  fit_wires_to_length_window(0);
  lengthen_wires_by_min_length(0);
  setup_rules();
}

int elongate_command() {
  if (!elongation_length_rules()) return 0;
  // Right after a load nothing but the pads is in the zone index yet: the
  // free-space probes and the conflict test of each new pattern would see
  // no keepout and no other wire, and patterns would run through them.
  zone_whole_design();
  fit_wires_to_length_window(0);
  lengthen_wires_by_min_length(0);
  return 0;
}

// -- recognisers and pattern marks ---------------------------------------------------------------

namespace {
bool perpendicular_dirs(int a, int b) {
  return a >= DIR_N && a <= DIR_W && b >= DIR_N && b <= DIR_W && ((a <= DIR_S) != (b <= DIR_S));
}
// The segments from s on, at most n of them.
std::vector<const shape_typ*> chain_from(const shape_typ* s, size_t n) {
  std::vector<const shape_typ*> out;
  for (; s && out.size() < n; s = s->next) out.push_back(s);
  return out;
}
}  // namespace

bool is_sawtooth_corner(const shape_typ* s, int* count) {
  auto right_angle_diagonals = [](int a, int b) {
    return ((a == DIR_NE || a == DIR_SW) && (b == DIR_NW || b == DIR_SE)) ||
           ((a == DIR_SE || a == DIR_NW) && (b == DIR_NE || b == DIR_SW));
  };
  if (!s || s->dir() < DIR_NE || s->dir() > DIR_NW || !s->next) return false;
  const int a = s->dir(), b = s->next->dir();
  if (right_angle_diagonals(a, b)) {
    *count = 2;
    return true;
  }
  if (!s->next->next) return false;
  const int c = s->next->next->dir();
  static constexpr int kRuns[8][3] = {{DIR_NE, DIR_E, DIR_SE}, {DIR_NE, DIR_N, DIR_NW}, {DIR_SW, DIR_W, DIR_NW},
                                      {DIR_SW, DIR_S, DIR_SE}, {DIR_SE, DIR_E, DIR_NE}, {DIR_SE, DIR_S, DIR_SW},
                                      {DIR_NW, DIR_W, DIR_SW}, {DIR_NW, DIR_N, DIR_NE}};
  for (const auto& r : kRuns)
    if (r[0] == a && r[1] == b && r[2] == c) {
      *count = 3;
      return true;
    }
  return false;
}

bool is_accordion_turn(const shape_typ* s, int* count) {
  const auto c = chain_from(s, 4);
  if (c.size() < 4) return false;
  for (size_t i = 0; i + 1 < 4; ++i)
    if (!perpendicular_dirs(c[i]->dir(), c[i + 1]->dir())) return false;
  if (c[2]->dir() != c[0]->dir() || c[3]->dir() != dir_reverse(c[1]->dir())) return false;
  if (run_of(c[2]) > elongation_parameters().base_spacing) return false;
  *count = 4;
  return true;
}

bool is_trombone(const shape_typ* s, int* count) {
  const auto c = chain_from(s, 9);
  size_t n = 1;
  while (n < c.size() && perpendicular_dirs(c[n - 1]->dir(), c[n]->dir())) ++n;
  auto d = [&](size_t i) { return c[i]->dir(); };
  auto len = [&](size_t i) { return run_of(c[i]); };
  if (n >= 7) {
    if (d(2) != d(0) || d(4) != dir_reverse(d(2)) || d(6) != d(0) || d(3) != dir_reverse(d(1)) || d(5) != d(3))
      return false;
    if (n == 9 && d(8) == d(0) && len(3) == len(1) && len(5) == len(3) && len(7) == len(5) && len(6) == len(2)) {
      *count = 9;
      return true;
    }
    if (len(1) == 2 * len(3) && len(5) == len(3) && len(4) < len(2)) {
      *count = 7;
      return true;
    }
    return false;
  }
  if (n == 6 && d(2) == dir_reverse(d(0)) && d(4) == d(2) && d(3) == dir_reverse(d(1)) && d(5) == d(1) &&
      len(0) >= 2 * len(2) && len(4) == len(2) && len(3) < len(1)) {
    *count = 6;
    return true;
  }
  return false;
}

void mark_pattern_segments(wire_typ* wire) { mark_patterns(wire, selection_limits_wires()); }

namespace {
void mark_patterns(wire_typ* wire, bool selection) {
  if (!may_elongate(wire, selection)) return;
  // A shielded wire's patterns are measured against the rule that keeps
  // room for its shields.
  net_typ* shield_net = nullptr;
  const bool shielded = wire->shieldKind() == InnerWire && find_shield_net(wire, &shield_net) == 1;
  if (shielded) reserve_shield_room(wire, 1);
  compute_pattern_parameters(wire->layer, wire);
  if (shielded) release_shield_room(wire, 1);
  const int32_t pitch = elongation_parameters().pattern_pitch;
  for (shape_typ* s0 : find_square_turns(wire->shape))
    if (run_of(s0->next) == pitch)
      for (shape_typ* s : {s0, s0->next, s0->next->next}) s->setLengthen(true);
  for (shape_typ* s0 : find_mitred_turns(wire->shape)) {
    std::vector<shape_typ*> turn;
    for (shape_typ* s = s0; s && turn.size() < 5; s = s->next) turn.push_back(s);
    if (turn.size() < 5) continue;
    const int64_t across = std::abs(static_cast<int64_t>(s0->xsize) - turn[4]->xpt) +
                           std::abs(static_cast<int64_t>(s0->ysize) - turn[4]->ypt);
    if (across == pitch)
      for (shape_typ* s : turn) s->setLengthen(true);
  }
  for (shape_typ* s = wire->shape; s; s = s->next) {
    int n = 0;
    if (is_sawtooth_corner(s, &n)) {
      s->setLengthen(true);
      s->next->setLengthen(true);
    }
  }
}

}  // namespace

void mark_net_pattern_segments(net_typ* net) {
  if (net) mark_net_patterns(net, selection_limits_wires());
}

void mark_all_pattern_segments() {
  // Marking changes no selection: asked once for every wire.
  const bool selection = selection_limits_wires();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) mark_net_patterns(n, selection);
}

// Two services beside the elongation proper: bringing a wire's shared length
// rule (a match or a total) into its window by changing the other wires of
// that rule, and finding the patterns in the wiring that break the pattern
// properties of their nets.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/constraints.h"
#include "rules/elongation.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/units.h"
#include "undo/undo_commands.h"

namespace {

int32_t related_run_of(const shape_typ* s) { return segment_manhattan_length(s); }

void window_now(wire_typ* w, int32_t* U, int32_t* L) {
  update_wire_constraints(w);
  elongation_window(w, U, L);
}

bool too_long(int32_t U) { return elong_set(U) && U < 0; }
bool too_short(int32_t L) { return elong_set(L) && L < 0; }

// The wires of the constraints the wire stands in that another wire's change
// may bring the rule back with: live, routed, movable and not already being
// worked on by the caller.
std::vector<wire_typ*> related_wires(wire_typ* wire, const ptrset& callers, bool* any) {
  ptrset taken;
  std::vector<wire_typ*> out;
  for (constraint_set_link_typ* link = wire_set_links(wire); link; link = link->next) {
    if (!link->set) continue;
    for (wire_set_rule_typ* m = link->set->wires; m; m = m->next) {
      wire_typ* r = m->wire;
      if (!r || r == wire || !r->shape || r->fixed()) continue;
      if (r->state() == WIRE_HIDDEN || r->state() == WIRE_DELETED) continue;
      if (callers.contains(r) || taken.contains(r) || wire_is_degenerate(r)) continue;
      *any = true;
      if (!wire_may_elongate(r)) continue;
      taken.insert(r);
      out.push_back(r);
    }
  }
  return out;
}

}  // namespace

bool fix_length_in_related_wires(wire_typ* wires, wire_typ* wire) {
  // The other wires of the sets are not moved while one connection is
  // routed: their turn comes with their own attempts.
  if (!wire || !elongation_length_rules() || connection_routing_mode) return false;
  ptrset callers;
  for (wire_typ* w = wires; w; w = w->list_link) callers.insert(w);
  update_wire_constraints(wire);
  bool any = false;
  const std::vector<wire_typ*> related = related_wires(wire, callers, &any);
  // A wire that changes and never brings the rule back is taken back with
  // the rest: the other wires' own windows must not pay for a failed fix.
  ZORUndoCheckpointRecord* checkpoint = related.empty() ? nullptr : create_checkpoint();
  bool held = false, changed = false;
  for (wire_typ* r : related) {
    int32_t U, L;
    window_now(r, &U, &L);
    if (length_within_window(r, U, L)) continue;
    bool moved = false;
    if (too_short(L)) moved = elongate_wire(r, 0, false);
    else if (too_long(U)) moved = trim_wire_length(r, false);
    if (!moved) continue;
    changed = true;
    window_now(wire, &U, &L);
    if (too_long(U) || too_short(L)) continue;
    held = true;
    break;
  }
  if (checkpoint) {
    if (changed && !held) restore_checkpoint(checkpoint);
    else release_checkpoint(checkpoint);
    for (wire_typ* r : related) update_wire_constraints(r);
    update_wire_constraints(wire);
  }
  if (any && wires) set_rules_for_wire(wires);
  return held;
}

// -- pattern violations ----------------------------------------------------------------------------

namespace {

struct violation_sink {
  FILE* file;
  bool quiet;
  int* count;
  // One finding: counted, then listed or highlighted segment by segment.
  void add(std::initializer_list<const shape_typ*> segments) { add(std::vector<const shape_typ*>(segments)); }
  void add(const std::vector<const shape_typ*>& segments) {
    ++*count;
    if (quiet) return;
    for (const shape_typ* s : segments) {
      if (file)
        out_fprintf(file, "From  %10.4f, %10.4f   To  %10.4f, %10.4f\n", to_user_units(s->xpt), to_user_units(s->ypt),
                    to_user_units(s->xsize), to_user_units(s->ysize));
      else
        const_cast<shape_typ*>(s)->setSelectMark(true);
    }
  }
};

std::vector<const shape_typ*> chain_of(const shape_typ* s, size_t n) {
  std::vector<const shape_typ*> out;
  for (; s && out.size() < n; s = s->next) out.push_back(s);
  return out;
}

void check_trombone(const shape_typ* s, violation_sink& sink) {
  int n = 0;
  if (!is_trombone(s, &n)) return;
  const pattern_parameters& p = elongation_parameters();
  const std::vector<const shape_typ*> c = chain_of(s, static_cast<size_t>(n));
  if (!p.trombone) {
    sink.add(std::vector<const shape_typ*>(c.begin() + 1, c.begin() + (n - 1)));
    return;
  }
  const bool run_limited = elong_set(p.trombone_run_length) && p.trombone_run_length > 0;
  auto long_run = [&](size_t i) {
    if (run_limited && related_run_of(c[i]) > p.trombone_run_length) sink.add({c[i]});
  };
  auto narrow_gap = [&](size_t i) {
    if (related_run_of(c[i]) < p.trombone_gap) sink.add({c[i]});
  };
  if (n == 6) {
    long_run(1);
    narrow_gap(2);
    return;
  }
  long_run(2);
  if (n == 9) long_run(6);
  narrow_gap(3);
  narrow_gap(5);
}

void check_accordion(const shape_typ* s, violation_sink& sink) {
  int n = 0;
  if (!is_accordion_turn(s, &n)) return;
  const pattern_parameters& p = elongation_parameters();
  const std::vector<const shape_typ*> c = chain_of(s, 4);
  if (!p.accordion) {
    sink.add({c[1], c[2], c[3]});
    return;
  }
  const shape_typ* leg = related_run_of(c[1]) >= related_run_of(c[3]) ? c[1] : c[3];
  const int32_t amplitude = related_run_of(leg);
  if (elong_set(p.accordion_min) && amplitude < p.accordion_min) sink.add({leg});
  if (elong_set(p.accordion_max) && amplitude > p.accordion_max) sink.add({leg});
  if (p.min_accordion_gap && related_run_of(c[2]) < p.base_spacing) sink.add({c[2]});
}

void check_sawtooth(const shape_typ* s, violation_sink& sink) {
  int v = 0;
  if (!is_sawtooth_corner(s, &v)) return;
  const pattern_parameters& p = elongation_parameters();
  if (!p.sawtooth) {
    std::vector<const shape_typ*> c = chain_of(s, 3);
    sink.add(c);
    return;
  }
  const int32_t amplitude = std::abs(s->xsize - s->xpt);
  if (elong_set(p.sawtooth_min) && amplitude < p.sawtooth_min) sink.add({s});
  if (elong_set(p.sawtooth_max) && amplitude > p.sawtooth_max) sink.add({s});
  const int32_t gap = v == 3 ? related_run_of(s->next) : 0;
  if (gap < p.sawtooth_gap) sink.add({s->next});
}

}  // namespace

void report_pattern_violations(FILE* file, int* count, bool quiet) {
  int found = 0;
  violation_sink sink{file, quiet, &found};
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!wire_may_elongate(w)) continue;
      compute_pattern_parameters(w->layer, w);
      for (const shape_typ* s = w->shape; s; s = s->next) {
        check_trombone(s, sink);
        check_accordion(s, sink);
        check_sawtooth(s, sink);
      }
    }
  if (count) *count = found;
}

/*
 * Wires are chained through run_link into runs that end at pins, junctions or, depending on the
 * mode, changes between wires, and guides are built over those runs. build_super is the centre: it
 * drops the unwanted guides, gives the rest a path, makes a new guide for each remaining run and
 * then sets kSuperValid, which turns later calls into no-ops until something clears it.
 * collect_run clears that flag, and so do the functions that need a rebuild. The far-pin functions
 * move guide ends from junctions to pins by walking the wiring. The walks share per-terminal state
 * (run-end flag, branch mark, subnet stamp), so stale values change their results.
 */
#include "database/wire_runs.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/routing/net_merge.h"
#include "database/routing/pair_rules.h"
#include "database/rule_holders.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"

namespace {

// Two null ends compare equal as well, so a wire without terminals counts as a loop and is not
// walked.
bool run_is_loop(const wire_typ* w) { return w->termFrom() == w->termTo(); }

bool run_live(const wire_typ* w) { return w->state() != WIRE_DELETED; }

// Stricter than run_live: a hidden wire is still live for build_super but is not followed when
// searching for pins.
bool walkable(const wire_typ* w) { return w->state() != WIRE_HIDDEN && w->state() != WIRE_DELETED; }

// Rebuilds the links on each call; the walks call it on a terminal before they read its
// linkCount().
link_typ* links_of(term_typ* t) { return t->rebuildLinks(); }

// The first linked wire of t other than the given one.
wire_typ* other_linked_wire(term_typ* t, const wire_typ* wire) {
  for (link_typ* l = links_of(t); l; l = l->next)
    if (l->item != wire) return static_cast<wire_typ*>(l->item);
  // Null means the given wire is the only one here, which ends a walk.
  return nullptr;
}

void set_run_end(term_typ* t, bool on) {
  if (t) t->setFlagBit(kTermRunEnd, on);
}

// Counts up to two: the first call sets kOnPath, the second adds kOnSecondPath, and further calls
// change nothing. The marks must be cleared net-wide before a new count, or old paths are counted
// in.
void mark_on_path(wire_typ* w) {
  if (w->path_marks & wire_path_marks::kOnPath) w->path_marks |= wire_path_marks::kOnSecondPath;
  else w->path_marks |= wire_path_marks::kOnPath;
}

// Whether a wire of the guide's path points back at the guide (a guide that
// build_super made for a run).
bool path_points_back(const guide_typ* g) {
  for (link_typ* l = g->path; l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); w && w->guide == g) return true;
  return false;
}

void print_power_note(const char* fn) {
  std::fprintf(stderr, "## If %s is called on power nets with fixed guides,\n", fn);
  std::fprintf(stderr, "## it needs to handle dummy_power guides returned by get_path_list()\n");
}

// One side of a run walk.  Returns the side's end terminal.
term_typ* walk_side(term_typ* start, wire_typ* wire, int mode, bool branching, bool forward, wire_typ** head,
                    wire_typ** tail, ptrset& in_run) {
  // Each round decides whether the walk may pass t, picks the next wire and steps to its far
  // terminal. A break leaves t as the end of this side.
  term_typ* t = start;
  wire_typ* arriving = wire;
  for (;;) {
    if (term_is_run_stop(t)) break;
    links_of(t);
    wire_typ* next = nullptr;
    if (branching) {
      // A terminal with one link is a dead end. With two links the way on is plain; with three or
      // more pick_branch chooses it, and only its wire is used, not its length.
      if (t->linkCount() <= 1) break;
      if (t->linkCount() == 2) {
        next = other_linked_wire(t, arriving);
      } else {
        int64_t length = 0;
        if (!pick_branch(t, arriving, &next, &length)) break;
      }
      if (!next) break;
      set_run_end(t, false);
    } else {
      // Without branching a run passes only terminals with exactly two links, so a dead end and a
      // junction both end it.
      if (t->linkCount() != 2) break;
      set_run_end(t, false);
      next = other_linked_wire(t, arriving);
      if (!next) {
        if (trace_output_on) {
          const net_typ* net = wire->net();
          out_printf("### Error, could not find different wire from wpa=0x%08lx to pterm=0x%08lx in net %s\n",
                     static_cast<unsigned long>(reinterpret_cast<uintptr_t>(arriving)),
                     static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t)), net_name(net));
        }
        break;
      }
      // Modes 0 and 1 also end the run where wires_differ reports a change between neighbouring
      // wires; mode 2 follows connectivity alone.
      if ((mode == 0 || mode == 1) && wires_differ(arriving, next, mode)) break;
    }
    term_typ* far = next->otherEnd(t);
    // A wire already in the run closes a ring: the run ends here.
    if (run_is_loop(next) || far == start || !far || in_run.contains(next)) break;
    in_run.insert(next);
    // The forward side appends at the tail and the other side puts wires before the head, so both
    // walks extend one null-terminated chain.
    if (forward) {
      next->run_link = nullptr;
      (*tail)->run_link = next;
      *tail = next;
    } else {
      next->run_link = *head;
      *head = next;
    }
    t = far;
    arriving = next;
  }
  return t;
}

// Walks from both ends of the wire and returns the head of the joined chain. Started at w2 of
// w1-w2-w3-w4, with w1 on the termFrom side, the first walk gives w1, w2 and the second appends w3
// and w4. The caller must have set wire->run_link to null, because the wire may stay the tail.
wire_typ* collect_run(wire_typ* wire, int mode, bool branching, term_typ** end_a, term_typ** end_b) {
  net_typ* net = wire->net();
  // Without this a later build_super would return at once and leave the chains and guides as they
  // are.
  if (net) net->flags &= ~net_flags::kSuperValid;
  wire_typ* head = wire;
  wire_typ* tail = wire;
  // Shared by both walks, so the second cannot take a wire the first already holds. In a ring
  // A-B-C-A started at A-B, the first walk goes by C to B and the second stops at once; both ends
  // are B.
  ptrset in_run;
  in_run.insert(wire);
  term_typ* a = walk_side(wire->termFrom(), wire, mode, branching, false, &head, &tail, in_run);
  term_typ* b = walk_side(wire->termTo(), wire, mode, branching, true, &head, &tail, in_run);
  // Must follow both walks: a walk clears the flag on a terminal before it knows whether it can go
  // on, so an end may have just lost it.
  set_run_end(a, true);
  set_run_end(b, true);
  if (end_a) *end_a = a;
  if (end_b) *end_b = b;
  return head;
}

}  // namespace

// One shared wire, made on first use and kept, whose address alone matters. build_super leaves it
// in run_link, so a loop over run_link that may run after build_super has to stop at it as well as
// at null.
wire_typ* stale_run_marker() {
  static wire_typ* marker = new wire_typ;
  return marker;
}

bool term_is_pin_like(const term_typ* t) {
  if (!t) return false;
  return t->isMetalPinOrSmd() || t->isVirtualMember();
}

// Null counts as a stop here although term_is_pin_like says false for it, so a walk can test a
// missing end without a separate check. Besides pins, a plane-connected via stops a run, but only
// on a power net.
bool term_is_run_stop(const term_typ* t) {
  if (!t) return true;
  if (term_is_pin_like(t)) return true;
  return t->node() == VIA && (t->contact & kTermPlaneConnected) && t->net() && t->net()->isPower();
}

// ---------------------------------------------------------------------------
// Runs

wire_typ* collect_wire_run(wire_typ* wire, int mode) {
  // Returns the run's head, or null for a null wire. Topology nets that are not power nets take
  // the branching walk in mode 2, which goes on through junctions. A loop wire is returned alone,
  // without run-end flags being set.
  if (!wire) return nullptr;
  net_typ* net = wire->net();
  if (mode == 2 && net && !net->isPower() && (net->flags2 & net_flags::kTopology))
    return collect_branching_run(wire, nullptr, nullptr);
  wire->run_link = nullptr;
  if (run_is_loop(wire)) return wire;
  return collect_run(wire, mode, false, nullptr, nullptr);
}

wire_typ* collect_branching_run(wire_typ* wire, term_typ** end_a, term_typ** end_b) {
  if (!wire) return nullptr;
  net_typ* net = wire->net();
  if (net) {
    net->flags &= ~net_flags::kSuperValid;
    // pick_branch refuses a terminal carrying this mark, so a leftover one would hide a branch
    // from the walk.
    for (term_typ* t = net->first_term; t; t = t->pterm) t->kind_word &= ~kTermBranchWalk;
  }
  wire->run_link = nullptr;
  if (run_is_loop(wire)) {
    if (end_a) *end_a = wire->termFrom();
    if (end_b) *end_b = wire->termTo();
    return wire;
  }
  return collect_run(wire, 2, true, end_a, end_b);
}

// Searches depth first for the shortest way from t, not back over the arriving wire, to a run stop
// or dead end. best_wire is only the first wire of that way, best_length the whole way. With a
// dead end at 5, a junction at 3 whose best way on is 1, and a wire of 6, the junction's wire wins
// with 4.
bool pick_branch(term_typ* t, wire_typ* arriving, wire_typ** best_wire, int64_t* best_length) {
  *best_wire = nullptr;
  *best_length = INT64_MAX;
  // The mark means t lies on the way now being tried, so coming back to it is a ring. It is
  // removed on leaving, which lets another way pass through t.
  if (t->kind_word & kTermBranchWalk) return false;
  t->kind_word |= kTermBranchWalk;
  for (link_typ* l = links_of(t); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w == arriving) continue;
    const int64_t c = manhattan_distance(w->termFrom(), w->termTo());
    // Lengths are not negative, so a first wire longer than the best whole way cannot improve on
    // it.
    if (c > *best_length) continue;
    term_typ* far = w->otherEnd(t);
    if (!far) continue;
    if (term_is_run_stop(far) || (links_of(far), far->linkCount() < 2)) {
      *best_wire = w;
      *best_length = c;
      continue;
    }
    wire_typ* sub_wire = nullptr;
    int64_t sub_length = 0;
    if (pick_branch(far, w, &sub_wire, &sub_length) && c + sub_length < *best_length) {
      *best_wire = w;
      *best_length = c + sub_length;
    }
  }
  t->kind_word &= ~kTermBranchWalk;
  return *best_wire != nullptr;
}

wire_typ* collect_wire_run_marked(wire_typ* wire, int mode) {
  wire_typ* head = collect_wire_run(wire, mode);
  if (!head) return nullptr;
  // Orienting may change the head, so the mark below goes on the returned one; a caller can then
  // test the head alone for a guide wire anywhere in the run.
  head = orient_wire_chain(head);
  for (wire_typ* w = head; w; w = w->run_link)
    if (w->marks & wire_marks::kGuideWire) {
      head->marks |= wire_marks::kGuideWire;
      break;
    }
  return head;
}

// Finds the two terminals flagged as run ends by looking at both ends of every wire. A chain
// T1-T2-T3 gives T1 and T3; a ring gives its one end twice, since two of its wires touch it. A
// single hit is returned as both ends, and none leaves both null.
void count_super_terms(wire_typ* run, term_typ** a, term_typ** b) {
  *a = *b = nullptr;
  int n = 0;
  for (wire_typ* w = run; w; w = w->run_link) {
    for (term_typ* t : {w->termFrom(), w->termTo()}) {
      if (!t || !(t->flag_byte & kTermRunEnd)) continue;
      if (n == 0) *a = t;
      else if (n == 1) *b = t;
      ++n;
    }
  }
  if (n == 1) *b = *a;
  if (n != 1 && n != 2 && trace_output_on) out_printf("## Miscount of super wire super terms: %d \n", n);
}

// ---------------------------------------------------------------------------
// Super wires

void build_super(net_typ* net) {
  // The flag makes repeated calls cheap; to force a rebuild, clear kSuperValid first.
  if (!net || (net->flags & net_flags::kSuperValid)) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!run_live(w)) continue;
    w->guide = nullptr;
    w->marks &= ~wire_marks::kGuideWire;
    w->own_rule = nullptr;
  }
  for (term_typ* t = net->first_term; t; t = t->pterm) t->flags2 &= ~term_flags2::kGuided;
  // The wanted connections stay: component orders, from-tos and pin orders.
  constexpr uint32_t kWanted = guide_flags::kComponentOrder | guide_flags::kFromTo | guide_flags::kOrderLink;
  // p points at the link leading to g, so a guide can be taken out without tracking its
  // predecessor, and p stays in place after a removal.
  for (guide_typ** p = &net->first_guides; *p;) {
    guide_typ* g = *p;
    free_wire_list(g->path);
    g->path = nullptr;
    // A guide given a rule of its own (the width a power connection must
    // be routed at) stays too: freeing it would route the connection by
    // the net's rules instead.
    const bool wanted = (g->flags & kWanted) || (g->pair_word & pair_guide_marks::kPairGuide) || g->own_rule;
    // kNoLength outweighs the reasons to keep a guide: even a wanted one goes when it is set.
    if (!wanted || (g->flags & guide_flags::kNoLength)) {
      *p = g->next;
      g->next = nullptr;
      dp_destroy_guide_pair(g);
      // A wire the clearing above passed over (not live) may still share
      // the guide's rule: it must not keep pointing at the freed record.
      if (g->own_rule)
        for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
          if (w->own_rule == g->own_rule) w->own_rule = nullptr;
      destroy_rule(g->own_rule);
      remove_fromto_from_groups(g);
      free_links(g->fromto_list);
      free_guide(g);
      continue;
    }
    set_guide_ends(g, g->from, g->to);
    p = &g->next;
  }
  net->rebuildTermLinks();
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    // mark_on_path counts from these bits, and the later loop takes any wire without kOnPath as
    // not covered by a kept guide.
    w->path_marks &= ~(wire_path_marks::kOnPath | wire_path_marks::kOnSecondPath);
    w->marks &= ~wire_marks::kGuideWire;
  }
  if (trace_output_on && net->isPower() && net->first_guides) print_power_note("build_super()");
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    // The first search is the strict one. If only the second finds a path and that path joins
    // pins, or if neither finds one, the net is marked suspended; in the last case the guide stays
    // with an empty path.
    link_typ* path = wires_between_terms(g->from, g->to, true);
    if (!path) {
      path = wires_between_terms(g->from, g->to, false);
      if (!path) {
        if (trace_output_on) out_printf("##No indirect get_path_list! in build_super\n");
        net->flags |= net_flags::kSuspended;
        continue;
      }
      if (path_joins_pins(path)) net->flags |= net_flags::kSuspended;
    }
    g->path = path;
    // A pair's connection stays what its planning made of it, and a
    // connection the user named (a from-to, a link of the pin order) what
    // the user made of it: the next breakup keeps its wires.
    const bool confirmed = guide_is_locked(g) || (g->pair_word & pair_guide_marks::kPairGuide) ||
                           (g->flags & (guide_flags::kFromTo | guide_flags::kOrderLink));
    for (link_typ* l = path; l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (confirmed) w->marks |= wire_marks::kGuideWire;
      if (g->own_rule) w->own_rule = g->own_rule;
      mark_on_path(w);
      // A wire shared by several guides points at the last one handled, while kOnSecondPath
      // records that it is shared.
      w->guide = g;
    }
  }
  // Wires no kept guide covers get a new guide per run. Marking the run's wires on path keeps its
  // other wires from starting the same run again.
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!run_live(w) || (w->path_marks & wire_path_marks::kOnPath)) continue;
    if (run_is_loop(w) || (w->fixed() && w->isUnrouted())) continue;
    wire_typ* run = collect_wire_run(w, 2);
    // The wire's own ends serve a run of one; a longer run takes its ends from the run-end flags.
    term_typ* a = w->termFrom();
    term_typ* b = w->termTo();
    if (run && run->run_link) {
      run = orient_wire_chain(run);
      count_super_terms(run, &a, &b);
    }
    guide_typ* g = add_guide(net, a, b);
    link_typ** tail = &g->path;
    for (wire_typ* r = run; r; r = r->run_link) {
      *tail = new_link_cell(r);
      tail = &(*tail)->next;
      r->path_marks |= wire_path_marks::kOnPath;
      r->guide = g;
    }
  }
  // The chains were only needed while building; the marker separates such a used link from the
  // null at the end of a fresh chain.
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) w->run_link = stale_run_marker();
  for (guide_typ* g = net->first_guides; g; g = g->next) g->flags |= guide_flags::kPathValid;
  // Has to come last, as collect_wire_run clears this flag for the runs gathered above.
  net->flags |= net_flags::kSuperValid;
}

// Redoes the path marks and the wires' guide pointers for the component-order guides only. The
// paths are searched afresh and freed again, so g->path is not touched. With pair set on a net
// with active topology, pending guides are left out.
void mark_fix_super(net_typ* net, bool pair) {
  if (!net) return;
  net->rebuildTermLinks();
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    w->path_marks &= ~(wire_path_marks::kOnPath | wire_path_marks::kOnSecondPath);
  const bool skip_pending = pair && net_topology_active(net);
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    if (!(g->flags & guide_flags::kComponentOrder) || (g->flags & guide_flags::kNoOrderMark)) continue;
    if (skip_pending && (g->flags & guide_flags::kPending)) continue;
    if (trace_output_on && net->isPower()) print_power_note("mark_fix_super()");
    link_typ* path = wires_between_terms(g->from, g->to, true);
    for (link_typ* l = path; l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      mark_on_path(w);
      w->guide = g;
    }
    free_wire_list(path);
  }
}

// Gives the guide new ends and has its path rebuilt; the valid flag is dropped first because the
// old path belongs to the old ends.
void super_build_super(guide_typ* guide, term_typ* from, term_typ* to) {
  if (!guide) return;
  set_guide_ends(guide, from, to);
  if (control_pairing && trace_output_on) out_printf("## super_build_super control.pairing\n");
  guide->flags &= ~guide_flags::kPathValid;
  rebuild_guide(guide, false);
}

// Moves guide ends to pins in three passes. A guide with pins at both ends becomes a pending
// component order, which takes it out of the later passes and lets build_super keep it.
void super_wires_for_pairs(net_typ* net) {
  if (!net) return;
  build_super(net);
  const bool daisy = (net->flags & kNetDaisy) != 0;
  // Other nets go on only when a component-order guide has a pair.
  if (!daisy && !net_topology_active(net) && !(net->flags2 & net_flags::kTopology)) {
    bool paired = false;
    for (guide_typ* g = net->first_guides; g && !paired; g = g->next)
      paired = (g->flags & guide_flags::kComponentOrder) && g->pair;
    if (!paired) return;
  }
  bool changed = false;
  for (int pass = 1; pass <= 3; ++pass) {
    for (guide_typ* g = net->first_guides; g; g = g->next) {
      // A connection the user named keeps its ends.
      if (g->flags & (guide_flags::kComponentOrder | guide_flags::kFromTo | guide_flags::kOrderLink)) continue;
      changed = true;
      if (!path_points_back(g)) continue;
      term_typ* nf = g->from;
      term_typ* nt = g->to;
      if (pass < 3) {
        // The first pass takes guides that already have a pin at one end, the second also those
        // between two junctions.
        if (pass == 1 && !term_is_pin_like(g->from) && !term_is_pin_like(g->to)) continue;
        nf = find_best_far_pin(g->from, g->to, daisy);
        nt = find_best_far_pin(g->to, g->from, daisy);
      } else {
        // The last pass searches the wiring, branches included, from the end opposite a pin, and
        // replaces that opposite end. Pins with several links are tried first, with the farther
        // continuations; pins with one link use the nearest.
        links_of(g->from);
        links_of(g->to);
        const bool fp = term_is_pin_like(g->from), tp = term_is_pin_like(g->to);
        const int fl = g->from->linkCount(), tl = g->to->linkCount();
        term_typ* found = nullptr;
        bool moved_to_end = false;
        if (fp && fl > 1) found = best_pin_along_wires(g->to, g->from, false), moved_to_end = true;
        else if (tp && tl > 1) found = best_pin_along_wires(g->from, g->to, false);
        else if (fp && fl == 1) found = best_pin_along_wires(g->to, g->from, true), moved_to_end = true;
        else if (tp && tl == 1) found = best_pin_along_wires(g->from, g->to, true);
        else continue;
        term_typ* other = moved_to_end ? g->from : g->to;
        // best_pin_along_wires excludes a terminal only as a direct neighbour, so it can still
        // come back to the kept end by a longer way; such a guide would join a pin to itself.
        if (!found || found == other) continue;
        if (moved_to_end) nt = found;
        else nf = found;
      }
      // Another guide between the same two ends is not duplicated.
      if (!find_guide(net, nf, nt)) super_build_super(g, nf, nt);
      if (term_is_pin_like(nf) && term_is_pin_like(nt)) g->flags |= guide_flags::kPending | guide_flags::kComponentOrder;
    }
  }
  if (daisy) number_guide_chain(net);
  if (changed) {
    // The first call set the flag, so the rebuild would do nothing without this.
    net->flags &= ~net_flags::kSuperValid;
    build_super(net);
  }
}

// ---------------------------------------------------------------------------
// Far pins

term_typ* nearest_pin_through_wiring(term_typ* t, term_typ* other, term_typ* target, int stamp) {
  // Walks all wiring reachable from t, without passing through pins, and returns the pin closest
  // to target by guide_distance, or null if none is reached. Without a target every distance is 0
  // and the first pin found stays. No terminal may carry the stamp beforehand, since it would
  // count as visited.
  if (!t || term_is_pin_like(t)) return t;
  t->subnet = stamp;
  // Keeps the walk from returning the other end or passing through it.
  if (other) other->subnet = stamp;
  term_typ* best = nullptr;
  int32_t best_distance = 0;
  struct frame {
    term_typ* t;
    link_typ* cursor;
  };
  std::vector<frame> stack{{t, links_of(t)}};
  while (!stack.empty()) {
    frame& f = stack.back();
    if (!f.cursor) {
      stack.pop_back();
      continue;
    }
    auto* w = static_cast<wire_typ*>(f.cursor->item);
    // Advanced before the push below, which may move the vector's frames and leave f dangling.
    f.cursor = f.cursor->next;
    if (!w || !walkable(w)) continue;
    term_typ* q = w->otherEnd(f.t);
    if (!q || q->subnet == stamp) continue;
    q->subnet = stamp;
    if (term_is_pin_like(q)) {
      const int32_t d = target ? guide_distance(q, target) : 0;
      if (!best || d < best_distance) best = q, best_distance = d;
      continue;
    }
    stack.push_back({q, links_of(q)});
  }
  return best;
}

namespace {

// A pin end stays and the other end looks for the pin nearest to it. With no pin at either end,
// "to" moves first, aiming at "from", and then "from" aims at the new "to". Either result can be
// null.
term_typ* move_pair(term_typ* from, term_typ* to, int* counter, term_typ** new_to) {
  int stamp = counter ? ++*counter : 1;
  if (term_is_pin_like(from)) {
    *new_to = nearest_pin_through_wiring(to, from, from, stamp);
    return from;
  }
  if (term_is_pin_like(to)) {
    *new_to = to;
    return nearest_pin_through_wiring(from, to, to, stamp);
  }
  *new_to = nearest_pin_through_wiring(to, from, from, stamp);
  // The second walk covers the same wiring, so it needs its own stamp or the terminals of the
  // first would look visited.
  stamp = counter ? ++*counter : 2;
  return nearest_pin_through_wiring(from, to, *new_to, stamp);
}

}  // namespace

// Returns false and leaves the ends alone when a side finds no pin or both find the same one.
bool move_guide_to_far_pins(guide_typ* guide, int* counter) {
  if (!guide || !path_points_back(guide)) return false;
  term_typ* nt = nullptr;
  term_typ* nf = move_pair(guide->from, guide->to, counter, &nt);
  if (!nf || !nt || nf == nt) return false;
  set_guide_ends(guide, nf, nt);
  guide->flags &= ~guide_flags::kPathValid;
  rebuild_guide(guide, true);
  return true;
}

// Writes both ends or neither. Unlike the guide version it accepts both ends on the same terminal.
bool move_ends_to_far_pins(term_typ** a, term_typ** b, int* counter) {
  if (!a || !b || !*a || !*b) return false;
  term_typ* nb = nullptr;
  term_typ* na = move_pair(*a, *b, counter, &nb);
  if (!na || !nb) return false;
  *a = na;
  *b = nb;
  return true;
}

// Follows each plain chain out of t and returns the pin with the shortest summed distance: a chain
// of 4 and 3 beats a direct wire of 9. The pin must have one link and, with one_guide, at most one
// guide to another pin. If none fits, t itself comes back, so the result is null only for a null
// t.
term_typ* find_best_far_pin(term_typ* t, term_typ* other, bool one_guide) {
  if (!t || term_is_pin_like(t)) return t;
  term_flag_client flags;
  flags.acquire(__FILE__, __LINE__);
  term_flag_set(t);
  if (other) term_flag_set(other);
  term_typ* best = nullptr;
  int64_t best_total = INT64_MAX;
  // Only terminals with at most two links are walked through, so every way
  // out of t is a plain chain.
  for (link_typ* l = links_of(t); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    term_typ* at = t;
    int64_t total = 0;
    while (w && (w->state() == WIRE_FRESH || w->state() == WIRE_ATTEMPTED)) {
      term_typ* q = w->otherEnd(at);
      // The flags are shared by all chains and include t and the other end, so a ring stops here.
      if (!q || term_flag_test_and_set(q, true)) break;
      total += manhattan_distance(at, q);
      if (total > best_total) break;
      links_of(q);
      if (term_is_pin_like(q)) {
        if (q->linkCount() == 1 && (!one_guide || count_guides_to_pins(q) <= 1) && total < best_total)
          best = q, best_total = total;
        break;
      }
      if (q->linkCount() > 2) break;
      wire_typ* next = other_linked_wire(q, w);
      at = q;
      w = next;
    }
  }
  flags.release();
  if (!best) {
    if (trace_output_on) out_printf("## can not find any best_far_pin!!\n");
    return t;
  }
  return best;
}

namespace {

struct pin_way {
  int64_t total = 0;
  term_typ* pin = nullptr;
};

// The way from q onwards to a pin at the end of a chain: the smallest or the
// largest continuation.
pin_way follow_to_pin(term_typ* q, bool nearest, ptrset& seen) {
  links_of(q);
  // A pin ends the way whether or not it fits: one with several links yields no result and is not
  // passed through.
  if (term_is_pin_like(q)) return q->linkCount() == 1 ? pin_way{0, q} : pin_way{};
  if (q->linkCount() < 2) return {};
  pin_way best;
  for (link_typ* l = q->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || !(w->state() == WIRE_FRESH || w->state() == WIRE_ATTEMPTED)) continue;
    term_typ* next = w->otherEnd(q);
    // Terminals stay in seen after a way is done, which ends rings, but a later way cannot use
    // them again.
    if (!next || seen.insert(next)) continue;
    pin_way way = follow_to_pin(next, nearest, seen);
    if (!way.pin) continue;
    way.total += manhattan_distance(q, next);
    if (!best.pin || (nearest ? way.total < best.total : way.total > best.total)) best = way;
  }
  return best;
}

}  // namespace

// The nearest switch works only beyond the first wire; among the first wires the smallest total
// wins. Behind a first wire of 2 with pins 3 and 8 further on, nearest gives 5 and otherwise 10,
// and that figure competes with the other first wires.
term_typ* best_pin_along_wires(term_typ* t, term_typ* excluded, bool nearest) {
  if (!t) return nullptr;
  ptrset seen;
  seen.insert(t);
  pin_way best;
  for (link_typ* l = links_of(t); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || !(w->state() == WIRE_FRESH || w->state() == WIRE_ATTEMPTED)) continue;
    term_typ* far = w->otherEnd(t);
    if (!far || far == excluded) continue;
    seen.insert(far);
    pin_way way = follow_to_pin(far, nearest, seen);
    if (!way.pin) continue;
    way.total += manhattan_distance(t, far);
    if (!best.pin || way.total < best.total) best = way;
  }
  return best.pin;
}

int count_guides_to_pins(term_typ* t) {
  if (!t || !t->net()) return 0;
  int n = 0;
  for (guide_typ* g = t->net()->first_guides; g; g = g->next) {
    if (g->from == t && term_is_pin_like(g->to)) ++n;
    else if (g->to == t && term_is_pin_like(g->from)) ++n;
  }
  return n;
}

bool net_topology_active(const net_typ* net) {
  // kNetTopologyOff overrides both the topology record and the kTopology flag.
  if (!net || (net->flags2 & kNetTopologyOff)) return false;
  return net->topology || (net->flags2 & net_flags::kTopology);
}

// Rebuilds the guides and turns those that were not component orders into pending ones. The
// pending flag lets drop_pending_guides tell them from the orders that were there before.
void net_finish_guides(net_typ* net) {
  if (!net) return;
  net->flags &= ~net_flags::kSuperValid;
  build_super(net);
  for (guide_typ* g = net->first_guides; g; g = g->next)
    if (!(g->flags & guide_flags::kComponentOrder)) g->flags |= guide_flags::kPending | guide_flags::kComponentOrder;
}

void drop_pending_guides(net_typ* net) {
  if (!net) return;
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    if (!(g->flags & guide_flags::kPending)) continue;
    g->flags &= ~(guide_flags::kPending | guide_flags::kComponentOrder);
    // A shared wire may point at another guide, whose mark must stay, so only wires pointing back
    // at this one are cleared.
    for (link_typ* l = g->path; l; l = l->next)
      if (auto* w = static_cast<wire_typ*>(l->item); w && w->guide == g) w->marks &= ~wire_marks::kGuideWire;
  }
}

// Prefers a wire that lies on this guide's path alone, then a shared one that points at it.
// Failing both, the last wire of the path is made to point at the guide, so this lookup can change
// wires.
wire_typ* guide_representative_wire(guide_typ* guide) {
  link_typ* path = get_path_list(guide);
  if (!path) return nullptr;
  for (link_typ* l = path; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->guide == guide && (w->path_marks & wire_path_marks::kOnPath) &&
        !(w->path_marks & wire_path_marks::kOnSecondPath))
      return w;
  }
  for (link_typ* l = path; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->guide == guide && (w->path_marks & wire_path_marks::kOnSecondPath)) return w;
  }
  auto* last = static_cast<wire_typ*>(final_slink(path)->item);
  if (!last) return nullptr;
  last->guide = guide;
  if (guide_is_locked(guide)) {
    last->marks |= wire_marks::kGuideWire;
    if (guide->own_rule) last->own_rule = guide->own_rule;
  }
  return last;
}

// Once a wire has a guide, the guide's rule counts even if it is null; the wire's own is used only
// without one.
rule_typ* wire_typ::fromtoRule() const { return guide ? guide->fromto_rule : fromto_rule; }

rule_typ* wire_typ::groupRule() const { return guide ? guide->group_rule : nullptr; }

void make_guide_from_run(guide_typ* record, wire_typ* first) {
  if (!record) return;
  *record = guide_typ{};
  if (!first) return;
  wire_typ* last = first;
  // Stops at null or at the marker, so it also works on a wire whose run_link build_super has
  // reset; such a wire forms a run of one.
  for (wire_typ* w = first; w && w != stale_run_marker(); w = w->run_link) last = w;
  // Without a guide on the first wire the run's own ends stand for it.
  term_typ* from = first->guide ? first->guide->from : first->termFrom();
  // Without a guide these are the run's ends only if the chain is oriented, first wire's termFrom
  // to last wire's termTo.
  term_typ* to = first->guide ? first->guide->to : last->termTo();
  set_guide_ends(record, from, to);
  link_typ** tail = &record->path;
  for (wire_typ* w = first; w && w != stale_run_marker(); w = w->run_link) {
    *tail = new_link_cell(w);
    tail = &(*tail)->next;
  }
  // The path cells are new and belong to the record, but the wires are not made to point back at
  // it.
  record->flags |= guide_flags::kPathValid;
}

// Only reports, and only with trace output on. A guide with an empty path is reported too, as no
// wire can point back at it.
void check_guide_structure() {
  if (!trace_output_on) return;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      if (t->linkStorage() != 0) continue;
      for (link_typ* l = t->wireLinks(); l; l = l->next)
        if (auto* w = static_cast<wire_typ*>(l->item); w && w->net() != net) out_printf("## internal structure error \n");
    }
    for (guide_typ* g = net->first_guides; g; g = g->next)
      if (!path_points_back(g)) out_printf("## wires not pointing to its own guide\n");
  }
}

/*
 * Walks the routed wiring of the pair members out from their pins, finds the stretches where all
 * of them run the same way and overlap, and lays one wide path of the placeholder net over each.
 * dp_make_fat_wires turns the wiring into member runs, whose `at` positions only move forward, and
 * dp_fat_shapes_over steps those runs and builds the chain. Making and removing share one piece of
 * state, whether a shape is zoned: covering a member shape unzones it, and a wire with an unzoned
 * shape is passed over. The `made` record must therefore be kept until a removal function has put
 * the covered shapes back.
 */
#include "route/pairs/fat_wires.h"

#include <algorithm>
#include <cstdlib>

#include "database/net.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/point_lists.h"
#include "geometry/shape.h"
#include "route/pairs/fat_escapes.h"
#include "route/pairs/pair_pitch.h"

int dp_member_run::dir(size_t k) const {
  // A run that has gone past its last shape has no direction, and DIR_NONE then fails both axis
  // tests below.
  if (k >= shapes.size()) return DIR_NONE;
  const int d = shapes[k]->dir();
  return reversed[k] ? dir_reverse(d) : d;
}

namespace {

bool along_y(int dir) { return dir == DIR_N || dir == DIR_S; }
bool along_x(int dir) { return dir == DIR_E || dir == DIR_W; }

// Strict overlap of two shapes' ranges along the direction.
bool overlap_along(const shape_typ* a, const shape_typ* b, int dir) {
  // Ranges that only touch do not overlap: 0 to 50 and 50 to 90 give a max of 50 and a min of 50,
  // and 50 < 50 fails.
  if (along_y(dir)) return std::max(a->ylo, b->ylo) < std::min(a->yhi, b->yhi);
  if (along_x(dir)) return std::max(a->xlo, b->xlo) < std::min(a->xhi, b->xhi);
  return false;
}

int64_t manhattan_length(const shape_typ* s) {
  // (xpt, ypt) is the path's first point and (xsize, ysize) its last. The differences are taken in
  // 64 bits, since those of far apart 32-bit coordinates could overflow.
  return std::llabs(int64_t{s->xsize} - s->xpt) + std::llabs(int64_t{s->ysize} - s->ypt);
}

// Where the members' shapes end along the direction: the side of the box
// that the travel reaches last.
int64_t leading_side(const shape_typ* s, int dir) {
  // South and West are negated so that a larger value is further along the travel in all four
  // directions, and one less-than finds the laggard. Going South, lower sides at 20 and 50 give
  // -20 and -50, so the shape ending at 50 lags.
  switch (dir) {
    case DIR_N: return s->yhi;
    case DIR_S: return -int64_t{s->ylo};
    case DIR_E: return s->xhi;
    case DIR_W: return -int64_t{s->xlo};
    default: return 0;
  }
}

// Two fat shapes at right angles whose boxes meet are joined where their
// centre lines cross, unless that would turn either round.
void join_at_corner(shape_typ* before, shape_typ* after) {
  if (!before->meets(*after)) return;
  const bool h1 = along_x(before->dir()), v1 = along_y(before->dir());
  const bool h2 = along_x(after->dir()), v2 = along_y(after->dir());
  if (!((h1 && v2) || (v1 && h2))) return;
  // The corner takes its y from the horizontal path and its x from the vertical one. East along y
  // = 0 from x = 0 to 90, then North along x = 100 from y = 10 to 80, gives (100, 0): the first
  // path now ends there and the second starts there.
  const int32_t cx = h1 ? after->xpt : before->xpt;
  const int32_t cy = h1 ? before->ypt : after->ypt;
  const int d1 = point_pair_direction(before->xpt, before->ypt, cx, cy);
  const int d2 = point_pair_direction(cx, cy, after->xsize, after->ysize);
  // A corner behind the first path's start, or beyond the second one's end, would turn that path
  // round; both then keep their points.
  if (d1 != before->dir() || d2 != after->dir()) return;
  before->setXYsize(cx, cy);
  after->setXYpt(cx, cy);
  before->updateBox();
  after->updateBox();
}

// One member shape can lie under several fat shapes in a row, because a single run moves on
// between them; it is listed once.
void add_covered(std::vector<shape_typ*>* covered, shape_typ* s) {
  if (std::find(covered->begin(), covered->end(), s) == covered->end()) covered->push_back(s);
}

// Both ends and a shape chain are required, with every shape zoned and none deleted. Wiring under
// an earlier fat wire is therefore not picked up again until its shapes have been given back.
bool wire_visible(const wire_typ* w) {
  if (!w || w->state() == WIRE_DELETED || w->state() == WIRE_HIDDEN || !w->shape || !w->from || !w->to) return false;
  for (const shape_typ* s = w->shape; s; s = s->next)
    if (!s->zoned() || s->isDeleted()) return false;
  return true;
}

// The member's wiring from the pin on: one unbranched string of wires
// through vias and points, ending at a pin, a branch or where it stops.
std::vector<wire_typ*> member_string(net_typ* net, term_typ* pin, wire_typ* first) {
  std::vector<wire_typ*> string{first};
  term_typ* at = first->from == pin ? first->to : first->from;
  // The length of 32 wires bounds the walk. Wires already in the string are not counted as ways
  // on, so a loop ends it too.
  while (at && !at->isPinOrSmd() && string.size() < 32) {
    wire_typ* next = nullptr;
    int ways = 0;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if ((w->from != at && w->to != at) || std::find(string.begin(), string.end(), w) != string.end()) continue;
      // Wires that are not visible are no ways on either, so a junction of one visible and one
      // hidden wire is followed as if it were unbranched.
      if (!wire_visible(w)) continue;
      ++ways;
      next = w;
    }
    if (ways != 1) break;
    string.push_back(next);
    at = next->from == at ? next->to : next->from;
  }
  return string;
}

// The shapes of a wire in the order of travel from its end `start`.
void add_wire_shapes(dp_member_run* run, wire_typ* w, const term_typ* start) {
  std::vector<shape_typ*> shapes;
  for (shape_typ* s = w->shape; s; s = s->next) shapes.push_back(s);
  // A wire entered at its `to` end has its shapes listed backwards and each flagged, so that dir()
  // gives the direction of travel and not the stored one.
  const bool backwards = w->to == start;
  if (backwards) std::reverse(shapes.begin(), shapes.end());
  for (shape_typ* s : shapes) {
    run->shapes.push_back(s);
    run->reversed.push_back(backwards);
  }
}

term_typ* hidden_end(net_typ* net, int32_t x, int32_t y, int32_t width, int layer) {
  // At least 1, so that a very narrow wire still gets a terminal with an area: width 1 at x = 10
  // spans 9 to 11.
  const int32_t h = std::max<int32_t>(width / 2, 1);
  shape_typ* s = create_rect_shape(nullptr, OBJ_TERM, x - h, y - h, x + h, y + h, layer, layer);
  s->next = nullptr;
  term_typ* t = pair_terminal_from_shapes(net, s, x, y, layer, layer);
  // The fat wire's ends stand for the members' wire ends, which the search
  // still meets; only the fat shapes are to be seen.
  if (t)
    for (shape_typ* e = t->shape; e; e = e->next)
      if (e->zoned()) unzone_shape(e);
  return t;
}

void remove_end(term_typ* t) {
  for (shape_typ* s = t->shape; s; s = s->next)
    if (s->zoned()) unzone_shape(s);
  del_term(t, false, true);
}

}  // namespace

bool dp_find_parallel_shape(const dp_member_run& ref, dp_member_run* run, int32_t length) {
  const shape_typ* r = ref.current();
  // The length is asked of the reference alone. The overlap that is found may be much shorter, and
  // it is dp_fat_shape that turns that down.
  if (!r || manhattan_length(r) < length) return false;
  const int dir = ref.dir(ref.at);
  int misses = 0;
  // The search begins at the run's current shape, so a member already beside the reference stays
  // there. `at` changes only on a match.
  for (size_t k = run->at; k < run->shapes.size() && misses < 4; ++k) {
    if (run->dir(k) == dir && overlap_along(r, run->shapes[k], dir)) {
      run->at = k;
      return true;
    }
    ++misses;
  }
  return false;
}

bool dp_align_member_shapes(std::vector<dp_member_run>* runs, int reference, int32_t length) {
  const int n = static_cast<int>(runs->size());
  for (int r = reference < 0 ? 0 : reference; r < (reference < 0 ? n : reference + 1) && r < n; ++r) {
    // Each reference is tried on a copy, because members move one after another: when the third
    // finds no parallel shape, the second may already have moved, and that must not reach the
    // caller's runs.
    std::vector<dp_member_run> trial = *runs;
    bool works = true;
    for (int i = 0; i < n && works; ++i)
      if (i != r) works = dp_find_parallel_shape(trial[static_cast<size_t>(r)], &trial[static_cast<size_t>(i)], length);
    if (works) {
      *runs = std::move(trial);
      return true;
    }
  }
  return false;
}

shape_typ* dp_fat_shape(void* owner, const std::vector<dp_member_run>& runs, int32_t length) {
  if (runs.empty() || !runs[0].current()) return nullptr;
  const shape_typ* first = runs[0].current();
  const int dir = runs[0].dir(runs[0].at);
  if (!along_x(dir) && !along_y(dir)) return nullptr;
  // Two members going North, one at x 0 to 10 and y 0 to 200, the other at x 20 to 30 and y 40 to
  // 240, give x 0 to 30 and y 40 to 200: a width of 30 over a stretch of 160.
  box_typ b{first->xlo, first->ylo, first->xhi, first->yhi};
  for (size_t i = 1; i < runs.size(); ++i) {
    const shape_typ* s = runs[i].current();
    if (!s) return nullptr;
    const int d = runs[i].dir(runs[i].at);
    if (along_y(d)) {
      b.xlo = std::min(b.xlo, s->xlo), b.xhi = std::max(b.xhi, s->xhi);
      b.ylo = std::max(b.ylo, s->ylo), b.yhi = std::min(b.yhi, s->yhi);
    } else if (along_x(d)) {
      b.ylo = std::min(b.ylo, s->ylo), b.yhi = std::max(b.yhi, s->yhi);
      b.xlo = std::max(b.xlo, s->xlo), b.xhi = std::min(b.xhi, s->xhi);
    }
  }
  const bool vertical = along_y(dir);
  const int64_t w = vertical ? int64_t{b.xhi} - b.xlo : int64_t{b.yhi} - b.ylo;
  const int64_t l = vertical ? int64_t{b.yhi} - b.ylo : int64_t{b.xhi} - b.xlo;
  // Members without a common stretch give a negative one and fail here as well. A width below the
  // stretch also keeps the two end points in order, since half the width comes off at each end.
  if (l < length || w >= l || w <= 0) return nullptr;
  const int32_t centre = static_cast<int32_t>(vertical ? (int64_t{b.xlo} + b.xhi) >> 1 : (int64_t{b.ylo} + b.yhi) >> 1);
  // In the example above the centre line at x = 15 runs from y = 55 to 185, each end point drawn
  // in by 15.
  const int32_t lo = static_cast<int32_t>((vertical ? b.ylo : b.xlo) + w / 2);
  const int32_t hi = static_cast<int32_t>((vertical ? b.yhi : b.xhi) - w / 2);
  const bool forward = dir == DIR_N || dir == DIR_E;
  const int32_t a = forward ? lo : hi, e = forward ? hi : lo;
  shape_typ* s = vertical ? create_path_shape(owner, OBJ_WIRE, centre, a, centre, e, static_cast<int32_t>(w), dir, first->zlo)
                          : create_path_shape(owner, OBJ_WIRE, a, centre, e, centre, static_cast<int32_t>(w), dir, first->zlo);
  s->next = nullptr;
  return s;
}

bool dp_advance_all_members(std::vector<dp_member_run>* runs) {
  // Every run is checked before any is moved, so a false result leaves the members in step with
  // each other.
  for (const dp_member_run& r : *runs)
    if (r.at + 1 >= r.shapes.size()) return false;
  for (dp_member_run& r : *runs) ++r.at;
  return true;
}

bool dp_advance_lagging_member(std::vector<dp_member_run>* runs, int direction, int* index) {
  if (runs->empty() || !(*runs)[0].current()) return false;
  const int dir = direction != DIR_NONE ? direction : (*runs)[0].dir((*runs)[0].at);
  size_t lag = 0;
  for (size_t i = 1; i < runs->size(); ++i) {
    const shape_typ* s = (*runs)[i].current();
    // Strictly less, so on a tie the lower index moves. The index is handed back even when that
    // member turns out to have no next shape.
    if (s && leading_side(s, dir) < leading_side((*runs)[lag].current(), dir)) lag = i;
  }
  *index = static_cast<int>(lag);
  dp_member_run& r = (*runs)[lag];
  if (r.at + 1 >= r.shapes.size()) return false;
  ++r.at;
  return true;
}

shape_typ* dp_fat_shapes_over(void* owner, std::vector<dp_member_run> runs, int32_t length,
                              std::vector<shape_typ*>* covered) {
  for (const dp_member_run& r : runs)
    if (!r.current()) return nullptr;
  shape_typ* head = nullptr;
  shape_typ* last = nullptr;
  // At first any member may be the reference. Once a lagging member has been moved it becomes the
  // reference, and the others are lined up with its new shape. Only before that first move does a
  // failed alignment push all members on together.
  int reference = -1;
  // Each round that carries on moves at least one run forward, so the loop would end by itself;
  // the budget is a further bound. Two members of 3 shapes each get 16 rounds.
  size_t budget = 0;
  for (const dp_member_run& r : runs) budget += 2 * r.shapes.size() + 2;
  while (budget-- > 0) {
    bool aligned = dp_align_member_shapes(&runs, reference, length);
    if (aligned) {
      if (shape_typ* fat = dp_fat_shape(owner, runs, length)) {
        fat->setPairMark(true);
        if (last) {
          join_at_corner(last, fat);
          last->next = fat;
        } else {
          head = fat;
        }
        last = fat;
        for (const dp_member_run& r : runs) add_covered(covered, r.current());
      }
    } else if (reference < 0) {
      if (!dp_advance_all_members(&runs)) break;
      continue;
    }
    // Moving just the laggard lets one member's long shape be matched in turn with several short
    // ones of another. The same step follows an alignment whose common stretch was too short for a
    // fat shape.
    if (!dp_advance_lagging_member(&runs, last ? last->dir() : DIR_NONE, &reference)) break;
  }
  return head;
}

int dp_make_fat_wires(net_typ* placeholder, const std::vector<term_typ*>& pins, const std::vector<net_typ*>& members,
                      dp_neighbour_fat_wiring* made, term_typ* fat_pin) {
  if (!placeholder || pins.size() != members.size() || pins.size() < 2) return -1;
  const size_t n = pins.size();
  // Each member's strings of wiring leaving its pin.
  std::vector<std::vector<std::vector<wire_typ*>>> strings(n);
  // All strings are gathered before anything is covered, because wire_visible refuses wires whose
  // shapes have been unzoned.
  for (size_t k = 0; k < n; ++k) {
    if (!pins[k] || !members[k]) return -1;
    for (wire_typ* w = members[k]->first_wire; w; w = w->next_in_net)
      if ((w->from == pins[k] || w->to == pins[k]) && wire_visible(w))
        strings[k].push_back(member_string(members[k], pins[k], w));
  }
  int count = 0;
  // The first member's strings each take the first string of every other
  // member that leaves on its layer; each string serves one fat wiring.
  std::vector<std::vector<bool>> used(n);
  for (size_t k = 0; k < n; ++k) used[k].assign(strings[k].size(), false);
  for (size_t a = 0; a < strings[0].size(); ++a) {
    std::vector<const std::vector<wire_typ*>*> chosen{&strings[0][a]};
    std::vector<size_t> picks{a};
    for (size_t k = 1; k < n; ++k) {
      size_t pick = strings[k].size();
      for (size_t b = 0; b < strings[k].size() && pick == strings[k].size(); ++b)
        if (!used[k][b] && strings[k][b].front()->layer == strings[0][a].front()->layer) pick = b;
      if (pick == strings[k].size()) break;
      chosen.push_back(&strings[k][pick]);
      picks.push_back(pick);
    }
    // Some member has no free string on this layer. Nothing has been marked as used yet, so the
    // strings picked so far stay free for the first member's later ones.
    if (chosen.size() != n) continue;
    for (size_t k = 0; k < n; ++k) used[k][picks[k]] = true;
    // Wire by wire along the strings while every member stays on the
    // first member's layer.
    std::vector<const term_typ*> starts(pins.begin(), pins.end());
    for (size_t step = 0;; ++step) {
      bool all = true;
      for (size_t k = 0; k < n && all; ++k)
        all = step < chosen[k]->size() && (*chosen[k])[step]->layer == (*chosen[0])[step]->layer;
      // The members may change layer together from one step to the next, but one that runs out of
      // wires or stands on another layer ends this fat wiring.
      if (!all) break;
      std::vector<dp_member_run> runs(n);
      std::vector<wire_typ*> wires(n);
      for (size_t k = 0; k < n; ++k) {
        wires[k] = (*chosen[k])[step];
        add_wire_shapes(&runs[k], wires[k], starts[k]);
        // The start moves on before any early continue, so a step that gives no fat shape still
        // leaves the next wire walked from the right end.
        starts[k] = wires[k]->from == starts[k] ? wires[k]->to : wires[k]->from;
      }
      const int layer = wires[0]->layer;
      int32_t gap = 0;
      const int32_t fat_width = dp_pair_pitch(&gap, wires.data(), static_cast<int>(n), layer, nullptr, nullptr);
      if (fat_width <= 0) break;
      std::vector<shape_typ*> covered;
      // A stretch must be at least twice the fat width, so 30 wide needs 60. The chain has no
      // owner yet: its wire needs end terminals, and these are placed at the chain's own first and
      // last points.
      shape_typ* chain = dp_fat_shapes_over(nullptr, runs, 2 * fat_width, &covered);
      if (!chain) continue;
      shape_typ* tail = chain;
      while (tail->next) tail = tail->next;
      // fat_pin serves the first step only. When that step gives no chain, a later one starts at a
      // hidden end instead.
      term_typ* from = step == 0 && fat_pin ? fat_pin : hidden_end(placeholder, chain->xpt, chain->ypt, chain->diameter, layer);
      term_typ* to = from ? hidden_end(placeholder, tail->xsize, tail->ysize, tail->diameter, layer) : nullptr;
      if (!from || !to) {
        if (from) remove_end(from);
        delete_shape_chain(chain, false);
        break;
      }
      wire_typ* fat = add_wire(from, to, chain->diameter, layer, placeholder, nullptr, nullptr, true);
      fat->shape = chain;
      // The owner is set before the shape enters the zones, so whatever meets it there already
      // finds the fat wire behind it.
      for (shape_typ* s = chain; s; s = s->next) {
        s->setOwner(fat, OBJ_WIRE);
        zone_add_shape(s);
      }
      made->wires.push_back(fat);
      // fat_pin belongs to the caller and stays out of `ends`, or dp_remove_fat_wires would delete
      // it.
      if (from != fat_pin) made->ends.push_back(from);
      made->ends.push_back(to);
      for (shape_typ* s : covered) {
        if (std::find(made->covered.begin(), made->covered.end(), s) != made->covered.end()) continue;
        if (s->zoned()) unzone_shape(s);
        made->covered.push_back(s);
      }
      ++count;
    }
  }
  return count;
}

// Shapes deleted in the meantime are not put back, and those already zoned are not added twice.
// The emptied list makes a second call do nothing.
void dp_unmark_covered_shapes(std::vector<shape_typ*>* covered) {
  for (shape_typ* s : *covered)
    if (!s->zoned() && !s->isDeleted()) zone_add_shape(s);
  covered->clear();
}

void dp_remove_fat_wires(dp_neighbour_fat_wiring* made) {
  for (wire_typ* w : made->wires) {
    if (w->shape) delete_shape_chain(w->shape, true);
    // Cleared so that delete_wire finds no pointer to the shapes just deleted.
    w->shape = nullptr;
    delete_wire(w, true);
  }
  // The ends go after the wires that refer to them, and the covered shapes come back once the fat
  // shapes above them are gone.
  for (term_typ* t : made->ends) remove_end(t);
  made->wires.clear();
  made->ends.clear();
  dp_unmark_covered_shapes(&made->covered);
}

void dp_remove_placeholder_wiring(net_typ* placeholder, const std::vector<const void*>& kept,
                                  const std::vector<dp_neighbour_fat_wiring*>& made) {
  // `kept` mixes wires and terminals, so they are matched by address alone.
  const auto is_kept = [&](const void* o) { return std::find(kept.begin(), kept.end(), o) != kept.end(); };
  // Collected first and deleted afterwards, because deleting would disturb the net's list while it
  // is being walked; the terminals are handled the same way.
  std::vector<wire_typ*> wires;
  for (wire_typ* w = placeholder ? placeholder->first_wire : nullptr; w; w = w->next_in_net)
    if (!is_kept(w) && w->state() != WIRE_DELETED) wires.push_back(w);
  for (wire_typ* w : wires) {
    if (w->shape) delete_shape_chain(w->shape, true);
    w->shape = nullptr;
    delete_wire(w, true);
  }
  std::vector<term_typ*> ends;
  for (term_typ* t = placeholder ? placeholder->first_term : nullptr; t; t = t->pterm)
    if (!is_kept(t)) ends.push_back(t);
  for (term_typ* t : ends) remove_end(t);
  // These lists are emptied without deleting anything, as their wires and ends were dealt with
  // through the net above. Without a placeholder this is all that happens.
  for (dp_neighbour_fat_wiring* m : made) {
    m->wires.clear();
    m->ends.clear();
    dp_unmark_covered_shapes(&m->covered);
  }
}

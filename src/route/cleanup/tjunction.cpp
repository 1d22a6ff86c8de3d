// T-junctions and net merging: changing a net's wiring topology without
// moving copper.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "database/design.h"
#include "database/links.h"
#include "database/pour_copper.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "database/shapes/shape_report.h"
#include "database/zones/zone.h"
#include "runtime/change_rounds.h"
#include "database/routing/net_merge.h"
#include "database/routing/wire_end_index.h"
#include "checks/wire_shapes.h"
#include "route/cleanup/wiring_predicates.h"
#include "route/global/gpath_ops.h"
#include "database/routing/router_state.h"
#include "route/control/routing_params.h"
#include "database/rules.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"
#include "database/verify_nets.h"

using namespace cleanup;

namespace {

constexpr const char* kTjunctionUnit = "src/route/cleanup/tjunction";

int already_term_lines = 0;
int project_lines = 0;
int degenerate_shaped_lines = 0;
int degenerate_shapeless_lines = 0;
int merge_lines = 0;

bool trace_line(int* counter, int limit) { return view_engr && count_limited_message(counter, limit); }

const char* term_label(const term_typ* t) {
  if (t->isVia()) return "<via>";
  if (t->node() == XYZ) return "<xyz>";
  return t->name() && *t->name() ? t->name() : "<null>";
}

bool inside_bounds(const term_typ* t) {
  return t->x >= design_bounds.xlo && t->x <= design_bounds.xhi && t->y >= design_bounds.ylo &&
         t->y <= design_bounds.yhi;
}

// A junction that a chain of wires may pass through and lose: an XYZ
// terminal without state bits, joining exactly two wires, inside the
// current bounds.
bool passable_junction(term_typ* t) {
  if (!t || t->node() != XYZ || (t->kind_word & 0xFu) != 0) return false;
  // A virtual pin is where its from-tos meet: joining the two wires through
  // it would take the pin, and the from-tos and their rules with it.
  if (t->isVirtualMember()) return false;
  t->rebuildLinks();
  return t->linkCount() == 2 && inside_bounds(t);
}

bool dissolvable_junction(term_typ* t) { return passable_junction(t) && !protected_term(t); }

// The other wire at a two-wire terminal.
wire_typ* other_wire(term_typ* t, const wire_typ* wire) {
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w != wire && live(w)) return w;
  }
  return nullptr;
}

// The wire's copper at its end on t: false when it has none or t is
// neither of its ends.
bool copper_end_at(const wire_typ* w, const term_typ* t, int32_t* x, int32_t* y) {
  if (!w->shape) return false;
  if (w->from == t) {
    *x = w->shape->xpt, *y = w->shape->ypt;
    return true;
  }
  const shape_typ* last = w->lastShape();
  if (w->to != t || !last) return false;
  *x = last->xsize, *y = last->ysize;
  return true;
}

// Two wires at one junction may be joined into one without new copper:
// their ends there lie on one point, or one of them has no copper.  The
// reader ties an end that lies in the copper of another wire's end to that
// wire's junction, and while a load reads wiring in the two are joined
// only where this holds: the bridge between two such points would be
// copper the file does not have, written into the next file.
bool joins_without_bridge(const term_typ* t, const wire_typ* a, const wire_typ* b) {
  if (!runs_follow_copper) return true;
  int32_t ax, ay, bx, by;
  if (!copper_end_at(a, t, &ax, &ay) || !copper_end_at(b, t, &bx, &by)) return true;
  return ax == bx && ay == by;
}

bool joins_same_terms(const wire_typ* a, const wire_typ* b) {
  return (a->from == b->from && a->to == b->to) || (a->from == b->to && a->to == b->from);
}

// The wire is taken out of its net as by delete_wire_list, its terminals kept.
void retire_wire(wire_typ* w) {
  delete_chain_start(w);
  delete_wire_list(w, w);
}

void zone_both(shape_typ* s, ZoneIndex* second, bool add) {
  if (add) zone_add_shape(s);
  else unzone_shape(s);
  if (second && second != route_zone_index()) second->update(s, add);
}

// The wires of t end on target instead; t keeps none.
void move_wires(term_typ* t, term_typ* target) {
  std::vector<wire_typ*> wires;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); live(w)) wires.push_back(w);
  for (wire_typ* w : wires) {
    if (w->from == t) w->setTermFrom(target, true);
    if (w->to == t) w->setTermTo(target, true);
  }
}

void print_merge(const char* what, const net_typ* net) {
  if (trace_line(&merge_lines, 10)) out_printf("## merge_XYZ detached redundant %s, net=%s\n", what, net_name(net));
}

// One wire of the chain that continues W through a two-wire junction; the
// walk goes outward from W's from-end (at_from) or its to-end.
struct junction_walk {
  wire_typ* joined;  // W
  wire_typ* current;
  bool at_from;

  term_typ* end() const { return at_from ? joined->from : joined->to; }

  // One step: false when the string ends here.
  bool step() {
    term_typ* d = end();
    if (!passable_junction(d)) return false;
    wire_typ* p = other_wire(d, current);
    if (!p || loop_wire(p) || wires_differ(p, joined, 0) || !joins_without_bridge(d, joined, p)) return false;
    if (fixed_wire(current) && joins_same_terms(p, current)) return false;
    int conflict = 1, counts = 0, seconds = 0;
    tally_shape_conflicts(d->shape, &conflict, &counts, &seconds);
    mark_term_for_deletion(d);
    term_typ* far = p->otherEnd(d);
    if (at_from) {
      // P's shapes run towards d, then W's.
      if (p->from == d) p->reverseShapes();
      shape_typ* last = p->lastShape();
      if (last && joined->shape) last = bridge_shape_chains(last, joined->shape);
      if (last) last->next = joined->shape;
      if (p->shape) joined->shape = p->shape;
      joined->setTermFrom(far, false);
      p->shape = nullptr;
      delete_chain_prepend(p);
    } else {
      // W's shapes, then P's running away from d.
      if (p->to == d) p->reverseShapes();
      shape_typ* last = joined->lastShape();
      if (last && p->shape) last = bridge_shape_chains(last, p->shape);
      if (last) last->next = p->shape;
      else joined->shape = p->shape;
      joined->setTermTo(far, false);
      p->shape = nullptr;
      delete_chain_append(p);
    }
    current = p;
    return true;
  }
};

// The wire's shield partners are gathered from the chain and handed to W.
void hand_over_shields(wire_typ* joined) {
  link_typ* partners = nullptr;
  for (wire_typ* w = delete_chain_head(); w; w = w->run_link) {
    const int kind = w->shieldKind();
    if (!w->shield_list || (kind != InnerWire && kind != ShieldLoop)) continue;
    link_typ* copy = copy_link_list(w->shield_list);
    for (link_typ* l = copy; l; l = l->next) {
      auto* other = static_cast<wire_typ*>(l->item);
      if (!other) continue;
      link_up(&partners, other, false);
      if (kind == InnerWire) irtu_DetachShield(w, other);
      else irtu_DetachShield(other, w);
    }
    free_links(copy);
    if (kind == InnerWire) joined->setShieldKind(InnerWire);
  }
  const int kind = joined->shieldKind();
  if (kind == InnerWire || kind == ShieldLoop)
    for (link_typ* l = partners; l; l = l->next) {
      auto* other = static_cast<wire_typ*>(l->item);
      if (other->shieldKind() == InnerWire) irtu_AttachShield(other, joined);
      else if (other->shieldKind() == ShieldLoop) irtu_AttachShield(joined, other);
    }
  free_links(partners);
}

// The end shape of a wire at one of its terminals, with the point it leaves
// that terminal from and the point it runs to; null for a loop or a wire
// without copper.
struct wire_end {
  shape_typ* shape = nullptr;
  bool at_from = true;
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

wire_end end_at(wire_typ* w, const term_typ* t) {
  wire_end e;
  if (!w->shape || w->from == w->to) return e;
  if (w->from == t) {
    e.shape = w->shape;
    e.x0 = e.shape->xpt, e.y0 = e.shape->ypt, e.x1 = e.shape->xsize, e.y1 = e.shape->ysize;
  } else if (w->to == t) {
    shape_typ* last = w->shape;
    while (last->next) last = last->next;
    e.shape = last;
    e.at_from = false;
    e.x0 = last->xsize, e.y0 = last->ysize, e.x1 = last->xpt, e.y1 = last->ypt;
  }
  if (e.shape && (e.x0 != t->x || e.y0 != t->y || !e.shape->isPath())) e.shape = nullptr;
  return e;
}

// Whether the short run starts where the long one does and goes the same
// way no further than it.
bool runs_within(const wire_end& shorter, const wire_end& longer) {
  const int64_t ax = shorter.x1 - shorter.x0, ay = shorter.y1 - shorter.y0;
  const int64_t bx = longer.x1 - longer.x0, by = longer.y1 - longer.y0;
  if (ax * by - ay * bx != 0 || ax * bx + ay * by <= 0) return false;
  return ax * ax + ay * ay <= bx * bx + by * by;
}

// Two wires of the net that leave one terminal along the same line on one
// layer lay their copper twice: a connection routed to the terminal ran
// back along a wire that was already there.  The short one (a single
// segment) ends on a terminal inside the long one's first segment; the long
// one is cut back to start from that terminal, so that the copper stays
// where it was and is laid once.
bool unfold_doubled_runs(net_typ* net) {
  net->rebuildTermLinks();
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    std::vector<wire_typ*> wires;
    for (link_typ* l = t->rebuildLinks(); l; l = l->next)
      if (auto* w = static_cast<wire_typ*>(l->item); live(w) && !fixed_wire(w) && !protected_wire(w)) wires.push_back(w);
    for (wire_typ* c : wires) {
      if (!c->shape || c->shape->next) continue;
      const wire_end short_end = end_at(c, t);
      term_typ* far = c->otherEnd(t);
      if (!short_end.shape || !far || far == t || far->x != short_end.x1 || far->y != short_end.y1) continue;
      const int layer = short_end.shape->zlo;
      if (far->zlo > layer || layer > far->zhi) continue;
      for (wire_typ* b : wires) {
        if (b == c || b->width != c->width || b->otherEnd(t) == far) continue;
        const wire_end long_end = end_at(b, t);
        if (!long_end.shape || long_end.shape->zlo != layer || !runs_within(short_end, long_end)) continue;
        shape_typ* s = long_end.shape;
        const bool whole = short_end.x1 == long_end.x1 && short_end.y1 == long_end.y1;
        // A run as long as the short one goes altogether; the wire must keep
        // some copper of its own.
        if (whole && !s->next && b->shape == s) continue;
        if (whole) {
          if (long_end.at_from) {
            irtu_DeleteGPathShape(irtu_RemoveFirstShapeOfWire(b), true, 0);
          } else {
            shape_typ* before = b->shape;
            while (before->next != s) before = before->next;
            irtu_DeleteGPathShape(irtu_remove_next_shape(before), true, 0);
          }
        } else {
          const bool zoned = s->zoned();
          if (zoned) irtu_UnzoneShape(s);
          const auto fx = static_cast<int32_t>(short_end.x1), fy = static_cast<int32_t>(short_end.y1);
          if (long_end.at_from) irtu_ModifyWireShape(s, fx, fy, s->xsize, s->ysize, 0);
          else irtu_ModifyWireShape(s, s->xpt, s->ypt, fx, fy, 0);
          if (zoned) irtu_ZoneAddShape(s);
        }
        if (long_end.at_from) b->setTermFrom(far, true);
        else b->setTermTo(far, true);
        print_merge("doubled run", net);
        return true;
      }
    }
  }
  return false;
}

int split_wire_at_terminal(shape_typ* shape, term_typ* term, bool clamp, ZoneIndex* second_index) {
  if (!shape || !term || shape->objKind() != OBJ_WIRE || !shape->isPath()) return 0;
  wire_typ* wire = shape->wire();
  if (!wire) return 0;
  if (term == wire->from || term == wire->to) {
    if (trace_line(&already_term_lines, 29)) {
      net_typ* net = wire->net();
      out_printf("## already term of the wire, net=%s (\"%s\"), pwire=%s, pterm=%s (\"%s\")\n", format_address(net),
                 net_name(net), format_address(wire), format_address(term), term_label(term));
    }
    return 0;
  }
  const double t = project_point_on_segment(term->x, term->y, shape);
  int32_t x = static_cast<int32_t>(std::llround(shape->xpt + t * (static_cast<double>(shape->xsize) - shape->xpt)));
  int32_t y = static_cast<int32_t>(std::llround(shape->ypt + t * (static_cast<double>(shape->ysize) - shape->ypt)));
  if (x < shape->xmin() || x > shape->xmax()) {
    if (!clamp || y != shape->ymin()) {
      if (trace_line(&project_lines, 20)) out_printf("## can't project x \n");
      return 0;
    }
    x = std::abs(x - shape->xmin()) < std::abs(x - shape->xmax()) ? shape->xmin() : shape->xmax();
  } else if (y < shape->ymin() || y > shape->ymax()) {
    if (!clamp || x != shape->xmin()) {
      if (trace_line(&project_lines, 20)) out_printf("## can't project y \n");
      return 0;
    }
    y = std::abs(y - shape->ymin()) < std::abs(y - shape->ymax()) ? shape->ymin() : shape->ymax();
  }
  // A point on a joint between two shapes of the wire splits the chain at
  // that joint: cutting a shape there would leave a piece of no length, a
  // doubled point in the written path.
  shape_typ* before = nullptr;
  for (shape_typ* s = wire->shape; s && s != shape; s = s->next) before = s;
  shape_typ* rest = nullptr;
  if (x == shape->xsize && y == shape->ysize && shape->next) {
    rest = shape->next;
    shape->next = nullptr;
  } else if (x == shape->xpt && y == shape->ypt && before) {
    rest = shape;
    before->next = nullptr;
  } else {
    const bool zoned = shape->zoned();
    if (zoned) zone_both(shape, second_index, false);
    rest = new_shape(shape);
    rest->next = shape->next;
    shape->next = nullptr;
    shape->setPoints(shape->xpt, shape->ypt, x, y);
    rest->setPoints(x, y, rest->xsize, rest->ysize);
    if (zoned) {
      zone_both(shape, second_index, true);
      zone_both(rest, second_index, true);
    }
  }
  wire_typ* added = add_wire(term, wire->to, wire->width, wire->layer, wire->net(), rest, wire, true);
  if (!added) return 0;
  added->setType(wire->state());
  if (wire->shieldKind() == InnerWire) irtu_ShiftShieldPointers(wire, added);
  else if (wire->shieldKind() == ShieldLoop) wire_shield_apply(wire, added);
  if (cleanup_wire_debug) print_wire(added, "add wire 2 in tj\n");
  wire->setTermTo(term, true);
  if (cleanup_wire_debug) print_wire(wire, "delete wire in tj\n");
  return 1;
}

}  // namespace

bool remove_degenerate_wires(net_typ* net) {
  net->rebuildTermLinks();
  std::vector<wire_typ*> doomed;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w) || !loop_wire(w)) continue;
    const shape_typ* s = w->shape;
    const bool dot = s && !s->next && s->xpt == s->xsize && s->ypt == s->ysize;
    // A dot on a junction point of other wires is no copper the files
    // carry (the writers leave out a wire that stays at one point on one
    // layer): kept, it would hold the junction that a read-back of the same
    // file dissolves, although it is the designer's.
    if (fixed_wire(w) && !(dot && junction_point(w->from))) continue;
    if (s) {
      if (!dot) continue;
      if (trace_line(&degenerate_shaped_lines, 5))
        out_printf("## wire with shapes and from==to on net %s removed\n", net_name(net));
    } else {
      if (net->isPower()) continue;
      if (trace_line(&degenerate_shapeless_lines, 5))
        out_printf("## wire with no shapes and from==to on net %s removed\n", net_name(net));
    }
    doomed.push_back(w);
  }
  for (wire_typ* w : doomed) retire_wire(w);
  return !doomed.empty();
}

bool merge_redundant_xyz(net_typ* net) {
  bool changed = false;
  net->rebuildTermLinks();
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w) || !w->from || !w->to) continue;
    term_typ* a = w->from;
    term_typ* b = w->to;
    if (a->node() != XYZ && b->node() != XYZ) continue;
    if (w->shieldKind() == ShieldLoop || !wire_is_degenerate(w) || a->x != b->x || a->y != b->y) continue;
    if (a->node() == XYZ && !protected_term(a)) move_wires(a, b);
    else if (b->node() == XYZ && !protected_term(b)) move_wires(b, a);
    else continue;
    print_merge("xyz", net);
    changed = true;
  }
  return changed;
}

bool merge_redundant_vias(net_typ* net) {
  bool changed = false;
  net->rebuildTermLinks();
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w) || !w->from || !w->to) continue;
    term_typ* a = w->from;
    term_typ* b = w->to;
    if (!a->isVia() || !b->isVia() || a->p_pads != b->p_pads) continue;
    if (w->shieldKind() == ShieldLoop || !wire_is_degenerate(w) || (a->fixed() && b->fixed())) continue;
    if (a->x != b->x || a->y != b->y) continue;
    if (!protected_term(a) && !a->fixed()) move_wires(a, b);
    else if (!protected_term(b) && !b->fixed()) move_wires(b, a);
    else continue;
    print_merge("via", net);
    changed = true;
  }
  return changed;
}

void remove_idle_junctions(net_typ* net) {
  net->rebuildTermLinks();
  std::vector<term_typ*> idle;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->linkCount() != 0 || real_end(t) || protected_term(t)) continue;
    if (t->fixed() && t->node() != XYZ) continue;
    // An area terminal owns keepouts and a virtual pin was placed by the
    // user: neither is wiring debris.
    if (t->node() == AREA || t->isVirtualMember()) continue;
    // A via in its own net's pour carries that copper to its other layers.
    if (via_stands_in_own_pour(t)) continue;
    idle.push_back(t);
  }
  for (term_typ* t : idle) del_term(t, false, true);
}

shape_typ* bridge_shape_chains(shape_typ* o, shape_typ* t) {
  if (!o || !t || (o->xsize == t->xpt && o->ysize == t->ypt)) return o;
  const int64_t dx = static_cast<int64_t>(t->xpt) - o->xsize;
  const int64_t dy = static_cast<int64_t>(t->ypt) - o->ysize;
  std::vector<std::pair<int32_t, int32_t>> points{{o->xsize, o->ysize}};
  const bool orthogonal_ends = o->dir() < DIR_NE && t->dir() < DIR_NE;
  if (dx != 0 && dy != 0 && (std::llabs(dx) != std::llabs(dy) || orthogonal_ends)) points.push_back({t->xpt, o->ysize});
  points.push_back({t->xpt, t->ypt});
  shape_typ* last = o;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    shape_typ* bridge_shape = new_shape(o);
    bridge_shape->setZoned(false);
    bridge_shape->setPoints(points[i].first, points[i].second, points[i + 1].first, points[i + 1].second);
    if (t->dir() >= DIR_N && t->dir() <= DIR_W && bridge_shape->dir() == dir_reverse(t->dir()))
      bridge_shape->clearExtensions();
    bridge_shape->next = last->next;
    last->next = bridge_shape;
    if (t->zoned()) zone_add_shape(bridge_shape);
    last = bridge_shape;
  }
  return last;
}

wire_typ* join_wires_through_junctions(wire_typ* start) {
  start->setType(WIRE_HIDDEN);
  wire_typ* joined = new_wire(start, false);
  joined->setType(WIRE_FRESH);
  joined->next_in_net = nullptr;
  joined->shield_list = nullptr;
  delete_chain_start(start);
  start->shape = nullptr;
  // A loose end (a wire read without a terminal there) ends the string too.
  auto stays = [](const term_typ* t) { return !t || real_end(t) || protected_term(t); };
  const bool fixed_ends = stays(joined->from) && stays(joined->to);
  if (!fixed_ends && joined->from != joined->to) {
    // A ring of two-wire junctions comes back to W's far end; the count of
    // wires bounds both walks.
    const int most = count_net_wires(start->net()) + 1;
    for (bool at_from : {true, false}) {
      junction_walk walk{joined, start, at_from};
      for (int steps = 0; steps < most && walk.end() != (at_from ? joined->to : joined->from) && walk.step(); ++steps) {
      }
    }
  }
  hand_over_shields(joined);
  for (shape_typ* s = joined->shape; s; s = s->next) s->setOwner(joined, OBJ_WIRE);
  dominant_global_path(joined);
  if (joined->shieldKind() == InnerWire && find_rule_region(joined, nullptr) == 1) {
    // Stand-in until the rules apply a rule region's shielding to a wire:
    // the joined wire keeps the shielding it was given.
  }
  return joined;
}

void merge_net_wiring(net_typ* net, bool zoned) {
  if (!net || net->fixed()) return;
  if (cleanup_wire_debug) show_net(net, "Net before merge");
  change_rounds rounds(kTjunctionUnit, __LINE__, "merge_net_wiring", 1000);
  // The route passes leave doubled runs to the clean passes and to the tidy
  // of wiring read in: a junction moved while they route changes what later
  // connections rip up from and tee into, and real boards took other ways.
  const bool unfold = route_attempt.phase != kPhaseInitial && route_attempt.phase != kPhaseConverge;
  bool changed;
  do {
    changed = remove_degenerate_wires(net);
    if (!changed) changed = merge_redundant_xyz(net);
    if (!changed) changed = merge_redundant_vias(net);
    if (!changed && unfold) changed = unfold_doubled_runs(net);
    remove_idle_junctions(net);
  } while (rounds.another(changed));

  wire_typ* next = nullptr;
  // Joining a large net's wires through its junctions asks each junction
  // for its wires and removes the junctions it passes: from an index of the
  // net's wires by their ends rather than by walks of the whole list.
  const wire_end_index_scope by_ends(net);
  for (wire_typ* w = net->first_wire; w; w = next) {
    next = w->next_in_net;
    if (!live(w) || !w->shape) continue;
    bool dissolve = false;
    for (term_typ* end : {w->from, w->to}) {
      if (!dissolvable_junction(end)) continue;
      if (rule_regions_exist() && region_rule_at(end->x, end->y, end->zlo, 0)) continue;
      wire_typ* other = other_wire(end, w);
      if (!other || wires_differ(w, other, 0) || !joins_without_bridge(end, w, other)) continue;
      dissolve = true;
      break;
    }
    if (!dissolve) continue;
    const uint8_t first_flag = w->path_marks & 1u;
    wire_typ* joined = join_wires_through_junctions(w);
    link_wire_to_net(joined, net);
    delete_wire_list(delete_chain_head(), nullptr);
    joined->path_marks = static_cast<uint8_t>((joined->path_marks & ~1u) | first_flag);
    // The wire that followed may have gone with the chain.
    while (next && !live(next)) next = next->next_in_net;
  }
  if (cleanup_wire_debug) show_net(net, "Net after merge");
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w) || fixed_wire(w)) continue;
    if (zoned) unspike_zoned_wires(w->shape);
    else unspike_wires(w->shape);
  }
}

void collapse_two_wire_junctions(net_typ* net, bool copperless, bool (*only)(const term_typ*)) {
  if (!net) return;
  std::vector<term_typ*> points;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->node() != XYZ || (only && !only(t))) continue;
    const bool layerless = t->zlo == 0 && t->zhi == 0;
    if (layerless || (copperless && !protected_term(t) && !t->isVirtualMember())) points.push_back(t);
  }
  for (term_typ* t : points) {
    std::vector<wire_typ*> wires;
    for (link_typ* l = t->rebuildLinks(); l; l = l->next)
      if (auto* w = static_cast<wire_typ*>(l->item); live(w)) wires.push_back(w);
    if (wires.size() != 2) continue;
    if (!(t->zlo == 0 && t->zhi == 0) && (wires[0]->shape || wires[1]->shape)) continue;
    if (wires[0]->otherEnd(t) == wires[1]->otherEnd(t)) continue;
    wire_typ* r = wires[0];
    wire_typ* q = wires[1];
    // The joined connection runs the way the pieces ran, so that its
    // corridor is the pieces' corridors end to end.
    const bool q_first = r->from == t && q->to == t;
    r->setTerms(q_first ? q->from : r->otherEnd(t), q_first ? r->to : q->otherEnd(t), true);
    join_gpath_chains(r, q_first ? q->gpaths : r->gpaths, q_first ? r->gpaths : q->gpaths);
    q->gpaths = nullptr;
    mark_term_for_deletion(t);
    delete_chain_start(q);
    delete_wire_list(q, r);
  }
}

void dominant_global_path(wire_typ* wire) {
  constexpr int kMaxGroups = 256;
  struct group {
    gpath_typ* path;
    int64_t sum;
  };
  std::vector<group> groups;
  int64_t total = 0;
  bool some_without = false;
  for (wire_typ* w = delete_chain_head(); w; w = w->run_link) {
    if (!w->gpaths) some_without = true;
    const int64_t d = manhattan_distance(w->from, w->to);
    size_t i = 0;
    while (i < groups.size() && groups[i].path != w->gpaths) ++i;
    if (i == groups.size()) {
      if (static_cast<int>(groups.size()) >= kMaxGroups) {
        report_unexpected_condition(kTjunctionUnit, __LINE__, "index >= MAX_CNT -1");
        break;
      }
      groups.push_back({w->gpaths, 0});
    }
    groups[i].sum += d;
    total += d;
  }
  if (groups.empty()) return;
  size_t best = 0;
  for (size_t i = 1; i < groups.size(); ++i)
    if (groups[i].sum > groups[best].sum) best = i;
  wire->gpaths = some_without && groups[best].sum < total * 9 / 10 ? nullptr : groups[best].path;
}

void install_tjunction_hook() { set_tjunction_maker(split_wire_at_terminal); }

// A junction point is slid along the branch that allows it: onto the pad at
// the end of a short branch when that is close, else by one pitch.  The
// wires of the net leave the zone index while their chains change and are
// refreshed into it together at the end.  Wires that leave one terminal
// along the same path are cut where they part, so that their common piece
// is laid once.
#include "route/optimize/tjunctions.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/corner_geometry.h"
#include "checks/report_wiring_hooks.h"
#include "checks/wire_shapes.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/rotate.h"
#include "database/routing/net_merge.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/cleanup/net_continuity.h"
#include "route/cleanup/refresh.h"
#include "route/cleanup/wiring_predicates.h"
#include "route/optimize/corner_steps.h"
#include "route/optimize/corners.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"
#include "undo/undo.h"

using namespace corner_steps;
using cleanup::live;

namespace {

// The wires that meet at a junction point the router made in the open.
constexpr int kJunctionWires = 3;
// The T-junction rule value that forbids junctions on the net's wires.
constexpr int kNoTJunctions = 2;

bool any_net_marked() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->flags & net_flags::kSelected) return true;
  return false;
}

bool net_treated(const net_typ* n, bool marked_only) {
  if (n->isPower() || (n->flags & net_flags::kSkip)) return false;
  return !marked_only || (n->flags & net_flags::kSelected);
}

int32_t pitch_of(const shape_typ* s) { return layer_route(s->zlo).pitch; }

// 1 for a vertical first segment, 2 for a horizontal one.
int branch_axis(const wire_typ* w) { return corner_axis_class(w->shape->dir()); }

}  // namespace

bool end_near_pad_edge(const term_typ* terminal, const shape_typ* segment, int32_t distance, int type) {
  const int mode = corner_state().mode;
  if (mode == corner_mode::kRound) return false;
  if (mode == corner_mode::kBusSecond && type == 3) return false;
  if (!term_has_shape_on_layer(terminal, segment->zlo)) return true;
  if (!orthogonal(segment->dir())) return distance > 0;
  int32_t x = segment->xsize, y = segment->ysize;
  if (type == 1 || type == 3) {
    x = segment->xpt, y = segment->ypt;
  } else if (type != 0 && manhattan(segment->xpt, segment->ypt, terminal->x, terminal->y) <
                              manhattan(segment->xsize, segment->ysize, terminal->x, terminal->y)) {
    x = segment->xpt, y = segment->ypt;
  }
  box_typ pad;
  term_layer_bbox(terminal, segment->zlo, segment->zlo, &pad);
  const bool along_x = horizontal(segment);
  const int32_t v = along_x ? x : y;
  const int32_t lo = along_x ? pad.xlo : pad.ylo;
  const int32_t hi = along_x ? pad.xhi : pad.yhi;
  if (v < lo) return lo - v < distance;
  if (v > hi) return v - hi < distance;
  return distance > 0;
}

bool junction_branch_short(const wire_typ* c) {
  const shape_typ* p = c->shape;
  if (!p || p->next) return false;
  const term_typ* far = c->termTo();
  if (!far || far->node() == XYZ || far->node() == METAL) return false;
  return end_near_pad_edge(far, p, 2 * pitch_of(p), 1);
}

int slide_junction(wire_typ* a, wire_typ* b, wire_typ* c) {
  if (a->shape->dir() == b->shape->dir()) return 0;
  shape_typ* p = c->shape;
  term_typ* junction = a->termFrom();
  const int32_t ox = p->xpt, oy = p->ypt;
  int32_t limit = pitch_of(p);
  if (!p->next && c->termTo() && end_near_pad_edge(c->termTo(), p, 3 * pitch_of(p), 1)) limit = length(p);
  // A layer without pitch, or a branch without length, leaves nowhere to go:
  // a slide by nothing would only add zero-length pieces to a and b.
  if (limit <= 0 || length(p) == 0) return 0;
  int32_t jx = p->xsize, jy = p->ysize;
  if (length(p) > limit) {
    jx = ox + corner_step_dx(p->dir()) * limit;
    jy = oy + corner_step_dy(p->dir()) * limit;
  }
  const bool to_end = jx == p->xsize && jy == p->ysize;
  // a and b take c's place up to the new point in their own widths: where
  // one of them is wider than c was, or c ran where their clearance does
  // not fit, the slide would leave a conflict the junction did not have,
  // and the junction stays.
  for (wire_typ* w : {a, b})
    if (segment_has_conflict(jx, jy, ox, oy, w->shape->diameter, w->shape->zlo, w)) return 0;

  // a and b each get a piece from the new point back to the old one; the
  // collinear merge below folds it into their first segments where it can.
  for (wire_typ* w : {a, b}) {
    shape_typ* piece = irtu_CreateShape(jx, jy, ox, oy, w->shape->diameter, false, w->shape->zlo, 0, 0);
    if (!piece) continue;
    irtu_InsertShpAsFirstOfWire(w, piece);
  }

  if (to_end && !p->next) {
    // The branch is used up: a and b run on to its far terminal, and the
    // branch goes together with the junction point it leaves bare.
    term_typ* far = c->termTo();
    irtu_WireSetTermfrom(a, far, true, true);
    irtu_WireSetTermfrom(b, far, true, true);
    remove_wire_and_orphans_undoable(c);
  } else {
    irtu_MoveTerm(junction, jx - ox, jy - oy);
    if (to_end) {
      irtu_DeleteGPathShape(irtu_RemoveFirstShapeOfWire(c), false, 0);
    } else {
      irtu_ModifyWireShape(p, jx, jy, p->xsize, p->ysize, p->dir());
      p->refresh();
    }
  }
  unspike_wire_chain(a->shape);
  unspike_wire_chain(b->shape);
  return 1;
}

int untj_net(net_typ* net) {
  net->rebuildTermLinks();
  int slid = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !w->fixed())
      for (shape_typ* s = w->shape; s; s = s->next)
        if (s->zoned()) irtu_UnzoneShape(s);

  // Taken first: a junction that vanishes into a pad leaves the net's chain.
  std::vector<term_typ*> junctions;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->node() == XYZ && t->linkCount() == kJunctionWires && !t->isVirtualMember()) junctions.push_back(t);
  for (term_typ* t : junctions) {
    // A slide made before may have brought more wires here (a branch used
    // up ends its two wires on its far junction): moving the junction under
    // three of them would leave the others' ends behind, joined to a point
    // their copper no longer reaches.
    int live_links = 0;
    for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (w && w->state() != WIRE_DELETED) ++live_links;
    }
    if (live_links != kJunctionWires) continue;
    wire_typ* branch[3] = {nullptr, nullptr, nullptr};
    int count = 0;
    bool broken = false;
    for (link_typ* l = t->wireLinks(); l && count < 3; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w->fixed() || w->state() == WIRE_DELETED) continue;
      if (w->termFrom() != t && w->termTo() != t) {
        if (trace_output_on) out_printf("bad link pointer\n");
        broken = true;
        break;
      }
      if (!w->shape) continue;
      if (w->termFrom() != t) irtu_WireInvert(w);
      if (!orthogonal(w->shape->dir())) break;
      branch[count++] = w;
    }
    if (broken || count < 3) continue;
    const int ax1 = branch_axis(branch[0]), ax2 = branch_axis(branch[1]), ax3 = branch_axis(branch[2]);
    if (ax1 == ax2 && ax2 == ax3) continue;
    wire_typ* const b1 = branch[0];
    wire_typ* const b2 = branch[1];
    wire_typ* const b3 = branch[2];
    // The pitch the slides measure by is the branches' own: the layers keep
    // that of whichever wire was looked at last, or none after a load.
    set_rules_for_wire(b1);
    // The short branches first, then the branch across the other two.
    if ((junction_branch_short(b3) && slide_junction(b1, b2, b3)) ||
        (junction_branch_short(b2) && slide_junction(b1, b3, b2)) ||
        (junction_branch_short(b1) && slide_junction(b2, b3, b1)) || (ax1 == ax2 && slide_junction(b1, b2, b3)) ||
        (ax1 == ax3 && slide_junction(b1, b3, b2)) || (ax2 == ax3 && slide_junction(b2, b3, b1)))
      ++slid;
  }

  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !w->fixed() && w->shape) refresh_wire_extensions(w, true);
  return slid;
}

int untj_all_nets() {
  const bool marked_only = any_net_marked();
  int slid = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!net_treated(n, marked_only)) continue;
    slid += untj_net(n);
    int open = 0;
    clean_power_wires(n, &open);
  }
  return slid;
}

namespace {

// The two chains' common stretch: the segments of w1 and w2 that lie on
// each other, walked from their start while the next ones go the same way
// on the same layer at the same width.  r and q are the last of them.
void common_stretch(wire_typ* w1, wire_typ* w2, shape_typ** r, shape_typ** q) {
  shape_typ* a = w1->shape;
  shape_typ* b = w2->shape;
  while (a->next && b->next && a->next->dir() == b->next->dir() && a->next->zlo == b->next->zlo &&
         a->next->diameter == b->next->diameter && a->xsize == b->xsize && a->ysize == b->ysize) {
    a = a->next;
    b = b->next;
  }
  *r = a;
  *q = b;
}

// Where r and q, which start at one point, part: along a straight line the
// nearer of their two ends; an arc or an all-angle segment only shares its
// whole length or nothing.
void parting_point(const shape_typ* r, const shape_typ* q, int32_t* x, int32_t* y) {
  const bool same_end = r->xsize == q->xsize && r->ysize == q->ysize;
  if (r->dir() == DIR_NONE || r->dir() > DIR_NW) {
    *x = same_end ? r->xsize : r->xpt;
    *y = same_end ? r->ysize : r->ypt;
    return;
  }
  const bool r_nearer = manhattan(r->xpt, r->ypt, r->xsize, r->ysize) <= manhattan(q->xpt, q->ypt, q->xsize, q->ysize);
  *x = r_nearer ? r->xsize : q->xsize;
  *y = r_nearer ? r->ysize : q->ysize;
}

// Whether the point lies within the segment's box: the first segment from
// the common stretch's last on that holds it is where the wire is cut.
bool point_on(const shape_typ* s, int32_t x, int32_t y) {
  return s->xmin() <= x && x <= s->xmax() && s->ymin() <= y && y <= s->ymax();
}

bool joins(const wire_typ* w, const term_typ* a, const term_typ* b) {
  return (w->termFrom() == a && w->termTo() == b) || (w->termFrom() == b && w->termTo() == a);
}

}  // namespace

term_typ* branch_point_terminal(wire_typ* w1, shape_typ* r, wire_typ* w2, shape_typ* q, bool* created) {
  *created = false;
  int32_t x = 0, y = 0;
  parting_point(r, q, &x, &y);
  if (x == w1->shape->xpt && y == w1->shape->ypt) return nullptr;
  // A wire that ends where they part already has its terminal there.
  for (wire_typ* w : {w1, w2}) {
    term_typ* t = w->termTo();
    if (t && t->x == x && t->y == y && t->zlo <= r->zlo && r->zlo <= t->zhi) return t;
  }
  // A terminal of the net standing on the point takes the branches, also
  // one the point search does not meet: a second terminal at the same
  // point would leave the wires ending at the first one dangling.
  net_typ* net = w1->net();
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->x == x && t->y == y && t->zlo <= r->zlo && r->zlo <= t->zhi) return t;
  term_typ* t = get_pseudo_pin(x, y, r->zlo, 4, net, created, 0);
  // A via or point found nearby whose centre is elsewhere is no end for
  // the wires: they end on their terminals' points.
  if (t && !*created && (t->x != x || t->y != y || t->pnet != net || t->zlo > r->zlo || r->zlo > t->zhi)) {
    t = create_pseudo_term(x, y, r->zlo, net, true);
    *created = t != nullptr;
  }
  return t;
}

int merge_parallel_exits(wire_typ* w1, wire_typ* w2) {
  term_typ* start = w1->termFrom();
  if (!start || w2->termFrom() != start) return 0;
  if (w1->shape->xpt != w2->shape->xpt || w1->shape->ypt != w2->shape->ypt) return 0;
  shape_typ* r = nullptr;
  shape_typ* q = nullptr;
  common_stretch(w1, w2, &r, &q);
  int32_t x = 0, y = 0;
  parting_point(r, q, &x, &y);
  // Each wire must either end where they part, on a terminal that can take
  // the other, or run on beyond it; two wires ending there on different
  // terminals (a pin and a via of another span) are left as they are.
  for (wire_typ* w : {w1, w2}) {
    const shape_typ* last = w->lastShape();
    if (last->xsize != x || last->ysize != y) continue;
    const term_typ* t = w->termTo();
    if (!t || t->zlo > r->zlo || r->zlo > t->zhi) return 0;
  }
  const term_typ* e1 = w1->termTo();
  const term_typ* e2 = w2->termTo();
  if (!e1 || !e2 || (e1 != e2 && e1->x == x && e1->y == y && e2->x == x && e2->y == y)) return 0;
  bool created = false;
  term_typ* branch = branch_point_terminal(w1, r, w2, q, &created);
  if (!branch) return 0;
  int splits = 0;
  for (auto [w, s] : {std::pair{w1, r}, std::pair{w2, q}}) {
    if (w->termTo() == branch) continue;
    while (s && !point_on(s, x, y)) s = s->next;
    if (s) splits += make_tjunction(s, branch, false, nullptr);
  }
  // Both wires now run from the start to the branch point along the same
  // copper: the first piece keeps it, the others go.
  net_typ* net = w1->net();
  wire_typ* keep = nullptr;
  std::vector<wire_typ*> doubled;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w) || !w->shape || !joins(w, start, branch)) continue;
    if (!keep) keep = w;
    else doubled.push_back(w);
  }
  for (wire_typ* w : doubled) remove_wire_and_orphans_undoable(w);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live(w) && w->shape && (w->termFrom() == branch || w->termTo() == branch))
      unspike_zoned_wires(w->shape);
  if (created && splits == 0 && doubled.empty() && !branch->rebuildLinks())
    irtu_delete_terminal(branch, 0);
  return splits > 0 || !doubled.empty() ? 1 : 0;
}

int merge_parallel_exits_net(net_typ* net) {
  net->rebuildTermLinks();
  const bool rule = net_tjunction_mode(net, false) == kNoTJunctions || net_tjunction_setting(net) == kNoTJunctions;
  int merged = 0;
  std::vector<term_typ*> terms;
  for (term_typ* t = net->first_term; t; t = t->pterm) terms.push_back(t);
  for (term_typ* t : terms) {
    if (t->isVirtualMember() || !t->pnet) continue;
    std::vector<wire_typ*> wires;
    for (link_typ* l = t->rebuildLinks(); l; l = l->next) wires.push_back(static_cast<wire_typ*>(l->item));
    if (t->linkCount() <= 1) continue;
    for (wire_typ* w : wires)
      if (live(w) && !dp_conn_paired(w) && w->termFrom() != t) irtu_WireInvert(w);
    const auto eligible = [](const wire_typ* w) {
      return live(w) && !w->fixed() && !(w->attributes & wire_attr::kTermToTerm) && w->shape &&
             w->termFrom() != w->termTo() && !wire_is_degenerate(w);
    };
    bool done = false;
    for (size_t i = 0; i < wires.size() && !done; ++i) {
      wire_typ* w1 = wires[i];
      if (!eligible(w1)) continue;
      for (size_t j = i + 1; j < wires.size() && !done; ++j) {
        wire_typ* w2 = wires[j];
        if (!eligible(w2)) continue;
        const shape_typ* a = w1->shape;
        const shape_typ* b = w2->shape;
        if (a->dir() != b->dir() || a->dir() > DIR_NW || a->diameter != b->diameter || a->zlo != b->zlo) continue;
        if (((w1->attributes ^ w2->attributes) >> 6) & 0x7fu) continue;
        if (w1->own_rule != w2->own_rule || w1->fromto_rule != w2->fromto_rule) continue;
        if (rule && wire_rule_int(w1) == 0 && !(t->node() == XYZ && t->linkCount() >= kJunctionWires)) continue;
        if (merge_parallel_exits(w1, w2)) {
          ++merged;
          done = true;
        }
      }
    }
  }
  return merged;
}

namespace {

// Up to ten rounds of merges on the net while they change it; a net that
// merged has its power-source wiring cleaned and its wiring merged.  The
// merges.
int tidy_net_parallel_exits(net_typ* n) {
  int merged = 0;
  for (int round = 0; round < 10; ++round) {
    const int m = merge_parallel_exits_net(n);
    merged += m;
    if (m == 0) break;
  }
  if (merged == 0) return 0;
  int open = 0;
  clean_power_wires(n, &open);
  merge_net_wiring(n, true);
  return merged;
}

// A net whose wiring is checked against an order: its rule names a
// connection order, or it carries from-tos or order links.
bool net_has_wiring_order(const net_typ* n) {
  return net_rule_names_order(n) || (n->flags & net_flags::kHasFromTos);
}

}  // namespace

int merge_parallel_exits_all() {
  const bool marked_only = any_net_marked();
  int total = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (net_treated(n, marked_only)) total += tidy_net_parallel_exits(n);
  return total;
}

int tidy_nets_wiring(bool ordered_only) {
  const bool selected_only = any_net_selected();
  int total = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->fixed() || n->isPower()) continue;
    if (selected_only && !(n->flags & net_flags::kSelected)) continue;
    if (ordered_only && !net_has_wiring_order(n)) continue;
    total += tidy_net_parallel_exits(n);
  }
  return total;
}

void install_report_wiring_hooks() {
  report_wiring_hooks& h = report_wiring_hook_table();
  h.tidy_nets_wiring = tidy_nets_wiring;
  h.refresh_nets_for_length_report = refresh_nets_for_length_report;
}

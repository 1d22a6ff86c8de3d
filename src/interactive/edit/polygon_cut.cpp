#include "interactive/edit/polygon_cut.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "database/interactive/polygon.h"
#include "database/breakup.h"
#include "database/net.h"
#include "database/routing/wire_grid.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/verify_nets.h"
#include "database/wire.h"
#include "geometry/boolean/sla_bridge.h"
#include "geometry/path_outlines.h"
#include "geometry/polygon_borders.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "interactive/edit/change_polygon.h"
#include "interactive/edit/delete_wires.h"
#include "interactive/edit/object_edit.h"
#include "place/commands/forget_keepouts.h"
#include "place/model/place_rules.h"
#include "database/rule_record.h"
#include "reader/keepouts.h"
#include "rules/program_settings.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "selection/protection.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_records.h"
#include "undo/state_snapshot.h"

namespace {

// A piece the area was split into for the zone index: the outline after
// the pieces stands for them all.
bool area_piece(const shape_typ* s) {
  return s->polygonShape() && s->shapeKind() != PATH && s->shapeKind() != POLYGON;
}

// What a new border takes from the area it is cut from: the owner kind,
// the layers and the width (kept as values: the shapes go before the last
// piece is made).
struct border_template {
  int obj_kind = OBJ_TERM;
  int zlo = 0, zhi = 0;
  int32_t width = 0;
};

// One area of a terminal: its outline and its border's template, and, for
// an area read from the terminal, its first and last shape.
struct area_outline {
  sla_ring ring;
  border_template tmpl;
  const shape_typ* first = nullptr;
  const shape_typ* last = nullptr;
};

// The areas of the terminal, each once: a border of edges (each edge
// starting where the one before ends) or a plain rectangle.  Anything else
// (a path of copper, a circle) is no area a cut can take a box out of.
bool term_outlines(const term_typ* t, std::vector<area_outline>* out) {
  // An area's zone pieces come before its border.
  const shape_typ* area_start = nullptr;
  for (const shape_typ* s = t->shape; s;) {
    if (!area_start) area_start = s;
    if (area_piece(s)) {
      s = s->next;
      continue;
    }
    area_outline area;
    area.first = area_start;
    area_start = nullptr;
    area.tmpl = border_template{s->objKind(), s->zlo, s->zhi, s->shapeKind() == RECTANGLE ? 0 : s->diameter};
    if (s->shapeKind() == RECTANGLE) {
      area.ring = {{s->xlo, s->ylo}, {s->xhi, s->ylo}, {s->xhi, s->yhi}, {s->xlo, s->yhi}};
      area.last = s;
      s = s->next;
    } else if ((s->shapeKind() == PATH || s->shapeKind() == POLYGON) && (s->polygonShape() || s->shapeKind() == POLYGON)) {
      const shape_typ* first = s;
      area.ring.push_back({s->xpt, s->ypt});
      while (s->next && !area_piece(s->next) && s->next->xpt == s->xsize && s->next->ypt == s->ysize &&
             !(s->xsize == first->xpt && s->ysize == first->ypt)) {
        s = s->next;
        area.ring.push_back({s->xpt, s->ypt});
      }
      area.last = s;
      s = s->next;
    } else {
      return false;
    }
    if (area.ring.size() < 3) return false;
    out->push_back(std::move(area));
  }
  return !out->empty();
}

// Twice the ring's area (the sign its winding's).
int64_t twice_area(const sla_ring& r) {
  int64_t a = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const sla_point& p = r[i];
    const sla_point& q = r[(i + 1) % r.size()];
    a += static_cast<int64_t>(p.x) * q.y - static_cast<int64_t>(q.x) * p.y;
  }
  return a;
}

int64_t total_area(const std::vector<sla_ring>& rings) {
  int64_t a = 0;
  for (const sla_ring& r : rings) a += std::llabs(twice_area(r));
  return a;
}

// The shapes of a new area over the outline: its zone pieces, then its
// border, owned by the terminal with the template's owner kind, layers and
// width.  The chain is unregistered: the caller hands it to the terminal.
std::vector<shape_typ*> area_chain(const sla_ring& ring, const border_template& tmpl, term_typ* owner) {
  std::vector<shape_typ*> out;
  shape_typ* first = nullptr;
  shape_typ* tail = nullptr;
  const size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    const sla_point& a = ring[i];
    const sla_point& b = ring[(i + 1) % n];
    PolygonPart* e = plain_border_edge(POLYGON, tmpl.obj_kind, a.x, a.y, b.x, b.y, tmpl.zlo, tmpl.zhi, tmpl.width, i == 0);
    e->p_object = owner;
    if (tail) tail->next = e;
    else first = e;
    tail = e;
  }
  // The record decomposes the border as the reader's does; the terminal
  // keeps plain copies, as a copied polygon does.
  auto* polygon = new polygon_typ(nullptr, first, false, false);
  if (polygon->decompose() != 0) {
    delete polygon;
    return out;
  }
  for (shape_typ* c = copy_shape_list(polygon->_head); c;) {
    shape_typ* next = c->next;
    c->next = nullptr;
    c->p_object = owner;
    out.push_back(c);
    c = next;
  }
  delete polygon;
  return out;
}

// Hands the chains to the terminal, in order, registered and zoned, and
// stands the terminal at the centre of the first shape's box.
// Puts the shapes ahead of the terminal's others, in order, each keeping
// its owner kind; the new ones registered first.
void put_shapes_first(term_typ* t, const std::vector<shape_typ*>& shapes, bool made) {
  for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
    const int kind = (*it)->objKind();
    if (made) irtu_register_shape(*it, false, false);
    irtu_InsertShpAsFirstOfTerm(t, *it);
    if (kind != OBJ_TERM) irtu_reset_term_object_of_shape(*it, t, kind);
  }
}

void give_shapes(term_typ* t, const std::vector<shape_typ*>& shapes) {
  put_shapes_first(t, shapes, true);
  for (shape_typ* s : shapes) irtu_ZoneAddShape(s);
  if (shapes.empty()) return;
  const shape_typ* s = shapes.front();
  irtu_SetTermXY(t, static_cast<int32_t>((static_cast<int64_t>(s->xlo) + s->xhi) / 2),
                 static_cast<int32_t>((static_cast<int64_t>(s->ylo) + s->yhi) / 2));
}

// Whether a cut can take the keepout's area apart: its windows live beside
// its border in a polygon object, which the outline alone would fill in.
bool keepout_cuttable(const term_typ* t) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->isPolygonPart())
      if (const polygon_typ* p = static_cast<const PolygonPart*>(s)->wholePolygon; p && p->windowCount() > 0)
        return false;
  return true;
}

// Whether a live shape of the terminal meets the box.
bool term_meets_box(const term_typ* t, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (!s->isDeleted() && s->xlo <= x2 && s->xhi >= x1 && s->ylo <= y2 && s->yhi >= y1) return true;
  return false;
}

// The terminals of the wiring polygons and of the design's keepouts under
// the box, each once: the wiring polygons first, in the order found, then
// the keepouts in the design's order.
std::vector<term_typ*> cut_terms_under(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::vector<term_typ*> out;
  for (shape_typ* s : shapes_under_box(x1, y1, x2, y2)) {
    term_typ* t = is_wiring_polygon_shape(s) && !s->term()->fixed() ? s->term() : nullptr;
    if (t && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  }
  for (const design_keepout& k : design_keepouts()) {
    term_typ* t = k.net ? k.net->first_term : nullptr;
    if (!t || t->fixed() || !keepout_cuttable(t) || !term_meets_box(t, x1, y1, x2, y2)) continue;
    if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  }
  return out;
}

// The result of cutting one terminal: its areas as they become, the first
// piece of each staying, the further ones split off.
struct term_cut {
  term_typ* term = nullptr;
  std::vector<area_outline> kept;
  std::vector<area_outline> split_off;
};

// Whether the ring touches itself: the engine joins a hole to its outline
// by a slit, which the design's reader would take apart into the outline
// and a separate piece of copper filling the hole.
bool has_slit(const sla_ring& r) {
  for (size_t i = 0; i < r.size(); ++i)
    for (size_t j = i + 1; j < r.size(); ++j)
      if (r[i].x == r[j].x && r[i].y == r[j].y) return true;
  return false;
}

// A piece with a hole as two pieces without, either side of the line
// through the middle of the cut box: the same copper, in a form that is
// written and read back as it is.
bool open_hole(const sla_ring& ring, int32_t x_mid, std::vector<sla_ring>* out) {
  int32_t xlo = ring[0].x, ylo = ring[0].y, xhi = xlo, yhi = ylo;
  for (const sla_point& p : ring) {
    xlo = std::min(xlo, p.x), xhi = std::max(xhi, p.x);
    ylo = std::min(ylo, p.y), yhi = std::max(yhi, p.y);
  }
  const sla_ring right{{x_mid, ylo - 1}, {xhi + 1, ylo - 1}, {xhi + 1, yhi + 1}, {x_mid, yhi + 1}};
  const sla_ring left{{xlo - 1, ylo - 1}, {x_mid, ylo - 1}, {x_mid, yhi + 1}, {xlo - 1, yhi + 1}};
  for (const sla_ring* side : {&right, &left}) {
    std::vector<sla_ring> halves;
    if (!polygon_subtract_rings(ring, *side, halves)) return false;
    out->insert(out->end(), halves.begin(), halves.end());
  }
  return true;
}

// The ring as pieces without a slit: itself, or its two halves either side
// of x_mid when it closes round a hole.
bool pieces_without_holes(const sla_ring& ring, int32_t x_mid, std::vector<sla_ring>* out) {
  if (!has_slit(ring)) {
    out->push_back(ring);
    return true;
  }
  return open_hole(ring, x_mid, out);
}

// The net's copper changed: it is broken up afresh, so that its
// connections join the new pieces (the broken-up mark would skip that).
void break_up_afresh(net_typ* net) {
  net->flags &= ~breakup_flags::kBrokenUp;
  breakup_net(net, 1, false);
  irt_verify_net(net);
}

// The cut of each terminal the box takes copper from; false when the
// polygon engine failed.
bool plan_cuts(const std::vector<term_typ*>& terms, const sla_ring& box, std::vector<term_cut>* plans) {
  const int32_t x_mid = static_cast<int32_t>((static_cast<int64_t>(box[0].x) + box[1].x) / 2);
  for (term_typ* t : terms) {
    std::vector<area_outline> areas;
    if (!term_outlines(t, &areas)) continue;
    term_cut plan;
    plan.term = t;
    bool changed = false;
    for (const area_outline& a : areas) {
      std::vector<sla_ring> pieces;
      if (!polygon_subtract_rings(a.ring, box, pieces)) return false;
      if (total_area(pieces) == std::llabs(twice_area(a.ring))) {
        plan.kept.push_back(a);
        continue;
      }
      changed = true;
      for (size_t i = 0; i < pieces.size(); ++i) {
        std::vector<sla_ring> parts;
        if (!pieces_without_holes(pieces[i], x_mid, &parts)) return false;
        for (const sla_ring& part : parts) (i == 0 ? plan.kept : plan.split_off).push_back(area_outline{part, a.tmpl});
      }
    }
    // A box over the whole of an area leaves the terminal its other pieces;
    // one over all its copper leaves it whole: deleting copper is the delete
    // command's, and a terminal without shapes is no copper at all.
    if (plan.kept.empty() && !plan.split_off.empty()) {
      plan.kept.push_back(plan.split_off.front());
      plan.split_off.erase(plan.split_off.begin());
    }
    if (changed && !plan.kept.empty()) plans->push_back(std::move(plan));
  }
  return true;
}

// Copper split in pieces: the terminal keeps the first piece of each area,
// every further piece a terminal of its own on the net, so that the net's
// connections join them again.  A piece that gives no shapes clears `ok`:
// the cut is then refused and taken back whole rather than losing copper.
std::vector<term_typ*> cut_wiring(const term_cut& plan, bool* ok) {
  term_typ* t = plan.term;
  net_typ* net = t->pnet;
  std::vector<shape_typ*> kept;
  for (const area_outline& a : plan.kept) {
    const std::vector<shape_typ*> chain = area_chain(a.ring, a.tmpl, t);
    if (chain.empty()) *ok = false;
    kept.insert(kept.end(), chain.begin(), chain.end());
  }
  irtu_remove_term_shapes(t, nullptr);
  give_shapes(t, kept);
  std::vector<term_typ*> made{t};
  for (const area_outline& a : plan.split_off) {
    term_typ* n = irtu_CreateWireTerminal(net, t->x, t->y, t->zlo, t->zhi, false, 0);
    if (!n) continue;
    const std::vector<shape_typ*> chain = area_chain(a.ring, a.tmpl, n);
    if (chain.empty()) {
      *ok = false;
      continue;
    }
    give_shapes(n, chain);
    made.push_back(n);
  }
  return made;
}

// The name a piece of a keepout of that net takes: the net's name with
// the next trailing number no special net has (KO gives KO1, then KO2; A7
// gives A8).
std::string unique_special_net_name(const net_typ* net) {
  const std::string name = net && net->name ? net->name : "";
  size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  const std::string base = name.substr(0, digits);
  // A run of digits too long for a number starts again from 0.
  long number = 0;
  if (digits < name.size() && name.size() - digits < 9) number = std::atol(name.c_str() + digits);
  for (;;) {
    const std::string candidate = base + std::to_string(++number);
    if (!special_net_named(candidate.c_str())) return candidate;
  }
}

// A keepout's shapes over the piece: an upright box stays one rectangle,
// as the design's reader keeps one, so that it is written and read back in
// that form; any other outline its pieces and border.
std::vector<shape_typ*> keepout_shapes(const area_outline& piece, term_typ* owner) {
  const sla_ring& r = piece.ring;
  if (r.size() == 4) {
    const int32_t xlo = std::min({r[0].x, r[1].x, r[2].x}), xhi = std::max({r[0].x, r[1].x, r[2].x});
    const int32_t ylo = std::min({r[0].y, r[1].y, r[2].y}), yhi = std::max({r[0].y, r[1].y, r[2].y});
    bool box = xlo < xhi && ylo < yhi;
    for (size_t i = 0; i < 4 && box; ++i) {
      const sla_point& a = r[i];
      const sla_point& b = r[(i + 1) % 4];
      box = (a.x == xlo || a.x == xhi) && (a.y == ylo || a.y == yhi) && ((a.x == b.x) != (a.y == b.y));
    }
    if (box) {
      shape_typ* rect = new_shape();
      set_shape_fields(rect, RECTANGLE, owner, piece.tmpl.obj_kind, DIR_N,
                       static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) >> 1),
                       static_cast<int32_t>((static_cast<int64_t>(ylo) + yhi) >> 1), xhi - xlo, yhi - ylo, 0, xlo, ylo,
                       xhi, yhi, piece.tmpl.zlo, piece.tmpl.zhi);
      rect->next = nullptr;
      return {rect};
    }
  }
  return area_chain(r, piece.tmpl, owner);
}

// A new keepout like the one cut, holding the piece: a net of its own
// named after the cut one's, an area terminal where the cut one's stood,
// and the keepout's own rules.  Entered in the design's keepouts.
void make_keepout_piece(const term_typ* cut, const design_keepout& record, const area_outline& piece, bool* ok) {
  const net_typ* old = cut->pnet;
  net_typ* net = irtu_CreateSpecialNet(unique_special_net_name(old).c_str(), true, false, 0);
  term_typ* t = net ? irtu_CreateKeepoutTerminal(net, cut->x, cut->y, cut->zlo, cut->zhi, 0) : nullptr;
  if (!t) {
    *ok = false;
    return;
  }
  const std::vector<shape_typ*> shapes = keepout_shapes(piece, t);
  if (shapes.empty()) {
    *ok = false;
    return;
  }
  give_shapes(t, shapes);
  irtu_SetShapeKeepoutStart(t->shape, true);
  // The list names the new net only once it stands, so that a redo, which
  // makes the net again before it restores the list, finds it.
  state_snapshot* before = snapshot_design_keepouts();
  if (old->own_rule) net->own_rule = clone_rule(old->own_rule);
  plc_set_keepout_rules(net, plc_copy_keepout_rules(old));
  std::vector<design_keepout> list = design_keepouts();
  design_keepout k;
  k.net = net;
  k.owner_kind = record.owner_kind;
  k.user = true;
  k.type_word = record.type_word;
  k.attr_word = record.attr_word;
  list.push_back(k);
  set_design_keepouts(list);
  record_state_snapshot(before);
}

// A keepout left in one piece (a notch) changes in place and is marked
// changed, so that the session carries it.  One left in several (split, a
// hole kept as two halves, or an area of many) becomes keepouts of its
// own, one a piece, each written and read back as one outline; the cut
// keepout goes.
void cut_keepout(const term_cut& plan, bool* ok) {
  term_typ* t = plan.term;
  net_typ* net = t->pnet;
  const design_keepout* found = design_keepout_of(net);
  if (!found) return;
  const design_keepout record = *found;
  std::vector<const area_outline*> pieces;
  for (const std::vector<area_outline>* list : {&plan.kept, &plan.split_off})
    for (const area_outline& a : *list) pieces.push_back(&a);
  if (pieces.size() == 1) {
    const std::vector<shape_typ*> kept = keepout_shapes(*pieces[0], t);
    if (kept.empty()) {
      *ok = false;
      return;
    }
    irtu_remove_term_shapes(t, nullptr);
    give_shapes(t, kept);
    irtu_SetShapeKeepoutStart(t->shape, true);
    mark_design_keepout_changed(net);
    return;
  }
  for (const area_outline* a : pieces) make_keepout_piece(t, record, *a, ok);
  if (remove_keepout_net_hook) remove_keepout_net_hook(net);
}

// Makes the cuts; false when a piece could not be made or a result breaks
// the rules while checking is on (with checking off the cut stands and,
// unless quiet, violationDetected says so).
bool make_cuts(const std::vector<term_cut>& plans, bool quiet) {
  std::vector<net_typ*> nets;
  for (const term_cut& p : plans)
    if (p.term->pnet && !net_typ::isSpecialNet(p.term->pnet) &&
        std::find(nets.begin(), nets.end(), p.term->pnet) == nets.end())
      nets.push_back(p.term->pnet);
  // An undo gives the copper back whole: the nets' connections through it
  // are made again then.
  for (net_typ* n : nets) irtu_BuildSuperOnUndo(n);
  const recorded_breakups breakups;
  std::vector<term_typ*> results;
  bool ok = true;
  bool keepouts = false;
  for (const term_cut& p : plans) {
    // A keepout is no copper: the rules ask nothing of what a cut leaves
    // of it.
    if (design_keepout_of(p.term->pnet)) {
      cut_keepout(p, &ok);
      keepouts = true;
      continue;
    }
    const std::vector<term_typ*> made = cut_wiring(p, &ok);
    results.insert(results.end(), made.begin(), made.end());
  }
  if (keepouts) gui_update_listvar("keepout");
  // The pieces are copper of their own.
  for (net_typ* n : nets) break_up_afresh(n);
  return ok && polygons_stand(results, quiet);
}

}  // namespace

int ghost_cut_polygon(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Dragging the box changes nothing: the history before the cut stays.
  declare_undo_neutral();
  move_rubber_box(x2, y2);
  show_pointer_point(x2, y2);
  show_box_size(x1, y1, x2, y2);
  return 0;
}

void show_box_size(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Typed corners may lie far apart: the size is taken wide and shown at
  // most as the largest length.
  auto span = [](int32_t a, int32_t b) {
    return static_cast<int>(std::min<int64_t>(std::llabs(static_cast<int64_t>(b) - a), INT32_MAX));
  };
  const std::string dx = format_dbu(span(x1, x2)), dy = format_dbu(span(y1, y2));
  emit_message("dxdy", dx.c_str(), dy.c_str());
}

int cut_polygon(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ghost_clear(nullptr);
  if (x1 == x2 || y1 == y2) {
    declare_undo_neutral();
    emit_message("zeroWidthCut");
    return 0;
  }
  const int32_t xlo = std::min(x1, x2), xhi = std::max(x1, x2);
  const int32_t ylo = std::min(y1, y2), yhi = std::max(y1, y2);
  const sla_ring box{{xlo, ylo}, {xhi, ylo}, {xhi, yhi}, {xlo, yhi}};
  std::vector<term_cut> plans;
  if (!plan_cuts(cut_terms_under(xlo, ylo, xhi, yhi), box, &plans) || plans.empty()) {
    emit_message("nothingPicked");
    report_no_pick();
    declare_undo_neutral();
    return 0;
  }
  // Each run plans afresh: taking the trial back made the copper it cut
  // again.
  const bool made = polygon_edit_after_trial("cut_polygon", "violationInCtP", [&](bool quiet) {
    plans.clear();
    plan_cuts(cut_terms_under(xlo, ylo, xhi, yhi), box, &plans);
    return make_cuts(plans, quiet);
  });
  if (made) repaint_view(2);
  return 0;
}

namespace {

// A picked polygon's terminal with its areas, and what members must share
// to merge: a wiring polygon's net, a keepout's owner kind (and, for one
// that carries rules of its own, its net, so that it merges with none).
struct merge_member {
  term_typ* term = nullptr;
  std::vector<area_outline> areas;
  const void* family = nullptr;
  int kind = 0;
};

// Whether the candidate may join the cluster: the same family and layers,
// and an area overlapping an area of one of the cluster's members.
bool merge_may_join(const merge_member& candidate, const std::vector<const merge_member*>& cluster) {
  const term_typ* c = candidate.term;
  for (const merge_member* m : cluster) {
    if (m->family != candidate.family || m->kind != candidate.kind || m->term->zlo != c->zlo ||
        m->term->zhi != c->zhi)
      return false;
    for (const area_outline& a : candidate.areas)
      for (const area_outline& b : m->areas)
        if (polygon_rings_overlap_boxed(a.ring, b.ring)) return true;
  }
  return false;
}

// The clusters of the picked polygons: a seed and every polygon the rule
// lets join it, passing over the rest again while a pass added one; a
// cluster of one is dropped.
std::vector<std::vector<const merge_member*>> polygon_clusters(const std::vector<merge_member>& members) {
  std::vector<std::vector<const merge_member*>> out;
  std::vector<bool> taken(members.size(), false);
  for (size_t seed = 0; seed < members.size(); ++seed) {
    if (taken[seed]) continue;
    taken[seed] = true;
    std::vector<const merge_member*> cluster{&members[seed]};
    for (bool added = true; added;) {
      added = false;
      for (size_t i = 0; i < members.size(); ++i)
        if (!taken[i] && merge_may_join(members[i], cluster)) {
          taken[i] = true;
          cluster.push_back(&members[i]);
          added = true;
        }
    }
    if (cluster.size() > 1) out.push_back(std::move(cluster));
  }
  return out;
}

// The cluster's copper as one: the union of every member's areas; false
// when the engine failed or the union closes round a hole (its slit would
// read back as copper filling the hole): such a cluster stays as it is.
bool union_areas(const std::vector<const merge_member*>& cluster, std::vector<area_outline>* out) {
  std::vector<sla_ring> rings;
  for (const merge_member* m : cluster)
    for (const area_outline& a : m->areas) rings.push_back(a.ring);
  std::vector<sla_ring> merged;
  merge_path_outlines(rings, merged);
  if (merged.empty()) return false;
  for (const sla_ring& r : merged)
    if (r.size() < 3 || has_slit(r)) return false;
  const border_template tmpl = cluster.front()->areas.front().tmpl;
  for (const sla_ring& r : merged) out->push_back(area_outline{r, tmpl});
  return true;
}

// The first member's terminal takes the union's copper, and the others go
// with their terminals (a routed wire that ended on one ends on a point of
// its own, on the merged copper, where the net's connections find it).
void merge_cluster(const std::vector<const merge_member*>& cluster, const std::vector<area_outline>& merged) {
  term_typ* keep = cluster.front()->term;
  net_typ* net = keep->pnet;
  const bool rebuild = net && !net_typ::isSpecialNet(net);
  // An undo gives the copper back in its pieces: the net's connections
  // through them are made again then.
  if (rebuild) irtu_BuildSuperOnUndo(net);
  const recorded_breakups breakups;
  std::vector<shape_typ*> shapes;
  for (const area_outline& a : merged) {
    const std::vector<shape_typ*> chain = area_chain(a.ring, a.tmpl, keep);
    shapes.insert(shapes.end(), chain.begin(), chain.end());
  }
  irtu_remove_term_shapes(keep, nullptr);
  give_shapes(keep, shapes);
  for (size_t i = 1; i < cluster.size(); ++i) delete_term_polygons(cluster[i]->term);
  if (rebuild) break_up_afresh(net);
}

// The keepout of the cluster's first member takes the union's outline and
// is marked changed; the others go with their nets.
void merge_keepout_cluster(const std::vector<const merge_member*>& cluster, const std::vector<area_outline>& merged) {
  term_typ* keep = cluster.front()->term;
  irtu_remove_term_shapes(keep, nullptr);
  give_shapes(keep, keepout_shapes(merged.front(), keep));
  irtu_SetShapeKeepoutStart(keep->shape, true);
  mark_design_keepout_changed(keep->pnet);
  for (size_t i = 1; i < cluster.size(); ++i)
    if (remove_keepout_net_hook) remove_keepout_net_hook(cluster[i]->term->pnet);
}

using merge_step = void (*)(const std::vector<const merge_member*>&, const std::vector<area_outline>&);

// What both merge words do with the polygons picked: one picked is
// refused with the message given, nothing picked or no cluster whose union
// stands (one outline, when asked) beeps and changes nothing; otherwise
// every such cluster merges, as one undoable command of the name.
int run_merge(const char* name, const char* only_one, bool one_outline, const std::vector<merge_member>& members,
              merge_step merge) {
  declare_undo_neutral();
  if (members.empty()) {
    report_no_pick();
    return 0;
  }
  if (members.size() == 1) {
    emit_message(only_one);
    return 0;
  }
  std::vector<std::pair<std::vector<const merge_member*>, std::vector<area_outline>>> merges;
  for (const std::vector<const merge_member*>& cluster : polygon_clusters(members)) {
    std::vector<area_outline> merged;
    if (union_areas(cluster, &merged) && (!one_outline || merged.size() == 1))
      merges.emplace_back(cluster, std::move(merged));
  }
  if (merges.empty()) {
    report_no_pick();
    return 0;
  }
  cancel_undo_neutral();
  begin_undoable_command(name);
  for (const auto& [cluster, merged] : merges) merge(cluster, merged);
  finish_undoable_command();
  repaint_view(2);
  return 0;
}

// The pick box: a click picks what lies under the point and a unit round
// it.
void merge_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t box[4]) {
  box[0] = std::min(x1, x2), box[1] = std::min(y1, y2), box[2] = std::max(x1, x2), box[3] = std::max(y1, y2);
  if (box[0] == box[2] && box[1] == box[3]) --box[0], --box[1], ++box[2], ++box[3];
}

}  // namespace

int merge_poly_wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ghost_clear(nullptr);
  int32_t b[4];
  merge_box(x1, y1, x2, y2, b);
  std::vector<merge_member> members;
  for (shape_typ* s : shapes_under_box(b[0], b[1], b[2], b[3])) {
    if (!is_wiring_polygon_shape(s)) continue;
    term_typ* t = s->term();
    if (t->fixed() || has_fixed_shapes(t)) continue;
    if (std::any_of(members.begin(), members.end(), [t](const merge_member& m) { return m.term == t; })) continue;
    merge_member m;
    m.term = t;
    m.family = t->pnet;
    if (term_outlines(t, &m.areas)) members.push_back(std::move(m));
  }
  return run_merge("merge_poly_wire", "OnlyOnePolyWirePicked", false, members, merge_cluster);
}

int merge_keepout(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ghost_clear(nullptr);
  int32_t b[4];
  merge_box(x1, y1, x2, y2, b);
  std::vector<merge_member> members;
  for (const design_keepout& k : design_keepouts()) {
    term_typ* t = k.net ? k.net->first_term : nullptr;
    if (!t || t->fixed() || !keepout_cuttable(t) || !term_meets_box(t, b[0], b[1], b[2], b[3])) continue;
    merge_member m;
    m.term = t;
    m.kind = k.owner_kind;
    // Rules of a keepout's own are not compared: such a keepout keeps them
    // to itself and merges with none.
    m.family = k.net->own_rule || plc_keepout_rule_text(k.net) ? k.net : nullptr;
    if (term_outlines(t, &m.areas)) members.push_back(std::move(m));
  }
  // A keepout is written as one outline: a cluster whose union is not one
  // piece stays as it is.
  const int result = run_merge("merge_keepout", "OnlyOneKeepoutPicked", true, members, merge_keepout_cluster);
  gui_update_listvar("keepout");
  return result;
}

namespace {

// A routed segment the convert words may take: a path of a live wire that
// is not fixed, on a net that is not, and not the one point a wire of a
// single zero-length segment stands on.
bool convertible_segment(const shape_typ* s) {
  if (!s || !s->p_object || s->objKind() != OBJ_WIRE || s->shapeKind() != PATH || s->isDeleted()) return false;
  const wire_typ* w = s->wire();
  if (!w || w->state() == WIRE_DELETED || w->fixed() || (w->net() && w->net()->fixed())) return false;
  const shape_typ* first = w->shape;
  return !(first && !first->next && first->xpt == first->xsize && first->ypt == first->ysize);
}

// The segments a click (the one under the point) or a box picks; with
// whole wires every segment of each picked segment's wire.  Each once.
std::vector<shape_typ*> convert_pick(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool whole_wires) {
  const bool click = x1 == x2 && y1 == y2;
  std::vector<shape_typ*> out;
  auto add = [&out](shape_typ* s) {
    if (convertible_segment(s) && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  };
  for (shape_typ* s : pick_shapes(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), OBJ_WIRE,
                                  click)) {
    if (!convertible_segment(s)) continue;
    if (!whole_wires) add(s);
    else
      for (shape_typ* t = s->wire()->shape; t; t = t->next) add(t);
  }
  return out;
}

// The copper of one net on one layer that the picked segments become.
struct convert_group {
  net_typ* net = nullptr;
  int zlo = 0, zhi = 0;
  std::vector<sla_ring> outlines;
};

// A vertex on the layer's manufacturing grid (the design's when the layer
// has none); a ring the snap folds onto itself keeps fewer points.
void snap_ring(sla_ring& ring, int layer) {
  const int grid_layer = layer_mfg_pitch(layer) > 0 ? layer : 0;
  if (layer_mfg_pitch(grid_layer) <= 0) return;
  sla_ring out;
  for (sla_point p : ring) {
    p.x = snap_to_layer_pitch(p.x, 0, snap_mode::kNearest, false, grid_layer);
    p.y = snap_to_layer_pitch(p.y, 0, snap_mode::kNearest, false, grid_layer);
    if (out.empty() || out.back().x != p.x || out.back().y != p.y) out.push_back(p);
  }
  while (out.size() > 1 && out.front().x == out.back().x && out.front().y == out.back().y) out.pop_back();
  ring = std::move(out);
}

// The group's copper as outlines that are written and read back as they
// are: a loop of wire closes round a hole, kept as two pieces either side
// of its middle; false when that leaves a hole still.
bool group_outlines(const convert_group& g, std::vector<sla_ring>* out) {
  std::vector<sla_ring> merged;
  merge_path_outlines(g.outlines, merged);
  for (const sla_ring& r : merged) {
    int32_t xlo = r[0].x, xhi = r[0].x;
    for (const sla_point& p : r) xlo = std::min(xlo, p.x), xhi = std::max(xhi, p.x);
    std::vector<sla_ring> parts;
    if (!pieces_without_holes(r, static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) / 2), &parts)) return false;
    for (sla_ring& p : parts) {
      if (has_slit(p)) return false;
      if (settings.w2p_snap) snap_ring(p, g.zlo);
      if (p.size() >= 3 && twice_area(p) != 0) out->push_back(std::move(p));
    }
  }
  return !out->empty();
}

// The segments become wiring polygons of their nets, one a connected run
// of copper on each layer, each on a terminal of its own; the segments
// leave their wires and the nets are broken up again, so that the
// connections join the new copper.  False when nothing was made, an
// outline could not be, or a polygon breaks the rules while checking is on.
bool convert_segments(const std::vector<shape_typ*>& segments, bool quiet) {
  std::vector<convert_group> groups;
  std::vector<net_typ*> nets;
  for (shape_typ* s : segments) {
    net_typ* net = s->wire()->net();
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const convert_group& c) { return c.net == net && c.zlo == s->zlo; });
    if (g == groups.end()) g = groups.insert(groups.end(), convert_group{net, s->zlo, s->zhi, {}});
    int32_t xs[4], ys[4];
    shape_outline_points(s, xs, ys);
    g->outlines.push_back({{xs[0], ys[0]}, {xs[1], ys[1]}, {xs[2], ys[2]}, {xs[3], ys[3]}});
    if (net && std::find(nets.begin(), nets.end(), net) == nets.end()) nets.push_back(net);
  }
  std::vector<std::vector<sla_ring>> outlines(groups.size());
  for (size_t i = 0; i < groups.size(); ++i)
    if (!group_outlines(groups[i], &outlines[i])) return false;
  // An undo gives the wires back: the nets' connections through them are
  // made again then.
  for (net_typ* n : nets) irtu_BuildSuperOnUndo(n);
  const recorded_breakups breakups;
  remove_wire_segments(segments);
  std::vector<term_typ*> made;
  bool ok = true;
  for (size_t i = 0; i < groups.size(); ++i) {
    const convert_group& g = groups[i];
    for (const sla_ring& r : outlines[i]) {
      term_typ* t = irtu_CreateWireTerminal(g.net, r[0].x, r[0].y, g.zlo, g.zhi, false, 0);
      const std::vector<shape_typ*> chain = t ? area_chain(r, border_template{OBJ_TERM, g.zlo, g.zhi, 0}, t)
                                              : std::vector<shape_typ*>{};
      if (chain.empty()) {
        ok = false;
        continue;
      }
      give_shapes(t, chain);
      made.push_back(t);
    }
  }
  for (net_typ* n : nets) break_up_afresh(n);
  return ok && !made.empty() && polygons_stand(made, quiet);
}

}  // namespace

int convert_to_polygon(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool whole_wires) {
  ghost_clear(nullptr);
  if (convert_pick(x1, y1, x2, y2, whole_wires).empty()) {
    declare_undo_neutral();
    emit_message("nothingPicked");
    return 0;
  }
  // Each run picks afresh: taking the trial back made the wires again.
  const char* name = whole_wires ? "convert_wire_to_polygon" : "convert_segment_to_polygon";
  const bool made = polygon_edit_after_trial(name, "violationInCvP", [&](bool quiet) {
    return convert_segments(convert_pick(x1, y1, x2, y2, whole_wires), quiet);
  });
  if (made) repaint_view(2);
  return 0;
}

std::vector<sla_ring> polygon_term_rings(const term_typ* term) {
  std::vector<area_outline> areas;
  std::vector<sla_ring> out;
  if (term && term_outlines(term, &areas))
    for (const area_outline& a : areas) out.push_back(a.ring);
  return out;
}

term_typ* polygon_term_under(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  for (term_typ* t : cut_terms_under(x1, y1, x2, y2))
    if (!polygon_term_rings(t).empty()) return t;
  return nullptr;
}

bool replace_polygon_area(term_typ* term, size_t index, const sla_ring& ring) {
  std::vector<area_outline> areas;
  if (!term_outlines(term, &areas) || index >= areas.size()) return false;
  areas[index].ring = ring;
  net_typ* net = term->pnet;
  bool ok = true;
  if (design_keepout_of(net)) {
    std::vector<shape_typ*> shapes;
    for (const area_outline& a : areas) {
      const std::vector<shape_typ*> chain = areas.size() == 1 ? keepout_shapes(a, term) : area_chain(a.ring, a.tmpl, term);
      if (chain.empty()) ok = false;
      shapes.insert(shapes.end(), chain.begin(), chain.end());
    }
    irtu_remove_term_shapes(term, nullptr);
    give_shapes(term, shapes);
    irtu_SetShapeKeepoutStart(term->shape, true);
    mark_design_keepout_changed(net);
    gui_update_listvar("keepout");
    return ok;
  }
  const bool rebuild = net && !net_typ::isSpecialNet(net);
  // An undo gives the old outline back: the net's connections through it
  // are made again then.
  if (rebuild) irtu_BuildSuperOnUndo(net);
  const recorded_breakups breakups;
  term_cut plan;
  plan.term = term;
  plan.kept = std::move(areas);
  cut_wiring(plan, &ok);
  if (rebuild) break_up_afresh(net);
  return ok;
}

bool convert_rect_polygon(shape_typ* rect) {
  if (!rect || rect->shapeKind() != RECTANGLE || rect->polygonShape()) return false;
  // Only a terminal's shapes are areas (a keepout's own kinds included).
  const int owner_kind = rect->objKind();
  if (owner_kind == OBJ_NONE || owner_kind == OBJ_WIRE || owner_kind == OBJ_COMPONENT) return false;
  term_typ* term = rect->term();
  if (!term || !term->shape) return false;
  std::vector<area_outline> areas;
  if (!term_outlines(term, &areas)) return false;
  const auto area = std::find_if(areas.begin(), areas.end(), [&](const area_outline& a) { return a.last == rect; });
  if (area == areas.end()) return false;
  const std::vector<shape_typ*> chain = area_chain(area->ring, area->tmpl, term);
  if (chain.empty()) return false;
  const bool keepout = design_keepout_of(term->pnet) != nullptr;
  // The shapes ahead of the rectangle come off and go back ahead of the
  // border, so that the polygon stands where the rectangle stood.
  std::vector<shape_typ*> ahead;
  while (term->shape && term->shape != rect) ahead.push_back(irtu_RemoveFirstShapeOfTerm(term));
  irtu_RemoveFirstShapeOfTerm(term);
  irtu_DeleteGPathShape(rect, rect->zoned(), 0);
  put_shapes_first(term, chain, true);
  for (shape_typ* s : chain) irtu_ZoneAddShape(s);
  put_shapes_first(term, ahead, false);
  if (keepout) {
    irtu_SetShapeKeepoutStart(term->shape, true);
    mark_design_keepout_changed(term->pnet);
  }
  return true;
}

bool polygon_area_shapes(term_typ* term, size_t index, int32_t x, int32_t y, polygon_area_shape_set* out) {
  std::vector<area_outline> areas;
  if (!term || !term_outlines(term, &areas) || index >= areas.size()) return false;
  const area_outline& a = areas[index];
  *out = polygon_area_shape_set{};
  for (shape_typ* s = term->shape; s && s != a.first; s = s->next) out->prev = s;
  out->head = const_cast<shape_typ*>(a.first);
  out->tail = const_cast<shape_typ*>(a.last);
  for (shape_typ* s = out->head; s; s = s->next) {
    // A plain rectangle is its own border; of an outline, the edge the
    // point lies on.
    const bool edge = s->shapeKind() == PATH || s->shapeKind() == POLYGON;
    if ((s->shapeKind() == RECTANGLE && s == a.last) ||
        (edge && ring_edge_at(sla_ring{{s->xpt, s->ypt}, {s->xsize, s->ysize}}, x, y, 1) == 0)) {
      out->border = s;
      break;
    }
    if (s == a.last) break;
  }
  return true;
}

term_typ* make_polygon_on_own_net(const sla_ring& ring, int layer, bool rectangle) {
  if (ring.size() < 3) return nullptr;
  net_typ* net = irtu_CreateUnassignedNet(0, false, 0);
  const int32_t x = rectangle ? static_cast<int32_t>((static_cast<int64_t>(ring[0].x) + ring[2].x) / 2) : ring[0].x;
  const int32_t y = rectangle ? static_cast<int32_t>((static_cast<int64_t>(ring[0].y) + ring[2].y) / 2) : ring[0].y;
  term_typ* t = net ? irtu_CreateWireTerminal(net, x, y, layer, layer, false, 0) : nullptr;
  if (!t) return nullptr;
  std::vector<shape_typ*> shapes;
  if (rectangle) {
    const int32_t xlo = std::min(ring[0].x, ring[2].x), xhi = std::max(ring[0].x, ring[2].x);
    const int32_t ylo = std::min(ring[0].y, ring[2].y), yhi = std::max(ring[0].y, ring[2].y);
    shape_typ* r = new_shape();
    set_shape_fields(r, RECTANGLE, t, OBJ_TERM, DIR_N, x, y, xhi - xlo, yhi - ylo, 0, xlo, ylo, xhi, yhi, layer, layer);
    shapes.push_back(r);
  } else {
    shapes = area_chain(ring, border_template{OBJ_TERM, layer, layer, 0}, t);
  }
  if (shapes.empty()) return nullptr;
  give_shapes(t, shapes);
  return t;
}

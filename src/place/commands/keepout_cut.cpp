#include "place/commands/keepout_cut.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/interactive/polygon.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/routing/wire_grid.h"
#include "database/session/switches.h"
#include "database/rule_record.h"
#include "database/rotate.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "geometry/box.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "ic/pinopt/pin_opt_command.h"
#include "place/commands/place_ops.h"
#include "place/model/place_model.h"
#include "route/fanout/pin_arrays.h"
#include "rules/program_settings.h"
#include "rules/routing_controls.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/units.h"
#include "undo/conflict_marker_removal.h"

namespace {

// Marks of a keepout terminal while a run lasts.
constexpr uint8_t kCutSplit = 1, kCutGrouped = 2, kCutVisited = 4, kCutDone = 8, kCutRefused = 16;

struct keepout_cut_run {
  std::unordered_map<const term_typ*, uint8_t> marks;
  // The component that owns each component keepout terminal.
  std::unordered_map<const term_typ*, place_typ*> owner;
  std::unordered_set<const term_typ*> design_keepouts;
  // The keepouts drawn as a polygon's border: the index holds their edges,
  // which a cutter inside them never meets.
  std::vector<term_typ*> polygon_keepouts;
  bool walked = false;
  // Neighbours met while one component is cut, joined at its end.
  std::vector<place_typ*> neighbours;
  place_typ* current = nullptr;
  // What retiled keepouts keep clear of, gathered once a run: a cut
  // changes keepouts, never the copper on nets.
  std::vector<struct retile_obstacle> obstacles;
  bool obstacles_gathered = false;
};

keepout_cut_run& cut_state() {
  static keepout_cut_run r;
  return r;
}

// The keepout terminals of the design as they stand now: a cut changes
// shapes, never which terminals there are, so one walk serves a run.
bool holds_keepout_area(const term_typ* t);

void walk_cut_keepouts() {
  keepout_cut_run& r = cut_state();
  if (r.walked) return;
  r.walked = true;
  // The cutters find the keepouts through the zone index, which a design
  // read leaves them out of until a route or a check zones them; only the
  // keepouts are zoned here, the rest of the design waits for its use.
  r.owner.clear();
  r.design_keepouts.clear();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* t = c->keepouts; t; t = t->next_in_list) r.owner[t] = c;
  // An image's keepouts are templates in its own coordinates; they stand
  // nowhere on the board.
  std::unordered_map<const term_typ*, bool> templates;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
    for (const term_typ* t = i->keepouts; t; t = t->next_in_list) templates[t] = true;
  const net_typ* grid_net = via_grid_keepout_net();
  for (net_typ* n = first_special_net(); n; n = n->next) {
    if (n == grid_net) continue;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (!templates.count(t) && !r.owner.count(t) && holds_keepout_area(t)) r.design_keepouts.insert(t);
  }
  if (r.owner.empty() && r.design_keepouts.empty()) return;
  r.polygon_keepouts.clear();
  auto note_polygon = [&](term_typ* t) {
    if (t->shape && t->shape->isPolygonPart() && t->shape->shapeKind() == POLYGON) r.polygon_keepouts.push_back(t);
  };
  for (net_typ* n = first_special_net(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (r.design_keepouts.count(t)) note_polygon(t);
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* t = c->keepouts; t; t = t->next_in_list) note_polygon(t);
  // In the design's order, so that the index holds them as a route's own
  // zoning would.
  zone_first_use();
  for (net_typ* n = first_special_net(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (r.design_keepouts.count(t)) zone_keepout_terminal(t, n);
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* t = c->keepouts; t; t = t->next_in_list) zone_keepout_terminal(t, t->net());
}

bool is_cut_keepout_kind(int kind) {
  return kind == OBJ_KEEPOUT || kind == OBJ_WIRE_KEEPOUT ||
         (kind == OBJ_VIA_KEEPOUT && keepout_cut_settings().include_via_keepouts);
}

// A component's keepout shapes carry the kind of terminal shapes: their
// special net makes them keepouts.
bool is_component_keepout_kind(int kind) { return kind == OBJ_TERM || is_cut_keepout_kind(kind); }

bool orthogonal_cut_path(const shape_typ* s) {
  return s->isPath() && (s->xpt == s->xsize) != (s->ypt == s->ysize);
}

bool slanted_path(const shape_typ* s) { return s->isPath() && s->xpt != s->xsize && s->ypt != s->ysize; }

// A shape a cut may change: a rectangle, or an orthogonal path that is no
// polygon's border.
bool cuttable_cut_shape(const shape_typ* s) {
  if (s->isPolygonPart() || s->polygonBit(shape_polygon::kPathOutline)) return false;
  return s->shapeKind() == RECTANGLE || orthogonal_cut_path(s);
}

// Whether a design keepout has an area a cut could open: the lines of the
// design's boundary have none.
bool holds_keepout_area(const term_typ* t) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (is_cut_keepout_kind(s->objKind()) && !(s->isPath() && s->diameter <= 0)) return true;
  return false;
}

void make_cut_rectangle(shape_typ* s, const box_typ& b) {
  s->setShapeKind(RECTANGLE);
  s->setDir(DIR_NONE);
  s->set(b.xlo, b.ylo, b.xhi, b.yhi);
  s->setCentreFromBox();
  s->setXYsize(b.xhi - b.xlo, b.yhi - b.ylo);
  s->setDiameter(std::min(b.xhi - b.xlo, b.yhi - b.ylo));
}

int cut_layer_count() { return design_layer_count; }

int32_t rule_cut_clearance(const rule_typ* r) {
  return r ? std::max(r->clearance[RULE_WIRE][RULE_AREA], 0) : 0;
}

// A pin's own wire-to-keepout clearance: that of its net's rule.
int32_t pin_keepout_clearance(const term_typ* t) {
  const net_typ* n = t ? t->net() : nullptr;
  return n ? scaled(rule_cut_clearance(n->own_rule)) : 0;
}

int32_t cut_layer_clearance(int layer) { return keepout_cut_clearance_of_layers(layer, layer); }

bool pin_has_net(const term_typ* t) { return t->net() != nullptr; }

// What a cut works on: a component where it stands, or an image in its own
// frame before any component takes its keepouts.
struct cut_subject {
  term_typ* keepouts = nullptr;
  std::vector<term_typ*> pins;
  std::vector<term_typ*> conductors;
  // An image's pins carry no nets yet: each stands for the net the pins of
  // its components will carry.
  bool every_pin_netted = false;
  // The pins that stand in for an image's pins take its pins' exit
  // directions.
  bool image_frame = false;
  // Cuts the keepouts a cutter reaches on one layer; own_only keeps the
  // cut to the subject's own keepouts.
  std::function<void(const box_typ&, int, term_typ*, bool)> cut;

  bool netted(const term_typ* t) const { return every_pin_netted || pin_has_net(t); }
  int exit_mask(const term_typ* t) const {
    return image_frame ? image_pin_exit_direction_mask(t->imagePin()) : exit_direction_mask(t);
  }
};

cut_subject component_subject(place_typ* c) {
  cut_subject s;
  s.keepouts = c->keepouts;
  for (term_typ* p = c->pins; p; p = p->next_in_list) s.pins.push_back(p);
  for (term_typ* t = c->conductors; t; t = t->next_in_list) s.conductors.push_back(t);
  s.cut = [](const box_typ& b, int z, term_typ* pin, bool own_only) {
    plc_cut_keepouts_on_layer(b, z, pin, own_only, nullptr, nullptr);
  };
  return s;
}

// Cuts one keepout shape, which stays where it was in its chain as the
// pieces the cutter leaves of it. True when it changed.
bool cut_keepout_shape(shape_typ** link, const box_typ& cutter) {
  shape_typ* s = *link;
  const box_typ own(s->xlo, s->ylo, s->xhi, s->yhi);
  const std::vector<box_typ> pieces = rectangle_minus_cutter(own, cutter);
  if (pieces.size() == 1 && pieces[0].sameBox(own)) return false;
  // No conflict marker may outlive the shape it names.
  remove_markers_of_shape(s);
  const bool zoned = s->zoned();
  if (zoned) unzone_shape(s);
  if (s->isPath()) make_cut_rectangle(s, own);
  shape_typ* tail = s->next;
  shape_typ** at = link;
  for (const box_typ& b : pieces) {
    shape_typ* p = new_shape(s);
    p->setZoned(false);
    make_cut_rectangle(p, b);
    *at = p;
    at = &p->next;
  }
  *at = tail;
  for (shape_typ* p = *link; p != tail; p = p->next)
    if (zoned) zone_add_shape(p);
  s->next = nullptr;
  delete_shape(s);
  return true;
}

// The layers a pin shape's cutters reach.
cut_layer_range cutter_shape_layers(const shape_typ* s, int shift, bool with_edge_layers) {
  const keepout_cut_options& o = keepout_cut_settings();
  return cutter_layers(s->zlo, s->zhi, shift, cut_layer_count(), with_edge_layers ? o.up_layer_number : 0,
                       with_edge_layers ? o.down_layer_number : 0);
}

// The image-type cutters of one pin: each cuttable shape on each layer of
// its range, grown by the distance or the layer's clearance.
void cut_with_pin(const cut_subject& subject, term_typ* pin, const keepout_cut_request& q) {
  for (const shape_typ* s = pin->shape; s; s = s->next) {
    if (!cuttable_cut_shape(s) || s->zlo == 0) continue;
    const cut_layer_range range = cutter_shape_layers(s, q.layer_shift, false);
    cut_reach reach{std::max(q.cut_length, 0), std::max(q.cut_clearance, 0)};
    const box_typ pin_box(s->xlo, s->ylo, s->xhi, s->yhi);
    for (int z = range.first; z <= range.last; ++z) {
      const int32_t clearance = cut_layer_clearance(z);
      if (clearance < 0) continue;
      int32_t v = q.distance_given && q.distance != 0 ? q.distance : clearance;
      v = std::max(v, pin_keepout_clearance(pin));
      subject.cut(cutter_box(pin_box, v, q.direction, reach), z, pin, false);
    }
  }
}

bool cut_any_image_selected() {
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
    if (i->selected) return true;
  return false;
}

bool cut_in_scope(const place_typ* c, int scope) {
  return scope != 2 || (c->pimage && c->pimage->selected);
}

// The bounding box of a keepout terminal's shapes; false without any.
bool keepout_piece_box(const term_typ* k, box_typ& b) {
  bool any = false;
  for (const shape_typ* s = k->shape; s; s = s->next) {
    if (s->isDeleted()) continue;
    if (!any) b.set(s->xlo, s->ylo, s->xhi, s->yhi);
    else b.unite(s->xlo, s->ylo, s->xhi, s->yhi);
    any = true;
  }
  return any;
}

bool touches_cut_layers(const shape_typ* s, int first, int last) { return s->zlo <= last && first <= s->zhi; }

// The copies of the pins that lie in box k on its layers, for the channels
// of a group: the box of each cuttable pin shape with the pin it stands for.
struct cut_pin_copy {
  term_typ* pin;
  const shape_typ* shape;
  box_typ box;
  cut_quadrant quadrant = cut_quadrant::none;
  // Run out along an allowed exit already: it takes no channel.
  bool stretched = false;
};

// A pin that may leave only by some sides of the plane gets one copy per
// side, run out to k's edge that way when it has a net.
// A cell's metal or via conductor that carries a net takes wiring as its
// pins do (it took the net from a pin its copper touches, or a wire brought
// it): a cut by a distance or by the clearance opens the keepout round it
// too.
bool pin_like_conductor(const term_typ* t) {
  return (t->node() == METAL || t->node() == VIA) && pin_has_net(t);
}

// With pin_like, the cell's pin-like conductors take part beside its pins.
std::vector<cut_pin_copy> cut_pin_copies(const cut_subject& subject, const box_typ& k, int first, int last,
                                         bool pin_like) {
  std::vector<cut_pin_copy> copies;
  std::vector<term_typ*> cutters;
  for (term_typ* p : subject.pins)
    if (p->node() == PIN || p->node() == SMD) cutters.push_back(p);
  if (pin_like)
    for (term_typ* t : subject.conductors)
      if (pin_like_conductor(t)) cutters.push_back(t);
  for (term_typ* p : cutters) {
    const int mask = subject.exit_mask(p);
    for (const shape_typ* s = p->shape; s; s = s->next) {
      if (!cuttable_cut_shape(s) || s->zlo == 0 || !touches_cut_layers(s, first, last)) continue;
      const box_typ b(s->xlo, s->ylo, s->xhi, s->yhi);
      if (!b.meets(k)) continue;
      if (!exit_mask_restricted(mask)) {
        copies.push_back({p, s, b});
        continue;
      }
      for (const box_typ& e : exit_copies(b, mask, subject.netted(p), k)) copies.push_back({p, s, e, cut_quadrant::none, true});
    }
  }
  return copies;
}

bool any_pin_restricted(const cut_subject& subject) {
  for (const term_typ* p : subject.pins)
    if (exit_mask_restricted(subject.exit_mask(p))) return true;
  return false;
}

// The coarsest wire pitch a channel must leave room for.
int32_t cut_channel_pitch(int layer) {
  int32_t g = 0;
  int32_t gx = -1, gy = -1, ox = 0, oy = 0;
  get_layer_wire_grid(layer, &gx, &gy, &ox, &oy);
  g = std::max({g, gx, gy});
  if (layer >= 1 && layer <= cut_layer_count()) g = std::max(g, layer_route(layer).pitch);
  return std::max(g, 0);
}

// One shape of a component's outline where the component stands: a line
// (horizontal or vertical, as a box without width) or a rectangle.
struct placed_outline_shape {
  bool rectangle = false;
  box_typ box;
};

// The component's outline in the design's frame; false when it is not a
// chain the channels can run to: more than five shapes, each a rectangle or
// an orthogonal line, bounding a cell that is no plain rectangle (whose
// placement area takes two or more rectangles) and holding the component's
// keepout pieces and conductors.
using outline_place_fn = std::function<void(int32_t, int32_t, int32_t&, int32_t&)>;

bool outline_for_channels(const image_typ* image, const outline_place_fn& place, const term_typ* keepouts,
                          const std::vector<term_typ*>& conductors, std::vector<placed_outline_shape>& out) {
  out.clear();
  if (!image) return false;
  std::vector<int32_t> xs, ys;
  box_typ whole;
  for (const shape_typ* s = image->outline; s; s = s->next) {
    placed_outline_shape o;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (s->shapeKind() == RECTANGLE) {
      o.rectangle = true;
      place(s->xlo, s->ylo, x1, y1);
      place(s->xhi, s->yhi, x2, y2);
    } else if (s->isPath()) {
      place(s->xpt, s->ypt, x1, y1);
      place(s->xsize, s->ysize, x2, y2);
      if ((x1 == x2) == (y1 == y2)) return false;
    } else {
      return false;
    }
    o.box.set(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    if (out.empty()) whole = o.box;
    else whole.unite(o.box);
    for (int32_t x : {x1, x2}) xs.push_back(x);
    for (int32_t y : {y1, y2}) ys.push_back(y);
    out.push_back(o);
  }
  if (out.size() <= 5) return false;
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  const size_t columns = static_cast<size_t>(std::unique(xs.begin(), xs.end()) - xs.begin());
  const size_t rows = static_cast<size_t>(std::unique(ys.begin(), ys.end()) - ys.begin());
  // A rectangle's edges meet at two x and two y values only.
  if (columns <= 2 && rows <= 2) return false;
  auto inside = [&](const term_typ* t) {
    box_typ b;
    return !keepout_piece_box(t, b) || (whole.contains(b.xlo, b.ylo) && whole.contains(b.xhi, b.yhi));
  };
  for (const term_typ* t = keepouts; t; t = t->next_in_list)
    if (!inside(t)) return false;
  for (const term_typ* t : conductors)
    if (!inside(t)) return false;
  return true;
}

bool component_outline_for_channels(const place_typ* c, const cut_subject& subject,
                                    std::vector<placed_outline_shape>& out) {
  const image_typ* image = c->images[c->side ? 1 : 0] ? c->images[c->side ? 1 : 0] : c->pimage;
  const int mirror = placed_mirror(c->mirror, c->side);
  auto place = [&](int32_t dx, int32_t dy, int32_t& x, int32_t& y) {
    rotate_offset(c->x, c->y, dx, dy, &x, &y, c->rotation * 0.01, mirror);
  };
  return outline_for_channels(image, place, subject.keepouts, subject.conductors, out);
}

// The outline line a copy's channel runs to: the nearest line beside the
// copy in its reach, or a rectangle's edge, the first of equal gaps kept.
// A line that touches or crosses the copy ends the search: the copy runs
// north as it stands. False when nothing qualifies.
bool outline_channel_target(const box_typ& copy, const std::vector<placed_outline_shape>& outline,
                            cut_direction& direction, int32_t& line, bool& stretch) {
  bool found = false;
  int64_t best = 0;
  auto take = [&](cut_direction d, int32_t at, int64_t gap) {
    if (found && gap >= best) return;
    found = true;
    best = gap;
    direction = d;
    line = at;
  };
  for (const placed_outline_shape& o : outline) {
    const box_typ& b = o.box;
    if (!o.rectangle) {
      if (b.meets(copy)) {
        direction = cut_direction::north;
        stretch = false;
        return true;
      }
      const bool horizontal = b.ylo == b.yhi;
      if (horizontal && b.xlo <= copy.xhi && copy.xlo <= b.xhi) {
        if (b.ylo > copy.yhi) take(cut_direction::north, b.ylo, int64_t{b.ylo} - copy.yhi);
        else take(cut_direction::south, b.ylo, int64_t{copy.ylo} - b.ylo);
      } else if (!horizontal && b.ylo <= copy.yhi && copy.ylo <= b.yhi) {
        if (b.xlo > copy.xhi) take(cut_direction::east, b.xlo, int64_t{b.xlo} - copy.xhi);
        else take(cut_direction::west, b.xlo, int64_t{copy.xlo} - b.xlo);
      }
      continue;
    }
    if (b.xlo < copy.xlo && b.xhi > copy.xhi) {
      const int64_t below = std::llabs(int64_t{copy.ylo} - b.ylo), above = std::llabs(int64_t{copy.yhi} - b.ylo);
      if (below < above) take(cut_direction::south, b.ylo, below);
      else take(cut_direction::north, b.ylo, above);
    } else if (b.ylo < copy.ylo && b.yhi > copy.yhi) {
      const int64_t left = std::llabs(int64_t{copy.xlo} - b.xlo), right = std::llabs(int64_t{copy.xhi} - b.xlo);
      if (left < right) take(cut_direction::west, b.xlo, left);
      else take(cut_direction::east, b.xlo, right);
    }
  }
  stretch = found;
  return found;
}

// The copy with its side facing the direction moved to the line.
box_typ move_side_to_line(const box_typ& copy, cut_direction d, int32_t line) {
  box_typ b = copy;
  switch (d) {
    case cut_direction::north: b.yhi = line; break;
    case cut_direction::south: b.ylo = line; break;
    case cut_direction::east: b.xhi = line; break;
    case cut_direction::west: b.xlo = line; break;
    default: break;
  }
  b.set(std::min(b.xlo, b.xhi), std::min(b.ylo, b.yhi), std::max(b.xlo, b.xhi), std::max(b.ylo, b.yhi));
  return b;
}

// To-edge mode: the touching pieces of the component are grouped, and each
// pin with a net in a group runs a channel from where it stands to the
// nearer edge of the group's box, clear of the channels of other nets. A
// cell drawn with an outline of many edges has its channels run to the
// nearest outline edge instead.
void cut_to_edge(const cut_subject& subject, bool outline_mode, const std::vector<placed_outline_shape>& outline) {
  keepout_cut_run& r = cut_state();
  std::vector<term_typ*> pieces;
  for (term_typ* t = subject.keepouts; t; t = t->next_in_list) {
    r.marks[t] &= static_cast<uint8_t>(~(kCutGrouped | kCutVisited));
    if (t->shape && !(r.marks[t] & kCutRefused)) pieces.push_back(t);
  }
  for (term_typ* seed : pieces) {
    if (r.marks[seed] & kCutGrouped) continue;
    const int first = seed->shape->zlo, last = seed->shape->zhi;
    std::vector<term_typ*> group{seed};
    r.marks[seed] |= kCutGrouped;
    box_typ k;
    keepout_piece_box(seed, k);
    // Pieces on the same layers that touch the group join it until none is left.
    for (bool grew = true; grew;) {
      grew = false;
      for (term_typ* t : pieces) {
        if (r.marks[t] & kCutGrouped) continue;
        if (t->shape->zlo != first || t->shape->zhi != last) continue;
        bool touching = false;
        for (const term_typ* g : group)
          for (const shape_typ* a = g->shape; a && !touching; a = a->next)
            for (const shape_typ* b = t->shape; b && !touching; b = b->next)
              touching = box_typ(a->xlo, a->ylo, a->xhi, a->yhi).meets(box_typ(b->xlo, b->ylo, b->xhi, b->yhi));
        if (!touching) continue;
        r.marks[t] |= kCutGrouped;
        group.push_back(t);
        box_typ b;
        if (keepout_piece_box(t, b)) k.unite(b);
        grew = true;
      }
    }
    const int lo = first == 0 ? 1 : first, hi = first == 0 ? cut_layer_count() : last;
    const int32_t grow = std::max(keepout_cut_clearance_of_layers(lo, hi), 0);
    k.set(k.xlo - grow, k.ylo - grow, k.xhi + grow, k.yhi + grow);
    std::vector<cut_pin_copy> copies = cut_pin_copies(subject, k, lo, hi, false);
    for (cut_pin_copy& p : copies) p.quadrant = copy_quadrant(p.box, k);
    const int32_t pitch = cut_channel_pitch(hi);
    const int32_t wire = hi >= 1 && hi <= cut_layer_count() ? std::max(layer_route(hi).min_width, 0) : 0;
    for (cut_pin_copy& p : copies) {
      if (p.quadrant == cut_quadrant::none || p.stretched || !subject.netted(p.pin)) continue;
      auto blocked = [&](const box_typ& channel) {
        for (const cut_pin_copy& o : copies)
          if (&o != &p && o.quadrant == p.quadrant && o.pin->net() != p.pin->net() && o.box.meets(channel))
            return true;
        return false;
      };
      if (outline_mode) {
        cut_direction d = cut_direction::none;
        int32_t line = 0;
        bool stretch = false;
        if (outline_channel_target(p.box, outline, d, line, stretch)) {
          const box_typ channel = stretch ? move_side_to_line(p.box, d, line) : p.box;
          if (!blocked(channel)) {
            p.box = widen_channel(channel, d, wire + pitch);
            continue;
          }
        }
      }
      const cut_direction d = choose_channel(p.box, k, p.quadrant, blocked);
      p.box = widen_channel(stretch_to_edge(p.box, k, d), d, wire + pitch);
    }
    for (const cut_pin_copy& p : copies) {
      if (!subject.netted(p.pin)) continue;
      const cut_layer_range range = cutter_shape_layers(p.shape, 0, true);
      cut_reach reach;
      for (int z = range.first; z <= range.last; ++z) {
        const int32_t clearance = cut_layer_clearance(z);
        if (clearance < 0) continue;
        const int32_t v = std::max(clearance, pin_keepout_clearance(p.pin));
        subject.cut(cutter_box(p.box, v, cut_direction::none, reach), z, p.pin, true);
      }
    }
  }
}

// A directed cut in the plane: the pins met round each keepout piece cut
// towards the direction.
void cut_directed(const cut_subject& subject, const keepout_cut_request& q) {
  keepout_cut_run& r = cut_state();
  for (term_typ* t = subject.keepouts; t; t = t->next_in_list) {
    const shape_typ* first = t->shape;
    if (!first || !is_component_keepout_kind(first->objKind()) || (r.marks[t] & kCutRefused)) continue;
    box_typ k;
    if (!keepout_piece_box(t, k)) continue;
    const int lo = std::max<int>(first->zlo, 1), hi = first->zlo == 0 ? cut_layer_count() : first->zhi;
    int32_t g = std::max(q.distance_given ? q.distance : 0, keepout_cut_clearance_of_layers(lo, hi));
    if (q.direction != cut_direction::none) g = std::max(g, q.cut_length);
    k.set(k.xlo - g, k.ylo - g, k.xhi + g, k.yhi + g);
    for (const cut_pin_copy& p : cut_pin_copies(subject, k, lo, hi, q.distance_given || q.clearance_rule)) {
      if (!subject.netted(p.pin) || (q.direction != cut_direction::none && !p.pin->isSelected())) continue;
      const cut_layer_range range = cutter_shape_layers(p.shape, 0, false);
      cut_reach reach{std::max(q.cut_length, 0), std::max(q.cut_clearance, 0)};
      for (int z = range.first; z <= range.last; ++z) {
        const int32_t clearance = cut_layer_clearance(z);
        if (clearance < 0) continue;
        int32_t v = q.distance_given && q.distance != 0 ? q.distance : clearance;
        v = std::max(v, pin_keepout_clearance(p.pin));
        subject.cut(cutter_box(p.box, v, q.direction, reach), z, p.pin, false);
      }
    }
  }
}

// Without a direction a pin free to leave up or down clears the layers
// above or below it, with the rule clearances.
void cut_through_layers(place_typ* c) {
  for (term_typ* p = c->pins; p; p = p->next_in_list) {
    if (!pin_has_net(p)) continue;
    const int mask = exit_direction_mask(p);
    if (mask & exit_mask::kUp) plc_cut_terminal_keepouts(p, 0, true, cut_direction::none, 0, 0, -cut_layer_count());
    if (mask & exit_mask::kDown) plc_cut_terminal_keepouts(p, 0, true, cut_direction::none, 0, 0, cut_layer_count());
  }
}

// Only the first slanted piece of a component or image may be cut: the cut
// of a slanted piece leaves it in rectangles, which a second one would chop
// up.
void mark_split_pieces(term_typ* keepouts) {
  keepout_cut_run& r = cut_state();
  const bool slant = keepout_cut_settings().cut_slant_keepouts > 0;
  int diagonals = 0;
  for (term_typ* t = keepouts; t; t = t->next_in_list) {
    r.marks[t] |= kCutSplit;
    if (slant) continue;
    for (const shape_typ* s = t->shape; s; s = s->next)
      if (slanted_path(s) && ++diagonals > 1) r.marks[t] |= kCutRefused;
  }
}

void finish_cut_run(bool repaint) {
  plc_clear_cut_marks();
  cut_state().walked = false;
  if (repaint) repaint_view(2);
}

}  // namespace

keepout_cut_options& keepout_cut_settings() {
  static keepout_cut_options o;
  return o;
}

int32_t keepout_cut_clearance_of_layers(int first, int last) {
  if (first < 1) first = 1;
  if (last > cut_layer_count() || first > last) return -1;
  int32_t best = rule_cut_clearance(pcb_design_rule);
  for (int z = first; z <= last; ++z)
    if (const layer_typ* l = layer_record(z)) best = std::max(best, rule_cut_clearance(l->layer_rule));
  return scaled(best);
}

void plc_clear_cut_marks() {
  keepout_cut_run& r = cut_state();
  r.marks.clear();
  r.neighbours.clear();
  r.current = nullptr;
  r.obstacles.clear();
  r.obstacles_gathered = false;
}

void plc_split_keepout(place_typ* c, bool as_neighbour) {
  keepout_cut_run& r = cut_state();
  if (!as_neighbour) r.current = nullptr;
  if (!c || !c->keepouts || (r.marks[c->keepouts] & kCutSplit)) return;
  walk_cut_keepouts();
  mark_split_pieces(c->keepouts);
  if (as_neighbour) r.neighbours.push_back(c);
  else r.current = c;
}

void plc_join_keepout(place_typ* c, term_typ* own) {
  if (!c || !own) return;
  keepout_cut_run& r = cut_state();
  for (term_typ* t = c->keepouts; t; t = t->next_in_list) {
    auto m = r.marks.find(t);
    if (m != r.marks.end()) m->second &= static_cast<uint8_t>(~(kCutSplit | kCutRefused));
    // Each piece is a terminal of its own here: its first shape starts it.
    if (t->shape) t->shape->setKeepoutStart(true);
  }
}

void plc_join_cut_keepouts(place_typ* c) {
  keepout_cut_run& r = cut_state();
  const std::vector<place_typ*> neighbours = r.neighbours;
  r.neighbours.clear();
  for (place_typ* n : neighbours) plc_join_keepout(n, n->keepouts);
  if (c) plc_join_keepout(c, c->keepouts);
  if (r.current == c) r.current = nullptr;
}

namespace {

// The border a polygon keepout's chain starts with: its last edge, or none
// for a chain that does not start with one.
shape_typ* polygon_border_end(const term_typ* k) {
  shape_typ* first = k->shape;
  if (!first || !first->isPolygonPart() || first->shapeKind() != POLYGON) return nullptr;
  shape_typ* last = first;
  while (last->next && last->next->isPolygonPart() && last->next->shapeKind() == POLYGON &&
         !last->next->polygonStart())
    last = last->next;
  return last;
}

// A cut goes through a polygon keepout's area, not its border: the border
// is set aside for the pieces of its area, as plain shapes of the keepout
// that the cut may change like any rectangle keepout. The border's last
// edge, or none when the chain starts with no border or yields no pieces.
// A piece of a polygon keepout's area as a plain shape of the keepout, on
// the border's layers and of its kind, that a cut may change.
shape_typ* flat_piece(const shape_typ* piece, term_typ* k, const shape_typ* border) {
  shape_typ* q = new_shape(nullptr);
  *q = *piece;
  q->next = nullptr;
  q->setZoned(false);
  q->state &= ~shape_state::kPolygonPart;
  q->setPolygonShape(false);
  q->setPolygonStart(false);
  q->copyLayers(*border);
  q->setOwner(k, border->objKind());
  return q;
}

// The record of a polygon that heads the keepout's chain zoned, its area
// pieces in front of its border; none otherwise.
polygon_typ* zoned_polygon_at_head(const term_typ* k) {
  shape_typ* first = k->shape;
  if (!first || !first->isPolygonPart()) return nullptr;
  polygon_typ* p = static_cast<PolygonPart*>(first)->wholePolygon;
  return p && p->_head == first && p->_firstBorder && p->_lastBorder ? p : nullptr;
}

// A zoned polygon is decomposed already: its pieces are copied flat, and
// the polygon stays whole behind them until the cut shows whether it goes.
shape_typ* flatten_zoned_polygon_keepout(term_typ* k, polygon_typ* p) {
  shape_typ* last = p->_lastBorder;
  shape_typ* head = nullptr;
  shape_typ** at = &head;
  for (shape_typ* piece = p->_head; piece && piece != p->_firstBorder; piece = piece->next) {
    *at = flat_piece(piece, k, p->_firstBorder);
    at = &(*at)->next;
  }
  if (!head) return nullptr;
  *at = last->next;
  k->shape = head;
  return last;
}

shape_typ* flatten_polygon_keepout(term_typ* k) {
  if (polygon_typ* p = zoned_polygon_at_head(k)) return flatten_zoned_polygon_keepout(k, p);
  shape_typ* last = polygon_border_end(k);
  if (!last) return nullptr;
  shape_typ* border = k->shape;
  shape_typ* tail = last->next;
  last->next = nullptr;
  shape_typ* pieces = nullptr;
  bool simplified = false;
  decompose_polygon_parts(border, &pieces, &simplified);
  last->next = tail;
  if (!pieces) return nullptr;
  shape_typ* head = nullptr;
  shape_typ** at = &head;
  for (shape_typ* p = pieces; p; p = p->next) {
    *at = flat_piece(p, k, border);
    at = &(*at)->next;
  }
  delete_shape_chain(pieces, true);
  *at = tail;
  k->shape = head;
  return last;
}

// After a cut: the pieces stay when the cut changed them, and the border
// goes; otherwise the border comes back as it was.
void settle_polygon_keepout(term_typ* k, shape_typ* border, shape_typ* last, bool changed, bool zone_pieces) {
  shape_typ* tail = last->next;
  shape_typ* pieces = k->shape;
  // The pieces run up to the first shape that followed the border.
  shape_typ** end = &k->shape;
  while (*end && *end != tail) end = &(*end)->next;
  if (!changed) {
    *end = nullptr;
    delete_shape_chain(pieces, true);
    k->shape = border;
    return;
  }
  last->next = nullptr;
  for (shape_typ* s = border; s; s = s->next) remove_markers_of_shape(s);
  // A polygon with a record goes with it, pieces, border and windows.
  polygon_typ* p = border->isPolygonPart() ? static_cast<PolygonPart*>(border)->wholePolygon : nullptr;
  if (p && p->_head == border) delete_polygon(p);
  else delete_shape_chain(border, true);
  for (shape_typ* s = k->shape; s != tail; s = s->next) {
    s->setKeepoutStart(s == k->shape);
    if (zone_pieces && zone_index_built() && !s->zoned()) zone_add_shape(s);
  }
}

// Cuts rectangle `cutter` out of the shapes of keepout `k` on `layer`;
// zone_pieces puts what a polygon keepout leaves into the zone index. The
// number of shapes cut.
int cut_hit_keepout(term_typ* k, bool of_component, const box_typ& cutter, int layer, bool zone_pieces) {
  keepout_cut_run& r = cut_state();
  shape_typ* border = k->shape;
  shape_typ* border_last = flatten_polygon_keepout(k);
  int cut = 0;
  for (shape_typ** link = &k->shape; *link;) {
    shape_typ* s = *link;
    const bool kind = of_component ? is_component_keepout_kind(s->objKind()) : is_cut_keepout_kind(s->objKind());
    // A line without width bars nothing and is no area to cut (the
    // design's boundary is one).
    const bool line = s->isPath() && s->diameter <= 0;
    const bool candidate = !s->isDeleted() && kind && !line && s->zlo <= layer && layer <= s->zhi &&
                           cuttable_cut_shape(s) && box_typ(s->xlo, s->ylo, s->xhi, s->yhi).meets(cutter);
    if (!candidate) {
      link = &s->next;
      continue;
    }
    shape_typ* after = s->next;
    if (cut_keepout_shape(link, cutter)) {
      ++cut;
      r.marks[k] |= kCutDone;
      while (*link != after) link = &(*link)->next;
    } else {
      link = &s->next;
    }
  }
  if (border_last) settle_polygon_keepout(k, border, border_last, cut > 0, zone_pieces);
  return cut;
}

// The layer cut for a cutter of component `own` (none: a design-level
// cutter, which cuts the design keepouts and, unless own_only, those of the
// components it meets).
int cut_layer_keepouts(const box_typ& cutter, int layer, const place_typ* own, bool own_only,
                 const place_typ* restriction_component, const image_typ* restriction_image) {
  walk_cut_keepouts();
  keepout_cut_run& r = cut_state();
  // Without keepouts there is nothing to find, and no reason to build the
  // zone index for the search.
  if (r.owner.empty() && r.design_keepouts.empty()) return 0;
  std::vector<std::pair<term_typ*, bool>> hit;
  auto consider = [&](term_typ* k, place_typ* owner) {
    if (restriction_component && owner != restriction_component) return;
    if (restriction_image && (!owner || owner->pimage != restriction_image)) return;
    if (!restriction_component && !restriction_image && owner && owner != own) {
      if (own_only) return;
      box_typ b;
      if (!component_box(owner, b) || !b.meets(cutter)) return;
      const box_typ signal(design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi);
      if (!b.meets(signal)) return;
      plc_split_keepout(owner, true);
    }
    if (r.marks[k] & kCutRefused) return;
    hit.emplace_back(k, owner != nullptr);
  };
  // The keepouts the cutter meets on the layer, each terminal once.
  std::unordered_set<const term_typ*> seen;
  if (ZoneSearch* z = zone_search_box(cutter.xlo, cutter.ylo, cutter.xhi, cutter.yhi, layer, 0, 0)) {
    while (shape_typ* s = zone_search_next(z)) {
      const int kind = s->objKind();
      if (s->isDeleted() || !(kind == OBJ_TERM || is_cut_keepout_kind(kind))) continue;
      term_typ* k = s->term();
      if (!seen.insert(k).second) continue;
      if (const auto o = r.owner.find(k); o != r.owner.end()) consider(k, o->second);
      else if (r.design_keepouts.count(k)) consider(k, nullptr);
    }
    z->release();
  }
  for (term_typ* k : r.polygon_keepouts) {
    const shape_typ* first = k->shape;
    if (!first || first->zlo > layer || layer > first->zhi || seen.count(k)) continue;
    box_typ b;
    if (!keepout_piece_box(k, b) || !b.meets(cutter)) continue;
    seen.insert(k);
    if (const auto o = r.owner.find(k); o != r.owner.end()) consider(k, o->second);
    else consider(k, nullptr);
  }
  int cut = 0;
  for (auto [k, of_component] : hit) cut += cut_hit_keepout(k, of_component, cutter, layer, true);
  return cut;
}

// The keepouts of an image's template that rectangle `cutter` meets on
// `layer`, cut in the image's own frame. A template standing turned in its
// image is left whole: the cutters stand unturned.
void cut_image_layer(const image_typ* image, const box_typ& cutter, int layer) {
  keepout_cut_run& r = cut_state();
  for (term_typ* k = image->keepouts; k; k = k->next_in_list) {
    if (k->rotation() != 0.0 || (r.marks[k] & kCutRefused)) continue;
    box_typ b;
    if (!keepout_piece_box(k, b) || !b.meets(cutter)) continue;
    cut_hit_keepout(k, true, cutter, layer, false);
  }
}

// Set at load when a cell spans most of the placement area with a keepout
// piece as wide: cutting round each pin would chop such a keepout into many
// thin slivers, and it is retiled round everything on a net instead.
bool& big_keepout_flag() {
  static bool big = false;
  return big;
}

// A terminal shape on a net that a retiled keepout keeps clear of; a pin
// (or a conductor taking wiring as one) by its own clearance too.
struct retile_obstacle {
  box_typ box;
  int zlo = 0, zhi = 0;
  int32_t own = 0;
  bool pin_like = false;
};

const std::vector<retile_obstacle>& retile_obstacles() {
  keepout_cut_run& r = cut_state();
  std::vector<retile_obstacle>& out = r.obstacles;
  if (r.obstacles_gathered) return out;
  r.obstacles_gathered = true;
  out.clear();
  std::unordered_set<const term_typ*> seen;
  auto add = [&](const term_typ* t) {
    if (!pin_has_net(t) || !seen.insert(t).second) return;
    const int node = t->node();
    const bool pin_like = node == PIN || node == SMD || node == METAL || node == VIA;
    for (const shape_typ* s = t->shape; s; s = s->next) {
      if (s->isDeleted()) continue;
      out.push_back({box_typ(s->xlo, s->ylo, s->xhi, s->yhi), s->zlo, s->zhi, pin_keepout_clearance(t), pin_like});
    }
  };
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    for (const term_typ* t = c->pins; t; t = t->next_in_list) add(t);
    for (const term_typ* t = c->conductors; t; t = t->next_in_list) add(t);
  }
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if (t->node() == VIA) add(t);
  return out;
}

// Retiles one keepout: on each layer its shapes cover, the keepout is taken
// back from every obstacle by the distance (the layer's clearance when none
// is given), and what is left stays as rectangles of the keepout.
void retile_keepout(term_typ* k, bool of_component, int32_t distance, const std::vector<retile_obstacle>& obstacles,
                    bool zone_pieces) {
  int lo = INT32_MAX, hi = 0;
  for (const shape_typ* s = k->shape; s; s = s->next) {
    lo = std::min<int>(lo, std::max<int>(s->zlo, 1));
    hi = std::max<int>(hi, std::min<int>(s->zhi, cut_layer_count()));
  }
  for (int z = lo; z <= hi; ++z) {
    const int32_t clearance = cut_layer_clearance(z);
    if (clearance < 0) continue;
    const int32_t v = distance > 0 ? distance : clearance;
    // A cut only takes from the keepout: the box it had holds what is left.
    box_typ whole;
    if (!keepout_piece_box(k, whole)) return;
    for (const retile_obstacle& o : obstacles) {
      if (o.zlo > z || z > o.zhi) continue;
      const int32_t g = o.pin_like ? std::max(v, o.own) : v;
      const box_typ cutter(o.box.xlo - g, o.box.ylo - g, o.box.xhi + g, o.box.yhi + g);
      if (cutter.meets(whole)) cut_hit_keepout(k, of_component, cutter, z, zone_pieces);
    }
  }
}

void retile_design_keepouts(int32_t distance, const std::vector<retile_obstacle>& obstacles) {
  walk_cut_keepouts();
  keepout_cut_run& r = cut_state();
  for (net_typ* n = first_special_net(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (r.design_keepouts.count(t)) retile_keepout(t, false, distance, obstacles, true);
}

void retile_component_keepouts(place_typ* c, int32_t distance, const std::vector<retile_obstacle>& obstacles) {
  keepout_cut_run& r = cut_state();
  for (term_typ* t = c->keepouts; t; t = t->next_in_list)
    if (!(r.marks[t] & kCutRefused)) retile_keepout(t, true, distance, obstacles, true);
}

}  // namespace

int plc_cut_keepouts_on_layer(const box_typ& cutter, int layer, const term_typ* cutting, bool own_only,
                              const place_typ* restriction_component, const image_typ* restriction_image) {
  return cut_layer_keepouts(cutter, layer, cutting ? cutting->component() : nullptr, own_only, restriction_component,
                      restriction_image);
}

void plc_cut_terminal_keepouts(term_typ* t, int32_t distance, bool clearance_rule, cut_direction direction,
                               int32_t cut_length, int32_t cut_clearance, int layer_shift) {
  if (!t) return;
  const bool own_only = pinopt_own_cut_only(t);
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (!cuttable_cut_shape(s) || s->zlo == 0) continue;
    const cut_layer_range range = cutter_layers(s->zlo, s->zhi, layer_shift, cut_layer_count());
    cut_reach reach{std::max(cut_length, 0), std::max(cut_clearance, 0)};
    const box_typ box(s->xlo, s->ylo, s->xhi, s->yhi);
    for (int z = range.first; z <= range.last; ++z) {
      const int32_t clearance = cut_layer_clearance(z);
      if (clearance < 0) continue;
      int32_t v = clearance_rule || direction != cut_direction::none ? clearance : distance;
      v = std::max(v, pin_keepout_clearance(t));
      plc_cut_keepouts_on_layer(cutter_box(box, v, direction, reach), z, t, own_only, nullptr, nullptr);
    }
  }
}

void plc_cut_component_keepouts(place_typ* c, const keepout_cut_request& q, bool clear_marks) {
  if (!c) return;
  if (clear_marks) plc_clear_cut_marks();
  plc_split_keepout(c, false);
  const bool plane_direction = q.direction == cut_direction::north || q.direction == cut_direction::south ||
                               q.direction == cut_direction::east || q.direction == cut_direction::west;
  const cut_subject subject = component_subject(c);
  if (big_keepout_flag() && (q.distance_given || q.clearance_rule)) {
    retile_component_keepouts(c, q.distance_given ? q.distance : 0, retile_obstacles());
  } else if (!q.distance_given && !q.clearance_rule && q.direction == cut_direction::none && q.layer_shift == 0) {
    std::vector<placed_outline_shape> outline;
    const bool outline_mode = settings.cutting_to_comp_outline && component_outline_for_channels(c, subject, outline);
    cut_to_edge(subject, outline_mode, outline);
  } else if (plane_direction || any_pin_restricted(subject)) {
    cut_directed(subject, q);
  } else {
    const bool layer_direction = q.direction != cut_direction::none;
    for (term_typ* p : subject.pins)
      if (pin_has_net(p) && (!layer_direction || p->isSelected())) cut_with_pin(subject, p, q);
  }
  if (q.direction == cut_direction::none) cut_through_layers(c);
  plc_join_cut_keepouts(c);
  if (clear_marks) finish_cut_run(false);
}

void plc_cut_keepouts(const keepout_cut_request& request) {
  if (!is_ic_mode()) return;
  keepout_cut_request q = request;
  if (q.distance_given && q.explicit_request && q.distance <= 0) return;
  if (q.scope == 1 && cut_any_image_selected()) q.scope = 2;
  plc_clear_cut_marks();
  if (big_keepout_flag() && (q.distance_given || q.clearance_rule) && q.scope != 2 && q.layer_shift == 0)
    retile_design_keepouts(q.distance_given ? q.distance : 0, retile_obstacles());
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!c->pimage || (!c->keepouts && !c->pins) || !cut_in_scope(c, q.scope)) continue;
    if (q.at_load && c->rotation % 9000 != 0) continue;
    plc_cut_component_keepouts(c, q, false);
  }
  finish_cut_run(!q.at_load);
}

bool keepout_cutting_enabled() { return !startup.no_cutout && route_controls.cut_keepout; }

bool plc_big_keepout_mode() { return big_keepout_flag(); }

void plc_decide_big_keepouts() {
  big_keepout_flag() = false;
  const design_box extent = plc_placement_area();
  if (design_component_count() < 50) return;
  const int64_t wide = (int64_t{extent.xhi} - extent.xlo) / 4 * 3, tall = (int64_t{extent.yhi} - extent.ylo) / 4 * 3;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    box_typ b;
    if (!c->keepouts || !component_box(c, b)) continue;
    // The cell's body takes in its keepouts.
    for (const term_typ* t = c->keepouts; t; t = t->next_in_list) {
      box_typ k;
      if (keepout_piece_box(t, k)) b.unite(k);
    }
    if (int64_t{b.xhi} - b.xlo < wide && int64_t{b.yhi} - b.ylo < tall) continue;
    for (const term_typ* t = c->keepouts; t; t = t->next_in_list) {
      box_typ k;
      if (keepout_piece_box(t, k) && (int64_t{k.xhi} - k.xlo > wide || int64_t{k.yhi} - k.ylo > tall)) {
        big_keepout_flag() = true;
        return;
      }
    }
  }
}

void plc_load_cut_setup() {
  if (!is_ic_mode()) return;
  plc_decide_big_keepouts();
  // Cells are picked where the cursor stands on them: their origins lie
  // wherever the cell library put them.
  plc_settings.pick_base = 1;
  if (!keepout_cutting_enabled()) return;
  // Either start-up switch asks for the cut of the images instead.
  if (startup.cut_by_clearance || startup.cut_to_edge) return;
  keepout_cut_request q;
  q.distance_given = true;
  q.scope = 3;
  q.at_load = true;
  plc_cut_keepouts(q);
}

void plc_cut_image_keepouts(image_typ* image, bool by_clearance) {
  if (!image || !image->keepouts || !image->pins) return;
  plc_clear_cut_marks();
  cut_subject subject;
  subject.keepouts = image->keepouts;
  subject.every_pin_netted = true;
  subject.image_frame = true;
  for (term_typ* t = image->conductors; t; t = t->next_in_list) subject.conductors.push_back(t);
  subject.cut = [image](const box_typ& b, int z, term_typ*, bool) { cut_image_layer(image, b, z); };
  // The pins as they stand in the image's frame, built for this cut alone.
  for (term_typ* ip = image->pins; ip; ip = ip->next_in_list) {
    if ((ip->node() != PIN && ip->node() != SMD) || !ip->p_pads) continue;
    term_typ* t = make_terminal(ip->node());
    t->setImagePin(ip);
    t->init(ip->x, ip->y, ip->zlo, ip->zhi, ip->rotation());
    t->p_pads = ip->p_pads;
    if (t->buildShapes(ip->x, ip->y, ip->rotation(), ip->p_pads, false, 0, nullptr, false) != 0) t->detachShapes();
    subject.pins.push_back(t);
  }
  mark_split_pieces(image->keepouts);
  if (by_clearance) {
    keepout_cut_request q;
    q.distance_given = true;
    if (any_pin_restricted(subject)) cut_directed(subject, q);
    else
      for (term_typ* p : subject.pins) cut_with_pin(subject, p, q);
  } else {
    std::vector<placed_outline_shape> outline;
    auto in_frame = [](int32_t dx, int32_t dy, int32_t& x, int32_t& y) {
      x = dx;
      y = dy;
    };
    const bool outline_mode = settings.cutting_to_comp_outline &&
                              outline_for_channels(image, in_frame, image->keepouts, subject.conductors, outline);
    cut_to_edge(subject, outline_mode, outline);
  }
  for (term_typ* k = image->keepouts; k; k = k->next_in_list)
    if (k->shape) k->shape->setKeepoutStart(true);
  for (term_typ* t : subject.pins) {
    t->detachShapes();
    t->destroy();
  }
  plc_clear_cut_marks();
}

void plc_load_image_cut() {
  if (!is_ic_mode() || !keepout_cutting_enabled() || data_preparation_mode()) return;
  if (!startup.cut_by_clearance && !startup.cut_to_edge) return;
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) plc_cut_image_keepouts(i, startup.cut_by_clearance);
}

void plc_cut_keepouts_after_placement() {
  if (!is_ic_mode() || !keepout_cutting_enabled()) return;
  keepout_cut_request q;
  q.distance_given = true;
  q.scope = 3;
  plc_cut_keepouts(q);
}

void plc_cut_keepouts_chip(const keepout_cut_request& request) {
  if (!is_ic_mode()) return;
  keepout_cut_request q = request;
  if (q.distance <= 0 && !q.clearance_rule && q.direction == cut_direction::none) return;
  if (q.scope == 1 && cut_any_image_selected()) q.scope = 2;
  plc_clear_cut_marks();
  if (big_keepout_flag() && (q.distance > 0 || q.clearance_rule) && q.scope != 2 && q.layer_shift == 0) {
    const std::vector<retile_obstacle>& obstacles = retile_obstacles();
    retile_design_keepouts(q.clearance_rule ? 0 : q.distance, obstacles);
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      if (!c->pimage) continue;
      plc_split_keepout(c, false);
      retile_component_keepouts(c, q.clearance_rule ? 0 : q.distance, obstacles);
      plc_join_cut_keepouts(c);
    }
    finish_cut_run(true);
    return;
  }
  const bool directed = q.direction != cut_direction::none;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!c->pimage || !cut_in_scope(c, q.scope)) continue;
    plc_split_keepout(c, false);
    for (term_typ* t = c->conductors; t; t = t->next_in_list)
      if (pin_has_net(t) && (t->node() == METAL || t->node() == VIA) && (!directed || t->isSelected()))
        plc_cut_terminal_keepouts(t, q.distance, q.clearance_rule, q.direction, q.cut_length, q.cut_clearance, 0);
    for (term_typ* p = c->pins; p; p = p->next_in_list)
      if (pin_has_net(p) && (!directed || p->isSelected()))
        plc_cut_terminal_keepouts(p, q.distance, q.clearance_rule, q.direction, q.cut_length, q.cut_clearance,
                                  q.layer_shift);
    if (!directed) cut_through_layers(c);
    plc_join_cut_keepouts(c);
  }
  finish_cut_run(true);
}

void keepout_cut_begin() {
  plc_clear_cut_marks();
  cut_state().walked = false;
}

void keepout_cut_component_begin(place_typ* c, int as_neighbour) { plc_split_keepout(c, as_neighbour != 0); }

void keepout_cut_component_end(place_typ* c) { plc_join_cut_keepouts(c); }

int cut_keepout_in_shape(const shape_typ* shape, int layer, place_typ* owner, bool image, int own_only) {
  if (!shape) return 0;
  const box_typ b(shape->xlo, shape->ylo, shape->xhi, shape->yhi);
  // An image cut opens the owner's own keepouts only; otherwise the
  // design's keepouts are opened with them, and the neighbours' too unless
  // own_only.
  if (image) return cut_layer_keepouts(b, layer, owner, true, owner, nullptr);
  return cut_layer_keepouts(b, layer, owner, own_only != 0, nullptr, nullptr);
}

void cut_keepout_toward_edge(term_typ* t, int side, int32_t distance, int32_t clearance) {
  static constexpr cut_direction kBySide[] = {cut_direction::none, cut_direction::north, cut_direction::south,
                                              cut_direction::east, cut_direction::west};
  const cut_direction d = side >= 1 && side <= 4 ? kBySide[side] : cut_direction::none;
  plc_cut_terminal_keepouts(t, 0, false, d, distance, clearance, 0);
}

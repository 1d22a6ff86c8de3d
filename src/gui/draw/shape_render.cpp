#include "gui/draw/shape_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/display/colour_table.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/power.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/component.h"
#include "database/interactive/irt_state.h"
#include "database/zones/zone.h"
#include "geometry/path_outlines.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "geometry/trapezoid.h"
#include "gui/draw/inspect_draw.h"
#include "gui/draw/kind_draw.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_transform.h"
#include "gui/draw/world_draw.h"
#include "platform/canvas.h"
#include "runtime/controls.h"
#include "runtime/display_hooks.h"
#include "runtime/shell_state.h"

namespace {

constexpr int kNoFill = 19;
// Poured copper is hatched ("diaghatchpat") in its layer's colour, so that
// what lies under it on other layers still shows.
constexpr int kPlaneCopperPattern = 6;

struct look {
  bool drawn = true;
  int slot = colour_category::kPin;
  int64_t rgb = -1;  // a colour of the object's own instead of the slot's
  int fill = 0;
  bool via_ring = false;  // a via that does not run through the board
};

redraw_pass pass = redraw_pass::single;
bool skipped_selected = false;
bool shadow_selected = false;

// The "draw_true_shape" value: 1 shows the router's own areas, 2 also
// leaves out the shapes the router passes over; unset or below is none.
int true_shape_value() { return std::max(0, get_ctrl_value("draw_true_shape")); }

// A highlighted pin shows its net's own highlight colour, else the common one.
void highlight_look(look& l, const term_typ* t) {
  const net_typ* n = t->net();
  l.slot = colour_category::kHighlight;
  if (n && (n->flags & net_flags::kOwnColour)) l.rgb = colour_number_rgb(n->colour);
}

// A terminal's own layer range, which its per-layer pads share.
bool term_through(const term_typ* t) { return t->zlo <= 1 && t->zhi >= design_layer_count; }

// Colour and fill by what owns the shape.
look look_of(const shape_typ* s) {
  look l;
  switch (s->objKind()) {
    case OBJ_WIRE: {
      const auto* w = static_cast<const wire_typ*>(s->p_object);
      if (w && w->state() == WIRE_DELETED) l.drawn = false;
      l.slot = w && w->isSelected() && !shadow_selected ? colour_category::kSelect : layer_range_slot(s->zlo, s->zlo);
      break;
    }
    case OBJ_TERM: {
      const auto* t = static_cast<const term_typ*>(s->p_object);
      if (!t) break;
      const int node = t->node();
      const bool selected = t->isSelected() && !shadow_selected;
      // The terminal's own highlight bit doubles as the wire runs' end mark,
      // which a load leaves set: only the net's highlight is shown.
      const bool highlighted = t->net() && (t->net()->flags & net_flags::kHighlighted);
      if (selected && node != XYZ) {
        l.slot = colour_category::kSelect;
        if (node == METAL && is_plane_copper(t)) l.fill = kPlaneCopperPattern;
      } else if (highlighted && (node == PIN || node == SMD)) {
        highlight_look(l, t);
      } else if (node == VIA) {
        if (term_through(t)) {
          l.slot = colour_category::kVias;
        } else {
          l.slot = layer_range_slot(s->zlo, s->zlo);
          l.via_ring = true;
        }
      } else if (node == XYZ) {
        // Point terminals show only when inspecting above the first level,
        // and with the vias.
        l.drawn = inspect_level > 1 && (!color_layers.via || color_layers.via->visible);
        l.slot = colour_category::kVias;
      } else if (node == PIN) {
        // A through pin in the pin colour, a pin on one layer in its layer's.
        l.slot = layer_range_slot(t->zlo, t->zhi);
      } else if (node == METAL && is_plane_copper(t)) {
        l.slot = layer_range_slot(s->zlo, s->zlo);
        l.fill = kPlaneCopperPattern;
      } else {
        l.slot = layer_range_slot(s->zlo, s->zhi);
      }
      break;
    }
    case OBJ_COMPONENT: {
      // Component outlines are drawn by the placement views.
      l.drawn = s->shapeKind() != RECTANGLE;
      const auto* c = static_cast<const place_typ*>(s->p_object);
      l.slot = c && c->isSelected() && !shadow_selected ? colour_category::kSelect : layer_range_slot(s->zlo, s->zhi);
      break;
    }
    case OBJ_KEEPOUT:
    case OBJ_BEND_KEEPOUT:
    case OBJ_WIRE_KEEPOUT:
    case OBJ_H_KEEPOUT:
    case OBJ_V_KEEPOUT:
    case OBJ_PLACE_KEEPOUT:
    case OBJ_ELONGATE_KEEPOUT_2:
      l.slot = layer_range_slot(s->zlo, s->zhi);
      l.fill = kNoFill;
      break;
    case OBJ_VIA_KEEPOUT:
      l.slot = colour_category::kViaKeepouts;
      l.fill = kNoFill;
      break;
    case OBJ_REGION:
      l.slot = layer_range_slot(s->zlo, s->zhi);
      l.fill = kNoFill;
      break;
    case OBJ_PENALTY:
    case OBJ_MARKER:
      // Markers stand over the copper: an outline in the error colour.
      l.slot = colour_category::kErrorClearance;
      l.fill = s->objKind() == OBJ_MARKER ? kNoFill : 0;
      break;
    case OBJ_RESERVE_AREA:
      // The areas the guides reserve are the router's: shown when inspecting
      // above the first level with the true shapes asked for.
      l.drawn = inspect_level >= 2 && true_shape_value() > 0;
      l.slot = layer_range_slot(s->zlo, s->zhi);
      l.fill = kNoFill;
      break;
    case OBJ_PROBE:
    case OBJ_NO_RULES:
    case OBJ_QUERY_RECT:
      l.drawn = false;  // debugging displays only
      break;
    default:
      l.slot = layer_range_slot(s->zlo, s->zhi);
      break;
  }
  return l;
}

// A quarter arc as short strokes about the corner its direction names.
void draw_arc_path(const shape_typ* s, int32_t dx, int32_t dy, int32_t width) {
  int32_t cx, cy;
  arc_centre(s, cx, cy);
  const double a0 = std::atan2(static_cast<double>(s->ypt) - cy, static_cast<double>(s->xpt) - cx);
  double sweep = std::atan2(static_cast<double>(s->ysize) - cy, static_cast<double>(s->xsize) - cx) - a0;
  if (sweep > M_PI) sweep -= 2 * M_PI;
  if (sweep < -M_PI) sweep += 2 * M_PI;
  const double r = std::hypot(static_cast<double>(s->xpt) - cx, static_cast<double>(s->ypt) - cy);
  const int steps = std::clamp(scale_length(r * std::fabs(sweep)) / 4, 2, 32);
  int32_t px = s->xpt, py = s->ypt;
  for (int k = 1; k <= steps; ++k) {
    const double a = a0 + sweep * k / steps;
    const int32_t qx = k == steps ? s->xsize : static_cast<int32_t>(std::lround(cx + r * std::cos(a)));
    const int32_t qy = k == steps ? s->ysize : static_cast<int32_t>(std::lround(cy + r * std::sin(a)));
    draw_world_line(px + dx, py + dy, qx + dx, qy + dy, width);
    px = qx, py = qy;
  }
}

}  // namespace

void draw_path_shape(const shape_typ* s, int32_t dx, int32_t dy) {
  if (s->squareAperture()) {
    int32_t xs[4], ys[4];
    shape_outline_points(s, xs, ys);
    for (int i = 0; i < 4; ++i) xs[i] += dx, ys[i] += dy;
    draw_world_polygon(xs, ys, 4, world_fill() != 0);
  } else if (is_arc_dir(s->dir())) {
    draw_arc_path(s, dx, dy, std::max(0, s->diameter));
  } else {
    draw_world_line(s->xpt + dx, s->ypt + dy, s->xsize + dx, s->ysize + dy, std::max(0, s->diameter));
  }
}

namespace {

// A shape under a few pixels across is a dot or a few (the detail would
// not show and the dots are cheap).
bool drew_as_dots(const shape_typ* s, int32_t dx, int32_t dy) {
  const int32_t eight = 8 * units_per_pixel();
  if (s->polygonShape() || s->objKind() == OBJ_PENALTY) return false;
  if (s->xhi - s->xlo >= eight || s->yhi - s->ylo >= eight) return false;
  const int w = scale_length(s->xhi - s->xlo), h = scale_length(s->yhi - s->ylo);
  if (w > 1 || h > 1) return false;
  const int32_t u = units_per_pixel();
  draw_world_pixel(s->xlo + dx, s->ylo + dy);
  if (w == 1) draw_world_pixel(s->xlo + dx + u, s->ylo + dy);
  if (h == 1) draw_world_pixel(s->xlo + dx, s->ylo + dy + u);
  if (w == 1 && h == 1) draw_world_pixel(s->xlo + dx + u, s->ylo + dy + u);
  return true;
}

// A wire's path whose ends coincide: a routing leftover, shown only to
// those who inspect the router (level 3 and up).  Pads, outlines and
// keepouts given as such a path are round shapes and always show.
bool hidden_point_path(const shape_typ* s) {
  if (inspect_level >= 3 || s->shapeKind() != PATH || s->xpt != s->xsize || s->ypt != s->ysize) return false;
  return s->objKind() == OBJ_WIRE;
}

void draw_shape_body(const shape_typ* s, int32_t dx, int32_t dy, bool outlined, bool via_ring) {
  if (hidden_point_path(s) || drew_as_dots(s, dx, dy)) return;
  switch (s->shapeKind()) {
    case PATH:
    case ARC:
      if (!s->pathOutline()) draw_path_shape(s, dx, dy);
      break;
    case CIRCLE:
      draw_world_circle(s->xpt + dx, s->ypt + dy, s->diameter / 2, true, outlined ? 1 : 0);
      if (via_ring) {
        set_world_colour(slot_rgb(colour_category::kVias));
        draw_world_circle(s->xpt + dx, s->ypt + dy, s->diameter / 2, false, 2);
      }
      break;
    case RECTANGLE:
      if (s->objKind() == OBJ_PENALTY)
        draw_conflict_marker_box(s, s->xlo + dx, s->ylo + dy, s->xhi + dx, s->yhi + dy);
      else
        draw_world_box(s->xlo + dx, s->ylo + dy, s->xhi + dx, s->yhi + dy, outlined);
      break;
    case TRIANGLE:
    case TRAPEZOID: {
      corner_point p[4];
      triangle_vertices(s, p[0], p[1], p[2], p[3]);
      int32_t xs[4], ys[4];
      for (int i = 0; i < 4; ++i) xs[i] = p[i].x + dx, ys[i] = p[i].y + dy;
      draw_world_polygon(xs, ys, 4, outlined);
      break;
    }
    default:
      // Polygons are drawn through their border paths.
      break;
  }
}

}  // namespace

void draw_conflict_marker_box(const shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A crossover marks the point where two wires cross: a diamond, long when
  // the crossing is long.
  if (!(s->check_marks & 1u)) {
    draw_rect_styled(x1, y1, x2, y2, 4, 0);
    return;
  }
  const int64_t a = std::llabs(static_cast<int64_t>(x2) - x1), b = std::llabs(static_cast<int64_t>(y2) - y1);
  if (a > 0 && b > 0 && std::max(a, b) / std::min(a, b) > 5)
    draw_long_diamond(x1, y1, x2, y2);
  else
    draw_diamond(x1, y1, x2, y2);
}

void draw_shape_in(const shape_typ* s, uint32_t rgb, int fill) {
  if (!s || s->isDeleted()) return;
  if (box_outside_view(s->xlo, s->ylo, s->xhi, s->yhi)) return;
  if (world_budget_spent()) return;
  set_world_colour(rgb);
  set_world_fill(fill);
  count_world_shape();
  draw_shape_body(s, 0, 0, fill != 0, false);
  set_world_fill(0);
}

bool shape_owner_has_flag(const shape_typ* s, int mask) {
  if (!s || !s->p_object) return false;
  const wire_base* owner = nullptr;
  switch (s->objKind()) {
    case OBJ_COMPONENT: owner = static_cast<const place_typ*>(s->p_object); break;
    case OBJ_WIRE: owner = static_cast<const wire_typ*>(s->p_object); break;
    case OBJ_TERM: owner = static_cast<const term_typ*>(s->p_object); break;
    default: return false;
  }
  return ((mask & 0x20) && owner->isSelected()) || ((mask & 1) && owner->fixed());
}

void set_redraw_pass(redraw_pass p) {
  pass = p;
  if (p == redraw_pass::first) skipped_selected = false;
}

bool first_pass_skipped_selected() { return skipped_selected; }

void set_shadow_selection(bool on) { shadow_selected = on; }

void draw_shape(int32_t dx, int32_t dy, const shape_typ* s) {
  if (!s || s->zlo == 0 || s->isDeleted() || s->hidden()) return;
  // With the true shapes alone asked for, what the searches pass over (the
  // router's marked copper) is not drawn either.
  if (s->isFixedTermShape() && true_shape_value() == 2) return;
  // A pair's fat shape stands in for its two member wires only inside the
  // router: the user sees the members, and the fat shape only when asking
  // for the true shapes.
  if (s->stateBit(shape_state::kPairMark) && true_shape_value() == 0) return;
  // Selected objects stand over the rest: the first pass of a redraw leaves
  // them out and the second draws them alone.
  if (pass != redraw_pass::single) {
    const bool selected = shape_owner_has_flag(s, 0x20);
    if (selected && pass == redraw_pass::first) {
      skipped_selected = true;
      return;
    }
    if (!selected && pass == redraw_pass::second) return;
  }
  if (box_outside_view(s->xlo + dx, s->ylo + dy, s->xhi + dx, s->yhi + dy)) return;
  const look l = look_of(s);
  if (!l.drawn || world_budget_spent()) return;
  set_world_colour(l.rgb >= 0 ? static_cast<uint32_t>(l.rgb) : slot_rgb(l.slot));
  set_world_fill(l.fill);
  count_world_shape();
  draw_shape_body(s, dx, dy, l.fill != 0, l.via_ring);
  set_world_fill(0);
}

void draw_unrouted_connections() {
  set_world_fill(0);
  const uint32_t guide = slot_rgb(colour_category::kGuide), select = slot_rgb(colour_category::kSelect);
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    // A highlighted net's guides show its own highlight colour, else the
    // common one.
    const bool net_lit = (n->flags & net_flags::kHighlighted) != 0;
    const uint32_t lit = (n->flags & net_flags::kOwnColour) ? colour_number_rgb(n->colour)
                                                             : slot_rgb(colour_category::kHighlight);
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->shape || w->state() == WIRE_DELETED || w->fixed()) continue;
      const term_typ* a = w->termFrom();
      const term_typ* b = w->termTo();
      if (!a || !b) continue;
      // Selected guides stand over the design as selected copper does: the
      // first pass of a redraw leaves them to the second.
      const bool selected = w->isSelected();
      if (pass == redraw_pass::first && selected) {
        skipped_selected = true;
        continue;
      }
      if (pass == redraw_pass::second && !selected) continue;
      if (world_budget_spent()) return;
      set_world_colour(selected && !shadow_selected ? select
                       : (net_lit || (w->kind & wire_flags::kHighlighted)) ? lit
                                                                            : guide);
      count_world_shape();
      draw_world_line(a->x, a->y, b->x, b->y, 0);
    }
  }
}

std::vector<const shape_typ*> unzoned_net_shapes() {
  std::vector<const shape_typ*> out;
  auto take = [&out](const shape_typ* chain) {
    for (const shape_typ* s = chain; s; s = s->next)
      if (!s->zoned() && !s->isDeleted()) out.push_back(s);
  };
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if (!is_plane_copper(t)) take(t->shape);
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED) take(w->shape);
  }
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (const term_typ* t = c->pins; t; t = t->next_in_list)
      if (!t->net()) take(t->shape);
  return out;
}

std::vector<int> layer_draw_order(bool current_only, bool routing_only) {
  std::vector<int> order;
  const int n = design_layer_count;
  const int c = std::clamp<int>(irt_globals().z1, 0, n);
  auto enabled = [](int l) { return layer_enabled_for_routing(layer_record(l)); };
  if (current_only) {
    if (routing_only)
      for (int l = n; l >= 1; --l)
        if (l != c && enabled(l)) order.push_back(l);
    if (c) order.push_back(c);
    return order;
  }
  for (int l = n; l >= 1; --l)
    if (!c || (l != c && !enabled(l))) order.push_back(l);
  if (!c) return order;
  for (int l = n; l >= 1; --l)
    if (l != c && enabled(l)) order.push_back(l);
  order.push_back(c);
  return order;
}

namespace {
bool layer_shown(int layer) {
  const layer_typ* rec = layer_record(layer);
  return rec && rec->visible != 0;
}

// Whether the shape waits for a later position of the order: a shape on
// several layers draws at the last of them, and a pad of a terminal that
// has the same pad on a later layer draws there (a through pin once).
bool drawn_later(const shape_typ* s, const std::vector<int>& order, size_t i) {
  auto later_has = [&](int zlo, int zhi) {
    for (size_t j = i + 1; j < order.size(); ++j)
      if (order[j] >= zlo && order[j] <= zhi && layer_shown(order[j])) return true;
    return false;
  };
  if (s->zlo != s->zhi) return later_has(s->zlo, s->zhi);
  if (s->objKind() != OBJ_TERM || !s->p_object) return false;
  const auto* t = static_cast<const term_typ*>(s->p_object);
  if (t->zlo == t->zhi || (t->node() != PIN && t->node() != VIA)) return false;
  for (const shape_typ* o = t->shape; o; o = o->next)
    if (o != s && o->zlo == o->zhi && o->shapeKind() == s->shapeKind() && o->xlo == s->xlo && o->ylo == s->ylo &&
        o->xhi == s->xhi && o->yhi == s->yhi && o->diameter == s->diameter && later_has(o->zlo, o->zlo))
      return true;
  return false;
}

// Plane copper is kept out of the routing index: each plane terminal of a
// shown layer is drawn from its own shapes, under everything else of the
// layer.
void draw_plane_copper(int layer) {
  auto planes = [layer](const net_typ* n) {
    for (const term_typ* t = n->first_term; t; t = t->pterm) {
      if (!is_plane_copper(t) || !t->shape || t->shape->zlo > layer || t->shape->zhi < layer) continue;
      std::vector<int32_t> xs, ys;
      bool pieces = false;
      for (const shape_typ* s = t->shape; s; s = s->next) {
        if (s->shapeKind() == POLYGON) {
          xs.push_back(s->xpt), ys.push_back(s->ypt);
        } else if (s->shapeKind() != PATH) {
          pieces = true;
          draw_shape(0, 0, s);
        }
      }
      if (pieces || xs.size() < 3 || world_budget_spent()) continue;
      // The pour follows the passes as its pieces do.
      const bool selected = t->isSelected();
      if (pass == redraw_pass::first && selected) {
        skipped_selected = true;
        continue;
      }
      if (pass == redraw_pass::second && !selected) continue;
      set_world_colour(
          slot_rgb(selected && !shadow_selected ? colour_category::kSelect : layer_range_slot(layer, layer)));
      set_world_fill(kPlaneCopperPattern);
      count_world_shape();
      draw_world_polygon(xs.data(), ys.data(), static_cast<int>(xs.size()), true);
      set_world_fill(0);
    }
  };
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) planes(n);
  for (const net_typ* n = first_special_net(); n; n = n->next) planes(n);
}
}  // namespace

bool draw_design_layers(bool current_only, bool routing_only) {
  const view_window_rec area = view_cull_box();
  const std::vector<int> order = layer_draw_order(current_only, routing_only);
  const std::vector<const shape_typ*> unzoned = unzoned_net_shapes();
  // The size filter: shapes smaller than a pixel both ways still draw as
  // dots, so nothing is filtered here.
  long long polled = 0;
  // With split views each layer is drawn in its own rectangle, whole:
  // a shape on several layers shows in each of their views.
  const bool split = split_view_count() > 1;
  platform::canvas* canvas = view_canvas();
  for (size_t i = 0; i < order.size(); ++i) {
    const int layer = order[i];
    if (!layer_shown(layer)) continue;
    if (split && canvas) {
      const int view = layer_split_view(layer);
      load_split_view(view);
      int x0, y0, x1, y1;
      get_split_rect(view, &x0, &y0, &x1, &y1);
      canvas->set_clip(x0, y0, x1 - x0, y1 - y0);
    }
    draw_plane_copper(layer);
    for (int layer_class = 1; layer_class <= 2; ++layer_class) {
      ZoneSearch* z = zone_search_by_layer_class(area.xlo, area.ylo, area.xhi, area.yhi, layer, 0, layer_class);
      while (shape_typ* s = zone_search_next(z)) {
        if (split || !drawn_later(s, order, i)) {
          draw_shape(0, 0, s);
          if (inspect_level >= 3 && s->objKind() == OBJ_TERM)
            draw_pin_exit_marks(static_cast<const term_typ*>(s->p_object), s);
        }
        if ((++polled & 1023) == 0 && drawing_interrupted()) {
          z->release();
          if (split && canvas) canvas->clear_clip(), load_split_view(0);
          return false;
        }
      }
      z->release();
    }
    for (const shape_typ* s : unzoned)
      if (s->zlo <= layer && layer <= s->zhi && (split || !drawn_later(s, order, i))) draw_shape(0, 0, s);
    if (split && canvas) canvas->clear_clip(), load_split_view(0);
  }
  return true;
}

void draw_violation_markers() {
  const view_window_rec area = view_cull_box();
  next_visit_stamp(1);
  for (int layer = 1; layer <= design_layer_count; ++layer) {
    if (!layer_shown(layer)) continue;
    ZoneSearch* z = zone_search_box(area.xlo, area.ylo, area.xhi, area.yhi, layer, 3, OBJ_MARKER);
    int polled = 0;
    while (shape_typ* s = zone_search_next(z)) {
      draw_shape(0, 0, s);
      if (++polled % 129 == 0 && drawing_interrupted()) break;
    }
    z->release();
  }
}

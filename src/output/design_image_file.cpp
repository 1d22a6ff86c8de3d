#include "output/design_image_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/report_output.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/placement/angles.h"
#include "database/pour_copper.h"
#include "database/rotate.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "reader/keepouts.h"
#include "output/track_scan.h"
#include "output/wires_writer.h"
#include "database/rules.h"
#include "geometry/path_outlines.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "runtime/display_hooks.h"
#include "runtime/event_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/units.h"
#include "selection/ports.h"

namespace {

// The state of one image write; nothing survives it.
struct image_write {
  FILE* out = nullptr;
  // The shapes already written: a later step of the same write leaves them out.
  std::unordered_set<const shape_typ*> written;
  // While a shape goes on several layers, what it writes is held back here
  // and counts as written only after the last layer.
  bool defer = false;
  std::vector<const shape_typ*> pending;
  int32_t origin_x = 0, origin_y = 0;
  // The padstacks of the image's vias, most recently added first.
  std::vector<const padstack_typ*> padstacks;
};

image_write* current = nullptr;

bool was_written(const shape_typ* s) { return current && current->written.count(s) != 0; }
void mark_written(const shape_typ* s) {
  if (!current) return;
  if (current->defer) current->pending.push_back(s);
  else current->written.insert(s);
}

const char* layer_name(int z) {
  const layer_typ* l = layer_record(z);
  return l && l->name ? l->name : "";
}

// A name as the element writes it: quoted when it would not read back as
// one token.
std::string name_text(const char* name) { return design_name_text(name ? name : ""); }
std::string layer_text(int z) { return name_text(layer_name(z)); }

double user(int32_t v) {
  double d = 0;
  to_user_units_d(v, &d);
  return d;
}

// A point in the frame the options choose.
void place_point(int32_t x, int32_t y, const image_shape_options& o, int32_t* out_x, int32_t* out_y) {
  *out_x = x, *out_y = y;
  if (!o.relative) return;
  if (o.component) to_component_frame(x, y, o.component, out_x, out_y);
  else if (current) *out_x = x - current->origin_x, *out_y = y - current->origin_y;
}

// One coordinate pair in the chosen frame and units, followed by a blank.
void put_point(FILE* out, int32_t x, int32_t y, const image_shape_options& o) {
  place_point(x, y, o, &x, &y);
  if (o.integer_units) std::fprintf(out, "%d %d ", x, y);
  else std::fprintf(out, "%.5f %.5f ", user(x), user(y));
}

void put_length(FILE* out, int32_t v, const image_shape_options& o) {
  if (o.integer_units) std::fprintf(out, "%d ", v);
  else std::fprintf(out, "%.5f ", user(v));
}

// The element's end: ") " leaves it open for the caller, "))\n" closes it
// with the prefix's parenthesis.
void put_close(FILE* out, const image_shape_options& o) {
  std::fputs(o.keep_open ? ") " : "))\n", out);
}

bool is_chain_kind(const shape_typ* s) { return s->shapeKind() == PATH || s->shapeKind() == POLYGON; }

// A polygon goes on only over the edges of the same outline.
bool polygon_edge(const shape_typ* s) { return s->polygonShape() && !s->polygonStart() && is_chain_kind(s); }

// Writes a path or polygon chain from S; the next shape to go on with as a
// new element, or none.
shape_typ* write_chain(FILE* out, shape_typ* s, const image_shape_options& o) {
  if (o.skip_written)
    while (s && was_written(s)) {
      if (o.single) return nullptr;
      s = s->next;
    }
  if (!s || !is_chain_kind(s)) return nullptr;
  const bool polygon = o.force_polygon || s->shapeKind() == POLYGON;
  if (o.prefix) std::fputs(o.prefix, out);
  std::fprintf(out, "(%s %s ", polygon ? "polygon" : "path", layer_text(o.layer).c_str());
  put_length(out, s->diameter, o);
  put_point(out, s->xpt, s->ypt, o);
  int on_line = 2;  // the first line holds the head's three numbers' worth
  shape_typ* at = s;
  shape_typ* stopped_at = nullptr;
  for (;;) {
    put_point(out, at->xsize, at->ysize, o);
    mark_written(at);
    shape_typ* next = at->next;
    const bool goes_on = next && !o.single && is_chain_kind(next) && (polygon || !is_quarter_arc(next)) &&
                         !(o.this_layer_only && next->zlo != 0 && !(next->zlo <= o.layer && o.layer <= next->zhi)) &&
                         !(o.skip_written && was_written(next)) && !(polygon && !polygon_edge(next));
    if (!goes_on) {
      stopped_at = next;
      break;
    }
    if (++on_line == 4) {
      std::fputs("\n    ", out);
      on_line = 0;
    }
    at = next;
  }
  put_close(out, o);
  if (o.single || polygon) return nullptr;
  return stopped_at;
}

bool on_layer(const shape_typ* s, int layer) { return s->zlo == 0 || (s->zlo <= layer && layer <= s->zhi); }

// One element of fixed numbers: its lengths, then its points in the frame
// asked for, each number in the units asked for.
void put_element(FILE* out, const char* word, const image_shape_options& o, const std::vector<int32_t>& lengths,
                 const std::vector<int32_t>& points) {
  std::fprintf(out, "(%s %s", word, layer_text(o.layer).c_str());
  auto number = [&](int32_t v) {
    if (o.integer_units) std::fprintf(out, " %d", v);
    else std::fprintf(out, " %.5f", user(v));
  };
  for (int32_t v : lengths) number(v);
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    int32_t x, y;
    place_point(points[i], points[i + 1], o, &x, &y);
    number(x), number(y);
  }
  put_close(out, o);
}

// A quarter arc in the form the shape reader takes back: its end points and
// its centre, so that an image holding one reads back as it was written.
void write_quarter_arc(FILE* out, shape_typ* s, const image_shape_options& o) {
  int32_t cx, cy;
  arc_centre(s, cx, cy);
  if (o.prefix) std::fputs(o.prefix, out);
  put_element(out, "qarc", o, {s->diameter}, {s->xpt, s->ypt, s->xsize, s->ysize, cx, cy});
  mark_written(s);
}

// A piece of the polygon whose first piece is FIRST: the next polygon
// starts with a marked piece of its own.
bool piece_of(const shape_typ* s, const shape_typ* first) {
  return s && is_polygon_piece(s) && (s == first || !s->polygonStart());
}

// An area bounded by the ring as a polygon element of no width, closed on
// its first corner, its points laid out as a chain's are.
void write_ring(FILE* out, const sla_ring& ring, const image_shape_options& o) {
  if (ring.size() < 3) return;
  if (o.prefix) std::fputs(o.prefix, out);
  std::fprintf(out, "(polygon %s ", layer_text(o.layer).c_str());
  put_length(out, 0, o);
  int on_line = 1;
  for (size_t i = 0; i <= ring.size(); ++i) {
    const auto& p = ring[i % ring.size()];
    put_point(out, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), o);
    if (i < ring.size() && ++on_line == 4) {
      std::fputs("\n    ", out);
      on_line = 0;
    }
  }
  put_close(out, o);
}

}  // namespace

bool polygon_pieces_have_outline(const shape_typ* first_piece) {
  const shape_typ* border = first_piece;
  while (piece_of(border, first_piece)) border = border->next;
  return border && !is_polygon_piece(border) && border->polygonShape() && is_chain_kind(border);
}

void write_image_shape(FILE* out, shape_typ* shape, const image_shape_options& given) {
  if (!out || !shape) return;
  image_shape_options o = given;
  // A zoned polygon leads with the pieces that cover its area; they are
  // the outline that follows them, which is written as the polygon.  A pad
  // keeps only its pieces: the outline is the area they cover together.
  if (is_polygon_piece(shape)) {
    if (o.skip_written && was_written(shape)) return;
    std::vector<sla_ring> pieces;
    shape_typ* border = shape;
    for (; piece_of(border, shape); border = border->next) {
      pieces.push_back(shape_ring(border));
      mark_written(border);
    }
    if (!polygon_pieces_have_outline(shape)) {
      for (const sla_ring& ring : merged_rings(pieces)) write_ring(out, ring, o);
      return;
    }
    shape = border;
    o.force_polygon = true;
  }
  const int kind = shape->shapeKind();
  if (kind == PATH || kind == POLYGON) {
    for (shape_typ* s = shape; s;) {
      if (s->shapeKind() == PATH && is_arc_dir(s->dir()) && !o.force_polygon) {
        if (!(o.skip_written && was_written(s))) write_quarter_arc(out, s, o);
        if (o.single) return;
        s = s->next;
      } else {
        s = write_chain(out, s, o);
      }
      // Only a path goes on as a new element, and never onto another layer
      // under this layer's name.
      if (s && (s->shapeKind() != PATH || (o.this_layer_only && !on_layer(s, o.layer)))) break;
    }
    return;
  }
  if (kind != CIRCLE && kind != RECTANGLE && kind != ARC) return;
  if (o.skip_written && was_written(shape)) return;
  if (kind == ARC && is_arc_dir(shape->dir())) return write_quarter_arc(out, shape, o);
  if (o.prefix) std::fputs(o.prefix, out);
  if (kind == CIRCLE)
    put_element(out, "circle", o, {shape->diameter},
                {shape->xlo + (shape->xhi - shape->xlo) / 2, shape->ylo + (shape->yhi - shape->ylo) / 2});
  else if (kind == RECTANGLE) {
    // Placed corners come back swapped under a turn or a mirror; other
    // programs read a rectangle low corner first, so it is written so.
    int32_t x1, y1, x2, y2;
    place_point(shape->xlo, shape->ylo, o, &x1, &y1);
    place_point(shape->xhi, shape->yhi, o, &x2, &y2);
    image_shape_options placed = o;
    placed.relative = false;
    put_element(out, "rect", placed, {},
                {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
  }
  else
    put_element(out, "arc", o, {shape->diameter},
                {shape->xlo, shape->ylo, shape->xhi, shape->yhi, shape->xpt, shape->ypt});
  mark_written(shape);
}

namespace {

const char* const kShapesPrefix = "  (shapes ";
const char* const kKeepoutPrefix = "  (keepout ";
const char* const kConductorPrefix = "  (conductor ";

int first_layer_of(const shape_typ* s) { return s->zlo ? s->zlo : 1; }
int last_layer_of(const shape_typ* s) { return s->zlo ? s->zhi : design_layer_count; }

// Writes S (with its chain when it is a path or polygon) once on each layer
// of [lo, hi]; it counts as written only after the last of them, so that
// every layer gets it.
void write_on_layers(shape_typ* s, int lo, int hi, image_shape_options o) {
  o.relative = true;
  o.skip_written = true;
  current->defer = true;
  for (int z = lo; z <= hi; ++z) {
    o.layer = z;
    write_image_shape(current->out, s, o);
  }
  current->defer = false;
  current->written.insert(current->pending.begin(), current->pending.end());
  current->pending.clear();
}

// A terminal's shapes from FIRST to the end of its chain: a path or polygon
// first shape as one chain once per layer of its range, any other shapes
// one by one on every layer of theirs.
void write_term_shapes(shape_typ* first, const char* prefix) {
  if (!first) return;
  image_shape_options o;
  o.prefix = prefix;
  if (is_chain_kind(first)) {
    write_on_layers(first, first_layer_of(first), last_layer_of(first), o);
    return;
  }
  o.single = true;
  for (shape_typ* s = first; s; s = s->next) write_on_layers(s, first_layer_of(s), last_layer_of(s), o);
}

void write_via_line(term_typ* t) {
  double angle = t->rotation();
  if (const place_typ* c = t->component()) angle += c->rotation * 0.01;
  angle = normalize_angle(angle, 360.0);
  const std::string quoted = name_text(t->p_pads ? t->p_pads->name : "");
  const char* name = quoted.c_str();
  const double x = user(t->x - current->origin_x), y = user(t->y - current->origin_y);
  if (angle == 0) std::fprintf(current->out, "  (via %s %.5f %.5f)\n", name, x, y);
  else if (std::fabs(angle - std::round(angle)) > 1e-6)
    std::fprintf(current->out, "  (via %s %.5f %.5f (rotate %.3f))\n", name, x, y, angle);
  else
    std::fprintf(current->out, "  (via %s %.5f %.5f (rotate %d))\n", name, x, y,
                 static_cast<int>(std::round(angle)));
  // The via line carries the via's copper: its shapes are not keepouts.
  for (const shape_typ* s = t->shape; s; s = s->next) mark_written(s);
  if (!t->p_pads) return;
  for (const padstack_typ* p : current->padstacks)
    if (p == t->p_pads) return;
  current->padstacks.insert(current->padstacks.begin(), t->p_pads);
}

bool layers_meet(const term_typ* a, const term_typ* b) {
  if (!a || !b) return false;
  return a->zlo <= b->zhi && b->zlo <= a->zhi;
}

bool has_two_points(const wire_typ* w) {
  for (const shape_typ* s = w->shape; s; s = s->next)
    if (s->xpt != s->xsize || s->ypt != s->ysize) return true;
  return false;
}

// One net: its ports as pins, then (unless it stops at its ports) its
// terminals and wires, as conductors when written whole, else as keepouts.
// False when a port's shape is missing.
bool write_net_in_image(net_typ* net, const design_image_request& r, bool port_only_stop) {
  const bool io = net_has_ports(net) && net->ports;
  const bool whole = io && !r.port_only.count(net);
  const bool keepout_mode = !whole;
  int port_total = 0;
  for (const port_typ* p = net->ports; p; p = p->next) ++port_total;
  const bool single_pin = whole && port_total == 1;
  FILE* out = current->out;
  if (io) {
    // Pins joined only through poly or diffusion inside the block (a weak
    // identical-pin join) are no conductor a router one level up may use:
    // they are written as keepouts before the ports.
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || w->joinType() != JOIN_WEAK) continue;
      for (term_typ* end : {w->from, w->to}) {
        if (!end) continue;
        image_shape_options o;
        o.prefix = kKeepoutPrefix;
        o.single = true;
        for (shape_typ* s = end->shape; s; s = s->next) write_on_layers(s, first_layer_of(s), last_layer_of(s), o);
      }
    }
    // The ports in the order they were defined.
    std::vector<const port_typ*> ports;
    for (const port_typ* p = net->ports; p; p = p->next) ports.insert(ports.begin(), p);
    for (const port_typ* p : ports) {
      shape_typ* found = find_port_shape(p->x, p->y, p->zlo, p->zhi, net);
      if (!found) {
        gui_beep();
        char x[32], y[32];
        std::snprintf(x, sizeof x, "%8.4f", user(p->x));
        std::snprintf(y, sizeof y, "%8.4f", user(p->y));
        emit_message("portshapeNotFound", net->name, p->name ? p->name : "", x, y, layer_name(p->zlo),
                     p->zhi != p->zlo ? layer_name(p->zhi) : "");
        return false;
      }
      std::fprintf(out, "  (spin %s ", name_text(p->name).c_str());
      if (single_pin) continue;
      image_shape_options o;
      o.prefix = kShapesPrefix;
      o.single = true;
      auto write_within_port = [&](shape_typ* s) {
        const int lo = std::max(first_layer_of(s), static_cast<int>(p->zlo));
        const int hi = std::min(last_layer_of(s), static_cast<int>(p->zhi));
        if (lo <= hi) write_on_layers(s, lo, hi, o);
      };
      if (found->objKind() == OBJ_TERM && found->term()) {
        for (shape_typ* s = found->term()->shape; s; s = s->next) write_within_port(s);
      } else {
        write_within_port(found);
      }
      std::fputs(")\n", out);
    }
    if (!whole && port_only_stop) return true;
  }
  const char* prefix = single_pin ? kShapesPrefix : keepout_mode ? kKeepoutPrefix : kConductorPrefix;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->node() == XYZ) continue;
    if (t->isVia() && !keepout_mode && !single_pin) write_via_line(t);
    else write_term_shapes(t->shape, prefix);
  }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!w->shape || w->state() == WIRE_DELETED) continue;
    if (layers_meet(w->from, w->to) && !has_two_points(w)) continue;
    image_shape_options o;
    o.prefix = prefix;
    o.layer = first_layer_of(w->shape);
    o.relative = true;
    o.skip_written = true;
    write_image_shape(out, w->shape, o);
  }
  if (single_pin) std::fputs(")\n", out);
  return true;
}

// The owner kinds left to the keepout search, with the element each opens.
const char* keepout_prefix(int owner_kind) {
  switch (owner_kind) {
    case OBJ_TERM:
    case OBJ_KEEPOUT:
    case OBJ_H_KEEPOUT:
    case OBJ_V_KEEPOUT: return kKeepoutPrefix;
    case OBJ_BEND_KEEPOUT: return "  (bend_keepout ";
    case OBJ_VIA_KEEPOUT: return "  (via_keepout ";
    case OBJ_WIRE_KEEPOUT: return "  (wire_keepout ";
    case OBJ_ELONGATE_KEEPOUT_2: return "  (elongate_keepout ";
    default: return nullptr;
  }
}

// Both extents of the box of the shape, or of the chain it starts, are
// non-zero: a keepout drawn as a polygon keeps its edges as shapes of
// their own, each flat in one direction.
bool has_area(const shape_typ* s) {
  int32_t xlo = s->xlo, ylo = s->ylo, xhi = s->xhi, yhi = s->yhi;
  if (is_chain_kind(s))
    for (const shape_typ* t = s->next; t && is_chain_kind(t); t = t->next)
      xlo = std::min(xlo, t->xlo), ylo = std::min(ylo, t->ylo), xhi = std::max(xhi, t->xhi),
      yhi = std::max(yhi, t->yhi);
  return xhi > xlo && yhi > ylo;
}

void write_keepout_shape(shape_typ* s, const char* prefix) {
  image_shape_options o;
  o.prefix = prefix;
  o.layer = first_layer_of(s);
  o.this_layer_only = true;
  o.relative = true;
  o.skip_written = true;
  write_image_shape(current->out, s, o);
}

// A keepout given as its outline leaves none of its pieces to the steps
// after it.
void mark_terms_written(term_typ* first) {
  for (term_typ* t = first; t; t = t->pterm)
    for (shape_typ* s = t->shape; s; s = s->next) mark_written(s);
}

// A round or path keepout with windows as it was given: the rectangles its
// cut left are many and slightly wider than the outline, and read back
// they would no longer be the keepout the design holds.
void write_standing_outline(const keepout_outline& o, const char* prefix, term_typ* first) {
  image_shape_options opt;
  opt.relative = true;
  FILE* out = current->out;
  const std::string layer = layer_text(o.zlo);
  std::fprintf(out, "%s(%s %s ", prefix, o.kind == CIRCLE ? "circle" : "path", layer.c_str());
  put_length(out, o.width, opt);
  for (const auto& [x, y] : o.points) put_point(out, x, y, opt);
  std::fputs(")", out);
  for (const keepout_window& corners : o.windows) {
    std::fprintf(out, " (window (poly %s 0 ", layer.c_str());
    for (const auto& [x, y] : corners) put_point(out, x, y, opt);
    std::fputs("))", out);
  }
  std::fputs(")\n", out);
  mark_terms_written(first);
}

// Everything on the board's layers that no net step wrote: the terminals
// found over the board, and the design's keepouts.
void write_remaining_keepouts() {
  for (const design_keepout& k : design_keepouts()) {
    const char* prefix = keepout_prefix(k.owner_kind);
    if (!prefix || !k.net) continue;
    if (const keepout_outline* o = standing_outline(k)) write_standing_outline(*o, prefix, k.net->first_term);
  }
  const design_box b = pcb_boundary_box();
  std::vector<shape_typ*> found;
  ZoneSearch* z = zone_search_begin(b.xlo, b.ylo, b.xhi, b.yhi, 1, design_layer_count, 0, 0, false, route_zone_index());
  while (shape_typ* s = zone_search_next(z))
    if (!was_written(s) && has_area(s) && keepout_prefix(s->objKind())) found.push_back(s);
  z->release();
  for (shape_typ* s : found) {
    if (was_written(s)) continue;
    if (s->objKind() != OBJ_TERM) {
      write_keepout_shape(s, keepout_prefix(s->objKind()));
      continue;
    }
    // A terminal met at any of its shapes is written whole, from its
    // first: a polygon met at one of its pieces comes out once, complete.
    write_term_shapes(s->term() ? s->term()->shape : s, kKeepoutPrefix);
  }
  // The design's keepouts are zoned only when a route needs them, so the
  // search above does not meet them.
  for (const design_keepout& k : design_keepouts()) {
    const char* prefix = keepout_prefix(k.owner_kind);
    if (!prefix || !k.net) continue;
    for (term_typ* t = k.net->first_term; t; t = t->pterm)
      for (shape_typ* s = t->shape; s; s = s->next)
        if (!was_written(s) && has_area(s)) write_keepout_shape(s, prefix);
  }
}

void write_padstacks(FILE* out) {
  const char* keyword = is_ic_mode() ? "Via_Image" : "Padstack";
  for (const padstack_typ* p : current->padstacks) {
    std::fprintf(out, "  (%s %s\n", keyword, name_text(p->name).c_str());
    for (shape_typ* s = p->shapes; s; s = s->next) {
      if (is_chain_kind(s) && s->diameter == 0) continue;
      // A chain's later shapes were written with its first.
      if (current->written.count(s)) continue;
      image_shape_options o;
      o.prefix = "    (shape ";
      o.layer = first_layer_of(s);
      o.this_layer_only = true;
      write_image_shape(out, s, o);
    }
    std::fputs("  )\n", out);
  }
}

// A kept outline as convex pieces that cover it: a circle as the polygon
// round it, a path as the outline of each segment with its square ends.
std::vector<track_scan::ring> outline_pieces(const keepout_outline& o) {
  std::vector<track_scan::ring> pieces;
  if (o.points.empty()) return pieces;
  if (o.kind == CIRCLE) {
    constexpr int kCorners = 72;
    const double pi = std::acos(-1.0);
    // Its edges touch the circle from outside, a unit further out than
    // rounding the corners to the grid can take them in.
    const double reach = o.width / 2.0 / std::cos(pi / kCorners) + 1.0;
    track_scan::ring r;
    for (int i = 0; i < kCorners; ++i) {
      const double angle = 2 * pi * i / kCorners;
      r.emplace_back(o.points[0].first + static_cast<int32_t>(std::lround(reach * std::cos(angle))),
                     o.points[0].second + static_cast<int32_t>(std::lround(reach * std::sin(angle))));
    }
    pieces.push_back(std::move(r));
    return pieces;
  }
  for (size_t i = 1; i < o.points.size(); ++i) {
    shape_typ segment;
    segment.setShapeKind(PATH);
    segment.setXYpt(o.points[i - 1].first, o.points[i - 1].second);
    segment.setXYsize(o.points[i].first, o.points[i].second);
    segment.setDiameter(o.width);
    int32_t xs[4], ys[4];
    shape_outline_points(&segment, xs, ys);
    pieces.push_back({{xs[0], ys[0]}, {xs[1], ys[1]}, {xs[2], ys[2]}, {xs[3], ys[3]}});
  }
  return pieces;
}

// Everything the pins of the I/O nets left, laid on the track grids: the
// copper of the wires, the terminals and the design's keepouts, each on
// every layer it reaches.
void mark_remaining_shapes(track_scan& scan) {
  auto mark = [&](shape_typ* s) {
    if (was_written(s) || s->xhi <= s->xlo || s->yhi <= s->ylo) return;
    for (int z = first_layer_of(s); z <= last_layer_of(s); ++z) scan.mark(z, s->xlo, s->ylo, s->xhi, s->yhi);
    mark_written(s);
  };
  // A round or path keepout with windows goes on the tracks as it was
  // given: the pieces its cut left are boxes, and marked as boxes they
  // close the windows' slanted and curved edges.
  for (const design_keepout& k : design_keepouts()) {
    if (!keepout_prefix(k.owner_kind) || !k.net) continue;
    const keepout_outline* o = standing_outline(k);
    if (!o) continue;
    const std::vector<track_scan::ring> pieces = outline_pieces(*o);
    for (int layer = o->zlo; layer <= o->zhi; ++layer) scan.mark_area(layer, pieces, o->windows);
    mark_terms_written(k.net->first_term);
  }
  const design_box b = pcb_boundary_box();
  std::vector<shape_typ*> found;
  ZoneSearch* z = zone_search_begin(b.xlo, b.ylo, b.xhi, b.yhi, 1, design_layer_count, 0, 0, false, route_zone_index());
  while (shape_typ* s = zone_search_next(z))
    if (s->objKind() == OBJ_WIRE || keepout_prefix(s->objKind())) found.push_back(s);
  z->release();
  for (shape_typ* s : found) mark(s);
  for (const design_keepout& k : design_keepouts()) {
    if (!keepout_prefix(k.owner_kind) || !k.net) continue;
    for (term_typ* t = k.net->first_term; t; t = t->pterm)
      for (shape_typ* s = t->shape; s; s = s->next) mark(s);
  }
}

void write_scan_blocks(const track_scan& scan) {
  int count = 0;
  for (int z = 1; z <= design_layer_count; ++z)
    for (const scan_block& b : scan.blocks(z)) {
      std::fprintf(current->out, "  (keepout (rect %s %.5f %.5f %.5f %.5f))\n", layer_text(z).c_str(), user(b.xlo),
                   user(b.ylo), user(b.xhi), user(b.yhi));
      ++count;
    }
  out_printf("# of block = %d, # of shape = %d\n", count, 0);
}

}  // namespace

int write_design_image(const design_image_request& r) {
  std::string name = r.file;
  if (name.empty()) name = "$/" + r.block + ".img";
  FILE* out = report_open_file(name.c_str(), nullptr, "w");
  if (!out) return 1;
  // A read leaves shapes out of the index until a pass needs them; the
  // keepout search must meet every terminal of the block.
  zone_whole_design();
  image_write state;
  state.out = out;
  current = &state;
  const design_box signal = signal_boundary_box();
  state.origin_x = signal.xlo, state.origin_y = signal.ylo;
  std::fprintf(out, "(image %s\n", name_text(r.block.c_str()).c_str());
  std::fprintf(out, "  (outline (rect %s 0.00 0.00 %.5f %.5f))\n", layer_text(1).c_str(), user(signal.xhi - signal.xlo),
               user(signal.yhi - signal.ylo));
  bool complete = true;
  if (r.simplify) {
    set_rules_for_wire(nullptr);
    track_scan scan(signal.xlo, signal.ylo, signal.xhi, signal.yhi, r.scan_scale, true);
    for (net_typ* n = net_typ::firstNet(); n && complete; n = n->next)
      if (net_has_ports(n) && n->ports) {
        process_pending_events();
        complete = !stop_pass_requested() && write_net_in_image(n, r, true);
      }
    if (complete) {
      mark_remaining_shapes(scan);
      complete = scan.simplify();
    }
    if (complete) write_scan_blocks(scan);
  } else {
    // A stop asked for while the nets are written ends the nets and the
    // keepouts; the image is still closed, so the file holds a whole image.
    for (net_typ* n = net_typ::firstNet(); n && complete; n = n->next) {
      process_pending_events();
      complete = !stop_pass_requested() && write_net_in_image(n, r, false);
    }
    if (complete) write_remaining_keepouts();
  }
  std::fputs(")\n", out);
  write_padstacks(out);
  current = nullptr;
  // A file that could not be put in place was reported as such: it is not
  // announced as written.
  if (report_close_file(out) != 0) return 1;
  emit_message("infoWriteFile", "Image", name.c_str());
  return 0;
}

void to_component_frame(int32_t x, int32_t y, const place_typ* c, int32_t* out_x, int32_t* out_y) {
  const int32_t dx = x - c->x, dy = y - c->y;
  const double undo_turn = 360.0 - c->rotation * 0.01;
  const int mirror = placed_mirror(c->mirror, c->side);
  int32_t tx, ty;
  if (!mirror || rotate_first_switch) {
    if (rotate_first_switch && c->rotation != 0) {
      rotate_offset(0, 0, dx, dy, &tx, &ty, 0, mirror);
      rotate_offset(0, 0, tx, ty, out_x, out_y, undo_turn, 0);
    } else {
      rotate_offset(0, 0, dx, dy, out_x, out_y, undo_turn, mirror);
    }
    return;
  }
  rotate_offset(0, 0, dx, dy, &tx, &ty, undo_turn, 0);
  rotate_offset(0, 0, tx, ty, out_x, out_y, 0, mirror);
}

void rect_to_component_frame(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, const place_typ* c, int32_t out[4]) {
  int32_t x1, y1, x2, y2;
  to_component_frame(xlo, ylo, c, &x1, &y1);
  to_component_frame(xhi, yhi, c, &x2, &y2);
  out[0] = std::min(x1, x2), out[1] = std::min(y1, y2), out[2] = std::max(x1, x2), out[3] = std::max(y1, y2);
}

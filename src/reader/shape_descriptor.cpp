#include "reader/shape_descriptor.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "database/check_settings.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/area_points.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/keywords.h"
#include "database/shapes/shape_chains.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "reader/rule_descriptor.h"
#include "database/rule_record.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

bool design_has_nonfixed_shapes = false;

namespace {

struct shape_reader_state {
  std::string layer_id;
  bool nonfixed_warning_pending = true;
  boundary_state boundaries;
  std::unordered_set<const net_typ*> boundary_nets;
};

shape_reader_state& the_shape_reader_state() {
  static auto* s = new shape_reader_state;
  return *s;
}

// The descriptor's options and extensions.
struct descriptor_options {
  bool square = false;
  bool viapop = false;
  bool wireplow = false;
  int32_t lead_ext = -1;
  int32_t trail_ext = -1;
};

bool structure_open() { return design_read_stage < 2; }

// The builder's current layer from a layer id.
int set_descriptor_layer(const char* id, bool allow_signal) {
  the_shape_reader_state().layer_id = id;
  if (word_is(id, "signal")) {
    if (!allow_signal) {
      emit_message("allSigNotAllowed");
      return 1;
    }
    int ref = find_layer_reference_number("signal");
    if (!ref) ref = add_layer_reference("signal", 0, 0, false);
    set_current_layer_reference(ref, false);
    return 0;
  }
  const layer_typ* layer = find_layer(id);
  if (layer && !layer->builtIn() && layer->index > 0) {
    set_current_layer(layer->index);
    return 0;
  }
  int ref = find_layer_reference_number(id);
  if (!ref) {
    // After the structure a name no layer carries is entered as a layer of
    // its own; before, it waits for the structure's layers.
    if (!layer && !structure_open()) get_layer_record(id);
    ref = add_layer_reference(id, 0, 0, false);
  }
  set_current_layer_reference(ref, false);
  return 0;
}

int read_close(const char* context) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_failed_to_get_token(")", context);
  if (!is_close(token)) return report_failed_to_get_token(")", context);
  return 0;
}

// "(aperture_type square|round)", "(viapop on|off)" and "(wireplow on|off)"
// until the descriptor's ")"; the "(" of the first option has been read.
int read_rect_polygon_options(descriptor_options& o) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("shape");
    char value[kTokenBuffer];
    if (read_token(&code, value) != 0) return report_unexpected_eof("shape");
    if (word_prefix(token, "aperture_type", 13)) {
      if (word_is(value, "square")) o.square = true;
      else if (!word_is(value, "round")) return 1;
    } else if (word_prefix(token, "viapop", 6)) {
      if (word_is(value, "on")) o.viapop = true;
      else if (!word_is(value, "off")) return 1;
    } else if (word_prefix(token, "wireplow", 8)) {
      if (word_is(value, "on")) o.wireplow = true;
      else if (!word_is(value, "off")) return 1;
    } else {
      return report_unrecognized_token(token, "shape");
    }
    if (read_token(&code, token) != 0 || !is_close(token)) return 1;
    if (read_token(&code, token) != 0) return report_unexpected_eof("shape");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_unrecognized_token(token, "shape");
  }
}

shape_typ* make_piece(int kind, int owner_kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) {
  return create_shape(kind, owner_kind, 0, x1, y1, x2, y2, width, x1, y1, x1, y1, nullptr);
}

int read_rect(const char* kind, descriptor_options& o) {
  int32_t x1, y1, x2, y2;
  if (read_point_checked(&x1, &y1, kind) != 0 || read_point_checked(&x2, &y2, kind) != 0) return 1;
  const int32_t xlo = std::min(x1, x2), xhi = std::max(x1, x2), ylo = std::min(y1, y2), yhi = std::max(y1, y2);
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof(kind);
  if (is_close(token)) {
    create_shape(RECTANGLE, OBJ_TERM, DIR_N, static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) >> 1),
                 static_cast<int32_t>((static_cast<int64_t>(ylo) + yhi) >> 1), xhi - xlo, yhi - ylo, 0, xlo, ylo, xhi,
                 yhi, nullptr);
    return 0;
  }
  if (!is_open(token)) {
    // Anything else is left for the caller; the descriptor gives no shape.
    unread_token();
    return 0;
  }
  const int32_t corners[5][2] = {{xlo, ylo}, {xhi, ylo}, {xhi, yhi}, {xlo, yhi}, {xlo, ylo}};
  for (int i = 0; i < 4; ++i)
    make_piece(POLYGON, OBJ_WIRE, corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1], 0);
  return read_rect_polygon_options(o);
}

int read_circle(const char* kind) {
  int32_t d;
  if (read_coord_checked(&d, kind) != 0) return 1;
  int32_t x = 0, y = 0;
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof(kind);
  if (!is_close(token)) {
    unread_token();
    if (read_point_checked(&x, &y, kind) != 0) return 1;
    if (read_close(kind) != 0) return 1;
  }
  const int32_t half = circle_box_reach(d);
  create_shape(CIRCLE, OBJ_TERM, DIR_NONE, x, y, 0, 0, d, x - half, y - half, x + half, y + half, nullptr);
  return 0;
}

int read_polygon(const char* kind, descriptor_options& o) {
  int32_t width, fx, fy;
  if (read_coord_checked(&width, kind) != 0 || read_point_checked(&fx, &fy, kind) != 0) return 1;
  int32_t px = fx, py = fy;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    int32_t x, y;
    if (read_point_checked(&x, &y, kind) != 0) return 1;
    make_piece(POLYGON, OBJ_WIRE, px, py, x, y, width);
    px = x, py = y;
    if (read_token(&code, token) != 0) return report_unexpected_eof(kind);
    if (is_close(token)) break;
    if (is_open(token)) {
      if (read_rect_polygon_options(o) != 0) return 1;
      break;
    }
    unread_token();
  }
  if (px != fx || py != fy) make_piece(POLYGON, OBJ_WIRE, px, py, fx, fy, width);
  return 0;
}

int read_path(const char* kind, descriptor_options& o) {
  int32_t width, px, py;
  if (read_coord_checked(&width, kind) != 0 || read_point_checked(&px, &py, kind) != 0) return 1;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    int32_t x, y;
    if (read_point_checked(&x, &y, kind) != 0) return 1;
    make_piece(PATH, OBJ_WIRE, px, py, x, y, width);
    px = x, py = y;
    if (read_token(&code, token) != 0) return report_unexpected_eof(kind);
    unread_token();
    if (is_open(token) || is_close(token)) break;
  }
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof(kind);
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_unrecognized_token(token, "path");
    char option[kTokenBuffer];
    if (read_token(&code, option) != 0) return report_unexpected_eof(kind);
    if (word_is(option, "aperture_type")) {
      char value[kTokenBuffer];
      if (read_token(&code, value) != 0) return report_unexpected_eof(kind);
      if (word_is(value, "square")) o.square = true;
      else if (!word_is(value, "round")) return 1;
    } else if (word_is(option, "lead_ext") || word_is(option, "trail_ext")) {
      int32_t v;
      if (read_coord_checked(&v, kind) != 0) return 1;
      (word_is(option, "lead_ext") ? o.lead_ext : o.trail_ext) = v;
    } else {
      return 1;
    }
    if (read_close(kind) != 0) return 1;
  }
}

// The descriptor names no centre: its two pieces are quarters of the circle
// whose centre is a corner of both pieces' boxes, kept as quarter-arc paths
// the way a "qarc" is.  A piece without a quadrant has no centre to be
// measured from and no descriptor to be written as, so where no corner is
// shared the pieces stay straight, with a warning.
void give_arc_quadrants(shape_typ* first, shape_typ* second) {
  const int32_t x0 = first->xpt, y0 = first->ypt, x1 = first->xsize, y1 = first->ysize;
  const int32_t x2 = second->xsize, y2 = second->ysize;
  const bool both_turn = x0 != x1 && y0 != y1 && x1 != x2 && y1 != y2;
  const int32_t corners[2][2] = {{x0, y1}, {x1, y0}};
  for (const auto& c : corners) {
    if (!both_turn || !((c[0] == x1 && c[1] == y2) || (c[0] == x2 && c[1] == y1))) continue;
    resolve_arc_quarter(first, c[0], c[1], 0);
    resolve_arc_quarter(second, c[0], c[1], 0);
    return;
  }
  emit_message("arcNotTwoQuarters", the_shape_reader_state().layer_id.c_str());
}

int read_arc(const char* kind) {
  int32_t width, x0, y0, x1, y1, x2, y2, width2;
  if (read_coord_checked(&width, kind) != 0 || read_point_checked(&x0, &y0, kind) != 0 ||
      read_point_checked(&x1, &y1, kind) != 0 || read_point_checked(&x2, &y2, kind) != 0)
    return 1;
  shape_typ* first = make_piece(PATH, OBJ_WIRE, x0, y0, x1, y1, width);
  shape_typ* second = make_piece(PATH, OBJ_WIRE, x1, y1, x2, y2, width);
  if (read_coord_checked(&width2, kind) != 0) return 1;
  second->setDiameter(width2);
  give_arc_quadrants(first, second);
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof(kind);
  if (is_close(token)) return 0;
  if (!is_open(token)) return report_expected_parens(token, kind);
  if (read_token(&code, token) != 0 || !word_is(token, "aperture_type")) return 1;
  if (read_token(&code, token) != 0 || !(word_is(token, "square") || word_is(token, "round"))) return 1;
  if (read_token(&code, token) != 0 || !is_close(token)) return 1;
  return read_close(kind);
}

int read_qarc(const char* kind) {
  int32_t width, x1, y1, x2, y2, xc, yc;
  if (read_coord_checked(&width, kind) != 0 || read_point_checked(&x1, &y1, kind) != 0 ||
      read_point_checked(&x2, &y2, kind) != 0 || read_point_checked(&xc, &yc, kind) != 0)
    return 1;
  shape_typ* s = make_piece(PATH, OBJ_WIRE, x1, y1, x2, y2, width);
  resolve_arc_quarter(s, xc, yc, 0);
  return read_close(kind);
}

void finish_chain(shape_typ* head, bool rect_or_polygon, const descriptor_options& o) {
  if (rect_or_polygon && (o.viapop || o.wireplow) && the_shape_reader_state().nonfixed_warning_pending) {
    design_has_nonfixed_shapes = true;
    design_check_settings.design_has_positive_polygons = true;
    emit_message("designHasNonFixedPositiveShape");
    the_shape_reader_state().nonfixed_warning_pending = false;
  }
  const bool outline =
      head && (head->shapeKind() == PATH || head->shapeKind() == POLYGON || head->shapeKind() == ARC);
  shape_typ* previous = nullptr;
  for (shape_typ* s = head; s; s = s->next) {
    if (outline) {
      s->setDirFromPoints();
      if (o.square) s->setSquareAperture(true);
      if (rect_or_polygon) {
        s->setViapop(o.viapop);
        s->setWireplow(o.wireplow);
      }
      if (s == head && o.lead_ext >= 0) s->setStartExtension(o.lead_ext, false);
      if (!s->next && o.trail_ext >= 0) s->setEndExtension(o.trail_ext, false);
      s->extendTowards(previous, true, false);
      s->updateBox();
      previous = s;
    }
    // The layers stay pending while the structure's layers are incomplete.
    if (!structure_open()) resolve_shape_layers(s, nullptr, nullptr, false);
  }
}

// A PATH of width 0 from one point to the next with the given layers.
shape_typ* outline_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int zlo, int zhi) {
  shape_typ* s = new_shape(nullptr);
  set_shape_fields(s, PATH, nullptr, OBJ_WIRE, 0, x1, y1, x2, y2, 0, x1, y1, x1, y1, zlo, zhi);
  s->setDirFromPoints();
  s->updateBox();
  return s;
}

shape_typ* outline_through(const int32_t (*points)[2], int count, int zlo, int zhi) {
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (int i = 0; i + 1 < count; ++i) {
    shape_typ* s = outline_segment(points[i][0], points[i][1], points[i + 1][0], points[i + 1][1], zlo, zhi);
    if (tail) tail->next = s;
    else head = s;
    tail = s;
  }
  return head;
}

}  // namespace

const char* last_shape_layer_id() { return the_shape_reader_state().layer_id.c_str(); }

int read_shape_descriptor(shape_typ** out, bool allow_signal) {
  reset_current_chain();
  *out = nullptr;
  char kind[kTokenBuffer];
  std::string layer_id;
  int code;
  if (read_token(&code, kind) != 0 || read_token_text(&code, layer_id, TOKEN_STRIP_QUOTES) != 0)
    return report_unexpected_eof("shape");
  const char* layer = layer_id.c_str();
  descriptor_options o;
  int result;
  bool rect_or_polygon = false;
  if (word_prefix(kind, "rect", 4)) {
    if (set_descriptor_layer(layer, allow_signal) != 0) return 1;
    rect_or_polygon = true;
    result = read_rect(kind, o);
  } else if (word_prefix(kind, "circ", 4)) {
    if (set_descriptor_layer(layer, allow_signal) != 0) return 1;
    result = read_circle(kind);
  } else if (word_prefix(kind, "path", 4)) {
    if (set_descriptor_layer(layer, allow_signal) != 0) return 1;
    result = read_path(kind, o);
  } else if (word_prefix(kind, "poly", 4)) {
    if (set_descriptor_layer(layer, allow_signal) != 0) return 1;
    rect_or_polygon = true;
    result = read_polygon(kind, o);
  } else if (word_is(kind, "arc")) {
    if (set_descriptor_layer(layer, allow_signal) != 0) return 1;
    result = read_arc(kind);
  } else if (word_is(kind, "qarc")) {
    if (set_descriptor_layer(layer, allow_signal) != 0) return 1;
    result = read_qarc(kind);
  } else {
    return report_unrecognized_token(kind, "shape");
  }
  shape_typ* head = shape_builder().head;
  if (result != 0) {
    delete_shape_chain(head, false);
    reset_current_chain();
    return 1;
  }
  if (head && head->shapeKind() == POLYGON) {
    ensure_polygon_marks(head, 1 | 2);
    for (shape_typ* s = head->next; s; s = s->next) ensure_polygon_marks(s, 1);
  }
  finish_chain(head, rect_or_polygon, o);
  *out = head;
  return 0;
}

void rect_to_outline(shape_typ** holder) {
  shape_typ* r = *holder;
  if (!r || r->shapeKind() != RECTANGLE) return;
  const int32_t points[5][2] = {{r->xlo, r->ylo}, {r->xlo, r->yhi}, {r->xhi, r->yhi}, {r->xhi, r->ylo}, {r->xlo, r->ylo}};
  shape_typ* outline = outline_through(points, 5, r->zlo, r->zhi);
  last_shape_in_chain(outline)->next = r->next;
  r->next = nullptr;
  delete_shape(r);
  *holder = outline;
}

void circle_to_outline(shape_typ** holder) {
  shape_typ* c = *holder;
  if (!c || c->shapeKind() != CIRCLE) return;
  const int32_t r = c->diameter >> 1;
  int32_t points[73][2];
  for (int i = 0; i <= 72; ++i) {
    const double angle = i * 5 * 0.017453277777777776;
    points[i][0] = static_cast<int32_t>(c->xpt + r * std::cos(angle));
    points[i][1] = static_cast<int32_t>(c->ypt + r * std::sin(angle));
  }
  points[0][0] = c->xpt + r;
  points[0][1] = c->ypt;
  shape_typ* outline = outline_through(points, 73, c->zlo, c->zhi);
  last_shape_in_chain(outline)->next = c->next;
  c->next = nullptr;
  delete_shape(c);
  *holder = outline;
}

shape_typ* make_rect_boundary_outline(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  const int32_t points[5][2] = {{xlo, ylo}, {xlo, yhi}, {xhi, yhi}, {xhi, ylo}, {xlo, ylo}};
  return outline_through(points, 5, 1, design_layer_count);
}

shape_typ* read_boundary_shapes(bool routing, bool* not_by_rectangles, rule_typ** rule_out) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) {
    report_unexpected_eof("boundary");
    return nullptr;
  }
  if (!is_open(token)) {
    report_expected_parens(token, "boundary");
    return nullptr;
  }
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  auto fail = [&]() -> shape_typ* {
    delete_shape_chain(head, false);
    return nullptr;
  };
  for (;;) {
    shape_typ* chain = nullptr;
    if (read_shape_descriptor(&chain, true) != 0) return fail();
    if (chain && chain->shapeKind() == RECTANGLE) {
      rect_to_outline(&chain);
      if (routing && not_by_rectangles) *not_by_rectangles = false;
    } else if (chain && chain->shapeKind() == CIRCLE) {
      circle_to_outline(&chain);
    }
    for (shape_typ* s = chain; s; s = s->next)
      if (s->shapeKind() != PATH && s->shapeKind() != ARC) {
        delete_shape_chain(chain, false);
        emit_message("pathRectArc");
        return fail();
      }
    append_shape_tracked(&head, &tail, chain);
    // Other tools write a clearance class after the outline; no rule of
    // this program reads it, so it is passed over with a warning.
    bool passed_over;
    do {
      passed_over = false;
      if (read_token(&code, token) != 0) {
        report_unexpected_eof("boundary");
        return fail();
      }
      if (is_close(token)) return head;
      if (!is_open(token)) {
        report_expected_parens(token, "boundary");
        return fail();
      }
      if (read_token(&code, token) != 0) {
        report_unexpected_eof("boundary");
        return fail();
      }
      if (word_is(token, "clearance_class")) {
        if (skip_unread_list("Boundary entry", "clearance_class") != 0) return fail();
        passed_over = true;
      }
    } while (passed_over);
    if (word_is(token, "rule")) {
      rule_typ* rule = rule_out ? *rule_out : nullptr;
      if (!rule) rule = clone_rule(&design_default_rule());
      if (rule_out) *rule_out = rule;
      bool reorder_given = false;
      const int r = read_rule_descriptor(rule, &reorder_given);
      if (!rule_out) destroy_rule(rule);
      if (r != 0) return fail();
      if (read_token(&code, token) != 0 || !is_close(token)) {
        report_expected_parens(token, "boundary");
        return fail();
      }
      return head;
    }
    unread_token();
  }
}

bool boundary_is_valid(const shape_typ* chain) {
  if (!chain) return false;
  bool same_x = true, same_y = true;
  for (const shape_typ* s = chain->next; s; s = s->next) {
    if (s->xpt != chain->xpt) same_x = false;
    if (s->ypt != chain->ypt) same_y = false;
  }
  if (!same_x && !same_y) return true;
  if (chain->shapeKind() == PATH) {
    char x1[40], y1[40], x2[40], y2[40];
    format_user_length(chain->xpt, x1);
    format_user_length(chain->ypt, y1);
    format_user_length(chain->xsize, x2);
    format_user_length(chain->ysize, y2);
    emit_message("notValidForBoundCoords", x1, y1, x2, y2);
  }
  return false;
}

namespace {

void chain_box(const shape_typ* chain, int32_t& xlo, int32_t& ylo, int32_t& xhi, int32_t& yhi) {
  xlo = ylo = INT32_MAX;
  xhi = yhi = INT32_MIN;
  for (const shape_typ* s = chain; s; s = s->next) {
    xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo);
    xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
  }
}

// The placement boundary reaches outside the routing boundary's box.
bool place_boundary_exceeds(const shape_typ* chain) {
  const shape_typ* pcb = the_shape_reader_state().boundaries.pcb_boundary;
  if (!pcb) return false;
  int32_t xlo, ylo, xhi, yhi, pxlo, pylo, pxhi, pyhi;
  chain_box(chain, xlo, ylo, xhi, yhi);
  chain_box(pcb, pxlo, pylo, pxhi, pyhi);
  return xlo < pxlo || ylo < pylo || xhi > pxhi || yhi > pyhi;
}

}  // namespace

namespace {

// Closes the outline and, unless read_only, puts it on a boundary net of its
// own; a placement outline beyond the routing boundary is dropped.
int install_boundary(shape_typ* chain, const std::string& layer_id, bool not_by_rectangles, rule_typ* rule,
                     shape_typ** out, bool routing, bool read_only, rule_typ** rule_out, net_typ** net_out) {
  boundary_state& b = the_shape_reader_state().boundaries;
  if (!routing && place_boundary_exceeds(chain)) {
    delete_shape_chain(chain, false);
    if (read_only) emit_message("noPlaceBound");
    if (!rule_out) destroy_rule(rule);
    return 0;
  }
  shape_typ* last = last_shape_in_chain(chain);
  if (chain->xpt != last->xsize || chain->ypt != last->ysize) {
    shape_typ* close = outline_segment(last->xsize, last->ysize, chain->xpt, chain->ypt, last->zlo, last->zhi);
    close->setDiameter(chain->diameter);
    close->updateBox();
    if (!routing) close->copyLayers(*chain);
    last->next = close;
  }
  const bool technology_layer = word_is(layer_id.c_str(), "pcb") || word_is(layer_id.c_str(), "ic");
  const bool signal_layer = word_prefix(layer_id.c_str(), "signal", 6);
  if (routing && !b.pcb_boundary && (technology_layer || signal_layer)) {
    b.pcb_boundary = chain;
    if (not_by_rectangles) b.pcb_outline = chain;
  }
  if (!boundary_is_valid(chain)) {
    if (b.pcb_boundary == chain) b.pcb_boundary = nullptr;
    if (b.pcb_outline == chain) b.pcb_outline = nullptr;
    delete_shape_chain(chain, false);
    if (!rule_out) destroy_rule(rule);
    return 1;
  }
  if (out) *out = chain;
  if (read_only) return 0;
  net_typ* net = nullptr;
  term_typ* term = make_centre_terminal(chain, OBJ_KEEPOUT, &net);
  attach_shapes_to_term(term, chain, net, routing ? OBJ_KEEPOUT : OBJ_PLACE_KEEPOUT);
  net->own_rule = rule;
  if (rule_out) *rule_out = nullptr;
  mark_boundary_net(net);
  if (net_out) *net_out = net;
  if (routing) {
    if (!b.boundary_net || signal_layer) {
      b.boundary_net = net;
      b.boundary_layer_id = layer_id;
    }
    if (!technology_layer) b.layer_boundaries.push_back(net);
  } else {
    b.place_boundary_net = net;
  }
  return 0;
}

}  // namespace

int read_boundary(shape_typ** out, bool routing, bool read_only, rule_typ** rule_out, net_typ** net_out) {
  if (out) *out = nullptr;
  if (net_out) *net_out = nullptr;
  bool not_by_rectangles = true;
  rule_typ* rule = nullptr;
  shape_typ* chain = read_boundary_shapes(routing, &not_by_rectangles, &rule);
  if (rule_out) *rule_out = rule;
  if (!chain) {
    if (!rule_out) destroy_rule(rule);
    return 1;
  }
  return install_boundary(chain, last_shape_layer_id(), not_by_rectangles, rule, out, routing, read_only, rule_out,
                          net_out);
}

int place_boundary_from_digitised_area(net_typ** net_out) {
  *net_out = nullptr;
  const point_typ* head = digitized_area_points();
  if (!head || !head->next) {
    emit_message("noEditAreaPoints");
    return 1;
  }
  // From the first point digitised on, as a drawn outline is read.
  shape_typ* chain = nullptr;
  for (const point_typ* p = head; p->next; p = p->next) {
    shape_typ* s = outline_segment(p->next->x, p->next->y, p->x, p->y, 1, design_layer_count);
    s->next = chain;
    chain = s;
  }
  clear_digitised_area();
  return install_boundary(chain, "signal", true, nullptr, nullptr, false, false, nullptr, net_out);
}

boundary_state& design_boundaries() { return the_shape_reader_state().boundaries; }
bool is_boundary_net(const net_typ* net) { return the_shape_reader_state().boundary_nets.count(net) != 0; }
void mark_boundary_net(net_typ* net) { the_shape_reader_state().boundary_nets.insert(net); }

void reset_shape_reader() {
  shape_reader_state& s = the_shape_reader_state();
  s.layer_id.clear();
  s.nonfixed_warning_pending = true;
  s.boundaries = boundary_state();
  s.boundary_nets.clear();
  design_has_nonfixed_shapes = false;
  design_check_settings.design_has_positive_polygons = false;
}

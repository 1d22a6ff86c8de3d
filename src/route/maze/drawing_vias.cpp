// The places of a drawn path that make terminals: the vias of via probes,
// the target end and the source end; pulling points into pads; and tapering
// new wires where they leave a pin.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pour_copper.h"
#include "database/power.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "geometry/shape_pair.h"
#include "database/routing/net_merge.h"
#include "database/routing/via_arrays.h"
#include "rules/via_grid.h"
#include "database/zones/zone.h"
#include "route/maze/drawing_state.h"
#include "route/maze/maze_state.h"
#include "route/maze/path_drawing.h"
#include "route/maze/target_test.h"
#include "route/maze/track_internal.h"
#include "route/maze/via_services.h"
#include "database/routing/router_state.h"
#include "undo/undo.h"
#include "database/rule_record.h"
#include "runtime/assertions.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "route/fanout/via_table.h"
#include "database/routing/wire_grid.h"
#include "rules/layer_rules.h"
#include "checks/conflict_check.h"

using namespace track;

namespace {
constexpr const char* kDrawingViasUnit = "src/rtr/rtr_draw";
int smd_via_counter = 0;
const void* marked_source = nullptr;

bool via_is_term_shape(const shape_typ* s) { return s && s->objKind() == OBJ_TERM && s->term(); }
bool is_wire_shape(const shape_typ* s) { return s && s->objKind() == OBJ_WIRE && s->wire(); }

// Tees the new pin into the wire it lies on.  The split is recorded, so
// that a drawing taken back joins the wire again.
bool tee_into_wire(shape_typ* s, term_typ* pin) {
  wire_typ* const older = s->objKind() == OBJ_WIRE ? s->wire() : nullptr;
  if (make_tjunction(s, pin, true, nullptr) != 1) return false;
  if (older && older->net()) note_tee_split(pin, older, older->net()->first_wire);
  return true;
}

// Hands the builder's chain to the wire, on the walk's layer.
void take_chain(wire_typ* w) {
  shape_typ* head = shape_builder().head;
  reset_current_chain();
  if (!head) return;
  if (w->shape) {
    shape_typ* last = last_shape_in_chain(w->shape);
    last->next = head;
  } else {
    w->shape = head;
  }
  for (shape_typ* s = head; s; s = s->next) s->setOwner(w, OBJ_WIRE);
}

void set_wire_layer(wire_typ* w, int layer) {
  w->layer = static_cast<uint8_t>(layer);
  w->width = layer_wire_width(layer);
}

// A new wire of the net from the terminal to the via, put after the wire
// being drawn in the super-wire chain.
wire_typ* split_off_wire(term_typ* from, term_typ* via, int layer) {
  wire_typ* current = draw_walk.wire;
  wire_typ* piece = add_wire(from, via, layer_wire_width(layer), layer, current->net(), nullptr, nullptr, true);
  if (!piece) return nullptr;
  piece->setType(WIRE_ATTEMPTED);
  // Every piece of the connection keeps its corridor: a rip-up may start
  // from any of them.
  piece->gpaths = current->gpaths;
  take_chain(piece);
  piece->run_link = current->run_link;
  current->run_link = piece;
  return piece;
}

// Moves the cursor to the point, first along the going axis, so that no
// piece runs at an odd angle.
void draw_orthogonal_to(int32_t x, int32_t y) {
  if (draw_walk.x != x && draw_walk.y != y) {
    if (is_vertical(draw_walk.going))
      draw_piece_to(draw_walk.x, y);
    else
      draw_piece_to(x, draw_walk.y);
  }
  draw_piece_to(x, y);
}

// The point of a terminal where a wire ends on it.
void terminal_point(const term_typ* t, const shape_typ* s, int32_t* x, int32_t* y) {
  *x = t->x, *y = t->y;
  if (is_ic_mode() && t->node() != VIA && s) *x = (s->xlo + s->xhi) / 2, *y = (s->ylo + s->yhi) / 2;
}

term_typ* make_chain_via(term_typ* xyz, padstack_typ* pad, int32_t x, int32_t y, int zlo, int zhi) {
  return draw_via(xyz, pad, x, y, zlo, zhi, pad == nullptr, 0, draw_walk.show, nullptr);
}

// Closes the wire on a terminal with one or two width-1 pieces between the
// two terminal positions.
void add_terminal_segment(wire_typ* w, const shape_typ* s) {
  int layer = s->zlo;
  const term_typ* other = w->from == s->term() ? w->to : w->from;
  if (w->from == s->term() || w->to == s->term()) {
    if (other) layer = std::max<int>(layer, other->zlo);
  } else if (trace_output_on) {
    out_printf("## shape not contained by termfrom/to\n");
  }
  if (!w->from || !w->to) return;
  reset_current_chain();
  const int32_t x1 = w->from->x, y1 = w->from->y, x2 = w->to->x, y2 = w->to->y;
  if (x1 != x2 || y1 != y2) {
    if (x1 != x2 && y1 != y2) {
      add_path_on_layer(x1, y1, x2, y1, layer, 1, 0, w);
      add_path_on_layer(x2, y1, x2, y2, layer, 1, 0, w);
    } else {
      add_path_on_layer(x1, y1, x2, y2, layer, 1, 0, w);
    }
  }
  take_chain(w);
  w->layer = static_cast<uint8_t>(layer);
  w->width = 1;
}

void mark_made_via(term_typ* via) {
  if (!via) return;
  ++draw_via_count;
  via->other_bytes[0] |= 0x40;
}

// The pin at the point on a wire: made when missing, and teed into the wire.
term_typ* pin_on_wire(shape_typ* s, int32_t x, int32_t y, int layer, const char* failure) {
  bool created = false;
  term_typ* pin = get_pseudo_pin(x, y, layer, 4, draw_walk.net, &created, 0);
  if (!pin) return nullptr;
  if (created && !tee_into_wire(s, pin)) {
    report_unexpected_condition(kDrawingViasUnit, __LINE__, failure);
    return nullptr;
  }
  return pin;
}

// A via from pad to pad drawn where an earlier one already stands (same
// point, layers within the new one's): the wiring of the old via moves to
// the new one and the old via goes.
void replace_overlap_smd_via(wire_typ* w, term_typ* via) {
  term_typ* other = w->from == via ? w->to : w->from;
  term_typ* old = nullptr;
  wire_typ* holder = nullptr;
  for (link_typ* l = other ? other->wireLinks() : nullptr; l && !old; l = l->next) {
    auto* o = static_cast<wire_typ*>(l->item);
    if (!o || o == w || o->state() == WIRE_DELETED) continue;
    for (term_typ* end : {o->from, o->to})
      if (end && end != via && end->isVia() && end->x == via->x && end->y == via->y && end->zlo >= via->zlo &&
          end->zhi <= via->zhi) {
        old = end;
        holder = o;
        break;
      }
  }
  if (!old) return;
  if (trace_output_on) out_printf("## Replace overlap smd to smd via\n");
  net_typ* net = w->net();
  remove_wire_from_guide_for_net(net, holder);
  if (w->from == old || w->to == old) remove_wire_from_guide_for_net(net, w);
  for (wire_typ* o = net ? net->first_wire : nullptr; o; o = o->next_in_net) {
    if (o->state() == WIRE_DELETED) continue;
    if (o->from == old) o->setTermFrom(via, true);
    if (o->to == old) o->setTermTo(via, true);
  }
  irtu_delete_terminal(old, 0);
}

// Past the via that ends the chain at its head: the walk goes on at the
// head's parent probe, or the half ends on the pad (a via from pad to pad)
// or the wire under the via; false on failure.
bool finish_past_end_via(probe_typ* head, term_typ* via, int32_t x, int32_t y, const char* tee_failure,
                         bool pad_to_pad) {
  wire_typ* w = draw_walk.wire;
  shape_typ* up = head->psource;
  if (is_probe(up)) {
    probe_typ* next = static_cast<probe_typ*>(up);
    draw_walk.probe = next;
    draw_walk.layer = next->zlo;
    draw_walk.going = dir_reverse(next->dir());
    draw_walk.x = x, draw_walk.y = y;
    return true;
  }
  if (via_is_term_shape(up)) {
    w->setTermTo(up->term(), true);
    add_terminal_segment(w, up);
    if (pad_to_pad) {
      if (trace_output_on && smd_via_counter < 50) ++smd_via_counter, out_printf("## SMD to SMD via!!\n");
      if (!is_ic_mode()) replace_overlap_smd_via(w, via);
    }
    draw_walk.end_complete = true;
    return true;
  }
  if (is_wire_shape(up)) {
    term_typ* pin = pin_on_wire(up, x, y, up->zlo, tee_failure);
    if (!pin) return false;
    w->setTermTo(pin, true);
    add_terminal_segment(w, up);
    draw_walk.end_complete = true;
    return true;
  }
  report_unexpected_condition(kDrawingViasUnit, __LINE__, "pshape->objectKind() != WIRE");
  return false;
}

}  // namespace

void pull_point_into_shape(const probe_typ* probe, const shape_typ* s, int32_t* x, int32_t* y, int32_t width) {
  if (!s) return;
  const bool term_like = s->objKind() == OBJ_TERM || s->objKind() == OBJ_WIRE;
  if (!is_ic_mode() && !term_like && s->contains(*x, *y)) return;
  const int kind = s->shapeKind();
  if (kind == RECTANGLE || is_area_target_probe(s)) {
    const int32_t h = width / 2;
    const bool vertical = probe && is_vertical(probe->dir());
    const bool horizontal = probe && is_horizontal(probe->dir());
    auto clamp_axis = [&](int32_t* v, int32_t lo, int32_t hi) {
      if (hi - lo < width)
        *v = (lo + hi) / 2;
      else
        *v = std::clamp(*v, lo + h, hi - h);
    };
    if (!vertical || *x < s->xlo || *x > s->xhi) clamp_axis(x, s->xlo, s->xhi);
    if (!horizontal || *y < s->ylo || *y > s->yhi) clamp_axis(y, s->ylo, s->yhi);
    return;
  }
  if (kind == PATH) {
    *x = std::clamp(*x, s->xmin(), s->xmax());
    *y = std::clamp(*y, s->ymin(), s->ymax());
    return;
  }
  if (kind == TRAPEZOID || kind == POLYGON) return;
  *x = (s->xlo + s->xhi) / 2, *y = (s->ylo + s->yhi) / 2;
}

term_typ* make_via_at(net_typ* net, int32_t x, int32_t y, int layer) {
  return create_pseudo_term(x, y, layer, net, true);
}

bool is_marked_source(const void* object) { return object && object == marked_source; }

void mark_source_object(const probe_typ* probe) {
  if (!probe) {
    marked_source = nullptr;
    return;
  }
  const shape_typ* s = probe;
  while (s && is_probe(s)) s = static_cast<const probe_typ*>(s)->psource;
  if (is_wire_shape(s)) {
    marked_source = s->wire();
  } else if (via_is_term_shape(s) && !s->term()->fixed()) {
    marked_source = s->term();
  } else if (trace_output_on) {
    out_printf("## no valid source shape\n");
  }
}

bool draw_target_terminal_end(shape_typ* target) {
  term_typ* t = target->term();
  wire_typ* w = draw_walk.wire;
  w->setTermFrom(t, true);
  int32_t ex, ey;
  terminal_point(t, target, &ex, &ey);
  probe_typ* head = draw_walk.probe;
  if (maze.target_dir != 0) {
    if (t->node() != XYZ && t->node() != VIA) {
      const bool power_flagged = w->net() && w->net()->isPower() && t->layer_flags != 0;
      const bool free_point = t->node() == METAL || !force_to_terminal_point_of(t);
      if (power_flagged || (free_point && is_area_target_probe(target))) {
        ex = draw_walk.x, ey = draw_walk.y;
        pull_point_into_shape(head, target, &ex, &ey, layer_wire_width(draw_walk.layer));
      } else if (free_point && !pad_fills_box(target)) {
        // The terminal's point may lie off this piece of copper: the way
        // there would pass beside the pad.
        ex = draw_walk.x, ey = draw_walk.y;
        point_on_pad_copper(target, is_vertical(head->dir()), layer_wire_width(draw_walk.layer) / 2, &ex, &ey);
      } else if (free_point && head) {
        pull_end_clear_of_other_pins(target, dir_reverse(head->dir()), draw_walk.layer,
                                     layer_wire_width(draw_walk.layer), &ex, &ey);
      }
    }
    draw_walk.x = ex, draw_walk.y = ey;
    return true;
  }
  // The chain lands on the terminal through a via.
  const int32_t vx = draw_walk.x, vy = draw_walk.y;
  term_typ* virtual_pin = (t->node() == XYZ && t->isVirtualMember()) ? t : nullptr;
  term_typ* via = make_chain_via(virtual_pin, pad_of(head) ? pad_of(head) : draw_walk.via_template, vx, vy, head->zlo,
                                 head->zhi);
  if (!via) return false;
  mark_made_via(via);
  if (!virtual_pin) {
    term_typ* old_from = w->from;
    wire_typ* piece = split_off_wire(old_from, via, target->zlo);
    if (piece) add_terminal_segment(piece, target);
    w->setTermFrom(via, true);
  }
  return finish_past_end_via(head, via, vx, vy, "term_is_new && !tjoint(pshape, pterm, true )", true);
}

bool draw_target_probe_end(shape_typ* target) {
  wire_typ* w = draw_walk.wire;
  const int32_t ex = maze.target_x, ey = maze.target_y;
  bool created = false;
  term_typ* pin = get_pseudo_pin(ex, ey, maze.target_z ? maze.target_z : draw_walk.layer, 4, draw_walk.net, &created, 0);
  if (!pin) return false;
  w->setTermFrom(pin, true);
  if (created && is_wire_shape(target) && !tee_into_wire(target, pin)) return false;
  draw_walk.x = ex, draw_walk.y = ey;
  if (maze.target_dir != 0) return true;
  probe_typ* head = draw_walk.probe;
  if (log_level >= 3) out_printf(" via target z %d (%d %d)\n", maze.target_z, ex, ey);
  term_typ* via = make_chain_via(nullptr, pad_of(head), ex, ey, head->zlo, head->zhi);
  if (!via) return false;
  mark_made_via(via);
  split_off_wire(pin, via, draw_walk.layer);
  w->setTermFrom(via, true);
  return finish_past_end_via(head, via, ex, ey, "term_is_new && !tjoint(pshape, pterm1, true )", false);
}

namespace {

// The via of a via probe, with the wire split there.
bool add_via_at_probe(probe_typ* v, padstack_typ* pad) {
  const int32_t vx = v->xpt, vy = v->ypt;
  draw_orthogonal_to(vx, vy);
  term_typ* via = draw_via(nullptr, pad, vx, vy, v->zlo, v->zhi, false, 0, draw_walk.show, nullptr);
  if (!via) return false;
  via->setFixedFlag(false);
  wire_typ* w = draw_walk.wire;
  split_off_wire(w->from, via, draw_walk.layer);
  w->setTermFrom(via, true);
  if (log_level >= 3) out_printf("Add via (%d %d)\n", vx, vy);
  return true;
}

}  // namespace

bool draw_probe_chain() {
  for (probe_typ* p = draw_walk.probe; p; p = parent(p)) {
    draw_walk.probe = p;
    if (is_via(p)) {
      padstack_typ* pad = pad_of(p);
      if (!pad) {
        report_unexpected_condition(kDrawingViasUnit, 3251, "cur_via == NULL");
        if (trace_output_on) out_printf("### via template isn't available. Using get_current_via().\n");
        pad = via_padstack(select_via_for_layers(p->zlo, p->zhi));
      }
      probe_typ* next = parent(p);
      if (!next) {
        // The source end makes this via, at the probe's point.
        draw_orthogonal_to(p->xpt, p->ypt);
        return true;
      }
      draw_walk.via_template = pad;
      if (!add_via_at_probe(p, pad)) return false;
      ++draw_via_count;
      draw_walk.layer = next->zlo;
      draw_walk.going = dir_reverse(next->dir());
      if (is_vertical(next->dir()) && next->xpt != draw_walk.x) draw_piece_to(next->xpt, draw_walk.y);
      if (is_horizontal(next->dir()) && next->ypt != draw_walk.y) draw_piece_to(draw_walk.x, next->ypt);
      continue;
    }
    if (draw_walk.going) {
      int32_t cx, cy;
      corner_on_probe(p, draw_walk.going, draw_walk.x, draw_walk.y, &cx, &cy);
      draw_orthogonal_to(cx, cy);
    }
    draw_walk.going = dir_reverse(p->dir());
    if (is_diagonal(p->dir())) {
      int32_t cx, cy;
      corner_on_probe(p, draw_walk.going, draw_walk.x, draw_walk.y, &cx, &cy);
      draw_piece_to(cx, cy);
    }
    if (!parent(p)) return true;
  }
  return true;
}

namespace {

// A search seeded from a wire of the net can leave it anywhere on its copper,
// half a width beside its centre line or past its end. The wire being drawn
// goes on to the nearest point of that centre line, so that the junction
// made there lies on both wires (and on the wire's own end terminal when
// that is the nearest point).
void nearest_on_centre_line(const shape_typ* s, int32_t x, int32_t y, int32_t* cx, int32_t* cy) {
  const double t = std::clamp(project_point_on_segment(x, y, s), 0.0, 1.0);
  *cx = static_cast<int32_t>(std::llround(s->xpt + t * (static_cast<double>(s->xsize) - s->xpt)));
  *cy = static_cast<int32_t>(std::llround(s->ypt + t * (static_cast<double>(s->ysize) - s->ypt)));
}

// Whether a joint of the width from a via's centre to the point offset by
// (dx, dy), drawn straight or with one corner, lies wholly under the via's
// pad on the layer: such a joint adds
// no copper that the via's own check did not cover.
bool joint_under_pad(const padstack_typ* pad, int layer, int32_t dx, int32_t dy, int32_t width) {
  if (!pad) return false;
  const double half = width / 2.0;
  for (const shape_typ* s = pad->shapes; s; s = s->next) {
    if (s->zlo > layer || s->zhi < layer) continue;
    if (s->shapeKind() == CIRCLE) {
      // The far corner of the joint's box, square ends and all.
      if (std::hypot(std::abs(dx) + half, std::abs(dy) + half) <= (s->xhi - s->xlo) / 2.0) return true;
      continue;
    }
    if (s->shapeKind() != RECTANGLE) continue;
    if (std::min(0, dx) - half >= s->xlo && std::max(0, dx) + half <= s->xhi && std::min(0, dy) - half >= s->ylo &&
        std::max(0, dy) + half <= s->yhi)
      return true;
  }
  return false;
}

void draw_onto_centre_line(const shape_typ* s) {
  int32_t x, y;
  nearest_on_centre_line(s, draw_walk.x, draw_walk.y, &x, &y);
  draw_orthogonal_to(x, y);
}

// The chain left a wire of the net on another layer through a via: the
// via stands where the search placed it, at the via probe's point, which it
// checked against its neighbours, when that point lies on the wire's copper;
// a joint on the wire's layer leads from it to a junction teed into the
// wire's centre line (or to the junction already there). Moving the via
// onto the centre line instead would bring it up to half a wire width
// nearer to the copper beside the wire. A probe point off the copper keeps
// the via on the centre line, where the chain's wire is drawn on to, so
// that no unchecked joint runs on the wire's layer. The via itself is not
// teed in: the wire would end on it, and a drawing that is taken back would
// leave the via standing on the old wiring. A via of the net already at the
// junction point serves as it is.
bool close_on_wire_through_via(shape_typ* source, const probe_typ* last, int layer) {
  wire_typ* w = draw_walk.wire;
  const int on = source->zlo;
  const int lo = std::min(layer, on), hi = std::max(layer, on);
  int32_t cx = draw_walk.x, cy = draw_walk.y;
  if (source->isPath()) nearest_on_centre_line(source, draw_walk.x, draw_walk.y, &cx, &cy);
  const double off = std::hypot(static_cast<double>(draw_walk.x) - cx, static_cast<double>(draw_walk.y) - cy);
  void* owner = nullptr;
  find_object_at_point(OBJ_TERM, cx, cy, on, &owner, nullptr, 4, nullptr, draw_walk.net, 0);
  term_typ* there = static_cast<term_typ*>(owner);
  term_typ* via = there && there->isVia() && there->zlo <= lo && there->zhi >= hi ? there : nullptr;
  padstack_typ* own = last && is_via(last) ? pad_of(last) : nullptr;
  // A point off the copper whose joint to the centre line still lies under
  // the via's own pad keeps the via where it was checked: moved onto the
  // centre line it would stand where nothing checked it, up to a pad's
  // radius nearer to the copper beside the wire's end.
  const padstack_typ* pad = own ? own : via_padstack(select_via_for_layers(lo, hi));
  const bool joint_covered =
      joint_under_pad(pad, on, cx - draw_walk.x, cy - draw_walk.y, layer_wire_width(on));
  if (via || (off > source->diameter / 2 && !joint_covered)) draw_orthogonal_to(cx, cy);
  const int32_t vx = draw_walk.x, vy = draw_walk.y;
  if (via) {
    take_chain(w);
  } else {
    take_chain(w);
    if (!there) {
      there = make_via_at(draw_walk.net, cx, cy, on);
      if (!there || !tee_into_wire(source, there)) return false;
    }
    via = draw_via(nullptr, own, vx, vy, lo, hi, own == nullptr, 0, draw_walk.show, nullptr);
    if (!via) return false;
    mark_made_via(via);
    if (log_level >= 3) out_printf("# via source z (%d %d)\n", vx, vy);
    wire_typ* joint = add_wire(via, there, layer_wire_width(on), on, w->net(), nullptr, nullptr, true);
    if (!joint) return false;
    joint->setType(WIRE_ATTEMPTED);
    joint->gpaths = w->gpaths;
    reset_current_chain();
    if (vx == cx && vy == cy) {
      add_path_on_layer(vx, vy, vx, vy, on, layer_wire_width(on), DIR_N, joint);
    } else {
      // The joint is drawn by the walk's own piece maker, on the wire's
      // layer; the walk is left as it was.
      wire_typ* const drawing = draw_walk.wire;
      const int walk_layer = draw_walk.layer;
      draw_walk.wire = joint, draw_walk.layer = on;
      draw_orthogonal_to(cx, cy);
      draw_walk.wire = drawing, draw_walk.layer = walk_layer;
      draw_walk.x = vx, draw_walk.y = vy;
    }
    take_chain(joint);
    joint->run_link = w->run_link;
    w->run_link = joint;
  }
  w->setTermTo(via, true);
  if (!w->shape) {
    reset_current_chain();
    add_path_on_layer(via->x, via->y, via->x, via->y, layer, layer_wire_width(layer), DIR_N, w);
    take_chain(w);
  }
  return true;
}

// A piece of the wire's own width and layer from (x1, y1) to (x2, y2),
// copied from the wire's segment next to it, zoned when that one is.
shape_typ* joint_piece(wire_typ* w, const shape_typ* beside, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  shape_typ* piece = new_shape(beside);
  piece->setZoned(false);
  piece->next = nullptr;
  piece->setPoints(x1, y1, x2, y2);
  piece->setDir(vector_direction(static_cast<int64_t>(x2) - x1, static_cast<int64_t>(y2) - y1));
  piece->refresh();
  piece->setOwner(w, OBJ_WIRE);
  if (beside->zoned()) zone_add_shape(piece);
  return piece;
}

}  // namespace

// The via stands at the probe's point, which the search checked; that point
// may lie up to half a width beside the wire's centre line. Teed into the
// wire, the via splits it at the point of the centre line nearest to it:
// both pieces would end there, beside the via's own point, and the written
// wiring would show a via that none of its wires reaches. Each piece is
// carried on to the via's point by a joint under the via's pad, which adds
// no copper the via's own check did not cover. A joint that would leave the
// pad (a point off the wire's copper) would be copper nothing checked, and
// is not drawn; nor is the via moved onto the line, where the search did
// not check it either.
term_typ* draw_via_on_wire(wire_typ* wire, const probe_typ* head, shape_typ* source, padstack_typ* pad) {
  if (!pad) pad = via_padstack(select_via_for_layers(head->zlo, head->zhi));
  if (!pad) return nullptr;
  const int on = source->zlo;
  int32_t x = draw_walk.x, y = draw_walk.y;
  int32_t cx = x, cy = y;
  if (source->isPath()) nearest_on_centre_line(source, x, y, &cx, &cy);
  const int32_t dx = cx - x, dy = cy - y;
  const bool straight = dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy);
  const bool joint = (dx != 0 || dy != 0) && straight && joint_under_pad(pad, on, dx, dy, source->diameter);
  term_typ* via = draw_via(nullptr, pad, x, y, head->zlo, head->zhi, false, 0, draw_walk.show, nullptr);
  if (!via) return nullptr;
  if (!tee_into_wire(source, via)) return nullptr;
  if (joint) {
    // After the tee the wire runs up to the via and a new piece on from it.
    for (link_typ* l = via->rebuildLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w == wire || w->state() == WIRE_DELETED || !w->shape) continue;
      shape_typ* last = last_shape_in_chain(w->shape);
      if (w->to == via && last->xsize == cx && last->ysize == cy) {
        last->next = joint_piece(w, last, cx, cy, x, y);
      } else if (w->from == via && w->shape->xpt == cx && w->shape->ypt == cy) {
        shape_typ* piece = joint_piece(w, w->shape, x, y, cx, cy);
        piece->next = w->shape;
        w->shape = piece;
      }
    }
  }
  wire->setTerms(via, via, true);
  reset_current_chain();
  add_path_on_layer(x, y, x, y, head->zlo, layer_wire_width(head->zlo), DIR_N, wire);
  wire->shape = nullptr;
  take_chain(wire);
  set_wire_layer(wire, head->zlo);
  return via;
}

bool finish_source_end() {
  probe_typ* last = draw_walk.probe;
  shape_typ* source = last ? last->psource : nullptr;
  wire_typ* w = draw_walk.wire;
  int layer = draw_walk.layer;
  if (last && (layer < last->zlo || layer > last->zhi)) layer = layer < last->zlo ? last->zlo : last->zhi;
  if (layer == 0) {
    if (trace_output_on) out_printf(" z coordinate error in target!!!\n");
    return false;
  }
  set_wire_layer(w, layer);
  if (is_wire_shape(source) && (source->zlo > layer || source->zhi < layer))
    return close_on_wire_through_via(source, last, layer);
  if (is_wire_shape(source) && source->isPath()) draw_onto_centre_line(source);
  take_chain(w);
  const int32_t x = draw_walk.x, y = draw_walk.y;
  if (!via_is_term_shape(source)) {
    bool created = false;
    term_typ* pin = get_pseudo_pin(x, y, layer, 4, draw_walk.net, &created, 0);
    if (pin && pin->isVia() && !(pin->zlo <= layer && layer <= pin->zhi))
      pin = get_pseudo_pin(x, y, layer, 2, draw_walk.net, &created, 0);
    if (!pin) return false;
    w->setTermTo(pin, true);
    if (created && is_wire_shape(source)) {
      if (log_level >= 4) out_printf(" tj for second point\n");
      if (!tee_into_wire(source, pin)) return false;
    }
    if (!w->shape) {
      reset_current_chain();
      add_path_on_layer(x, y, x, y, layer, layer_wire_width(layer), DIR_N, w);
      take_chain(w);
    }
    return true;
  }
  term_typ* t = source->term();
  if (t->zlo <= layer && layer <= t->zhi) {
    w->setTermTo(t, true);
    if (!w->shape) {
      reset_current_chain();
      add_path_on_layer(x, y, x, y, layer, layer_wire_width(layer), DIR_N, w);
      take_chain(w);
    }
    return true;
  }
  const int lo = std::min<int>(layer, t->zlo), hi = std::max<int>(layer, t->zhi);
  padstack_typ* own = last && is_via(last) ? pad_of(last) : nullptr;
  term_typ* via = draw_via(nullptr, own, x, y, lo, hi, own == nullptr, 0, draw_walk.show, nullptr);
  if (!via) return false;
  mark_made_via(via);
  w->setTermTo(via, true);
  wire_typ* piece = add_wire(via, t, 1, t->zlo, w->net(), nullptr, nullptr, true);
  if (!piece) return false;
  piece->setType(WIRE_ATTEMPTED);
  piece->gpaths = w->gpaths;
  piece->run_link = w->run_link;
  w->run_link = piece;
  add_terminal_segment(piece, source);
  return true;
}

// -- pin tapering ------------------------------------------------------------------------

namespace {

// The narrowest shape of the terminal on the layer that holds the point.
const shape_typ* pin_shape_at_point(const term_typ* t, int layer, int32_t x, int32_t y, bool across_x) {
  const shape_typ* best = nullptr;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (s->zlo > layer || s->zhi < layer || !s->contains(x, y)) continue;
    const int32_t across = across_x ? s->xhi - s->xlo : s->yhi - s->ylo;
    if (!best || across < (across_x ? best->xhi - best->xlo : best->yhi - best->ylo)) best = s;
  }
  return best;
}

bool tapers_at(const term_typ* t) {
  if (!t) return false;
  if (t->isVirtualMember()) return false;
  return t->isMetalPinOrSmd();
}

// Whether a square of the side at the terminal's point touches a shape of
// another terminal (vias, XYZ points and the wire's own net left aside).
bool square_touches_other_pad(const term_typ* t, const wire_typ* w, int32_t side) {
  ZoneIndex* index = route_zone_index();
  if (!index || !index->built()) return false;
  const int32_t h = side / 2;
  ZoneSearch* z = zone_search_begin(t->x - h, t->y - h, t->x + h, t->y + h, w->layer, w->layer, 2, OBJ_TERM, false, index);
  bool touches = false;
  for (shape_typ* s = z->next(); s && !touches; s = z->next()) {
    const term_typ* o = s->objKind() == OBJ_TERM ? s->term() : nullptr;
    if (!o || o == t || o->node() == VIA || o->node() == XYZ) continue;
    if (o->net() && o->net() == w->net()) continue;
    touches = s->xlo <= t->x + h && t->x - h <= s->xhi && s->ylo <= t->y + h && t->y - h <= s->yhi;
  }
  z->release();
  return touches;
}

// The narrowest width the layer's rules let a wire take: the layer's own
// minimum, else the width of the layer's rule (the board's rule overlaid
// with the layer's). A net's or class's wider width is no minimum: it is
// what tapering narrows from.
int32_t layer_minimum_width(int layer) {
  const int32_t own = layer_route(layer).min_width;
  if (own > 0) return own;
  const rule_typ* r = layer_working_rule(layer);
  return std::max(r && r->width > 0 ? r->width : 1, 1);
}

// Without a taper length the whole end segment would narrow, however long:
// such a segment keeps the wire's width when it is longer than a wire-grid
// step and clears everything at that width, so that only the exits where
// the full width does not fit are narrowed. A taper length bounds the
// narrowed piece, which is then always made.
bool end_segment_fits(wire_typ* w, const shape_typ* seg, const rule_typ* rule) {
  if (rule->max_taper_length > 0) return false;
  int32_t xs = 0, ys = 0, xo = 0, yo = 0;
  get_layer_wire_grid(w->layer, &xs, &ys, &xo, &yo);
  int32_t step = std::max(xs, ys);
  if (xs > 0 && ys > 0) step = std::min(xs, ys);
  const int64_t length = std::llabs(static_cast<int64_t>(seg->xsize) - seg->xpt) +
                         std::llabs(static_cast<int64_t>(seg->ysize) - seg->ypt);
  if (length <= step) return false;
  return !segment_has_conflict(seg->xpt, seg->ypt, seg->xsize, seg->ysize, seg->diameter, w->layer, w);
}

// The pad's narrow side, the width a wire narrows or widens to at the pin.
int32_t pad_taper_width(const shape_typ* pad) { return std::min(pad->xhi - pad->xlo, pad->yhi - pad->ylo); }

bool rule_narrows_at_pins(const rule_typ* rule) { return rule && (rule->rule_flags & rule_flag_bits::kTaperDown); }

// The width the end segment takes at the pad.
int32_t taper_width_at_pin(const wire_typ* w, const shape_typ* pad, const rule_typ* rule, const term_typ* t) {
  const int32_t width = w->width;
  const int32_t t_width = pad_taper_width(pad);
  const int32_t min_width = layer_minimum_width(w->layer);
  if (t_width < min_width) return width;
  const bool narrow_ok = rule_narrows_at_pins(rule);
  const bool widen_ok = rule && (rule->rule_flags & rule_flag_bits::kTaperUp);
  if (t_width < width && !narrow_ok) return width;
  if (t_width > width && !widen_ok) return width;
  if (is_ic_mode() || !square_touches_other_pad(t, w, t_width)) return t_width;
  if (t_width > width && !square_touches_other_pad(t, w, width)) return width;
  if (!narrow_ok) return width;
  if (min_width >= t_width) return t_width;
  char amount[32];
  format_user_length(min_width, amount);
  emit_message("taperToMinWidth", w->net() && w->net()->name ? w->net()->name : "", amount);
  return min_width;
}

void resize_shape(shape_typ* s, int32_t width) {
  const bool zoned = s->zoned();
  if (zoned) unzone_shape(s);
  s->setDiameter(width);
  s->refresh();
  if (zoned) zone_add_shape(s);
}

// Gives the end segment of the wire at the pin the new width; with a taper
// length only the part up to that distance beyond the pad's edge. When more
// segments follow, the tapered part becomes its own wire from the pin to an
// XYZ point at the cut (returned), so that every wire keeps one width.
wire_typ* split_taper_piece(wire_typ* wire, shape_typ* seg, bool at_from, const shape_typ* pad, int32_t width,
                            const rule_typ* rule) {
  const int32_t taper_length = rule ? rule->max_taper_length : 0;
  // The segment runs from the pin (p) away from it (q).
  const int32_t px = at_from ? seg->xpt : seg->xsize, py = at_from ? seg->ypt : seg->ysize;
  const int32_t qx = at_from ? seg->xsize : seg->xpt, qy = at_from ? seg->ysize : seg->ypt;
  int32_t cx = qx, cy = qy;
  if (taper_length > 0) {
    if (px == qx) {
      const int32_t edge = qy > py ? pad->yhi + taper_length : pad->ylo - taper_length;
      if ((qy > py && edge > py && edge < qy) || (qy < py && edge < py && edge > qy)) cy = edge;
    } else if (py == qy) {
      const int32_t edge = qx > px ? pad->xhi + taper_length : pad->xlo - taper_length;
      if ((qx > px && edge > px && edge < qx) || (qx < px && edge < px && edge > qx)) cx = edge;
    }
  }
  // A wider piece must not reach into other objects: the width stays.
  if (width > seg->diameter && segment_has_conflict(px, py, cx, cy, width, wire->layer, wire)) return nullptr;
  const bool cut = cx != qx || cy != qy;
  const bool more = cut || (at_from ? seg->next != nullptr : wire->shape != seg);
  if (!more) {
    resize_shape(seg, width);
    wire->width = width;
    return nullptr;
  }
  const bool zoned = seg->zoned();
  if (zoned) unzone_shape(seg);
  if (cut) {
    // The part away from the pin stays in the wire as its own shape.
    shape_typ* rest = new_shape(seg);
    rest->setZoned(false);
    if (at_from) {
      seg->setPoints(px, py, cx, cy);
      rest->setPoints(cx, cy, qx, qy);
      rest->next = seg->next;
      seg->next = rest;
    } else {
      seg->setPoints(cx, cy, px, py);
      rest->setPoints(qx, qy, cx, cy);
      shape_typ* before = wire->shape;
      if (before == seg) {
        wire->shape = rest;
      } else {
        while (before->next != seg) before = before->next;
        before->next = rest;
      }
      rest->next = seg;
    }
    rest->setOwner(wire, OBJ_WIRE);
    rest->refresh();
    if (zoned) zone_add_shape(rest);
  }
  seg->setDiameter(width);
  seg->refresh();
  if (zoned) zone_add_shape(seg);
  // The tapered piece becomes its own wire from the pin to an XYZ point.
  term_typ* pin = at_from ? wire->from : wire->to;
  const int32_t jx = at_from ? seg->xsize : seg->xpt, jy = at_from ? seg->ysize : seg->ypt;
  term_typ* xyz = make_via_at(wire->net(), jx, jy, wire->layer);
  if (!xyz) return nullptr;
  if (at_from) {
    wire->shape = seg->next;
    seg->next = nullptr;
  } else {
    shape_typ* before = wire->shape;
    while (before->next != seg) before = before->next;
    before->next = nullptr;
  }
  wire_typ* piece = add_wire(at_from ? pin : xyz, at_from ? xyz : pin, width, wire->layer, wire->net(), seg, nullptr,
                             true);
  if (!piece) return nullptr;
  piece->setType(wire->state());
  piece->gpaths = wire->gpaths;
  if (at_from)
    wire->setTermFrom(xyz, true);
  else
    wire->setTermTo(xyz, true);
  return piece;
}

}  // namespace

int32_t width_at_pin_end(const shape_typ* pad, int32_t width, int layer) {
  const int32_t t_width = pad_taper_width(pad);
  if (!search_tapering || t_width >= width || !rule_narrows_at_pins(layer_current_rule_view(layer))) return width;
  return t_width < layer_minimum_width(layer) ? width : t_width;
}

void pull_end_clear_of_other_pins(const shape_typ* pad, int out, int layer, int32_t width, int32_t* x, int32_t* y) {
  if (is_ic_mode() || !pad || pad->shapeKind() != RECTANGLE || pad->objKind() != OBJ_TERM || !pad->p_object) return;
  const term_typ* t = pad->term();
  if (!t->isPinOrSmd() || out < DIR_N || out > DIR_W) return;
  const bool v = is_vertical(out), high = out == DIR_N || out == DIR_E;
  int32_t& along = v ? *y : *x;
  const int32_t across = v ? *x : *y;
  const int32_t edge = v ? (high ? pad->yhi : pad->ylo) : (high ? pad->xhi : pad->xlo);
  // The end nearest the side the wire leaves by that still lies a half
  // width inside the pad, so that the wire's end stays on its copper.
  const int32_t h = (width + 1) / 2;
  long long limit = high ? static_cast<long long>(edge) - h : static_cast<long long>(edge) + h;
  if (high ? limit <= along : limit >= along) return;
  const auto meets = [&](int32_t a) {
    return v ? segment_meets_other_pin(t, across, edge, across, a, width, layer, true)
             : segment_meets_other_pin(t, edge, across, a, across, width, layer, true);
  };
  if (!meets(along)) return;
  if (meets(static_cast<int32_t>(limit))) {
    // A pad nearer the next one than the clearance (a fine-pitch part's
    // row) has no such end clear of it.  The wire may still end nearer the
    // side it comes in by, its end on the pad and its cap over the wire's
    // own way in: the copper past the pad's edge is the wire's way there.
    limit = high ? static_cast<long long>(edge) - 1 : static_cast<long long>(edge) + 1;
    if (high ? limit <= along : limit >= along) return;
    if (meets(static_cast<int32_t>(limit))) return;
  }
  int32_t bad = along, good = static_cast<int32_t>(limit);
  while (std::llabs(static_cast<long long>(good) - bad) > 1) {
    const int32_t mid = static_cast<int32_t>((static_cast<long long>(good) + bad) / 2);
    (meets(mid) ? bad : good) = mid;
  }
  along = good;
}

int taper_wire_at_pins(wire_typ* wire, wire_typ** piece_from, wire_typ** piece_to, bool, bool dry_run) {
  if (piece_from) *piece_from = nullptr;
  if (piece_to) *piece_to = nullptr;
  if (!wire || !wire->shape) return 0;
  if (!wire->shape->next && wire->shape->xpt == wire->shape->xsize && wire->shape->ypt == wire->shape->ysize) return 0;
  // The layer's rule as it stands for this wire: a class or net rule that
  // sets pin_width_taper has been laid over it.
  const rule_typ* rule = layer_current_rule_view(wire->layer);
  if (!rule || !(rule->rule_flags & (rule_flag_bits::kTaperDown | rule_flag_bits::kTaperUp))) return 0;
  int result = 0;
  for (int end = 0; end < 2; ++end) {
    term_typ* t = end == 0 ? wire->from : wire->to;
    if (!tapers_at(t)) continue;
    shape_typ* seg = end == 0 ? wire->shape : last_shape_in_chain(wire->shape);
    const int32_t px = end == 0 ? seg->xpt : seg->xsize, py = end == 0 ? seg->ypt : seg->ysize;
    const bool across_x = is_vertical(seg->dir());
    const shape_typ* pad = pin_shape_at_point(t, wire->layer, px, py, across_x);
    if (!pad) continue;
    if (end_segment_fits(wire, seg, rule)) continue;
    const int32_t width = taper_width_at_pin(wire, pad, rule, t);
    if (width == 0 || width == seg->diameter) continue;
    result |= end == 0 ? 1 : 2;
    if (dry_run) continue;
    // Power nets narrow as a whole (outside IC mode).
    if (!is_ic_mode() && wire->net() && wire->net()->isPower() && width < wire->width) {
      for (shape_typ* s = wire->shape; s; s = s->next) resize_shape(s, width);
      wire->width = width;
      continue;
    }
    wire_typ* piece = split_taper_piece(wire, seg, end == 0, pad, width, rule);
    wire_typ** slot = end == 0 ? piece_from : piece_to;
    if (piece && slot) *slot = piece;
  }
  return result;
}

// -- vias -------------------------------------------------------------------------------

term_typ* draw_via(term_typ* t, padstack_typ* pad, int32_t x, int32_t y, int low, int high, bool pick, int rotation,
                   bool show, void*) {
  if (pick) pad = via_padstack(select_via_for_layers(low, high));
  if (!pad) return nullptr;
  // An array template is drawn as the array the via table sized for the
  // wire's layers and rules (a recorded use_array count among them), else
  // as its one-cut array, which the search measured: the via is then
  // written, read back and refitted as the array it is.
  if ((pad->array & 1u) && pad->va_template && pad->name) {
    const term_typ* sized = select_via_for_layers(low, high);
    padstack_typ* array = sized ? sized->p_pads : nullptr;
    if (array && array != pad && (array->array & 2u) && via_array_template_of(array) == pad) pad = array;
    else if (padstack_typ* one = get_array_of_template(pad->name, 1, 1, 0.0)) pad = one;
  }
  draw_walk.via_template = pad;
  if (t) {
    if (trace_output_on && t->node() == XYZ && t->isVirtualMember() && t->pname)
      out_printf("## Convert virtual_pin %s XYZ to via\n", t->pname);
    irtu_remove_term_shapes(t, nullptr);
    term_fields f = term_fields_of(t);
    f.padstack = pad;
    irtu_SetTermFieldsTo(t, f);
    irtu_ConvertViaFields(t, VIA, static_cast<uint8_t>(t->flag_byte), 0, low, high);
    if (t->x != x || t->y != y) irtu_SetTermXY(t, x, y);
    // Its wires stay on it, and so does their count: a via counted bare is
    // tidied away from under them.
  } else {
    net_typ* net = draw_walk.net ? draw_walk.net : router_current_net;
    t = irtu_create_terminal(net, x, y, low, high, pad, nullptr, 0, 0, false, 0);
    if (!t) return nullptr;
    t->kind_word &= ~term_kind::kLinkCountMask;
  }
  t->buildShapes(x, y, static_cast<double>(rotation), pad, false, 0, nullptr, false);
  // The via joins every layer its padstack has copper on, whatever span
  // the search asked for: a through via drawn to change between two layers
  // still meets the wiring of the others, and so does the same via read
  // back from a written file. A narrower span would let a later connection
  // stack a second via onto it at the same point.
  if (t->zlo == 0 || t->zlo > low) t->zlo = static_cast<uint8_t>(low);
  if (t->zhi == 0 || t->zhi < high) t->zhi = static_cast<uint8_t>(high);
  irtu_register_term_shapes(t, true);
  // A power net's via dropped onto its plane is fed there, like a pin that
  // reaches it. A net whose planes are all pours is joined through their
  // refilled pieces only, never by a via merely standing under one.
  if (net_typ* net = t->net(); net && net->isPower() && pour_only_planes(net).empty()) power_term_on_plane(t);
  (void)show;
  return t;
}

term_typ* draw_clear_via(net_typ* net, int32_t x, int32_t y, int low, int high, bool tested, padstack_typ* padstack) {
  net_typ* const saved_net = draw_walk.net;
  net_typ* const saved_current = router_current_net;
  padstack_typ* const saved_template = draw_walk.via_template;
  draw_walk.net = net;
  router_current_net = net;
  term_typ* via = draw_via(nullptr, padstack, x, y, low, high, padstack == nullptr);
  draw_walk.net = saved_net;
  router_current_net = saved_current;
  draw_walk.via_template = saved_template;
  if (via && tested && list_has_conflict(via->shape, 0, 0)) {
    remove_drawn_terminal(via);
    return nullptr;
  }
  return via;
}

void remove_drawn_terminal(term_typ* t) {
  for (shape_typ* s = t->shape; s; s = s->next)
    if (s->zoned()) unzone_shape(s);
  del_term(t, false, true);
}

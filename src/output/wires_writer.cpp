#include "output/wires_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/ic/antenna_list.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/routing/bond_wires.h"
#include "database/routing/via_arrays.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "runtime/links.h"
#include "geometry/shape.h"
#include "output/output_files.h"
#include "database/wire_data_index.h"
#include "output/write_flags.h"
#include "reader/fromto_reader.h"
#include "reader/global_wiring.h"
#include "database/reader_state.h"
#include "geometry/shape_pair.h"
#include "reader/wiring_section.h"
#include "database/wiring_marks.h"
#include "checks/conflict_pair.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/layout_mode.h"
#include "runtime/product.h"
#include "database/session/switches.h"
#include "runtime/shell_state.h"

namespace {

// Whether the segment continues the one before it in one descriptor.
bool continues(const shape_typ* previous, const shape_typ* s, int kind) {
  if (!previous || s->shapeKind() != kind || is_quarter_arc(s) || is_quarter_arc(previous)) return false;
  if (s->zlo != previous->zlo || s->zhi != previous->zhi || s->diameter != previous->diameter) return false;
  if (previous->hasTrailExt() || s->hasLeadExt()) return false;
  return s->xpt == previous->xsize && s->ypt == previous->ysize;
}

// Whether the descriptor from first up to end goes anywhere: a point
// other than its start.
bool descriptor_has_length(const shape_typ* first, const shape_typ* end) {
  for (const shape_typ* s = first; s != end; s = s->next)
    if (s->xsize != first->xpt || s->ysize != first->ypt || s->xpt != first->xpt || s->ypt != first->ypt) return true;
  return false;
}

// The points of a path or polygon: three on the first line, four on each
// line after it.  A point equal to the one before it is left out (a
// zero-length segment stops the importers of other editors), unless the
// descriptor has no length at all and so keeps both its points.
void put_points(file_writer& w, const shape_typ* first, const shape_typ* end) {
  const bool every_point = !descriptor_has_length(first, end);
  std::vector<const shape_typ*> kept;
  int32_t x = first->xpt, y = first->ypt;
  for (const shape_typ* s = first; s != end; s = s->next) {
    if (!every_point && s->xsize == x && s->ysize == y) continue;
    kept.push_back(s);
    x = s->xsize, y = s->ysize;
  }
  w.point(first->xpt, first->ypt);
  int count = 2;
  for (size_t i = 0; i < kept.size(); ++i) {
    w.point(kept[i]->xsize, kept[i]->ysize);
    if (++count > 3 && i + 1 < kept.size()) {
      w.put("\n    ");
      count = 0;
    }
  }
}

void put_path_options(file_writer& w, const shape_typ* first, const shape_typ* end) {
  if (first->squareAperture()) w.put(" (aperture_type square)");
  if (first->viapop()) w.put(" (viapop on)");
  if (first->wireplow()) w.put(" (wireplow on)");
  int32_t lead = -1, trail = -1;
  for (const shape_typ* s = first; s != end; s = s->next) {
    if (s->hasLeadExt() && s->startExtension() >= 0) lead = s->startExtension();
    if (s->hasTrailExt() && s->endExtension() >= 0) trail = s->endExtension();
  }
  if (lead >= 0) w.put(" (lead_ext %d)", lead);
  if (trail >= 0) w.put(" (trail_ext %d)", trail);
}

// The end of the descriptor that starts at s: the shapes a path or a
// polygon joins.
const shape_typ* descriptor_end(const shape_typ* s) {
  const int kind = s->shapeKind();
  if (kind != PATH && kind != POLYGON) return s->next;
  if (is_quarter_arc(s)) return s->next;
  const shape_typ* e = s->next;
  const shape_typ* previous = s;
  while (e && continues(previous, e, kind)) previous = e, e = e->next;
  return e;
}

// A piece an area's outline was split into: the outline, written after the
// pieces, stands for them all.
bool is_area_piece(const shape_typ* s) {
  return s->polygonShape() && s->shapeKind() != PATH && s->shapeKind() != POLYGON;
}

// One descriptor from first up to end; false when it was skipped.
bool put_descriptor(file_writer& w, const shape_typ* first, const shape_typ* end) {
  const char* layer = shape_layer_name(first);
  if (!layer) {
    if (trace_output_on) out_printf("## Shape on non-signal/power layer skipped\n");
    return false;
  }
  std::string quoted;
  const char* l = design_name_chars(layer, quoted);
  if (is_quarter_arc(first)) {
    if (!is_arc_dir(first->dir())) {
      if (trace_output_on) out_printf("## Bad arc direction \n");
      w.failed = true;
      return false;
    }
    int32_t cx, cy;
    arc_centre(first, cx, cy);
    w.put("(qarc %s %d %d %d", l, first->diameter, first->xpt, first->ypt);
    w.put(" %d %d", first->xsize, first->ysize);
    w.put(" %d %d)", cx, cy);
    return true;
  }
  // The border of an area split into pieces is its outline as read.
  const bool area_border = first->shapeKind() == PATH && first->polygonShape();
  switch (area_border ? POLYGON : first->shapeKind()) {
    case PATH:
      w.put("(path %s %d ", l, first->diameter);
      put_points(w, first, end);
      put_path_options(w, first, end);
      w.put(")");
      return true;
    case POLYGON:
      w.put("(poly %s %d ", l, first->diameter);
      put_points(w, first, end);
      put_path_options(w, first, end);
      w.put(")");
      return true;
    case CIRCLE:
      w.put("(circ %s %d %d %d)", l, first->diameter, first->xpt, first->ypt);
      return true;
    case RECTANGLE:
      w.put("(rect %s %d %d %d %d)", l, first->xlo, first->ylo, first->xhi, first->yhi);
      return true;
    case TRIANGLE:
    case TRAPEZOID:
      return false;
    default:
      std::fprintf(stderr, "Error: Unknown shape %d ", first->shapeKind());
      w.failed = true;
      return false;
  }
}

bool net_is_special(const net_typ* net) { return net && (net->flags & net_flags::kSpecial); }

bool term_protected(const term_typ* t) { return t->fixed() || (t->ttype & wiring_attr::kTypeBits); }

// The wire's shape chain cut where one descriptor cannot hold it: each
// quarter arc alone, an end extension ends a piece, a break of the line.
void write_wire_records(file_writer& w, const wire_typ* wire, const std::vector<wire_piece>& pieces, bool force_net) {
  std::string quoted;
  for (const wire_piece& piece : pieces) {
    if (w.failed) return;
    const shape_typ* s = piece.first;
    const shape_typ* end = piece.end;
    w.put(" (wire ");
    const bool written = put_descriptor(w, s, end);
    if (written) {
      // Every wire names its net: reading it back never moves it to the net
      // of the wire before it.
      if (wire->net_ && (force_net || !net_is_special(wire->net_)))
        w.put("\n    (net %s )", design_name_chars(wire->net_->name, quoted));
      const int turret = static_cast<int>((wire->kind & wire_flags::kTurretMask) >> wire_flags::kTurretShift);
      if (turret) w.put("\n    (turret %d)", turret);
      if (has_data_index(wire)) w.put("\n    (data_index %d)", data_index_of(wire));
      write_type_attrs(w, wire->attributes);
    }
    w.put(")\n");
  }
}

// The net a shield loop shields: as read with it, or the net of the inner
// wire that shielding listed it under.
net_typ* shield_record_net(const wire_typ* wire) {
  if (net_typ* n = shielded_net_of(wire)) return n;
  if (wire->shieldKind() != ShieldLoop || !wire->shield_list || !wire->shield_list->item) return nullptr;
  return static_cast<const wire_typ*>(wire->shield_list->item)->net();
}

void write_shield_record(file_writer& w, const wire_typ* wire) {
  net_typ* shielded = shield_record_net(wire);
  const shape_typ* first = wire->shape;
  const char* layer = first ? shape_layer_name(first) : nullptr;
  if (!shielded || !layer) {
    if (trace_output_on) out_printf("## Shield pointer %s has NULL p_wire\n", net_name(wire->net_));
    return;
  }
  if (!descriptor_has_length(first, nullptr)) return;
  w.put(" (wire (path %s %d", design_name_text(layer).c_str(), first->diameter);
  w.put(" %d %d", first->xpt, first->ypt);
  int count = 1;
  const shape_typ* last = first;
  int32_t x = first->xpt, y = first->ypt;
  for (const shape_typ* s = first; s; s = s->next) {
    last = s;
    if (s->xsize == x && s->ysize == y) continue;
    x = s->xsize, y = s->ysize;
    w.put(" %d %d", x, y);
    if (++count % 4 == 0 && s->next) w.put("\n    ");
  }
  w.put(")\n  (shield %s )", design_name_text(shielded->name).c_str());
  w.put(" (net %s )\n", design_name_text(net_name(wire->net_)).c_str());
  if (last->squareAperture()) w.put(" (aperture_type square)");
  const int turret = static_cast<int>((wire->kind & wire_flags::kTurretMask) >> wire_flags::kTurretShift);
  if (turret) w.put(" (turret %d)", turret);
  if (has_data_index(wire)) w.put(" (data_index %d)", data_index_of(wire));
  write_type_attrs(w, wire->attributes);
  w.put(" )\n");
}

// A wiring area of the net: its shapes, one descriptor after another.
void write_polygon_record(file_writer& w, const term_typ* t, bool force_net) {
  w.put("   (wire ");
  write_area_shapes(w, t->shape);
  // No (window ...) clause: the reader cuts a wiring area's windows out of
  // its copper, so the rectangles written leave the holes open.
  const via_marks marks = terminal_wiring_marks(t);
  if (marks.supply) w.put(" (supply)");
  if (t->pnet && (force_net || !net_is_special(t->pnet)))
    w.put("\n    (net %s )", design_name_text(t->pnet->name).c_str());
  if (marks.via_number) w.put("\n    (turret %d)", marks.via_number);
  if (has_data_index(t)) w.put("\n    (data_index %d)", data_index_of(t));
  write_area_type(w, terminal_wiring_word(t));
  write_io_port_clause(w, t);
  w.put("\n   )\n");
}

// Copper that a component's image brings: written only when the write asks
// for it, since reading the design builds it again from the image.
bool image_conductor(const term_typ* t) { return (t->ttype & term_type::kConductor) != 0; }

bool conductor_written(const term_typ* t, int flags) {
  return !image_conductor(t) || (flags & write_flags::kImageConductors);
}

// An image conductor's copper as wires of its net, one record a descriptor.
void write_conductor_records(file_writer& w, const term_typ* t) {
  for (const shape_typ* s = t->shape; s && !w.failed;) {
    const shape_typ* end = descriptor_end(s);
    if (is_area_piece(s)) {
      s = end;
      continue;
    }
    w.put(" (wire ");
    if (put_descriptor(w, s, end)) {
      if (t->pnet) w.put("\n    (net %s )", design_name_text(t->pnet->name).c_str());
      write_type_attrs(w, terminal_wiring_word(t));
    }
    w.put(")\n");
    s = end;
  }
}

}  // namespace

// The notch fills of a chip net, one filler wire a shape, so that reading
// them back makes the net's fill pin again.
void write_filler_records(file_writer& w, const net_typ* net, bool with_net) {
  const term_typ* pin = net->fill_pin;
  if (!pin) return;
  for (const shape_typ* s = pin->shape; s && !w.failed;) {
    w.put("   (wire ");
    const shape_typ* end = write_shape_descriptor(w, s, nullptr);
    if (with_net) w.put("\n    (net %s)", design_name_text(net->name).c_str());
    w.put(" (attr filler)");
    write_type_attrs(w, terminal_wiring_word(pin));
    w.put("\n   )\n");
    s = end;
  }
}

namespace {

bool wire_is_written(const wire_typ* wire, int flags) {
  if (!wire->shape || wire->state() == WIRE_DELETED) return false;
  if (!passes_object_filter(flags, wire->isSelected(), wire->fixed())) return false;
  return !written_wire_pieces(wire).empty();
}

bool layers_disjoint(const term_typ* a, const term_typ* b) { return a->zhi < b->zlo || b->zhi < a->zlo; }

// The plane a via of a power net reaches, named by its "(contact" clause:
// a plane layer the via passes through that carries the via's net. Another
// net's plane on the way is no contact of this via.
const layer_typ* contact_plane(const term_typ* via) {
  if (!via->pnet || !via->pnet->isPower()) return nullptr;
  for (int p = 1; p <= plane_layer_count; ++p) {
    const layer_typ* plane = plane_layer(p);
    if (plane && plane->plane_below_layer >= via->zlo && plane->plane_below_layer < via->zhi &&
        net_in_list(plane->nets, via->pnet))
      return plane;
  }
  return nullptr;
}

bool is_virtual_pin(const term_typ* t) { return design_has_virtual_pins && t->isVirtualMember(); }

template <typename T, typename Next>
std::vector<T*> in_creation_order(T* first, Next next) {
  // The lists hold their newest record first.
  std::vector<T*> items;
  for (T* x = first; x; x = next(x)) items.push_back(x);
  return std::vector<T*>(items.rbegin(), items.rend());
}

using run_point = std::pair<int32_t, int32_t>;

// A wire of one plain straight segment that a run may take. Only wires that
// differ in nothing the record says beyond their points join one run, so
// that no type, attribute or record of its own is lost in the merge.
bool joins_runs(const wire_typ* x, int flags) {
  const shape_typ* s = x->shape;
  if (!s || s->next || s->shapeKind() != PATH || is_quarter_arc(s) || s->polygonShape()) return false;
  if (s->hasLeadExt() || s->hasTrailExt() || is_bond_wire(x) || x->shieldKind() == ShieldLoop) return false;
  return !has_data_index(x) && wire_is_written(x, flags);
}

// The two wires would be written alike but for their points: one net, type
// and turret, and segments of one line's kind, width, layers and ends.
bool same_record(const wire_typ* a, const wire_typ* b) {
  const shape_typ* s = a->shape;
  const shape_typ* t = b->shape;
  return a->net_ == b->net_ && a->attributes == b->attributes && a->fixed() == b->fixed() &&
         (a->kind & wire_flags::kTurretMask) == (b->kind & wire_flags::kTurretMask) &&
         dir_class(s->dir()) == dir_class(t->dir()) && s->diameter == t->diameter && s->zlo == t->zlo &&
         s->zhi == t->zhi && s->squareAperture() == t->squareAperture() && s->viapop() == t->viapop() &&
         s->wireplow() == t->wireplow();
}

bool share_an_end(const shape_typ* s, const shape_typ* t) {
  const run_point a{s->xpt, s->ypt}, b{s->xsize, s->ysize};
  const run_point c{t->xpt, t->ypt}, d{t->xsize, t->ysize};
  return a == c || a == d || b == c || b == d;
}

// The end terminal of the run's wires that stands at the point.
const term_typ* run_terminal_at(const std::vector<const wire_typ*>& members, run_point p) {
  for (const wire_typ* x : members) {
    if (run_point{x->shape->xpt, x->shape->ypt} == p) return x->from;
    if (run_point{x->shape->xsize, x->shape->ysize} == p) return x->to;
  }
  return nullptr;
}

}  // namespace

straight_runs find_straight_runs(const std::vector<wire_typ*>& wires, int flags) {
  straight_runs runs;
  for (const wire_typ* head : wires) {
    if (runs.merged.count(head) || !joins_runs(head, flags)) continue;
    const shape_typ* hs = head->shape;
    // Along one direction class the points of the run are ordered by x,
    // then y: its two ends are the least and the greatest.
    run_point lo = std::min(run_point{hs->xpt, hs->ypt}, run_point{hs->xsize, hs->ysize});
    run_point hi = std::max(run_point{hs->xpt, hs->ypt}, run_point{hs->xsize, hs->ysize});
    std::vector<const wire_typ*> members{head};
    for (size_t next = 0; next < members.size(); ++next) {
      const wire_typ* at = members[next];
      for (const term_typ* t : {at->from, at->to}) {
        if (!t || !t->isVia()) continue;
        for (const link_typ* l = t->wireLinks(); l; l = l->next) {
          const auto* y = static_cast<const wire_typ*>(l->item);
          if (!y || y == head || runs.merged.count(y) || runs.heads.count(y) || !joins_runs(y, flags)) continue;
          if (!same_record(head, y) || !share_an_end(at->shape, y->shape)) continue;
          runs.merged.insert(y);
          members.push_back(y);
          const shape_typ* ys = y->shape;
          lo = std::min({lo, run_point{ys->xpt, ys->ypt}, run_point{ys->xsize, ys->ysize}});
          hi = std::max({hi, run_point{ys->xpt, ys->ypt}, run_point{ys->xsize, ys->ysize}});
        }
      }
    }
    if (members.size() < 2) continue;
    straight_run run;
    run.path = std::make_unique<shape_typ>();
    *run.path = *hs;
    run.path->next = nullptr;
    // The path keeps the sense of the wire that carries it.
    const bool forward = run_point{hs->xpt, hs->ypt} <= run_point{hs->xsize, hs->ysize};
    const run_point from = forward ? lo : hi, to = forward ? hi : lo;
    run.path->xpt = from.first, run.path->ypt = from.second, run.path->xsize = to.first, run.path->ysize = to.second;
    run.from = run_terminal_at(members, from);
    run.to = run_terminal_at(members, to);
    runs.heads.emplace(head, std::move(run));
  }
  return runs;
}

bool microvia_replace_switch = true;

namespace {

// The other end of a zero-length wire that joins the via to another via
// at its place: such wires hold a stack of vias together.
const term_typ* stacked_via_across(const term_typ* via, const link_typ* link) {
  const auto* x = static_cast<const wire_typ*>(link->item);
  if (!x || x->state() == WIRE_DELETED) return nullptr;
  const term_typ* other = x->from == via ? x->to : x->from;
  if (!other || other == via || !other->isVia() || other->x != via->x || other->y != via->y) return nullptr;
  for (const shape_typ* s = x->shape; s; s = s->next)
    if (s->xpt != s->xsize || s->ypt != s->ysize) return nullptr;
  return other;
}

// The via-list padstack of the span with a pad extent of the given size.
const padstack_typ* micro_via_padstack(int low, int high, int32_t width, int32_t height) {
  for (const term_typ* v = first_via_definition(); v; v = v->next_in_list) {
    const padstack_typ* pad = v->p_pads;
    if (!pad || pad->zlo != low || pad->zhi != high) continue;
    if (pad->xhi - pad->xlo == width && pad->yhi - pad->ylo == height) return pad;
  }
  return nullptr;
}

}  // namespace

micro_via_stacks find_micro_via_stacks(const net_typ* net, int flags) {
  micro_via_stacks stacks;
  if (!microvia || !microvia_replace_switch || !net) return stacks;
  std::unordered_set<const term_typ*> seen;
  for (const term_typ* t = net->first_term; t; t = t->pterm) {
    if (!t->isVia() || seen.count(t) || !conductor_written(t, flags)) continue;
    if (!passes_object_filter(flags, t->isSelected(), term_protected(t))) continue;
    // Down to the lowest via of the stack, then the stack upwards from it.
    const term_typ* lowest = t;
    for (bool lower = true; lower;) {
      lower = false;
      for (const link_typ* l = lowest->wireLinks(); l && !lower; l = l->next)
        if (const term_typ* o = stacked_via_across(lowest, l); o && o->zlo < lowest->zlo && !seen.count(o)) {
          lowest = o;
          lower = true;
        }
    }
    std::vector<const term_typ*> stack{lowest};
    seen.insert(lowest);
    for (size_t at = 0; at < stack.size(); ++at)
      for (const link_typ* l = stack[at]->wireLinks(); l; l = l->next)
        if (const term_typ* o = stacked_via_across(stack[at], l); o && o->zlo > stack[at]->zlo && !seen.count(o)) {
          seen.insert(o);
          stack.push_back(o);
        }
    seen.insert(t);
    if (stack.size() < 2) continue;
    int high = lowest->zhi;
    int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
    bool first = true;
    for (const term_typ* v : stack) {
      high = std::max<int>(high, v->zhi);
      const padstack_typ* pad = v->p_pads;
      if (!pad) continue;
      xlo = first ? pad->xlo : std::min(xlo, pad->xlo), ylo = first ? pad->ylo : std::min(ylo, pad->ylo);
      xhi = first ? pad->xhi : std::max(xhi, pad->xhi), yhi = first ? pad->yhi : std::max(yhi, pad->yhi);
      first = false;
    }
    const padstack_typ* micro = micro_via_padstack(lowest->zlo, high, xhi - xlo, yhi - ylo);
    if (!micro) continue;
    stacks.written_as[lowest] = micro;
    for (const term_typ* v : stack)
      if (v != lowest) stacks.left_out.insert(v);
  }
  return stacks;
}

namespace {

void write_net_objects(file_writer& w, net_typ* net, int flags, bool special) {
  const auto wires = in_creation_order(net->first_wire, [](wire_typ* x) { return x->next_in_net; });
  const auto terms = in_creation_order(net->first_term, [](term_typ* x) { return x->pterm; });
  if (!special) {
    bool routed = false;
    for (wire_typ* x : wires) routed = routed || (x->shape && x->state() != WIRE_DELETED);
    std::string quoted;
    if (routed) w.put("# Net %s \n", design_name_chars(net->name, quoted));
  }
  net->rebuildTermLinks();
  // No trace from the pins marks the wires they reach: it would only tell
  // which wires may leave out their net clause, and every wire names its
  // net here.
  const straight_runs runs =
      (flags & write_flags::kMergeStraightPaths) ? find_straight_runs(wires, flags) : straight_runs{};
  for (wire_typ* x : wires) {
    if (w.failed) return;
    if (!x->shape || x->state() == WIRE_DELETED || !passes_object_filter(flags, x->isSelected(), x->fixed())) continue;
    if (runs.merged.count(x)) continue;
    if (const auto run = runs.heads.find(x); run != runs.heads.end()) {
      write_wire_records(w, x, {{run->second.path.get(), nullptr, true}}, special);
      continue;
    }
    // The pieces that decide whether the wire is written are the ones written.
    const std::vector<wire_piece> pieces = written_wire_pieces(x);
    if (pieces.empty()) continue;
    if (is_bond_wire(x)) write_bond_record(w, x, false);
    else if (x->shieldKind() == ShieldLoop && shield_record_net(x)) write_shield_record(w, x);
    else write_wire_records(w, x, pieces, special);
  }
  if (flags & write_flags::kImageConductors)
    for (term_typ* t : terms) {
      if (t->node() != METAL || !image_conductor(t) || (t->flags2 & term_flags2::kWireTerm)) continue;
      if (!passes_object_filter(flags, t->isSelected(), term_protected(t))) continue;
      write_conductor_records(w, t);
    }
  for (term_typ* t : terms) {
    if (!(t->flags2 & term_flags2::kWireTerm) || !conductor_written(t, flags)) continue;
    if (!passes_object_filter(flags, t->isSelected(), term_protected(t))) continue;
    write_polygon_record(w, t, special);
  }
  const bool virtual_pins = (flags & write_flags::kVirtualPins) != 0;
  const micro_via_stacks stacks = find_micro_via_stacks(net, flags);
  for (term_typ* t : terms) {
    if (!t->isVia() || !conductor_written(t, flags) || stacks.skips(t)) continue;
    if (!passes_object_filter(flags, t->isSelected(), term_protected(t))) continue;
    write_via_record(w, t, virtual_pins, stacks.padstack_for(t));
  }
  if (is_ic_mode()) write_supply_pins(w, net, flags);
  if (virtual_pins) write_virtual_pins(w, net, flags, "   ");
  if ((flags & write_flags::kFillPins) && is_ic_mode()) write_filler_records(w, net, true);
}

void mark_selected_wire_ends() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* x = n->first_wire; x; x = x->next_in_net)
      if (x->isSelected() && x->state() != WIRE_DELETED)
        for (term_typ* t : {x->from, x->to})
          if (t) t->setSelectedFlag(true);
}

bool is_save_file_name(const char* name) {
  return name && (std::strcmp(name, "$/autosave.w") == 0 || std::strcmp(name, "$/bestsave.w") == 0);
}

}  // namespace

void write_supply_pins(file_writer& w, const net_typ* net, int flags) {
  const auto terms = in_creation_order(net->first_term, [](term_typ* x) { return x->pterm; });
  for (const term_typ* t : terms) {
    const place_typ* c = t->component();
    if (t->isVia() || !t->isPinOrSmd() || !c || !terminal_wiring_marks(t).supply) continue;
    if (!passes_object_filter(flags, t->isSelected(), term_protected(t))) continue;
    const std::string pin = std::string(c->pname ? c->pname : "") + "-" + (t->name() ? t->name() : "");
    w.put("   (supply_pin %s", design_name_text(pin.c_str()).c_str());
    w.put(" (net %s)", design_name_text(net->name).c_str());
    w.put(")\n");
  }
}

// A write includes virtual pins unless told to leave them out.
int default_write_flags() { return write_flags::kVirtualPins | design_routes_include(); }

const char* design_name_chars(const char* name, std::string& quoted) {
  if (!name) return "\"\"";
  bool quote = !*name;
  const char q = design_quote_char();
  // A name that already carries its quotes is written as it stands.
  const size_t n = std::strlen(name);
  if (n >= 2 && name[0] == q && name[n - 1] == q) return name;
  // "#" begins a comment only at the start of a token: a name that holds
  // one further on reads back bare, and a design that declares no quote
  // character reads quotes as part of the name.
  for (const char* c = name; *c && !quote; ++c) {
    switch (*c) {
      case ' ': case '\t': case '(': case ')': case ';': quote = true; break;
      case '#': quote = c == name; break;
      default: quote = *c == q;
    }
  }
  if (!quote) return name;
  quoted.assign(1, q);
  quoted.append(name, n);
  quoted.push_back(q);
  return quoted.c_str();
}

std::string design_name_text(const char* name) {
  std::string quoted;
  return design_name_chars(name, quoted);
}

const char* shape_layer_name(const shape_typ* s) {
  const int n = design_layer_count;
  if (s->zlo >= 1 && s->zlo == s->zhi && s->zlo <= n) {
    const layer_typ* layer = layer_record(s->zlo);
    return layer ? layer->name : nullptr;
  }
  if (s->zlo == 1 && s->zhi == n && n > 1) return "signal";
  if (s->zlo == 0) {
    if (const layer_reference* r = find_layer_reference(s->zhi)) return r->name;
  }
  return nullptr;
}

void write_area_shapes(file_writer& w, const shape_typ* shapes) {
  bool first = true;
  for (const shape_typ* s = shapes; s && !w.failed;) {
    const shape_typ* end = descriptor_end(s);
    if (!is_area_piece(s)) {
      if (!first) w.put("\n     ");
      first = false;
      put_descriptor(w, s, end);
    }
    s = end;
  }
}

const shape_typ* write_shape_descriptor(file_writer& w, const shape_typ* shape, bool* skipped) {
  const shape_typ* end = descriptor_end(shape);
  const bool written = put_descriptor(w, shape, end);
  if (skipped) *skipped = !written;
  return end;
}

void write_type_attrs(file_writer& w, unsigned word) {
  namespace a = wiring_attr;
  if (word & a::kFix) w.put("\n    (type fix)");
  else if (word & a::kRoute) w.put("\n    (type route)");
  else if (word & a::kSoft) w.put("\n    (type soft)");
  else if (word & a::kProtect) w.put("\n    (type protect)");
  if (word & a::kTest) w.put("\n    (attr test)");
  if (word & a::kTie) w.put("\n    (attr tie)");
  if (word & a::kDiode) w.put("\n    (attr diode)");
  if (word & a::kFanout) w.put("\n    (attr fanout)");
  if (word & a::kBus) w.put("\n    (attr bus)");
  if (word & a::kJumper) w.put("\n    (attr jumper)");
}

void write_io_port_clause(file_writer& w, const term_typ* t) {
  if (!(t->flags2 & term_flags2::kPort)) return;
  const char* kind = (t->flags2 & term_flags2::kEdgePort) ? "edge_port" : terminal_wiring_marks(t).supply ? "trunk" : "normal";
  w.put("\n    (io_port %s", kind);
  if (t->name() && *t->name()) w.put(" %s", design_name_text(t->name()).c_str());
  // Its antenna data, in the clauses the reader takes as the port's options.
  if (const antenna_list* list = term_antenna_list(t)) {
    static constexpr struct {
      const char* keyword;
      int32_t bit;
    } kValues[] = {{"antenna_area", antenna_flags::kArea},
                   {"antenna_perimeter", antenna_flags::kPerimeter},
                   {"antenna_capacity", antenna_flags::kCapacity}};
    for (const auto& v : kValues) {
      bool open = false;
      for (const antenna_entry* e = list->head; e; e = e->next) {
        if (!(e->flags & v.bit) || !e->layer_name) continue;
        const double value = v.bit == antenna_flags::kArea ? e->area : v.bit == antenna_flags::kPerimeter ? e->perimeter : e->capacity;
        if (!open) w.put(" (%s", v.keyword), open = true;
        w.put(" (%s %.10g)", design_name_text(e->layer_name).c_str(), value);
      }
      if (open) w.put(")");
    }
    bool open = false;
    for (const antenna_entry* e = list->head; e; e = e->next) {
      if (!(e->flags & antenna_flags::kActiveGiven) || !e->layer_name) continue;
      if (!open) w.put(" (antenna_active"), open = true;
      w.put(" (%s %d)", design_name_text(e->layer_name).c_str(), (e->flags & antenna_flags::kActive) ? 1 : 0);
    }
    if (open) w.put(")");
  }
  w.put(")");
  if (t->flags2 & term_flags2::kPortLocked) w.put(" (place_type lock)");
  if (const user_property_typ* p = t->properties()) {
    w.put(" (property");
    for (; p; p = p->next) {
      const std::string name = design_name_text(p->name ? p->name : "");
      if (p->kind() == prop_kind::kInteger) w.put(" (%s %d)", name.c_str(), p->int_value);
      else if (p->kind() == prop_kind::kReal) w.put(" (%s %f)", name.c_str(), p->real_value);
      else w.put(" (%s %s)", name.c_str(), p->text ? p->text : "");
    }
    w.put(")");
  }
}

void write_area_type(file_writer& w, unsigned word) {
  // An area read without a type takes the route type: one that has none is
  // written "normal" so that it reads back as it was.
  if (word & wiring_attr::kFix) w.put("\n    (type fix)");
  else if (word & wiring_attr::kRoute) w.put("\n    (type route)");
  else if (word & (wiring_attr::kProtect | wiring_attr::kSoft)) w.put("\n    (type protect)");
  else w.put("\n    (type normal)");
}

void write_test_point_list(file_writer& w, int flags, const char* indent) {
  // The test points are the terminals that carry the mark, whether a file
  // named them or a pass made them, net by net.  A net's points go by
  // place: the order of its terminals differs with the way its wiring was
  // read, and a file read back is written the same.
  std::vector<const term_typ*> points;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    const size_t first = points.size();
    for (const term_typ* t = n->first_term; t; t = t->pterm) {
      if (!(t->flags2 & term_flags2::kTestpoint)) continue;
      if ((flags & write_flags::kSelectedOnly) && !t->isSelected() && !(n->flags & net_flags::kSelected)) continue;
      points.push_back(t);
    }
    std::stable_sort(points.begin() + static_cast<std::ptrdiff_t>(first), points.end(),
                     [](const term_typ* a, const term_typ* b) { return a->x != b->x ? a->x < b->x : a->y < b->y; });
  }
  // An empty section stops the importers of other editors: none is
  // written.
  if (points.empty()) return;
  w.put(" (test_points\n");
  for (const term_typ* t : points) {
    const bool back = term_back_side(t);
    w.put("%s(point %d %d", indent, t->x, t->y);
    w.put(back ? " back" : " front");
    w.put(" (net %s )", design_name_text(t->net()->name).c_str());
    if (t->testpoint_type & term_testpoint_type::kRoute) w.put(" (type route)");
    else if (t->testpoint_type & term_testpoint_type::kProtect) w.put(" (type protect)");
    w.put(")\n");
  }
  w.put(" )\n");
}

void write_virtual_pins(file_writer& w, net_typ* net, int flags, const char* indent) {
  std::vector<term_typ*> pins;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->node() == XYZ && is_virtual_pin(t) && t->name()) pins.push_back(t);
  for (auto it = pins.rbegin(); it != pins.rend() && !w.failed; ++it) {
    const term_typ* t = *it;
    if (!passes_object_filter(flags, t->isSelected(), term_protected(t))) continue;
    w.put("%s(virtual_pin %s ", indent, design_name_text(t->name()).c_str());
    w.put("%d %d", t->x, t->y);
    w.put(" (net %s )", design_name_text(net->name).c_str());
    w.put(")\n");
  }
}

std::vector<wire_piece> written_wire_pieces(const wire_typ* wire) {
  std::vector<wire_piece> pieces;
  bool any_length = false;
  for (const shape_typ* s = wire->shape; s;) {
    const shape_typ* end = descriptor_end(s);
    const bool length = descriptor_has_length(s, end);
    any_length = any_length || length;
    pieces.push_back({s, end, length});
    s = end;
  }
  if (!any_length) {
    // A wire that stays at one point is kept only where its ends lie on
    // layers that share none: it is the link between them.
    if (!wire->from || !wire->to || !layers_disjoint(wire->from, wire->to)) pieces.clear();
    return pieces;
  }
  if (wire_is_degenerate(wire)) return {};
  std::erase_if(pieces, [](const wire_piece& p) { return !p.has_length; });
  return pieces;
}

// The dimensions of an array instance, as the wiring reader takes them back:
// rows before columns, so that a read-back array keeps its shape.
void write_via_array_config(file_writer& w, const padstack_typ* pad) {
  const via_array_instance_typ& a = *pad->va_instance;
  w.put("(va_config %d %d", a.rows, a.columns);
  if (a.stagger == 2) w.put(" horizontal");
  else if (a.stagger == 1) w.put(" vertical");
  const via_cut_typ* own = pad->array_base && pad->array_base->va_template ? pad->array_base->va_template->cuts : nullptr;
  if (!a.cuts.empty() && own) {
    const via_array_cut_dims& d = a.cuts.front();
    if (d.size_changed) w.put(" (cut_size %d %d)", d.size_x, d.size_y);
    if (!own->next && (d.overhang[0][0] != own->overhang1_x || d.overhang[0][1] != own->overhang1_y ||
                       d.overhang[1][0] != own->overhang2_x || d.overhang[1][1] != own->overhang2_y)) {
      const layer_typ* l1 = layer_record(d.connect1);
      const layer_typ* l2 = layer_record(d.connect2);
      w.put(" (cut_overhang %s %d %d %s %d %d)", design_name_text(l1 && l1->name ? l1->name : "").c_str(),
            d.overhang[0][0], d.overhang[0][1], design_name_text(l2 && l2->name ? l2->name : "").c_str(),
            d.overhang[1][0], d.overhang[1][1]);
    }
  }
  w.put(") ");
}

void write_via_record(file_writer& w, const term_typ* via, bool virtual_pins, const padstack_typ* written_as) {
  const padstack_typ* pad = written_as ? written_as : via->p_pads;
  std::string quoted;
  w.put("   (via %s ", design_name_chars(pad && pad->name ? pad->name : "", quoted));
  if (pad && pad->va_instance) write_via_array_config(w, pad);
  w.put("%d %d", via->x, via->y);
  const double rotation = via->rotation();
  if (rotation != 0.0) {
    const double whole = std::round(rotation);
    if (std::fabs(rotation - whole) < 1e-9) w.put(" (rotate %d)", static_cast<int>(whole));
    else w.put(" (rotate %.2f)", rotation);
  }
  const via_marks marks = terminal_wiring_marks(via);
  if (marks.mirror == 1) w.put(" (mirror y)");
  else if (marks.mirror == 2) w.put(" (mirror x)");
  else if (marks.mirror == 3) w.put(" (mirror xy)");
  // Every via names its net, for the same reason as every wire.
  if (via->pnet) w.put(" (net %s )", design_name_chars(via->pnet->name, quoted));
  if (marks.via_number) w.put(" (via_number %d)", marks.via_number);
  if (has_data_index(via)) w.put(" (data_index %d)", data_index_of(via));
  if (virtual_pins && is_virtual_pin(via) && via->name())
    w.put("\n    (attr virtual_pin %s)", design_name_text(via->name()).c_str());
  write_type_attrs(w, terminal_wiring_word(via));
  if (const layer_typ* plane = contact_plane(via)) w.put(" (contact %s)", design_name_text(plane->name).c_str());
  if (marks.supply) w.put(" (supply)");
  w.put(")\n");
}

void write_bond_record(file_writer& w, const wire_typ* wire, bool routes) {
  const term_typ* pad = bond_wire_pad(wire);
  if (!pad) {
    if (trace_output_on) out_printf("## bond wire does not have bond terminal.\n");
    w.failed = true;
    return;
  }
  const place_typ* c = pad->component();
  if (!c) {
    out_printf("## Bond_pad does not have a component\n");
    return;
  }
  const std::string pin = std::string(c->pname ? c->pname : "") + "-" + (pad->name() ? pad->name() : "");
  const padstack_typ* padstack = pad->p_pads;
  w.put(routes ? "   (bond %s " : "(bond %s ", design_name_text(pin.c_str()).c_str());
  w.put("%s %d %d", design_name_text(padstack && padstack->name ? padstack->name : "").c_str(), pad->x, pad->y);
  double angle = std::fmod(pad->rotation() + c->rotation / 100.0, 360.0);
  if (angle < 0) angle += 360.0;
  const bool back = c->side != 0;
  const double whole = std::round(angle);
  if (routes) {
    if (angle == whole) w.put(back ? " BACK  %d)\n" : " FRONT  %d)\n", static_cast<int>(whole));
    else w.put(back ? " BACK  %.2f)\n" : " FRONT  %.2f)\n", angle);
  } else {
    if (std::fabs(angle - whole) < 1e-6) w.put(back ? " back  %d)\n" : " front %d)\n", static_cast<int>(whole));
    else w.put(back ? " back  %.2f)\n" : " front %.2f)\n", angle);
  }
}

bool passes_object_filter(int flags, bool selected, bool protected_object) {
  if (flags & write_flags::kSelectedOnly) return selected;
  if (flags & write_flags::kProtected) return protected_object;
  if (flags & write_flags::kUnprotected) return !protected_object;
  return true;
}

int write_wiring(FILE* stream, int flags) {
  file_writer w{stream};
  if (flags & write_flags::kSelectedOnly) mark_selected_wire_ends();
  w.put("(wiring \n");
  w.put("# Wiring file created by %s\n", version_line());
  w.put(" (resolution %s %d)\n", master_unit_name(), master_resolution());
  for (net_typ* n = net_typ::firstNet(); n && !w.failed; n = n->next) {
    if ((flags & write_flags::kChangedOnly) && !(n->flags & net_flags::kChanged)) continue;
    write_net_objects(w, n, flags, false);
  }
  if ((flags & write_flags::kTestPoints) && !w.failed) write_test_point_list(w, flags, "  ");
  for (net_typ* n = first_special_net(); n && !w.failed; n = n->next) {
    bool any = false;
    for (wire_typ* x = n->first_wire; x && !any; x = x->next_in_net) any = wire_is_written(x, flags);
    for (term_typ* t = n->first_term; t && !any; t = t->pterm)
      any = (t->flags2 & term_flags2::kWireTerm) || t->isVia();
    if (!any) continue;
    w.put("# Special Net \n");
    write_net_objects(w, n, flags, true);
  }
  w.put(")\n");
  return w.failed ? 1 : 0;
}

void write_gwire(file_writer& w, const global_wire_record& g, const std::string& net_name, const char* indent) {
  if (g.paths.empty()) return;
  w.put("%s(gwire ", indent);
  const gpath_rect* previous = nullptr;
  int count = 0;
  for (const gpath_rect& p : g.paths) {
    const bool joins = previous && previous->zlo == p.zlo && previous->zhi == p.zhi &&
                       previous->width == p.width && previous->x2 == p.x1 && previous->y2 == p.y1;
    if (joins) {
      w.put(" %d %d", p.x2, p.y2);
      if (++count % 4 == 0) w.put("\n%s ", indent);
    } else {
      if (previous) w.put(")\n%s  ", indent);
      w.put("(gpath (layer");
      for (int z = p.zlo; z <= p.zhi; ++z)
        if (const layer_typ* l = layer_record(z)) w.put(" %s", design_name_text(l->name).c_str());
      w.put(") %d %d %d %d %d", p.width, p.x1, p.y1, p.x2, p.y2);
      count = 0;
    }
    previous = &p;
  }
  w.put(")");
  if (g.user_defined) w.put(" (type user_defined)");
  auto pin_text = [](const term_typ* t) {
    const place_typ* c = t->component();
    return design_name_text((std::string(c && c->pname ? c->pname : "") + "-" + (t->name() ? t->name() : "")).c_str());
  };
  if (g.from && g.to)
    w.put("\n%s  (connect (terminal pin %s) (terminal pin %s)))\n", indent, pin_text(g.from).c_str(),
          pin_text(g.to).c_str());
  else if (g.from)
    w.put("\n%s  (connect (terminal pin %s)))\n", indent, pin_text(g.from).c_str());
  else
    w.put("\n%s  (net %s))\n", indent, design_name_text(net_name.c_str()).c_str());
}

int write_gwiring_file(FILE* stream) {
  const std::vector<global_net_record> nets = global_wiring_to_write();
  bool any = false;
  for (const global_net_record& r : nets)
    for (const global_wire_record& g : r.wires) any = any || !g.paths.empty();
  if (!any) return 0;
  file_writer w{stream};
  w.put("(gwiring \n");
  w.put(" (resolution %s %d)\n", master_unit_name(), master_resolution());
  for (const global_net_record& r : nets)
    for (const global_wire_record& g : r.wires) write_gwire(w, g, r.name, "  ");
  w.put(")\n");
  return w.failed ? 1 : 0;
}

int write_wiring_file(const char* name, int flags) {
  const char* default_name = startup.wires_output_name.empty() ? "$/design.w" : startup.wires_output_name.c_str();
  return write_named_file(
      name, default_name, false,
      [flags](FILE* f) {
        if (write_wiring(f, flags) != 0) return 1;
        if ((flags & write_flags::kGWires) && write_gwiring_file(f) != 0) return 1;
        return 0;
      },
      "infoWriteFile", "Wiring");
}

int write_autosave_wires(const char* name, int flags) {
  if (flags == 0 && is_save_file_name(name)) flags = write_flags::kVirtualPins;
  if (write_wiring_file(name, flags) != 0) {
    emit_message("errWriteFile", name ? name : "");
    return 1;
  }
  if (flags & write_flags::kResetChanged) {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->flags &= ~net_flags::kChanged;
    design_modified_flag = false;
  }
  return 0;
}

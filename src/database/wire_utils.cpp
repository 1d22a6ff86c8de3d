/*
 * Changes wires and terminals, in part through the irtu_ calls, and answers geometric questions
 * from the route zone index or a guide's path. Protection requests for terminals and for wires go
 * through one function that combines the request, the old word and a mode flag held here, so the
 * mode must be set before the request it should affect. Link lists built by the index queries are
 * handed to the caller, while the searches behind them are released before returning.
 */
#include "database/wire_utils.h"

#include <cmath>

#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_chains.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "database/undo_hooks.h"

namespace {
// Stays as set_protection_mode left it: no protection change resets it, so a caller that turns it
// on must turn it off again.
bool run_protection_mode = false;

using namespace protection_bits;
}  // namespace

net_typ* shape_net(const shape_typ* shape) {
  if (!shape) return nullptr;
  switch (shape->objKind()) {
    case OBJ_WIRE:
    case OBJ_TERM:
    case OBJ_KEEPOUT:
    case OBJ_BEND_KEEPOUT:
    case OBJ_WIRE_KEEPOUT:
    case OBJ_H_KEEPOUT:
    case OBJ_V_KEEPOUT:
    case OBJ_PLACE_KEEPOUT:
      return shape->getNet();
    // This kind is reported as unexpected; kinds under default give no net silently.
    case OBJ_ELONGATE_KEEPOUT_2:
      report_expected_not_true("zor_util", __LINE__, "canHaveNet()");
      return nullptr;
    default:
      return nullptr;
  }
}

const char* layer_name(int index) {
  if (index < 1 || index > design_layer_count) return "none";
  const layer_typ* layer = layer_record(index);
  return layer && layer->name ? layer->name : "none";
}

// Fix wins over route, route over protect, protect over soft. An existing fix stays whatever is
// requested, and an existing route blocks protect and soft unless mode clears it first. With word
// 0x20 and request 0x10 the result is 0x20 when mode is off and 0x10 when it is on. Old soft and
// protect bits are dropped, so a request of 0 removes them.
uint16_t changed_protection(uint16_t request, uint16_t word, bool mode) {
  uint16_t c = word & 0xFFu & ~(kSoft | kProtect);
  if (mode) c &= ~kRoute;
  // The high byte comes from the old word alone; high bits in the request are ignored.
  const uint16_t high = word & 0xFF00u;
  if ((request & kFix) || (word & kFix)) {
    c = (c & ~kRoute) | kFix;
  } else if (request & kRoute) {
    c |= kRoute;
  } else if (mode || !(c & kRoute)) {
    if (request & kProtect) c |= kProtect;
    else if (request & kSoft) c |= kSoft;
  }
  return static_cast<uint16_t>(high | c);
}

void set_term_layer_bits(term_typ* t, uint16_t request) {
  if (!t) {
    report_unexpected_condition("zor_util", __LINE__, "pterm == NULL");
    return;
  }
  // Terminals of a fixed net keep their word and flag untouched.
  if (t->net() && t->net()->fixed()) return;
  t->ttype = changed_protection(request, t->ttype, run_protection_mode);
  // kAny also covers kOther in the high byte, so the flag can stay set when no low protection bit
  // is left. Virtual members get the new word but not the flag.
  if (!t->isVirtualMember()) t->setFixedFlag((t->ttype & kAny) != 0);
}

void set_wire_layer_bits(wire_typ* w, uint16_t request) {
  if (!w) {
    report_unexpected_condition("zor_util", __LINE__, "pwire == NULL");
    return;
  }
  if (w->net() && w->net()->fixed()) return;
  w->attributes = changed_protection(request, w->attributes, run_protection_mode);
  w->setProtectedMark((w->attributes & kAny) != 0);
}

void set_protection_mode(bool on) { run_protection_mode = on; }
bool protection_mode() { return run_protection_mode; }

int wire_shield_apply(wire_typ* wire, wire_typ* other) {
  if (!wire) return 0;
  const int kind = static_cast<int>(wire->kind & wire_flags::kShieldMask);
  // Other kinds attach nothing, but their bits are still returned.
  if (kind != 0x10 && kind != 0x20) return kind;
  // The list changes while other gains relations: walk a copy.
  link_typ* copy = copy_link_list(wire->shield_list);
  for (link_typ* l = copy; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w) continue;
    // The kind decides the argument order: for 0x10 other comes first, for 0x20 the listed wire
    // does.
    if (kind == 0x10) irtu_AttachShield(other, w);
    else irtu_AttachShield(w, other);
  }
  free_links(copy);
  return kind;
}

wire_typ* GetATemplateWire(net_typ* net, const wire_typ* except) {
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net)
    if (w != except) return w;
  if (trace_output_on && net && !net_typ::isSpecialNet(net))
    out_printf("## wn (GetATemplateWire) Can't find a template wire in net %s.\n", net_name(net));
  return nullptr;
}

bool insert_term_to_tlink_list(link_typ** list, term_typ* t, bool unique) {
  if (!list) return false;
  // The duplicate test scans the list from its head, so filling a long list with unique set costs
  // quadratic time.
  if (unique) {
    int n = 0;
    bool found = false;
    for (link_typ* l = *list; l && !found; l = l->next) {
      if (++n >= 100 && trace_output_on) out_printf("### insert_term_to_tlink_list() is O( N ** 2 ) with N >= 100\n");
      found = l->item == t;
    }
    if (n > 150 && trace_output_on) out_printf("#     N=%d!\n", n);
    if (found) return false;
  }
  push_link(list, t);
  return true;
}

bool link_list_holds(const link_typ* list, const void* item) {
  for (; list; list = list->next)
    if (list->item == item) return true;
  return false;
}

wire_typ* new_connection_wire(term_typ* a, term_typ* b) {
  wire_typ* w = irtu_create_wire(a, b, nullptr, true, 0);
  if (!w) return nullptr;
  irtu_WireSetType(w, 64);
  // The selected bit is added to the marks the wire already has.
  irtu_SetWireSelect(w, static_cast<uint8_t>(w->marks | wire_marks::kSelected));
  return w;
}

wire_typ* new_via_connection(term_typ* via, term_typ* t) {
  if (!via || !t) {
    report_unexpected_condition("zor_util", __LINE__, "pvia == 0 || pterm == 0");
    return nullptr;
  }
  // Null when the net has no wire yet; the new wire is then created without a template.
  wire_typ* tmpl = GetATemplateWire(via->net(), nullptr);
  wire_typ* w = irtu_create_wire(t, via, tmpl, true, 0);
  if (!w) return nullptr;
  // A shape of zero length at the via's centre, on the terminal's lowest layer and as wide as the
  // new wire.
  shape_typ* s = irtu_CreateShape(via->x, via->y, via->x, via->y, w->width, true, t->zlo, 0, 0);
  if (s) irtu_set_wire_first_shape(w, s);
  return w;
}

void move_wire_ends(term_typ* from, term_typ* to) {
  if (!from || !to || from == to) return;
  from->rebuildLinks();
  // Re-ending a wire relinks it: walk a copy of the links.
  link_typ* wires = copy_link_list(from->wireLinks());
  for (link_typ* l = wires; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w) continue;
    // Both ends are tested separately, so a wire that starts and ends on from is moved at both.
    if (w->from == from) irtu_WireSetTermfrom(w, to, true, true);
    if (w->to == from) irtu_WireSetTermto(w, to, true, true);
  }
  free_links(wires);
}

void refresh_tie_down_marks(wire_typ* inner, bool rebuild) {
  if (!inner) {
    report_unexpected_condition("zor_util", __LINE__, "inner_w == NULL");
    return;
  }
  if (!inner->shield_list) return;
  auto* first = static_cast<wire_typ*>(inner->shield_list->item);
  net_typ* net = first ? first->net() : nullptr;
  // Old marks go before new ones are set; clearing later would wipe those just made for inner.
  clear_tie_down_marks(net);
  set_tie_down_marks(inner);
  mark_shield_tie_downs(net, rebuild);
}

namespace {

// Angles are in units of pi, so a full loop around the point adds up to 2 or -2 and a closed path
// that leaves it outside to 0.
struct winding {
  int32_t x, y;
  double total = 0.0;

  double angle(int32_t px, int32_t py) const {
    return std::atan2(static_cast<double>(py) - y, static_cast<double>(px) - x) / M_PI;
  }
  double turn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    double d = angle(x2, y2) - angle(x1, y1);
    // Takes the shorter way round where atan2 jumps: from 0.75 to -0.75 the difference is -1.5,
    // which becomes 0.5, a quarter turn.
    if (d > 1.0) d -= 2.0;
    if (d < -1.0) d += 2.0;
    return d;
  }
};

void add_winding(wire_typ* w, bool reversed, void* data) {
  auto* acc = static_cast<winding*>(data);
  double d = 0.0;
  // A wire without shapes counts as the straight line between its terminals.
  if (!w->shape) {
    if (w->from && w->to) d = acc->turn(w->from->x, w->from->y, w->to->x, w->to->y);
  } else {
    for (const shape_typ* s = w->shape; s; s = s->next) d += acc->turn(s->xpt, s->ypt, s->xsize, s->ysize);
  }
  // Shapes are summed in the wire's own direction, so a wire the path runs backwards counts with
  // the opposite sign.
  acc->total += reversed ? -d : d;
}

}  // namespace

double path_winding(guide_typ* guide, int32_t x, int32_t y) {
  if (!guide) return 0.0;
  winding acc{x, y};
  walk_path_list(get_path_list(guide), nullptr, nullptr, add_winding, &acc);
  return acc.total;
}

link_typ* objects_on_terminal_layers(int32_t x, int32_t y, term_typ* t, int excluded_layer) {
  if (!t) return nullptr;
  // A zero zlo or zhi stands for the first or last design layer.
  int lo = t->zlo ? t->zlo : 1;
  int hi = t->zhi ? t->zhi : design_layer_count;
  // Only an end layer can be left out: from 2 to 5, excluding 2 gives 3 to 5, while excluding 3
  // changes nothing. A terminal on the excluded layer alone ends with lo above hi and gives an
  // empty list.
  if (excluded_layer == lo) ++lo;
  else if (excluded_layer == hi) --hi;
  if (lo > hi) return nullptr;
  const shape_typ* pads = t->p_pads && t->p_pads->shapes ? t->p_pads->shapes : t->shape;
  // The range from lo to hi may include layers without a pad, so each shape found must share a
  // layer with some pad.
  auto meets_pad = [pads](const shape_typ* s) {
    for (const shape_typ* p = pads; p; p = p->next)
      if (s->zlo <= p->zhi && p->zlo <= s->zhi) return true;
    return false;
  };
  link_typ* list = nullptr;
  ZoneSearch* z = zone_search_begin(x, y, x, y, lo, hi, 2, 0, false, route_zone_index());
  while (shape_typ* s = zone_search_next(z)) {
    if (s->objKind() == OBJ_PROBE || !meets_pad(s)) continue;
    push_link(&list, s);
  }
  z->release();
  return list;
}

link_typ* conductor_terms_in_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  link_typ* list = nullptr;
  ZoneSearch* z = zone_search_begin(xlo, ylo, xhi, yhi, 1, design_layer_count, 2, OBJ_TERM, false, route_zone_index());
  while (shape_typ* s = zone_search_next(z)) {
    term_typ* t = s->objKind() == OBJ_TERM ? s->term() : nullptr;
    if (t && t->node() == XYZ) push_link(&list, t);
  }
  z->release();
  // The search yields shapes, so a terminal with several in the box can be pushed more than once
  // before this.
  sort_links_by_value(&list);
  return list;
}

wire_typ* first_other_wire_of_net(net_typ* net, wire_typ* wire) {
  if (!net) return nullptr;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w != wire && w->state() != WIRE_DELETED) return w;
  return nullptr;
}

#include "place/model/place_checks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "checks/conflict_check.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/placement/place_data.h"
#include "database/power.h"
#include "database/shapes/shape_clearance.h"
#include "database/term.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "reader/keepouts.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_model.h"
#include "place/model/place_rules.h"
#include "place/model/placement_grid.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"

namespace {

std::unordered_map<const place_typ*, uint16_t>& words() {
  static auto* w = new std::unordered_map<const place_typ*, uint16_t>;
  return *w;
}

bool box_of(const place_typ* c, box_typ& b) {
  int zlo = 0, zhi = 0;
  return component_bbox(c, &b.xlo, &b.ylo, &b.xhi, &b.yhi, &zlo, &zhi);
}

bool off_board(const box_typ& b) {
  const design_box a = plc_placement_area();
  if (a.xhi <= a.xlo || a.yhi <= a.ylo) return false;
  return b.xlo < a.xlo || b.ylo < a.ylo || b.xhi > a.xhi || b.yhi > a.yhi;
}

bool layers_meet(const shape_typ* a, const shape_typ* b) { return a->zlo <= b->zhi && b->zlo <= a->zhi; }

// Two components' pads closer than the clearance (or touching): boxes
// that come that close are only a hint, round pads side by side may not.
bool pads_too_close(const place_typ* a, const place_typ* b, int32_t clearance) {
  for (const term_typ* p = a->pins; p; p = p->next_in_list)
    for (const shape_typ* s = p->shape; s; s = s->next)
      for (const term_typ* q = b->pins; q; q = q->next_in_list)
        for (const shape_typ* t = q->shape; t; t = t->next)
          if (layers_meet(s, t) && shapes_within_clearance(s, t, clearance)) return true;
  return false;
}

bool too_close(const place_typ* c, const box_typ& box) {
  for (const place_typ* o = place_typ::firstPlace(); o; o = o->next) {
    if (o == c || o->side != c->side) continue;
    box_typ other;
    if (!box_of(o, other)) continue;
    const int32_t clearance = std::max(plc_body_clearance(c, o, c->side), 0);
    if (box_gap(box, other) >= clearance) continue;
    if (pads_too_close(c, o, clearance)) return true;
  }
  return false;
}

// A rotation of whole quarter turns that the rule does not permit; any
// other rotation is not judged.
bool orientation_refused(const place_typ* c) {
  if (c->rotation % 9000 != 0) return false;
  int permitted[4];
  plc_permitted_orients(c, c->side, &permitted[0], &permitted[1], &permitted[2], &permitted[3]);
  return permitted[((c->rotation / 9000) % 4 + 4) % 4] == 0;
}

// The signal layer of a placement side: the first for the front, the last
// for the back.
int side_layer(int side) { return side == 0 ? 1 : std::max(design_layer_count, 1); }

bool shape_on_layer(const shape_typ* s, int z) { return s->zlo == 0 || (s->zlo <= z && z <= s->zhi); }

bool boxes_overlap(const box_typ& a, const shape_typ* s) {
  return a.xlo < s->xhi && a.xhi > s->xlo && a.ylo < s->yhi && a.yhi > s->ylo;
}

// A board keepout that the component meets (a component's own keepouts
// move with it and are not obstacles to it).  A place keepout bars the
// component's body: a rectangle of it its whole box, any other outline
// (whose box reaches past it) its pads.  A routing keepout bars only its
// copper, the pads.
bool on_keepout(const place_typ* c, const box_typ& box) {
  const int z = side_layer(c->side);
  for (const design_keepout& k : design_keepouts()) {
    if (!k.net || (k.owner_kind != OBJ_KEEPOUT && k.owner_kind != OBJ_PLACE_KEEPOUT)) continue;
    for (const term_typ* t = k.net->first_term; t; t = t->pterm) {
      if (t->component()) continue;
      for (const shape_typ* s = t->shape; s; s = s->next) {
        if (s->isDeleted() || !shape_on_layer(s, z) || !boxes_overlap(box, s)) continue;
        if (k.owner_kind == OBJ_PLACE_KEEPOUT && s->shapeKind() == RECTANGLE) return true;
        for (const term_typ* p = c->pins; p; p = p->next_in_list)
          for (const shape_typ* q = p->shape; q; q = q->next)
            if (shape_on_layer(q, z) && shapes_within_clearance(q, s, 0)) return true;
      }
    }
  }
  return false;
}

// A pin of a power net that has plane copper, standing on none of it.  The
// pieces of a plane (not its border path) are what a pin can land on; a
// net without plane copper asks nothing.
bool off_power(const place_typ* c) {
  for (const term_typ* p = c->pins; p; p = p->next_in_list) {
    const net_typ* net = p->net();
    if (!net || !net->isPower()) continue;
    bool has_plane = false;
    bool on = false;
    for (const term_typ* t = net->first_term; t && !on; t = t->pterm) {
      if (!is_plane_copper(t)) continue;
      has_plane = true;
      for (const shape_typ* s = t->shape; s && !on; s = s->next)
        on = s->shapeKind() != PATH && s->xlo <= p->x && p->x <= s->xhi && s->ylo <= p->y && p->y <= s->yhi;
    }
    if (has_plane && !on) return true;
  }
  return false;
}

bool point_in_part(const room_typ& room, int32_t x, int32_t y) {
  for (const shape_typ* s = room.outline.get(); s; s = s->next)
    if (s->xlo <= x && x <= s->xhi && s->ylo <= y && y <= s->yhi) return true;
  return false;
}

// Wholly inside: on the room's side, within its box, each corner of the
// component's box in one of the room's parts.
bool room_holds(const room_typ& room, const place_typ* c, const box_typ& b) {
  if (!component_in_room(room, c)) return false;
  if (b.xlo < room.xlo || b.ylo < room.ylo || b.xhi > room.xhi || b.yhi > room.yhi) return false;
  return point_in_part(room, b.xlo, b.ylo) && point_in_part(room, b.xhi, b.ylo) &&
         point_in_part(room, b.xlo, b.yhi) && point_in_part(room, b.xhi, b.yhi);
}

// The dissipation of the components that lie in the room now: the sum kept
// with the room is that of where they lay when it was defined.
double heat_in(const room_typ& room) {
  double heat = 0.0;
  for (const place_typ* o = place_typ::firstPlace(); o; o = o->next)
    if (o->electrical && o->electrical->power > 0.0 && component_in_room(room, o)) heat += o->electrical->power;
  return heat;
}

// Height, heat and inclusion of the rooms the component lies in or is
// assigned to.
uint16_t room_violations(const place_typ* c, const box_typ& box) {
  using namespace plc_violation_bits;
  uint16_t v = 0;
  const bool pcb = !is_ic_mode();
  const double power = c->electrical ? c->electrical->power : 0.0;
  std::vector<const room_typ*> in;
  for (const room_typ& r : floor_plan().rooms)
    if (component_in_room(r, c)) in.push_back(&r);
  for (const room_typ* r : in) {
    if (pcb && !height_fits(*r, c)) v |= kHeight;
    if (pcb && power > 0.0 && r->heat_limit > 0.0 && heat_in(*r) > r->heat_limit) v |= kOverheat;
  }
  const place_fp_typ* fp = component_fp_if_any(c);
  if (!fp) return v;
  const auto lies_in = [&in](const std::string& name) {
    return std::any_of(in.begin(), in.end(), [&name](const room_typ* r) { return r->name == name; });
  };
  for (const std::string& name : fp->rooms.lists[kExcludeHard])
    if (lies_in(name)) v |= kRoom;
  for (const std::string& name : fp->rooms.lists[kExcludeSoft])
    if (lies_in(name)) v |= kOffRoom;
  for (const std::string& name : fp->rooms.lists[kIncludeHard]) {
    const room_typ* r = find_room(name.c_str());
    if (r && !room_holds(*r, c, box)) v |= kRoom;
  }
  for (const std::string& name : fp->rooms.lists[kIncludeSoft]) {
    const room_typ* r = find_room(name.c_str());
    // A room that only limits heights asks nothing of where its members lie.
    if (r && r->constraints != room_constraint::kHeight && !lies_in(name)) v |= kOffRoom;
  }
  return v;
}

}  // namespace

uint16_t plc_check_component(const place_typ* c) {
  using namespace plc_violation_bits;
  uint16_t v = 0;
  box_typ box;
  const bool has_box = box_of(c, box);
  if (has_box && off_board(box)) return kOffBoard;
  if (has_box && too_close(c, box)) v |= kOverlap;
  if (has_box && on_keepout(c, box)) v |= kKeepout;
  if (has_box && !floor_plan().rooms.empty()) v |= room_violations(c, box);
  if (!is_ic_mode() && off_power(c)) v |= kOffPower;
  if (!is_ic_mode()) {
    const int permitted = plc_component_permitted_side(c);
    if (permitted != 2 && permitted != c->side) v |= kSide;
  }
  if (orientation_refused(c)) v |= kOrient;
  if (plc_off_grid(c)) v |= kOffGrid;
  return v;
}

uint16_t plc_violation_flags(const place_typ* c) {
  auto it = words().find(c);
  return it == words().end() ? 0 : it->second;
}

void plc_print_comp_violations(const place_typ* c, uint16_t bits) {
  using namespace plc_violation_bits;
  if (bits & kOffBoard) {
    emit_message("offBoardComp", c->name());
    return;
  }
  struct item {
    uint16_t bit;
    const char* key;
  };
  static const item errors[] = {{kKeepout, "onKeepout"},   {kOverlap, "overlapComp"},  {kSide, "violateSide"},
                                {kOrient, "violateOrient"}, {kHeight, "violateHeight"}, {kOverheat, "overheatRoom"},
                                {kRoom, "violateRoom"},    {kRoute, "violateRoute"},   {kPower, "violatePower"}};
  static const item warnings[] = {{kOffPower, "offPower"}, {kOffGrid, "offPlaceGrid"}, {kOffRoom, "offRoom"}};
  auto line = [&](const char* head, const char* key, const item* list, size_t n) {
    std::vector<std::string> parts{message_string(head, c->name())};
    for (size_t i = 0; i < n; ++i)
      if (bits & list[i].bit) parts.push_back(message_string(list[i].key));
    parts.resize(10);
    emit_message(key, parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), parts[3].c_str(), parts[4].c_str(),
                 parts[5].c_str(), parts[6].c_str(), parts[7].c_str(), parts[8].c_str(), parts[9].c_str());
  };
  if (bits & kErrors) line("errorComp", "compErrors", errors, std::size(errors));
  if (bits & 0xf000) line("warningComp", "compWarnings", warnings, std::size(warnings));
}

int plc_check(bool selected_only) {
  int with_errors = 0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (selected_only && !c->isSelected()) continue;
    const uint16_t v = plc_check_component(c);
    words()[c] = v;
    if (v) plc_print_comp_violations(c, v);
    if (v & plc_violation_bits::kErrors) ++with_errors;
  }
  return with_errors;
}

void plc_reset_violations() { words().clear(); }

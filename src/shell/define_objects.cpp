#include "shell/define_objects.h"

#include <algorithm>
#include <vector>

#include "checks/conflict_check.h"
#include "database/breakup.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/area_points.h"
#include "geometry/shape.h"
#include "database/keywords.h"
#include "database/zones/zone.h"
#include "reader/reader_services.h"
#include "reader/shape_descriptor.h"
#include "reader/wiring_section.h"
#include "database/rules.h"
#include "rules/compiled_rules.h"
#include "runtime/shell_state.h"
#include "shell/definitions_snapshot.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"

namespace {

bool holds(const std::vector<net_typ*>& nets, const net_typ* net) {
  return std::find(nets.begin(), nets.end(), net) != nets.end();
}

// A special net taken out of the design by "undo", with the shapes that
// were zoned then, kept for "redo".  An entry stays after the history that
// could bring its net back is gone; they are few (one per undone boundary).
struct parked_net {
  net_typ* net;
  std::vector<shape_typ*> zoned;
};

std::vector<parked_net>& parked_nets() {
  static auto* parked = new std::vector<parked_net>;
  return *parked;
}

void park(net_typ* net) {
  // An entry left by a record that a new design has made stale goes.
  auto& parked = parked_nets();
  std::erase_if(parked, [net](const parked_net& p) { return p.net == net; });
  parked_net entry{net, {}};
  for (term_typ* t = net->first_term; t; t = t->pterm)
    for (shape_typ* s = t->shape; s; s = s->next)
      if (s->zoned()) entry.zoned.push_back(s);
  for (shape_typ* s : entry.zoned) unzone_shape(s);
  parked.push_back(entry);
}

void unpark(net_typ* net) {
  auto& parked = parked_nets();
  for (auto it = parked.begin(); it != parked.end(); ++it) {
    if (it->net != net) continue;
    for (shape_typ* s : it->zoned) zone_add_shape(s);
    parked.erase(it);
    return;
  }
}

std::vector<net_typ*> linked_special_nets() {
  std::vector<net_typ*> nets;
  for (net_typ* n = first_special_net(); n; n = n->next) nets.push_back(n);
  return nets;
}

// The special nets (boundaries, keepouts) in their list order and the
// design's boundary records.  Putting it back takes out the nets made since
// and brings back the ones taken out, in their old places.
class special_nets_snapshot : public state_snapshot {
 public:
  special_nets_snapshot() : nets_(linked_special_nets()), boundaries_(design_boundaries()) {}

  state_snapshot* capture_live() const override { return new special_nets_snapshot(); }
  const char* describe() const override { return "boundaries"; }

  void restore() const override {
    const std::vector<net_typ*> now = linked_special_nets();
    for (net_typ* n : now)
      if (!holds(nets_, n)) park(n);
    for (net_typ* n : nets_)
      if (!holds(now, n)) unpark(n);
    net_typ* previous = nullptr;
    for (net_typ* n : nets_) {
      if (previous) previous->next = n;
      else set_first_special_net(n);
      previous = n;
    }
    if (previous) previous->next = nullptr;
    else set_first_special_net(nullptr);
    design_boundaries() = boundaries_;
  }

 private:
  std::vector<net_typ*> nets_;
  boundary_state boundaries_;
};

// The special nets as they are now, put back at once when the definition
// fails and recorded for undo when it succeeds.
class special_nets_edit {
 public:
  special_nets_edit() : saved_(new special_nets_snapshot()) {}
  ~special_nets_edit() { delete saved_; }
  special_nets_edit(const special_nets_edit&) = delete;
  special_nets_edit& operator=(const special_nets_edit&) = delete;
  int finish(int result) {
    if (result != 0) saved_->restore();
    else record_state_snapshot(saved_);
    if (result == 0) saved_ = nullptr;
    return result;
  }

 private:
  special_nets_snapshot* saved_;
};

void zone_net(net_typ* net) {
  if (!net) return;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    for (shape_typ* s = t->shape; s; s = s->next)
      if (!s->zoned()) zone_add_shape(s);
}

// Takes a special net out of the special-net list, unzoned.
void drop_special_net(net_typ* net) {
  park(net);
  unlink_special_net(net);
}

// (boundary shape ... [(rule ...)]): one more routing boundary, kept off
// by the router at once.
int define_boundary() {
  special_nets_edit edit;
  net_typ* net = nullptr;
  const int result = read_boundary(nullptr, true, false, nullptr, &net);
  if (result == 0) zone_net(net);
  return edit.finish(result);
}

// (place_boundary shape) or (place_boundary digitized): the outline that
// components are placed in, in place of the one the design had.
int define_place_boundary() {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("place_boundary");
  const bool digitized = word_is(token, "digitized");
  if (digitized) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("place_boundary");
    if (!is_close(token)) return report_expected_parens(token, "place_boundary");
  }
  special_nets_edit edit;
  net_typ* const old = design_boundaries().place_boundary_net;
  net_typ* net = nullptr;
  int result;
  if (digitized) {
    result = place_boundary_from_digitised_area(&net);
  } else {
    unread_token();
    result = read_boundary(nullptr, false, false, nullptr, &net);
  }
  if (result != 0) return edit.finish(result);
  if (!net) {
    // Larger than the routing boundary: the old outline stays.
    emit_message("noPlaceBound");
    return edit.finish(0);
  }
  if (old && old != net) drop_special_net(old);
  zone_net(net);
  return edit.finish(0);
}

// The clauses of (poly_wire ...): the shape, the last one given, and the
// net.  0 at the group's ")", 1 after the report.
int read_poly_wire_clauses(shape_typ** shape, net_typ** net) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    const int next = next_list_keyword(token, "define poly_wire");
    if (next < 0) return 0;
    if (next > 0) return 1;
    if (word_prefix(token, "polygon", 4) || word_prefix(token, "rectangle", 4)) {
      unread_token();
      shape_typ* read = nullptr;
      if (read_shape_descriptor(&read, false) != 0) return 1;
      delete_shape_chain(*shape, false);
      *shape = read;
    } else if (word_is(token, "net")) {
      if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("net");
      *net = find_net(token);
      if (!*net) {
        emit_message("netNotFound", token);
        return 1;
      }
      if (expect_close("net") != 0) return 1;
    } else {
      emit_message("unknownOption", "define poly_wire", token);
      return 1;
    }
  }
}

// (poly_wire (polygon|rectangle ...) [(net name)]): copper of a net, or of
// a new net of its own, that the router connects to and routes around.
int define_poly_wire() {
  shape_typ* shape = nullptr;
  net_typ* net = nullptr;
  if (read_poly_wire_clauses(&shape, &net) != 0) {
    delete_shape_chain(shape, false);
    return 1;
  }
  if (!shape) {
    emit_message("noShpDef4PW");
    return 1;
  }
  // A polygon is copper over its whole inside, as one read from a design:
  // with its border alone the check met another net's copper only at the
  // edge.  A polygon that gives no pieces stays a border.
  split_polygon_areas(&shape);
  int32_t xlo = shape->xlo, ylo = shape->ylo, xhi = shape->xhi, yhi = shape->yhi;
  for (const shape_typ* s = shape->next; s; s = s->next) {
    xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo);
    xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
  }
  const int32_t x = static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) / 2);
  const int32_t y = static_cast<int32_t>((static_cast<int64_t>(ylo) + yhi) / 2);
  const bool own_net = !net;
  if (own_net) net = irtu_CreateUnassignedNet(0, false, 0);
  term_typ* term = irtu_CreateWireTerminal(net, x, y, shape->zlo, shape->zhi, false, 0);
  // The chain goes onto the terminal front first, so that it keeps its
  // order; each shape is recorded as made, so that undo frees it.
  std::vector<shape_typ*> parts;
  for (shape_typ* s = shape; s; s = s->next) parts.push_back(s);
  for (shape_typ* s : parts) s->next = nullptr;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    irtu_register_shape(*it, false, false);
    irtu_InsertShpAsFirstOfTerm(term, *it);
  }
  for (shape_typ* s : parts) irtu_ZoneAddShape(s);
  if (!own_net) breakup_net(net, 1, false);
  // The check needs the rules compiled, even inside a run of rule edits
  // that defers compiling them.
  if (rules_stale_flag) {
    const int deferred = rule_compilation_state;
    rule_compilation_state = 1;
    cache_rule_info();
    rule_compilation_state = deferred;
  }
  if (owner_has_conflict(term)) emit_message("errInDefPW");
  return 0;
}

}  // namespace

int define_object_keyword(const char* k) {
  if (word_is(k, "boundary")) return define_boundary();
  if (word_prefix(k, "place_boundary", 11)) return define_place_boundary();
  if (word_is(k, "poly_wire")) return define_poly_wire();
  return -2;
}

// The room definition: "(room NAME [(changed)] clause ...)".

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "geometry/shape.h"
#include "database/display/colour_table.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_rules.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "reader/shape_descriptor.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

constexpr int kRoomObject = 27;

// False means that read_token gave a nonzero result, which the callers treat as the end of the
// input. The buffer must hold kTokenBuffer characters.
bool next(char* token) {
  int code = 0;
  return read_token(&code, token, TOKEN_STRIP_QUOTES) == 0;
}

// Reads the rest of a clause whose "(" and keyword are already consumed, nested clauses included,
// and drops it. This is how unknown clauses are passed over without losing the parenthesis count.
int skip_clause() {
  std::string ignored;
  return read_clause_text(ignored);
}

// A dimension or "-1" for none; 1 when the next token is neither.
int read_limit(int32_t* out) {
  char token[kTokenBuffer];
  if (!next(token)) return 1;
  // Compared as text before read_coord sees the token, so that -1 stays the mark for "no limit"
  // and is not taken as a coordinate.
  if (std::strcmp(token, "-1") == 0) {
    *out = -1;
    return 0;
  }
  if (is_open(token) || is_close(token)) {
    unread_token();
    return 1;
  }
  // The token was only peeked at; read_coord has to read it again itself.
  unread_token();
  return read_coord(out) == 0 ? 0 : 1;
}

// Reads max first, then min, then the closing parenthesis. The room is written only after all
// checks pass, so a malformed clause leaves its limits as they were.
int height_clause(room_typ& room) {
  int32_t max = -1, min = -1;
  if (read_limit(&max) != 0 || read_limit(&min) != 0) {
    emit_message("missingHeight", room.name.c_str());
    return 1;
  }
  char token[kTokenBuffer];
  if (!next(token) || !is_close(token)) return 1;
  // A max of -1 means no upper limit and skips the check. Max 100 with min 150 is refused; max 50
  // with min -1 passes, because 50 is not below -1.
  if (max != -1 && max < min) {
    emit_message("minHeightExcessMax", room.name.c_str());
    return 1;
  }
  room.max_height = max;
  room.min_height = min;
  // Two -1 values set no constraint. The bit is only ever added here, so read_room_rule clears it
  // before calling.
  if (max != -1 || min != -1) room.constraints |= room_constraint::kHeight;
  return 0;
}

// Collects the named power nets and replaces the room's list with them. An unknown name is
// reported and skipped, while a net that exists but is not a power net is passed over without a
// message. The constraint bit is set only if at least one net was kept.
void power_clause(room_typ& room) {
  char token[kTokenBuffer];
  std::vector<net_typ*> nets;
  while (next(token) && !is_close(token)) {
    net_typ* net = find_net(token);
    if (!net) {
      emit_message("powerNotFound", token);
      continue;
    }
    if (net->isPower()) nets.push_back(net);
  }
  room.power_nets = nets;
  if (!nets.empty()) room.constraints |= room_constraint::kPower;
}

int heat_clause(room_typ& room) {
  double value = 0.0;
  if (read_real(&value) != 0) {
    emit_message("missingHeat", room.name.c_str());
    return 1;
  }
  char token[kTokenBuffer];
  if (!next(token) || !is_close(token)) return 1;
  room.heat_limit = value;
  // A limit of -1 is stored but does not count as a constraint.
  if (value != -1.0) room.constraints |= room_constraint::kHeat;
  return 0;
}

// Takes the color and fill sub-clauses and skips others. Words outside a sub-clause are ignored,
// and the result is 0 only when the clause's own closing parenthesis is found.
int graph_clause(room_typ& room) {
  char token[kTokenBuffer];
  while (next(token)) {
    if (is_close(token)) return 0;
    if (!is_open(token)) continue;
    if (!next(token)) return 1;
    const bool colour = word_is(token, "color");
    const bool fill = word_is(token, "fill");
    if (!colour && !fill) {
      if (skip_clause() != 0) return 1;
      continue;
    }
    if (!next(token)) return 1;
    const int index = color_index_by_name(token);
    // An index of 0 or less leaves the room's value alone, and larger ones are capped: 200 is
    // stored as 127.
    if (index > 0) (colour ? room.colour : room.fill) = index > 127 ? 127 : index;
    if (!next(token) || !is_close(token)) return 1;
  }
  return 1;
}

// "(type hard)" after its "(": true for hard; false with bad set when the
// sub-clause is malformed.
bool read_type_sub_clause(bool* bad) {
  char token[kTokenBuffer];
  *bad = true;
  // bad is already true here, so each early return reports a malformed sub-clause. A type word
  // other than "hard" is not an error; it counts as soft.
  if (!next(token) || !word_is(token, "type")) return false;
  if (!next(token)) return false;
  const bool hard = word_is(token, "hard");
  char close[kTokenBuffer];
  if (!next(close) || !is_close(close)) return false;
  *bad = false;
  return hard;
}

// (include ITEM ... [(type hard)]) or (include [(type hard)] remain).
int inclusion_clause(room_typ& room, bool include) {
  std::vector<place_typ*> components;
  std::vector<std::string> clusters;
  bool hard = false;
  char token[kTokenBuffer];
  // The hard role is the number right after the soft one, so adding 0 or 1 to base picks between
  // them.
  const int base = include ? kIncludeSoft : kExcludeSoft;
  for (;;) {
    if (!next(token)) return 1;
    if (is_close(token)) break;
    if (is_open(token)) {
      bool bad = false;
      // The type holds for the whole clause wherever it stands among the items, because the role
      // is worked out only after the loop.
      hard = read_type_sub_clause(&bad);
      if (bad) return 1;
      continue;
    }
    if (word_is(token, "remain")) {
      if (!next(token)) return 1;
      if (is_open(token)) {
        bool bad = false;
        hard = read_type_sub_clause(&bad);
        if (bad || !next(token)) return 1;
      }
      if (!is_close(token)) return 1;
      // Stored one higher than the role, since 0 stands for "no remain clause" in has_inclusions
      // and forget_inclusions. Soft gives base + 1 and hard gives base + 2.
      room.remain = base + (hard ? 1 : 0) + 1;
      room.constraints |= room_constraint::kComponents;
      return 0;
    }
    // A component is looked for first, so it wins over a cluster of the same name. A name that is
    // neither is dropped without a message.
    if (place_typ* c = find_component(token)) {
      // A member of a super cluster stands for the whole cluster.
      const place_fp_typ* fp = component_fp_if_any(c);
      // If the super cluster named by the component cannot be found, the component is added on its
      // own.
      const macro_typ* m = fp && !fp->super_cluster.empty() ? find_cluster(fp->super_cluster.c_str()) : nullptr;
      if (m) {
        for (const macro_element& e : m->elements)
          if (e.kind == 1 && e.component) components.push_back(e.component);
      } else {
        components.push_back(c);
      }
    } else if (find_cluster(token)) {
      clusters.push_back(token);
    }
  }
  // Nothing usable was named: this is reported, but 0 lets the definition go on. The lists and the
  // constraint bit stay untouched.
  if (components.empty() && clusters.empty()) {
    emit_message("noCompSpecified", include ? "include" : "exclude", room.name.c_str());
    return 0;
  }
  const int role = base + (hard ? 1 : 0);
  for (place_typ* c : components) room.components.add(role, c);
  for (const std::string& m : clusters) room.clusters.add(role, m);
  room.constraints |= room_constraint::kComponents;
  return 0;
}

// (digitize [(layer LAYER)]): the layer must be the first or the last.
int digitize_clause() {
  // Only checks the syntax and the layer; nothing is stored. The word "signal" is accepted in
  // place of a layer name.
  char token[kTokenBuffer];
  if (!next(token)) return 1;
  if (is_close(token)) return 0;
  if (!is_open(token) || !next(token) || !word_is(token, "layer") || !next(token)) return 1;
  if (!word_is(token, "signal")) {
    layer_typ* layer = find_design_layer(token);
    if (!layer || (layer != layer_record(1) && layer != layer_record(design_layer_count))) return 1;
  }
  if (!next(token) || !is_close(token)) return 1;
  // The closing parenthesis of the layer sub-clause is read by now; this one ends the digitize
  // clause itself.
  return next(token) && is_close(token) ? 0 : 1;
}

// First layer is side 0, last layer is side 1, and a layer in between has no side, -1. In a design
// with one layer the first test wins and gives 0.
int side_of_layer(int z) {
  if (z == 1) return 0;
  if (z == design_layer_count) return 1;
  return -1;
}

}  // namespace

// Appends the text up to the parenthesis that closes the current clause, which is consumed but not
// added. Depth starts at 1 because the caller has read the opening one. The tokens of "( type hard
// ) X )" become "(type hard) X": no space after "(" or before ")". Returns 1 if the input ends
// first.
int read_clause_text(std::string& text) {
  char token[kTokenBuffer];
  int depth = 1;
  while (depth > 0) {
    if (!next(token)) return 1;
    if (is_open(token)) ++depth;
    else if (is_close(token)) --depth;
    if (depth > 0) {
      if (!text.empty() && !is_close(token) && text.back() != '(') text += ' ';
      text += token;
    }
  }
  return 0;
}

// Reads a chain of shapes and marks each with the object kind. On success the caller owns the
// chain; on failure *out is not written.
int read_room_outline(shape_typ** out, int object_kind) {
  shape_typ* chain = nullptr;
  if (read_shape_descriptor(&chain, true) != 0) return 1;
  for (shape_typ* s = chain; s; s = s->next) s->setObjKind(object_kind);
  *out = chain;
  return 0;
}

namespace {

// The room leaves every component's height-fit list; its own goes.
void forget_height_fits(room_typ& room) {
  floor_plan_state& plan = floor_plan_edit();
  std::vector<const place_typ*> touched;
  for (auto& [component, fp] : plan.components) {
    auto& fits = fp.height_fit_rooms;
    fits.erase(std::remove(fits.begin(), fits.end(), room.name), fits.end());
    // Every component is noted, not just those that listed the room. Releasing waits until the
    // loop is over, because it may take entries out of the container being walked.
    touched.push_back(component);
  }
  room.height_fit.clear();
  for (const place_typ* c : touched) release_place_fp_if_empty(c);
}

// The room's inclusion and exclusion lists go, and with them its entries
// in the lists of the components and clusters they named.
void forget_inclusions(room_typ& room) {
  floor_plan_state& plan = floor_plan_edit();
  std::vector<const place_typ*> touched;
  for (auto& [component, fp] : plan.components) {
    fp.rooms.remove(room.name);
    touched.push_back(component);
  }
  // Both directions are cleared together, so that no component or cluster still points to a room
  // that no longer lists it.
  for (macro_typ& m : plan.clusters) m.rooms.remove(room.name);
  for (auto& l : room.components.lists) l.clear();
  for (auto& l : room.clusters.lists) l.clear();
  room.remain = 0;
  for (const place_typ* c : touched) release_place_fp_if_empty(c);
}

bool has_inclusions(const room_typ& room) {
  for (const auto& l : room.components.lists)
    if (!l.empty()) return true;
  for (const auto& l : room.clusters.lists)
    if (!l.empty()) return true;
  return room.remain != 0;
}

}  // namespace

// Reads clauses that change an existing room until a token that is not "(". Each known clause
// first resets what it replaces, then reads the new value with the same helpers as a full
// definition. Heat totals and registration wait until the clauses are read.
int read_room_rule(room_typ& room) {
  bool heat = false, other = false, inclusions_cleared = false;
  char token[kTokenBuffer];
  while (next(token)) {
    if (!is_open(token)) {
      // This token belongs to whatever follows the rule, so it goes back to the reader.
      unread_token();
      break;
    }
    if (!next(token)) return 1;
    int result = 0;
    if (word_is(token, "height")) {
      // height_clause can set the constraint bit but not clear it. Resetting here lets a clause of
      // two -1 values lift an old limit.
      room.min_height = room.max_height = -1;
      room.constraints &= ~room_constraint::kHeight;
      forget_height_fits(room);
      result = height_clause(room);
      other = true;
    } else if (word_is(token, "power")) {
      room.power_nets.clear();
      room.constraints &= ~room_constraint::kPower;
      power_clause(room);
      other = true;
    } else if (word_prefix(token, "power_diss", 10)) {
      room.heat_limit = 0.0;
      room.heat = 0.0;
      room.constraints &= ~room_constraint::kHeat;
      result = heat_clause(room);
      heat = true;
    } else if (word_is(token, "include") || word_is(token, "exclude")) {
      // The first inclusion clause replaces every list the room had.
      if (!inclusions_cleared) forget_inclusions(room);
      inclusions_cleared = true;
      result = inclusion_clause(room, word_is(token, "include"));
      // The old lists were cleared above, so after a failed clause the bit may stand for nothing.
      // It stays if an earlier clause of this rule has filled a list.
      if (result != 0 && !has_inclusions(room)) room.constraints &= ~room_constraint::kComponents;
      other = true;
    } else {
      result = skip_clause();
    }
    if (result != 0) return 1;
  }
  // A change of the heat limit needs only the new sum; it does not cause the constraints to be
  // registered again.
  if (heat) room_sum_heat(room);
  if (other && register_room_constraints(room) != 0) {
    // Refused constraints take the inclusion lists with them, so the room is not left naming
    // components that were not accepted.
    forget_inclusions(room);
    room.constraints &= ~room_constraint::kComponents;
    return 1;
  }
  if (room.constraints == 0) emit_message("roomWithoutConstraint", room.name.c_str());
  return 0;
}

int room_rule_command() {
  char name[kTokenBuffer];
  if (!next(name)) return report_unexpected_eof("room_rule");
  // The name is matched as written.
  for (room_typ& r : floor_plan_edit().rooms)
    if (r.name == name) return read_room_rule(r);
  emit_message("roomNotFound", name);
  // The clauses after an unknown name are dropped, so that they are not read as the next command.
  skip_rest_of_line();
  return 1;
}

// Reads everything after "(room" up to its closing parenthesis. The record is put into the plan,
// or found there, before its clauses are read, because the helpers work on the stored room. From
// then on an error must leave through fail, with the outline chain freed first while this function
// still owns it.
int read_room_definition() {
  char token[kTokenBuffer];
  if (!next(token)) return 1;
  if (is_open(token) || is_close(token)) {
    emit_message("missingID", "room");
    return 1;
  }
  std::string name = token;
  floor_plan_state& plan = floor_plan_edit();
  bool changed = false;
  room_typ before;
  size_t position = 0;
  if (room_typ* existing = find_room(name.c_str())) {
    if (floor_plan_reading) {
      // While a floor plan is being read, a second definition replaces the first one and needs no
      // "(changed)".
      delete_room(existing->name.c_str());
    } else {
      char word[kTokenBuffer];
      char close[kTokenBuffer];
      if (!next(token) || !is_open(token) || !next(word) || !word_prefix(word, "changed", 6) || !next(close) ||
          !is_close(close)) {
        emit_message("roomDefined", name.c_str());
        return 1;
      }
      changed = true;
      // The stored spelling is used from here on, since later lookups and fail go by this name.
      name = existing->name;
      before = *existing;
      // The index lets fail put the room back in its old place. For the second of three rooms it
      // is 1; after the deletion two are left, and the copy is inserted between them.
      position = static_cast<size_t>(existing - plan.rooms.data());
    }
  }
  if (!changed) {
    room_typ fresh;
    fresh.name = name;
    plan.rooms.push_back(std::move(fresh));
  }
  // A changed room that fails is put back as it was; a new one goes.
  auto fail = [&]() {
    delete_room(name.c_str());
    if (changed) {
      auto& rooms = floor_plan_edit().rooms;
      room_typ& back = *rooms.insert(rooms.begin() + static_cast<long>(std::min(position, rooms.size())), before);
      register_room_constraints(back);
      room_membership(back);
      plc_adopt_floor_plan_rules();
    }
    return 1;
  };
  // Looked up by name at each use rather than held as a reference, which would dangle if the
  // vector of rooms moved its elements.
  auto room = [&name]() -> room_typ& { return *find_room(name.c_str()); };
  room().flags |= 1;
  shape_typ* outline = nullptr;
  bool given_outline = false;
  for (;;) {
    if (!next(token)) {
      delete_shape_chain(outline, false);
      return fail();
    }
    if (is_close(token)) break;
    if (!is_open(token)) {
      delete_shape_chain(outline, false);
      return fail();
    }
    if (!next(token)) {
      delete_shape_chain(outline, false);
      return fail();
    }
    int result = 0;
    if (word_is(token, "height")) {
      result = height_clause(room());
    } else if (word_is(token, "power")) {
      power_clause(room());
    } else if (word_prefix(token, "power_diss", 10)) {
      result = heat_clause(room());
    } else if (word_is(token, "include") || word_is(token, "exclude")) {
      result = inclusion_clause(room(), word_is(token, "include"));
    } else if (word_is(token, "place_rule")) {
      // The clause is kept as written too: it goes back into the floor plan
      // unchanged.
      std::string text;
      result = read_clause_text(text);
      if (result == 0) result = plc_read_room_place_rule(room().name, text);
      // Kept only after plc_read_room_place_rule has accepted it, so a refused rule does not get
      // into the saved text.
      if (result == 0) room().place_rules.push_back(kept_rule_as_read(text));
    } else if (word_is(token, "graph")) {
      result = graph_clause(room());
    } else if (word_is(token, "digitize")) {
      result = digitize_clause();
    } else if (word_prefix(token, "rect", 4) || word_prefix(token, "path", 4) || word_prefix(token, "poly", 4)) {
      // The shape keyword is part of the descriptor, so the reader has to see it again.
      unread_token();
      shape_typ* chain = nullptr;
      if (read_room_outline(&chain, kRoomObject) != 0) {
        emit_message("badOutline", "room", name.c_str());
        result = 1;
      } else {
        // A later outline replaces an earlier one, whose chain must be freed here because no room
        // owns it yet.
        delete_shape_chain(outline, false);
        outline = chain;
        given_outline = true;
      }
    } else {
      result = skip_clause();
    }
    if (result != 0) {
      delete_shape_chain(outline, false);
      return fail();
    }
  }
  // Only a warning: a room without constraints is still defined.
  if (room().constraints == 0) emit_message("roomWithoutConstraint", name.c_str());
  if (register_room_constraints(room()) != 0) {
    delete_shape_chain(outline, false);
    return fail();
  }
  if (given_outline) {
    // Ownership passes to the room here, so the failures below no longer free the chain
    // themselves.
    room().outline.reset(outline);
  } else if (!changed || !room().outline.get()) {
    // No digitised points exist in a definition read from text.
    emit_message("missingOutline", "room", name.c_str());
    return fail();
  }
  const shape_typ* first = room().outline.get();
  if (first->zlo == 0) {
    emit_message("badLayer", "room", name.c_str());
    return fail();
  }
  room_typ& r = room();
  // An outline that spans layers gets side 2. With six layers, 1 to 1 gives 0, 6 to 6 gives 1, 3
  // to 3 gives -1 and 1 to 6 gives 2. Only the first shape decides.
  r.side = first->zlo == first->zhi ? side_of_layer(first->zlo) : 2;
  if (is_ic_mode()) {
    for (shape_typ* s = r.outline.get(); s; s = s->next) s->zlo = s->zhi = 1;
    r.side = 0;
  }
  bool any = false;
  for (const shape_typ* s = r.outline.get(); s; s = s->next) {
    // The first shape seeds the box instead of widening the old one, so a changed room can also
    // shrink. Shapes covering x 0 to 10 and 5 to 20 give 0 to 20.
    if (!any) {
      r.xlo = s->xlo, r.ylo = s->ylo, r.xhi = s->xhi, r.yhi = s->yhi;
      any = true;
      continue;
    }
    r.xlo = std::min(r.xlo, s->xlo), r.ylo = std::min(r.ylo, s->ylo);
    r.xhi = std::max(r.xhi, s->xhi), r.yhi = std::max(r.yhi, s->yhi);
  }
  // Membership is worked out only now that outline, side and box have their final values.
  room_membership(r);
  if (r.constraints & room_constraint::kHeat) room_sum_heat(r);
  return 0;
}

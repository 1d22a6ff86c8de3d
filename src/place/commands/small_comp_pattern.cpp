#include "place/commands/small_comp_pattern.h"

#include <algorithm>

#include "database/component.h"
#include "database/keywords.h"
#include "database/placement/place_data.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "undo/state_snapshot.h"
#include "undo/undoable_scope.h"
#include "undo/value_snapshot.h"

namespace {

small_comp_pattern_state& pattern() {
  static auto* p = new small_comp_pattern_state;
  return *p;
}

bool is_large(const place_typ* c) { return c->electrical && (c->electrical->type & elec_type::kLarge) != 0; }

void add_unique(std::vector<place_typ*>* list, place_typ* c) {
  if (std::find(list->begin(), list->end(), c) == list->end()) list->push_back(c);
}

// "sel" or "(component name ...)"; 1 on an error (reported where there is
// something to say).
int read_components(std::vector<place_typ*>* list, bool* from_selection) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return 1;
  if (word_prefix(token, "selected", 3)) {
    *from_selection = true;
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (c->isSelected()) add_unique(list, c);
    return 0;
  }
  if (!is_open(token)) return 1;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0 || !word_prefix(token, "component", 4)) return 1;
  for (;;) {
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return 1;
    if (is_close(token)) return 0;
    place_typ* c = find_component(token);
    if (!c) {
      emit_message("compNotDefine", token);
      return 1;
    }
    add_unique(list, c);
  }
}

}  // namespace

const small_comp_pattern_state& plc_small_comp_pattern() { return pattern(); }
void plc_set_small_comp_pattern(const small_comp_pattern_state& p) { pattern() = p; }

int plc_assign_pattern() {
  std::vector<place_typ*> list;
  bool from_selection = false;
  if (read_components(&list, &from_selection) != 0) return 1;
  if (list.empty()) {
    emit_message("noCompSelOrSpec");
    return 0;
  }
  auto large = list.end();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!is_large(*it)) continue;
    if (large != list.end()) {
      emit_message("oneCharString", "There are more than two large components specified in assign_small_comp_pattern.");
      return 0;
    }
    large = it;
  }
  if (large == list.end()) {
    emit_message("oneCharString", "There is no large component specified in assign_small_comp_pattern.");
    return 0;
  }
  std::rotate(list.begin(), large, large + 1);
  const place_typ* l = list.front();
  small_comp_pattern_state p;
  p.exists = true;
  p.from_selection = from_selection;
  p.large = l->name();
  for (size_t i = 1; i < list.size(); ++i) {
    const place_typ* s = list[i];
    small_comp_member m;
    m.component = s->name();
    m.dx = s->x - l->x;
    m.dy = s->y - l->y;
    m.side = s->side;
    m.rotation = static_cast<uint16_t>(s->rotation % 36000);
    m.placed = (s->state_word & place_state::kPlaced) != 0;
    p.members.push_back(m);
  }
  pattern() = p;
  return 0;
}

int plc_assign_pattern_recorded() {
  using pattern_snapshot =
      value_snapshot<small_comp_pattern_state, plc_small_comp_pattern, plc_set_small_comp_pattern>;
  return record_unless_failed(new pattern_snapshot("small-component pattern"), plc_assign_pattern);
}

int plc_assign_small_comp_pattern_word(const char*) {
  return run_undoable("assign_small_comp_pattern", plc_assign_pattern_recorded);
}

void plc_drop_pattern_of_component(const place_typ* c) {
  small_comp_pattern_state& p = pattern();
  if (!c || !c->name()) return;
  const bool member = std::any_of(p.members.begin(), p.members.end(), [c](const small_comp_member& m) {
    return compare_component_names(m.component.c_str(), c->name());
  });
  if (member) {
    p.large.clear();
    p.members.clear();
  }
}

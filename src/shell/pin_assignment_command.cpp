#include "shell/pin_assignment_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "database/breakup.h"
#include "database/component.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "gui/draw/repaint.h"
#include "database/keywords.h"
#include "reader/name_matching.h"
#include "reader/network_rules.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "shell/undoable_command.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"

namespace {

enum class pin_assignment { role, expose, noexpose, unconnect };

// The pin-type byte and fixed mark of terminals, found again by undo id.
// The connections of their nets come back through the records of the
// command's breakups, exactly as they were: a breakup here would make
// others.
class pin_role_snapshot : public state_snapshot {
 public:
  void add(term_typ* t) {
    const uint32_t id = ptr_to_undo_id(t);
    for (const entry& e : entries_)
      if (e.id == id) return;
    entries_.push_back({id, t->pin_type, (t->flag_byte & term_flag_byte::kFixed) != 0});
  }
  bool empty() const { return entries_.empty(); }
  state_snapshot* capture_live() const override {
    auto* live = new pin_role_snapshot;
    for (const entry& e : entries_)
      if (term_typ* t = undo_object<term_typ>(e.id)) live->add(t);
    return live;
  }
  void restore() const override {
    for (const entry& e : entries_) {
      term_typ* t = undo_object<term_typ>(e.id);
      if (!t) continue;
      t->pin_type = e.pin_type;
      t->setFixedFlag(e.fixed);
    }
    repaint_view(2);
  }
  const char* describe() const override { return "pin roles"; }

 private:
  struct entry {
    uint32_t id;
    uint8_t pin_type;
    bool fixed;
  };
  std::vector<entry> entries_;
};

// The role, exposure or unconnected mark on one pin.
void set_terminal_assignment(term_typ* t, pin_assignment what, uint8_t role) {
  namespace p = term_pin_type;
  switch (what) {
    case pin_assignment::role:
      t->pin_type = static_cast<uint8_t>((t->pin_type & ~(p::kSource | p::kLoad | p::kTerminator)) | role);
      break;
    case pin_assignment::expose:
      t->pin_type = static_cast<uint8_t>((t->pin_type | p::kExpose) & ~p::kNoExpose);
      break;
    case pin_assignment::noexpose:
      t->pin_type = static_cast<uint8_t>((t->pin_type & ~p::kExpose) | p::kNoExpose);
      break;
    case pin_assignment::unconnect:
      t->pin_type |= p::kUnconnected;
      t->setFixedFlag(true);
      break;
  }
}

// "( pins name ... )" or "( composite name ... )": the pin names.
int read_pin_clause(std::vector<std::string>* pins) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof("assign_pin");
  if (word_is(token, "composite")) {
    // A generated range, "[prefix] first last step [suffix]", as group sets
    // and the network section read it.
    link_typ* names = nullptr;
    if (read_name_range(&names) != 0) return 1;
    for (link_typ* l = names; l; l = l->next) pins->push_back(static_cast<const char*>(l->item));
    free_links(names);
    return pins->empty() ? 1 : 0;
  }
  if (!word_is(token, "pins")) return report_unrecognized_token(token, "assign_pin");
  std::string name;
  while (read_token_text(&code, name, TOKEN_STRIP_QUOTES) == 0 && name != ")") pins->push_back(name);
  return pins->empty() ? 1 : 0;
}

int assign_pins(pin_role_snapshot* snapshot) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof("assign_pin");
  const std::string role_word = token;
  pin_assignment what = pin_assignment::role;
  uint8_t role = 0;
  if (word_is(token, "source")) role = term_pin_type::kSource;
  else if (word_is(token, "load")) role = term_pin_type::kLoad;
  else if (word_prefix(token, "terminator", 4)) role = term_pin_type::kTerminator;
  else if (word_is(token, "expose")) what = pin_assignment::expose;
  else if (word_is(token, "noexpose")) what = pin_assignment::noexpose;
  else if (word_prefix(token, "unconnect", 5)) what = pin_assignment::unconnect;
  else return report_unrecognized_token(token, "assign_pin");

  std::vector<place_typ*> components;
  std::vector<std::string> pins;
  std::string name;
  while (read_token_text(&code, name, TOKEN_STRIP_QUOTES) == 0) {
    if (name == "(") {
      if (read_pin_clause(&pins) != 0) return 1;
      break;
    }
    const std::vector<place_typ*> found = components_named(name.c_str());
    if (found.empty()) emit_message("compNotFound", name.c_str());
    for (place_typ* c : found)
      if (std::find(components.begin(), components.end(), c) == components.end()) components.push_back(c);
  }
  if (components.empty()) return 1;

  std::vector<net_typ*> nets;
  auto assign = [&](term_typ* t) {
    snapshot->add(t);
    set_terminal_assignment(t, what, role);
    if (t->pnet && std::find(nets.begin(), nets.end(), t->pnet) == nets.end()) nets.push_back(t->pnet);
  };
  for (place_typ* c : components) {
    if (pins.empty()) {
      for (term_typ* t = c->pins; t; t = t->next_in_list) assign(t);
      emit_message("compPinAssigntype", c->name(), role_word.c_str());
      continue;
    }
    for (const std::string& pin : pins) {
      term_typ* t = c->pins;
      while (t && !compare_term_name(t, pin.c_str())) t = t->next_in_list;
      if (!t) {
        emit_message("pinNotFound", (std::string(c->name()) + "-" + pin).c_str());
        return 1;
      }
      assign(t);
    }
  }
  // Stand-in until wires carry the unconnected-pin mark: the nets are
  // broken up again, their wires touching unconnected pins are not marked.
  for (net_typ* n : nets) breakup_net(n, 1, false);
  repaint_view(2);
  return 0;
}

}  // namespace

int cmd_assign_pin() {
  undoable_command command("assign_pin");
  // The nets broken up under their new roles keep the records of the
  // connections dropped and made, so that undo gives back the very ones
  // it found, each the way round it was.
  const recorded_breakups breakups;
  auto* snapshot = new pin_role_snapshot;
  const int result = assign_pins(snapshot);
  if (result == 0 && !snapshot->empty()) {
    record_state_snapshot(snapshot);
  } else {
    if (result != 0) snapshot->restore();
    delete snapshot;
  }
  return command.finish(result);
}

/*
 * Takes pins off their nets and clears away the nets this leaves without a terminal. The pins come
 * from typed references or, failing those, from the selection; they are detached first, and only
 * then are the empty nets looked for, because a net counts as empty once its terminal list is
 * gone.
 */
#include "place/dataprep/nets_from_pins.h"

#include <string>

#include "database/component.h"
#include "database/net.h"
#include "database/term.h"
#include "runtime/display_hooks.h"
#include "place/commands/pin_nets.h"
#include "database/keywords.h"
#include "reader/network_section.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "undo/undo.h"

std::vector<term_typ*> selected_component_pins() {
  std::vector<term_typ*> pins;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* t = c->pins; t; t = t->next_in_list)
      if (t->isSelected()) pins.push_back(t);
  return pins;
}

std::vector<term_typ*> read_pins_to_forget() {
  char token[kTokenBuffer];
  int code = 0;
  bool referenced = false;
  std::vector<term_typ*> pins;
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0) {
    if (word_prefix(token, "selected", 5)) break;
    referenced = true;
    if (pin_reference_dash(token) < 0) {
      emit_message("unlawRefDsgntr", token);
      continue;
    }
    std::string component, pin;
    place_typ* found = nullptr;
    if (term_typ* t = find_referenced_pin(token, &component, &pin, &found)) pins.push_back(t);
    else emit_message("unknownObjectType", "component-pin", token);
  }
  // One reference, even one that named no pin, is enough to rule out the selection, so a mistyped
  // name yields an empty list and not the selected pins.
  if (referenced) return pins;
  pins = selected_component_pins();
  if (pins.empty()) emit_message("missSelPinForNet");
  return pins;
}

void forget_pins(const std::vector<term_typ*>& pins) {
  remove_pins_from_net(pins, true, true);
  remove_empty_nets();
  repaint_view(2);
}

void remove_empty_nets() {
  // The empty nets are gathered before any is deleted, so the walk along next never stands on a
  // net that is being removed.
  std::vector<net_typ*> empty;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (!n->first_term) empty.push_back(n);
  for (net_typ* n : empty) {
    emit_message("infoRemoveEmptyNet", net_name(n));
    irtu_delete_net(n);
  }
}

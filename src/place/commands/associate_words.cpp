// "associate" LARGE SMALL ... | selected, and "disassociate" NAME ... |
// selected: attach small components to a large one, so that they move with
// it, and release them again.
#include <cstring>
#include <vector>

#include "database/component.h"
#include "database/keywords.h"
#include "database/placement/place_data.h"
#include "place/commands/place_command_words.h"
#include "place/model/associations.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

// False for a component without placement data, which may_take_associates accepts, so such a part
// can be named as the large one but is never picked from a selection.
bool carries_large_category(const place_typ* c) { return c->electrical && (c->electrical->type & elec_type::kLarge); }

// A component without placement data counts as large when it is the one
// others attach to.
bool may_take_associates(const place_typ* c) { return !c->electrical || carries_large_category(c); }

// Refusals are only reported, never returned, so the callers' loops go on with the next component.
void attach_to(const place_typ* large, const place_typ* small) {
  if (carries_large_category(small)) {
    emit_message("cantAssociateLargeLarge", large->name(), small->name());
    return;
  }
  if (!plc_attach_component(large, small)) {
    emit_message("canNotAssociate", small->name());
    return;
  }
  emit_message("SmallAssociateLarge", small->name(), large->name());
}

int associate_selected() {
  place_typ* large = nullptr;
  // Takes the first selected large component that has no associates yet. With A (large, has
  // associates), B (large, none) and C (small) selected, B is taken, C is offered to it, and A is
  // refused in attach_to as large to large.
  for (place_typ* c = place_typ::firstPlace(); c && !large; c = c->next)
    if (c->isSelected() && carries_large_category(c) && plc_associated_small(c).empty()) large = c;
  if (!large) {
    emit_message("noLargeCompSelected");
    return 0;
  }
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c != large && c->isSelected()) attach_to(large, c);
  return 0;
}

}  // namespace

int plc_associate_word(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(word);
  if (word_prefix(token, "selected", 3)) return associate_selected();
  place_typ* large = find_component(token);
  if (!large) {
    emit_message("compNotFound", token);
    return 1;
  }
  if (!may_take_associates(large)) {
    emit_message("notALargeComp", token);
    return 1;
  }
  // Tested once, before any attaching, so one command can still give the component several small
  // ones. The small names not yet read are dropped with the line.
  if (!plc_associated_small(large).empty()) {
    emit_message("canNotAssociate", large->name());
    skip_rest_of_line();
    return 0;
  }
  // A name that is unknown or is the large component itself is reported and passed over; the
  // result stays 0.
  while (read_token(&code, token) == 0) {
    place_typ* small = find_component(token);
    if (!small) emit_message("compNotFound", token);
    else if (small == large) emit_message("compAssociateItself", token);
    else attach_to(large, small);
  }
  return 0;
}

int plc_disassociate_word(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(word);
  if (word_prefix(token, "selected", 3)) {
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (c->isSelected()) plc_detach_component(c, true);
    return 0;
  }
  // The keyword test has already read the first name into token, so the body must run before the
  // next read or that name would be lost.
  do {
    if (place_typ* c = find_component(token)) plc_detach_component(c, true);
    else emit_message("compNotFound", token);
  } while (read_token(&code, token) == 0);
  return 0;
}

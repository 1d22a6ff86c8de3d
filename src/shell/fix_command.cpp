/*
 * Fixes or frees the objects named after the command word, within a single run_undoable call.
 * fix_what reads the next word as the kind of object and takes the matching branch: nets and
 * classes go to the net fixers, a named group becomes a temporary list of its fromtos, and a pin
 * is toggled whatever the action says. Names are read one at a time and acted on at once, so when
 * a bad name returns 1 the names before it have already been processed.
 */
#include "shell/fix_command.h"

#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/octagon.h"
#include "geometry/shape.h"
#include "gui/draw/repaint.h"
#include "database/rule_holders.h"
#include "runtime/messages.h"
#include "selection/protection.h"
#include "reader/command_words.h"
#include "undo/undo.h"
#include "undo/undoable_scope.h"

namespace {

// Accepts null, so the result of find_class can be passed in directly. A class flagged kForgotten
// counts as unknown.
bool live_class(const net_class_typ* c) { return c && !(c->flags & class_flag_bits::kForgotten); }

int fix_group(fromto_group_typ* group, int action) {
  link_typ* guides = nullptr;
  // fix_guides takes a link list, so the fromto of each member is gathered first; members without
  // an item are skipped. Only the links belong to this function, and they are freed once the
  // result is known.
  for (link_typ* l = group->members; l; l = l->next)
    if (const auto* m = static_cast<const group_member_typ*>(l->item)) push_link(&guides, m->fromto);
  const int result = fix_guides(guides, action, false);
  free_links(guides);
  return result;
}

// The pin or IO port whose shape covers the point, on any layer.
term_typ* pin_at(int32_t x, int32_t y) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!t->isMetalPinOrSmd() && !(t->flags2 & term_flags2::kPort)) continue;
      for (shape_typ* s = t->shape; s; s = s->next) {
        octagon_bounds o;
        shape_octagon(s, o);
        // The bounds are compared at twice the scale of the point: a shape from 10 to 20 has xlo
        // 20 and xhi 40, and x = 15 is tested as 30. The 64-bit product keeps a large 32-bit
        // coordinate from overflowing when doubled. Points on the edge count as hits.
        if (2 * static_cast<int64_t>(x) >= o.xlo && 2 * static_cast<int64_t>(x) <= o.xhi &&
            2 * static_cast<int64_t>(y) >= o.ylo && 2 * static_cast<int64_t>(y) <= o.yhi)
          return t;
      }
    }
  return nullptr;
}

// Whichever word was typed, the pin's fixed state is turned over.
// Stand-in until the interactive router's pin toggle exists (the nearest
// pin of the picked nets, with the net broken up again and the fixed bits
// of its wires re-evaluated): the pin under the point changes its fixed
// flag only.
int toggle_pin(const char* command) {
  int x = 0, y = 0;
  if (read_dimension_or_report(&x, command) != 0 || read_dimension_or_report(&y, command) != 0) return 1;
  term_typ* pin = pin_at(x, y);
  if (!pin) {
    emit_message("noObjectsPicked");
    return 1;
  }
  // Must come before setFixedFlag, so that the state saved is the one before the toggle.
  irtu_SaveTermProtection(pin);
  const bool fixed = !pin->fixed();
  pin->setFixedFlag(fixed);
  const char* name = pin->name() ? pin->name() : "";
  if (pin->flags2 & term_flags2::kPort) {
    emit_message(fixed ? "IOPortFixed" : "IOPortUnfixed", name);
  } else {
    const place_typ* c = pin->component();
    emit_message(fixed ? "pinFixed" : "pinUnfixed", c && c->name() ? c->name() : "", name);
  }
  if (pin->net()) irtu_draw_net(pin->net());
  return 0;
}

int fix_what(const char* command, int action) {
  char what[kTokenBuffer];
  if (!next_word(what)) return report_unexpected_eof(command);
  char word[kTokenBuffer];
  if (word_prefix(what, "selected", 3)) {
    int result = 0;
    // Any other word after "selected", or none, means the selected nets.
    if (next_word(word) && word_prefix(word, "groups", 5)) result = fix_group_guides(action);
    else result = fix_nets(nullptr, nullptr, action, PROTECT_SELECTED);
    repaint_view(2);
    return result;
  }
  if (word_is(what, "net")) {
    while (next_word(word))
      if (fix_nets(nullptr, word, action, PROTECT_BY_NAME) != 0) return 1;
    repaint_view(2);
    return 0;
  }
  if (word_is(what, "class")) {
    while (next_word(word)) {
      net_class_typ* c = find_class(word);
      if (!live_class(c)) {
        emit_message("unknownObjectType", "class", word);
        return 1;
      }
      for (link_typ* l = c->nets; l; l = l->next) fix_net(static_cast<net_typ*>(l->item), action);
    }
    repaint_view(2);
    return 0;
  }
  if (word_is(what, "group")) {
    while (next_word(word)) {
      fromto_group_typ* g = find_group(word);
      if (!g) {
        emit_message("unknownObjectType", "group", word);
        return 1;
      }
      if (fix_group(g, action) != 0) return 1;
    }
    return 0;
  }
  if (word_is(what, "pin")) return toggle_pin(command);
  return report_unrecognized_token(what, command);
}

}  // namespace

int cmd_fix(int unfix) {
  const char* command = unfix ? "unfix" : "fix";
  // The lambda holds command and unfix by reference, so it has to run before cmd_fix returns.
  return run_undoable(command, [&] { return fix_what(command, unfix ? PROTECT_OFF : PROTECT_ON); });
}

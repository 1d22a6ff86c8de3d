/*
 * Reads one protect or unprotect command and changes the protection of the wiring it names.
 * cmd_protect stores the direction in a protect_request, then protect_object, run as an undoable
 * step, reads the object word and picks a handler. Wire, net and via forms end in protect_kind,
 * which turns the trailing clauses into filter bits, drops the refused ones and makes the change.
 * The readers share one token stream, so a token read too far must be put back for the next
 * reader.
 */
#include "shell/protect_command.h"

#include <string>

#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/wire_utils.h"
#include "database/rule_holders.h"
#include "runtime/messages.h"
#include "runtime/work_files.h"
#include "selection/ports.h"
#include "selection/protection.h"
#include "rules/select/select_filters.h"
#include "selection/selection.h"
#include "reader/command_words.h"
#include "shell/do_files.h"
#include "undo/undoable_scope.h"

namespace {

// The kind of objects a form protects, and the attribute it refuses.
enum class refuses { nothing, test, bus, both };

// Passed by reference through the handlers: command is the word shown in messages, action is
// PROTECT_ON or PROTECT_OFF, filter collects protect_filter bits.
struct protect_request {
  const char* command;
  int action;
  unsigned filter = 0;
};

// Nothing sets this back to zero, so the limit of two holds across commands.
int pin_access_warnings = 0;

// (attr fanout|pin_escape|test|bus) and (type soft) clauses, while the next
// token is "(".  The first other token ends them and is dropped.
int read_attribute_clauses(protect_request& request) {
  char word[kTokenBuffer];
  // A line that ends between clauses is a normal finish and gives 0; once a "(" has been read, an
  // early end is an error.
  while (next_word(word)) {
    if (!is_open(word)) return 0;
    if (!next_word(word)) return report_unexpected_eof(request.command);
    if (word_is(word, "attr")) {
      char value[kTokenBuffer];
      if (!next_word(value)) return report_unexpected_eof("attr");
      // Clauses add up, with one value in each: "(attr test) (type soft)" gives kTestpoint |
      // kSoft, while "(attr test bus)" fails where ")" is expected.
      if (word_is(value, "fanout") || word_is(value, "pin_escape")) request.filter |= protect_filter::kFanout;
      else if (word_is(value, "test")) request.filter |= protect_filter::kTestpoint;
      else if (word_is(value, "bus")) request.filter |= protect_filter::kBus;
      else return report_unrecognized_token(value, "attr");
    } else if (word_is(word, "type")) {
      char value[kTokenBuffer];
      if (!next_word(value)) return report_unexpected_eof("type");
      if (!word_is(value, "soft")) return report_unrecognized_token(value, "type");
      request.filter |= protect_filter::kSoft;
    } else {
      return report_unrecognized_token(word, request.command);
    }
    if (!next_word(word) || !is_close(word)) return report_failed_to_get_token(")", request.command);
  }
  return 0;
}

// An attribute the kind refuses is reported and left out.
void drop_refused(protect_request& request, refuses kind) {
  // Only the refused bits are cleared; the command goes on with the rest.
  const bool test = kind == refuses::test || kind == refuses::both;
  const bool bus = kind == refuses::bus || kind == refuses::both;
  if (test && (request.filter & protect_filter::kTestpoint)) {
    emit_message("invalidProtType", request.command, "test");
    request.filter &= ~protect_filter::kTestpoint;
  }
  if (bus && (request.filter & protect_filter::kBus)) {
    emit_message("invalidProtType", request.command, "bus");
    request.filter &= ~protect_filter::kBus;
  }
}

// Protected wiring near a pin may keep the router from reaching it: said
// twice a run, where a user reads it.
void warn_pin_access(const protect_request& request, bool vias) {
  // These tests come before the count, so a silent case does not use up one of the two warnings.
  if (!is_ic_mode() || request.action != PROTECT_ON || vias || batch_mode || work_file_depth() > 0) return;
  if (pin_access_warnings >= 2) return;
  ++pin_access_warnings;
  emit_message("protectedWireCouldBlockPin");
}

// Clauses, the refusal warning, then the protection of a whole kind.
int protect_kind(protect_request& request, link_typ* items, const char* kind, int scope, refuses refused,
                 bool vias) {
  // A bad clause returns here, before anything is protected.
  if (read_attribute_clauses(request) != 0) return 1;
  drop_refused(request, refused);
  const int result = protect_all_of_kind(items, kind, request.action, scope, request.filter, true);
  if (result == 0) warn_pin_access(request, vias);
  return result;
}

// Names up to the first "(" (put back for the clauses).
template <typename F>
int read_names(F&& take) {
  char word[kTokenBuffer];
  while (next_word(word)) {
    if (is_open(word)) {
      // Without this the clause reader would meet "attr" instead of "(", take the line as finished
      // and ignore the clauses.
      unread_token();
      return 0;
    }
    // Items taken from earlier names stay in the caller's list, which the caller must free on
    // failure too.
    if (take(word) != 0) return 1;
  }
  return 0;
}

int protect_named_nets(protect_request& request) {
  link_typ* nets = nullptr;
  int result = read_names([&](const char* name) {
    std::vector<net_typ*> found = nets_matching(name);
    // A special net counts only in IC mode and only if it has a wire; a name matching nothing but
    // an unwired one is reported as not found.
    if (is_ic_mode())
      for (net_typ* n : special_nets_matching(name))
        if (n->first_wire) found.push_back(n);
    // Reported, but not fatal: the other names are still protected. An unknown class or layer
    // fails the command instead.
    if (found.empty()) emit_message("netNotFound", name);
    for (net_typ* n : found) push_net_link(&nets, n);
    return 0;
  });
  if (result == 0) result = protect_kind(request, nets, "net", PROTECT_NET_LIST, refuses::test, false);
  free_links(nets);
  return result;
}

// Expands each class into its nets, so the rest runs as for named nets, with the same scope and a
// different label.
int protect_class_nets(protect_request& request) {
  link_typ* nets = nullptr;
  int result = read_names([&](const char* name) {
    net_class_typ* c = find_class(name);
    // A class flagged kForgotten counts as unknown. Returning 1 skips protect_kind, so classes
    // named earlier on the line are left as they were too.
    if (!c || (c->flags & class_flag_bits::kForgotten)) {
      emit_message("unknownObjectType", "class", name);
      return 1;
    }
    for (link_typ* l = c->nets; l; l = l->next) push_net_link(&nets, static_cast<net_typ*>(l->item));
    return 0;
  });
  if (result == 0) result = protect_kind(request, nets, "class", PROTECT_NET_LIST, refuses::test, false);
  free_links(nets);
  return result;
}

int protect_layer_wires(protect_request& request) {
  link_typ* layers = nullptr;
  int result = read_names([&](const char* name) {
    layer_typ* layer = find_layer(name);
    if (!layer) {
      emit_message("unknownObjectType", "layer", name);
      return 1;
    }
    push_link(&layers, layer);
    return 0;
  });
  // The items here are layers, not nets, hence the separate scope.
  if (result == 0) result = protect_kind(request, layers, "layer_wires", PROTECT_LAYER_WIRES, refuses::test, false);
  free_links(layers);
  return result;
}

int protect_all(protect_request& request) {
  char kind[kTokenBuffer];
  if (!next_word(kind)) return report_unexpected_eof("all");
  if (word_prefix(kind, "wires", 4)) return protect_kind(request, nullptr, "Wires", PROTECT_ALL, refuses::test, false);
  if (word_prefix(kind, "poly_wires", 4))
    return protect_kind(request, nullptr, "PolyWires", PROTECT_ALL, refuses::both, false);
  if (word_prefix(kind, "nets", 3)) return protect_kind(request, nullptr, "Nets", PROTECT_ALL, refuses::test, false);
  if (word_prefix(kind, "vias", 3)) return protect_kind(request, nullptr, "Vias", PROTECT_ALL, refuses::bus, true);
  // Test points, diodes and well ties get only the action; no attribute clauses are read here for
  // them.
  if (word_prefix(kind, "testpoints", 4)) return protect_test_points(request.action);
  if (word_prefix(kind, "diode", 4)) return protect_diodes_or_ties(request.action, 0);
  if (word_prefix(kind, "welltie", 4)) return protect_diodes_or_ties(request.action, 1);
  // Bypasses protect_kind: the filter is fixed at 0, no clauses are read and no pin warning is
  // given.
  if (word_prefix(kind, "unroutes", 3)) return protect_all_of_kind(nullptr, "Unroutes", request.action,
                                                                    PROTECT_UNROUTES, 0, true);
  return report_unrecognized_token(kind, "all");
}

int protect_selected(protect_request& request) {
  char kind[kTokenBuffer];
  if (next_word(kind)) {
    if (word_prefix(kind, "poly_wires", 4))
      return protect_kind(request, nullptr, "PolyWires", PROTECT_SELECTED, refuses::both, false);
    if (word_prefix(kind, "io_ports", 4)) return protect_selected_io_ports(request.action);
    // The word may be the "(" of a clause, which protect_kind must still see. It is put back only
    // if one was read.
    unread_token();
  }
  return protect_kind(request, nullptr, "selected_wires", PROTECT_SELECTED, refuses::test, false);
}

int protect_object(protect_request& request) {
  char object[kTokenBuffer];
  if (!next_word(object)) return report_unexpected_eof(request.command);
  // The joined spellings make the same calls as "all" and a separate kind word. Other words with
  // this prefix fall through to the tests below.
  if (word_prefix(object, "all_", 4)) {
    if (word_prefix(object, "all_wires", 5))
      return protect_kind(request, nullptr, "Wires", PROTECT_ALL, refuses::test, false);
    if (word_prefix(object, "all_nets", 5))
      return protect_kind(request, nullptr, "Nets", PROTECT_ALL, refuses::test, false);
    if (word_prefix(object, "all_vias", 5))
      return protect_kind(request, nullptr, "Vias", PROTECT_ALL, refuses::bus, true);
  }
  if (word_prefix(object, "type_route_mode", 10)) {
    // The argument is true for unprotect and false for protect; no wiring is handled on this path.
    set_protection_mode(request.action == PROTECT_OFF);
    return 0;
  }
  if (word_is(object, "all")) return protect_all(request);
  if (word_prefix(object, "selected", 3)) return protect_selected(request);
  if (word_is(object, "net")) return protect_named_nets(request);
  if (word_is(object, "class")) return protect_class_nets(request);
  if (word_prefix(object, "layer_wires", 7)) return protect_layer_wires(request);
  return report_unrecognized_token(object, request.command);
}

}  // namespace

int cmd_protect(int unprotect) {
  protect_request request{unprotect ? "unprotect" : "protect", unprotect ? PROTECT_OFF : PROTECT_ON};
  return run_undoable(request.command, [&] { return protect_object(request); });
}

/*
 * Reads a routes list section by section and puts its wires, vias, net rules and via arrays into
 * the design. The two commands open a file and go through read_routes_path to
 * read_route_descriptor and read_routes_file; the last can also be called directly on an open
 * list. Each nested reader starts after its keyword and consumes input through its own closing
 * ")", which keeps the levels in step. A full read prepares all nets before parsing, while an
 * update prepares a net when the file first names it. The set of updated nets is shared state that
 * outlives the update until the caller clears it.
 */
#include "reader/routes_section.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/rule_record.h"
#include "database/units.h"
#include "database/wire.h"
#include "reader/design_reader.h"
#include "reader/global_wiring.h"
#include "reader/method_rule_reader.h"
#include "reader/rule_descriptor.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "reader/wiring_section.h"
#include "rules/routing_controls.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

namespace {

// incremental is true only while an update is being parsed; updated holds the nets which that
// update has prepared so far. The net pointers are not owned.
struct routes_state {
  bool incremental = false;
  std::unordered_set<net_typ*> updated;
};

routes_state& the_routes_state() {
  // Made on first use and never deleted, so it does not depend on the order of static construction
  // or destruction.
  static auto* s = new routes_state;
  return *s;
}

// Takes one setting, roundoff_rotation inside control, and passes over everything else. Both loops
// end at the ")" of their own list.
int read_structure_out() {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("structure_out");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "structure");
    if (read_token(&code, token) != 0) return report_unexpected_eof("structure_out");
    if (!word_is(token, "control")) {
      // The keyword is already consumed, so this passes the rest of that list including its ")".
      if (skip_sexpr() != 0) return 1;
      continue;
    }
    for (;;) {
      if (read_token(&code, token) != 0) return report_unexpected_eof("control");
      if (is_close(token)) break;
      if (!is_open(token)) return report_expected_parens(token, "control");
      if (read_token(&code, token) != 0) return report_unexpected_eof("control");
      if (!word_is(token, "roundoff_rotation")) {
        if (skip_sexpr() != 0) return 1;
        continue;
      }
      if (read_token(&code, token) != 0) return report_unexpected_eof("roundoff_rotation");
      // The control changes at once; an error later in the file does not take it back.
      if (word_is(token, "on")) route_controls.roundoff_rotation = true;
      else if (word_is(token, "off")) route_controls.roundoff_rotation = false;
      else return report_unrecognized_token(token, "roundoff_rotation");
      if (read_list_close("control") != 0) return 1;
    }
  }
}

// Of all the library entries only a via array configuration has an effect. Other padstack contents
// are stepped over.
int read_library_out() {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("library_out");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "library_out");
    if (read_token(&code, token) != 0) return report_unexpected_eof("library_out");
    if (word_is(token, "padstack") || word_is(token, "via_image")) {
      std::string name;
      if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("library_out");
      if (read_token(&code, token) != 0) return report_unexpected_eof("library_out");
      // The entry had a name and nothing else, so its list is already finished and a skip here
      // would eat into the next one.
      if (is_close(token)) continue;
      const bool list = is_open(token);
      // Looks at the first entry of the padstack. For (padstack P (va_config ...) ...) the
      // configuration is read and the skip after the branches passes the rest; any other first
      // list is skipped by itself before that.
      if (list && read_token(&code, token) == 0 && word_is(token, "va_config")) {
        // The array is made again from its template; its cut rows and pads
        // below follow from the configuration.
        padstack_typ* pad = find_padstack(name.c_str());
        // An array configuration applies to a padstack that is already known; an unknown name ends
        // the read.
        if (!pad) {
          emit_message("viaNotFound", name.c_str());
          return 1;
        }
        if (read_va_config(&pad, name) != 0) return 1;
      } else if (list) {
        // The padstack's first entry (its shapes, as the routes writer
        // gives them); the rest of the padstack goes below.
        if (skip_sexpr() != 0) return 1;
      }
      if (skip_sexpr() != 0) return 1;
      continue;
    }
    if (skip_sexpr() != 0) return 1;
  }
}

// Reads one net's entries after "net_out". present may be null; it is set as soon as an entry that
// counts as routing data turns up, and is not cleared here.
int read_net_out(int options, bool* present) {
  char token[kTokenBuffer];
  int code;
  std::string name;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("net_out");
  if (read_token(&code, token) != 0) return report_unexpected_eof("net_out");
  if (is_close(token)) {
    // A net_out with only a name still goes through get_net, but sets no current net.
    get_net(name.c_str());
    return 0;
  }
  if (!is_open(token)) return report_expected_parens(token, "net_out");
  if (read_token(&code, token) != 0) return report_unexpected_eof("net_out");
  net_typ* net = nullptr;
  // The first keyword had to be read to look for "unassigned". When it was something else it is
  // still in token, and the loop must use it before reading on.
  bool pending_entry = true;
  if (word_is(token, "unassigned")) {
    if (read_list_close("unassigned") != 0) return 1;
    net = new_special_net(name.c_str(), true, false, true);
    // The unassigned list is used up, so the loop starts with a fresh token.
    pending_entry = false;
  } else {
    net = get_net(name.c_str());
  }
  set_current_net(net);
  // With kIgnoreNets the wires, vias and ports are read without a net, while guide wires and the
  // net's rule still go to the net itself.
  net_typ* wire_net = (options & wiring_read_options::kIgnoreNets) ? nullptr : net;
  // An update replaces a net's wiring only where the file gives it: the
  // first time the file names the net its open connections go, and what
  // it keeps is known as there before, so that the file's copy of a kept
  // wire is not made twice.
  if (the_routes_state().incremental && net && the_routes_state().updated.insert(net).second) {
    // The open connections go first, so the marking that follows covers only what the net keeps.
    net->dropUnroutedWires(true);
    mark_net_wires_before_read(net);
  }
  for (;;) {
    if (!pending_entry) {
      if (read_token(&code, token) != 0) return report_unexpected_eof("net_out");
      if (is_close(token)) return 0;
      if (!is_open(token)) return report_expected_parens(token, "net_out");
      if (read_token(&code, token) != 0) return report_unexpected_eof("net_out");
    }
    pending_entry = false;
    const char* k = token;
    int result = 0;
    if (word_is(k, "wire")) {
      result = read_wire(wire_net, options, false);
      if (present) *present = true;
    } else if (word_is(k, "gwire")) {
      result = read_gwire(net);
      if (result != 0) show_token_error_context(true);
    } else if (word_is(k, "via")) {
      result = read_via(wire_net, nullptr, options);
      if (present) *present = true;
    } else if (word_is(k, "virtual_pin")) {
      result = read_wiring_virtual_pin();
    } else if (word_prefix(k, "net_number", 4)) {
      // The number is checked for form and then dropped.
      int number;
      result = read_int_or_report(&number, "net_number");
      if (result == 0) result = read_list_close("net_number");
    } else if (word_is(k, "rule") && net) {
      // The net's own rule, made when it has none; the read command
      // recomputes the wires' rules afterwards.
      if (!net->own_rule) net->own_rule = clone_rule(nullptr);
      bool reorder_given = false;
      // Lives to the end of this branch, so it is in force exactly while the rule descriptor is
      // read.
      const method_rule_object_scope object_scope(8);
      result = read_rule_descriptor(net->own_rule, &reorder_given);
      rule_kind_marks.design |= rule_kind_bits::kNet;
      if (present) *present = true;
    } else if (word_is(k, "bond")) {
      result = read_bond();
      if (present) *present = true;
    } else if (word_prefix(k, "test_points", 6)) {
      result = read_test_points(options);
      if (present) *present = true;
    } else if (word_prefix(k, "port_texting", 4)) {
      result = read_port(wire_net);
      if (present) *present = true;
    } else if (word_prefix(k, "guides", 5) || word_prefix(k, "unroutes", 4)) {
      // Guides are not read in, yet their presence counts as routing data.
      result = skip_sexpr();
      if (present) *present = true;
    } else if (word_is(k, "supply_pin")) {
      result = read_supply_pin(options);
      if (present) *present = true;
    } else {
      // Unlike the structure and library sections, an unknown entry here stops the read.
      return report_unrecognized_token(k, "net_out");
    }
    if (result != 0) return 1;
  }
}

int read_network_out(int options, bool* present) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("network_out");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "network_out");
    if (read_token(&code, token) != 0) return report_unexpected_eof("network_out");
    if (!word_prefix(token, "net_out", 3)) return report_unrecognized_token(token, "network_out");
    if (read_net_out(options, present) != 0) return 1;
  }
}

void count_terminals() {
  int nets, terminals;
  count_read_nets_and_terminals(&nets, &terminals);
  emit_message("numNetsTerminal", format_int(nets), format_int(terminals));
}

// Brackets one file read: open, prepare the nets, parse, then drop the temporary marks. The
// clean-up runs whatever the parse returned.
int read_routes_path(const char* path, int options, bool incremental, bool* opened, bool* routes_present) {
  if (opened) *opened = false;
  if (routes_present) *routes_present = false;
  // Returns before any net is touched, which is what lets the caller rely on opened being false.
  if (open_sexpr_file(path, false) != 0) return 1;
  if (opened) *opened = true;
  set_first_netless_wire(nullptr);
  // A full read drops the open connections of every net and then marks the remaining wires. For an
  // update both steps are left to read_net_out, net by net.
  if (!incremental) {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->dropUnroutedWires(true);
    mark_wires_before_read();
  }
  // Must be back to false after the parse, since read_routes_file can also be reached without this
  // function and would otherwise treat its nets as an update.
  the_routes_state().incremental = incremental;
  the_routes_state().updated.clear();
  bool present = false;
  const int result = read_route_descriptor(options, &present);
  // The nets the update named stay known until the caller has brought
  // them up to date.
  the_routes_state().incremental = false;
  if (!incremental) the_routes_state().updated.clear();
  set_first_netless_wire(nullptr);
  forget_wires_before_read();
  if (routes_present) *routes_present = present;
  return result;
}

}  // namespace

// Leaves the loop by break, never by return, because the unit and the resolution set up by the
// section must be undone on failure too.
int read_routes_file(int options, bool* present) {
  char token[kTokenBuffer];
  bool unit_pushed = false;
  set_current_net(nullptr);
  int failed = 0;
  for (;;) {
    const int entry = next_list_keyword(token, "routes");
    // A negative result is the normal end of the list, a positive one an error, and zero means
    // that token holds a keyword.
    if (entry < 0) break;
    if (entry > 0) {
      failed = 1;
      break;
    }
    const char* k = token;
    int result;
    if (word_prefix(k, "parser", 4)) result = skip_sexpr();
    else if (word_prefix(k, "resolution", 4)) result = read_section_unit(true, &unit_pushed, true);
    else if (word_prefix(k, "unit", 4)) result = read_section_unit(false, &unit_pushed, true);
    else if (word_prefix(k, "structure_out", 5)) result = read_structure_out();
    else if (word_prefix(k, "library_out", 5)) result = read_library_out();
    else if (word_is(k, "network_out")) result = read_network_out(options, present);
    else if (word_prefix(k, "test_points", 6)) {
      result = read_test_points(options);
      if (present) *present = true;
    } else {
      failed = 1;
      break;
    }
    if (result != 0) {
      failed = 1;
      break;
    }
  }
  end_section_resolution();
  // Popped only if a resolution or unit entry pushed one, so the caller's unit is back in place.
  if (unit_pushed) pop_unit();
  // Runs after all the nets, when the wires and vias it may have to join have been read.
  tie_read_wire_ends();
  return failed;
}

int read_route_descriptor(int options, bool* present) {
  char token[kTokenBuffer];
  int code;
  int result = 0;
  if (read_token(&code, token) != 0 || !is_open(token)) {
    result = report_failed_to_get_token("(", "route_descriptor");
  } else if (read_token(&code, token) != 0 || !word_is(token, "routes")) {
    result = report_failed_to_get_token("routes", "route_descriptor");
  } else if (read_routes_file(options, present) != 0) {
    show_token_error_context(true);
    result = 1;
  }
  // The counts are reported and the file is closed after a failure as well, so a caller must not
  // close it again.
  count_terminals();
  close_sexpr_file();
  return result;
}

int read_routes_command(const char* path, int options, bool* opened, bool* present) {
  return read_routes_path(path, options, false, opened, present);
}

int read_routes_update(const char* path, int options, bool* opened, bool* present) {
  return read_routes_path(path, options, true, opened, present);
}

std::vector<net_typ*> routes_updated_nets() {
  // Returns a copy in no particular order, which stays usable after end_routes_update.
  return {the_routes_state().updated.begin(), the_routes_state().updated.end()};
}

// Call it when the named nets have been dealt with; otherwise the set holds their pointers until
// the next file read clears it.
void end_routes_update() { the_routes_state().updated.clear(); }

#include "shell/delete_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/breakup.h"
#include "database/links.h"
#include "database/markers.h"
#include "database/net.h"
#include "database/routing/bond_wires.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "ic/pinopt/same_net_notches.h"
#include "database/figures/fences.h"
#include "gui/draw/repaint.h"
#include "gui/shell/listvar.h"
#include "place/commands/component_definition.h"
#include "route/fanout/radial_stubs.h"
#include "route/global/conduits.h"
#include "route/global/gpath_ops.h"
#include "route/global/groute_stages.h"
#include "route/cleanup/conflict_wiring.h"
#include "route/cleanup/dangling.h"
#include "route/cleanup/io_ports.h"
#include "route/optimize/gate_protection.h"
#include "route/optimize/testpoints.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/variables.h"
#include "selection/ports.h"
#include "selection/protection.h"
#include "route/control/routing_params.h"
#include "rules/regions.h"
#include "selection/selection.h"
#include "reader/command_words.h"
#include "shell/define_objects.h"
#include "shell/definitions_snapshot.h"
#include "shell/design_routines.h"
#include "shell/route_status.h"
#include "runtime/shell_state.h"
#include "shell/undoable_command.h"
#include "undo/state_snapshot.h"
#include "undo/edit_cleanup.h"
#include "undo/igr_shapes.h"
#include "undo/undo.h"
#include "undo/value_snapshot.h"
#include "undo/undo_ids.h"
#include "undo/undoable_scope.h"

namespace {

// Brings the routing state up to date after wires went: the command kind of
// the shell's delete rechecks the conflicts and purges the deleted wires.
int pausable_delete() { return run_pausable_command(kKindRecheck); }

// The wires deleted by a wiring operation, then the pausable delete unless
// the question was declined.
int after_wiring(int result) {
  if (result == -1) return -1;
  pausable_delete();
  return result;
}

// A deletion of wiring as one undoable command; the nets broken up again
// keep the records of the connections dropped and made, so that "undo"
// gives back the connections the wires had.  The delete's own check
// counts the conflicts and vias it leaves; undo puts back the counts of the
// wiring before it and redo the delete's, as no check runs then (the status
// and the delete's row in the routing history told of the other wiring).
using check_counts_snapshot = value_snapshot<check_counts, standing_check_counts, put_back_check_counts>;

template <typename F>
int undoable_wiring_delete(const char* name, F&& work) {
  undoable_command command(name);
  const recorded_breakups breakups;
  record_state_snapshot(new check_counts_snapshot("check counts"));
  return command.finish(work());
}

// (no_confirm) and (include polygons), to the end of the line.
int read_delete_options(int* flags) {
  char word[kTokenBuffer];
  while (next_word(word)) {
    if (!is_open(word)) return report_expected_parens(word, "delete");
    if (!next_word(word)) return report_unexpected_eof("delete");
    if (word_is(word, "no_confirm")) {
      *flags |= delete_flags::kNoQuestion;
      if (!next_word(word) || !is_close(word)) return report_expected_parens(word, "no_confirm");
    } else if (word_prefix(word, "include", 3)) {
      if (!next_word(word)) return report_unexpected_eof("delete");
      if (!word_prefix(word, "polygons", 7)) return report_unrecognized_token(word, "include");
      *flags |= delete_flags::kPolygons;
      if (!next_word(word) || !is_close(word)) return report_expected_parens(word, "include");
    } else {
      return report_unrecognized_token(word, "delete");
    }
  }
  return 0;
}

int delete_all_wiring(const char* kind) {
  int flags = delete_flags::kAll;
  if (read_delete_options(&flags) != 0) return 1;
  const std::string name = std::string("delete all ") + kind;
  return undoable_wiring_delete(name.c_str(), [&] {
    // Radial stubs lose their protection first, so that they go with the
    // wiring they lead to.
    remove_radial_stubs(true);
    return after_wiring(delete_wiring(kind, flags));
  });
}

// A via left with no routed wire is bare copper, though the net's
// connections may still end on it.  One that a connection the breakup
// keeps (fixed, a guide's) ends on stays with it.
bool bare_via(const term_typ* t) {
  if (!t->isVia() || t->fixed()) return false;
  for (const link_typ* l = t->wireLinks(); l; l = l->next)
    if (const auto* w = static_cast<const wire_typ*>(l->item);
        w->state() != WIRE_DELETED && (!w->isUnrouted() || !breakup_remakes_wire(w)))
      return false;
  return true;
}

// The incomplete wires of the net are deleted, each with its undo record.
// The vias they leave bare go with the connections that end on them, and
// what those connections joined is joined again: the net is broken up
// afresh, on record, so that undo gives back the connections it had.
void delete_incomplete_wires(net_typ* net) {
  const std::vector<wire_typ*> doomed = incomplete_wires(net);
  if (doomed.empty()) return;
  // Undo makes the deleted wires again at the head of the net's list: the
  // order recorded first, and so undone last, puts them back in place.
  record_net_wire_order({ptr_to_undo_id(net)});
  for (wire_typ* w : doomed) {
    if (w->state() == WIRE_DELETED) continue;
    drop_recorded_shield(w);
    irtu_delete_wire(w, nullptr, true, true, 0);
  }
  net->rebuildTermLinks();
  std::vector<term_typ*> bare;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (bare_via(t)) bare.push_back(t);
  for (term_typ* t : bare) {
    std::vector<wire_typ*> connections;
    for (link_typ* l = t->wireLinks(); l; l = l->next) connections.push_back(static_cast<wire_typ*>(l->item));
    for (wire_typ* w : connections)
      if (w->state() != WIRE_DELETED) delete_connection_recorded(w);
    irtu_delete_terminal(t, 0);
  }
  net->flags &= ~breakup_flags::kBrokenUp;
  breakup_net(net, 0, false);
}

// With redundant, the loops of every net's wiring go first.
int delete_incomplete(const char* command, bool redundant) {
  net_typ* only = nullptr;
  char word[kTokenBuffer];
  if (next_word(word)) {
    // A malformed clause fails without a message.
    char key[kTokenBuffer], name[kTokenBuffer], close[kTokenBuffer];
    if (!is_open(word) || !next_word(key) || !word_prefix(key, "net", 4) || !next_word(name)) return 1;
    only = find_net(name);
    if (!only) {
      emit_message("netNotFound", name);
      return 1;
    }
    if (!next_word(close) || !is_close(close)) return 1;
  }
  // The check runs inside the command, so that its markers and counts are
  // on the command's records and undo and redo give back the wiring's own.
  return undoable_wiring_delete(command, [&] {
    if (redundant)
      for (net_typ* n = net_typ::firstNet(); n; n = n->next) remove_redundant_loops(n, true, false);
    if (only) {
      delete_incomplete_wires(only);
    } else {
      for (net_typ* n = net_typ::firstNet(); n; n = n->next) delete_incomplete_wires(n);
    }
    return pausable_delete();
  });
}

int delete_named_nets() {
  std::vector<std::string> names;
  char word[kTokenBuffer];
  while (next_word(word)) names.emplace_back(word);
  if (confirm_message("okToDeleteChosenNets") != 0) return -1;
  return undoable_wiring_delete("delete net", [&] {
    remove_radial_stubs(true);
    bool any = false;
    for (const std::string& n : names) {
      if (nets_matching(n.c_str()).empty()) {
        emit_message("netNotFound", n.c_str());
        continue;
      }
      delete_wiring(n.c_str(), 0);
      any = true;
    }
    if (any) pausable_delete();
    return 0;
  });
}

// After regions went: the region list and the active region are refreshed.
void refresh_region_lists() {
  gui_update_listvar("region");
  gui_set_variable("active_region", "", nullptr, 0);
}

// region name ...: each named region, until one is unknown.
int delete_named_regions() {
  definitions_edit edit("delete region", definition_parts::kRegions);
  char word[kTokenBuffer];
  int result = 0;
  while (result == 0 && next_word(word)) result = forget_region(word, true);
  refresh_region_lists();
  return edit.finish(result);
}

int delete_all_regions() {
  definitions_edit edit("delete all region", definition_parts::kRegions);
  const int result = forget_region(nullptr, false);
  if (result != 0) return edit.finish(result);
  refresh_region_lists();
  return edit.finish(pausable_delete());
}

// The wiring polygons of every net, special nets too, that are not
// protected (of the selected ones only when asked).
int delete_polygons(bool selected_only) {
  if (confirm_message(selected_only ? "okToDeleteAllSelectedPolygons" : "okToDeleteAllPolygons") != 0) return -1;
  return undoable_wiring_delete(selected_only ? "delete selected poly_wires" : "delete all poly_wires", [&] {
    std::vector<net_typ*> nets;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) nets.push_back(n);
    for (net_typ* n = first_special_net(); n; n = n->next) nets.push_back(n);
    int changed = 0;
    for (net_typ* n : nets) changed += delete_unprotected_polygons(n, selected_only);
    if (changed > 0) repaint_view(2);
    return 0;
  });
}

// The fill pins (type 1 every one, 2 those of the selected nets), then the
// routing state is brought up to date.
int delete_fill_pins(const char* name, int type) {
  return undoable_wiring_delete(name, [type] {
    remove_fill_pins(type);
    return pausable_delete();
  });
}

// The IO-port terminals of every net (the selected ones only when asked)
// with the wires linked to them; the nets are broken up again.
int delete_io_ports(const char* name, bool selected_only) {
  return undoable_wiring_delete(name, [selected_only] {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) remove_io_ports(n, nullptr, selected_only);
    repaint_view(2);
    return 0;
  });
}

// The global paths of every connection, or of the selected ones.
int delete_gpaths(bool selected_only) {
  forget_gpaths(selected_only);
  repaint_view(2);
  return 0;
}

// Every pseudo pin of every net is tidied as after an edit: one without
// wires goes, one that only joins two alike wires is joined away, one that
// only guides reach is merged into the terminal it leads to.  A net's links
// are rebuilt once, before its first pseudo pin.
void tidy_all_pseudo_terminals() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    std::vector<term_typ*> done;
    bool rebuilt = false;
    // A tidy may take other terminals with it: the list is walked again
    // after each one.
    for (;;) {
      term_typ* next = nullptr;
      for (term_typ* t = n->first_term; t && !next; t = t->pterm)
        if (t->node() == XYZ && std::find(done.begin(), done.end(), t) == done.end()) next = t;
      if (!next) break;
      if (!rebuilt) {
        n->rebuildTermLinks();
        rebuilt = true;
      }
      done.push_back(next);
      cleanup_term_after_edit(next, false, true, false);
    }
  }
}

int delete_redundant_pseudopins_command() {
  return undoable_wiring_delete("delete redundant_pseudopins", [] {
    tidy_all_pseudo_terminals();
    return pausable_delete();
  });
}

int delete_all(const char* command) {
  char kind[kTokenBuffer];
  if (!next_word(kind)) return report_unexpected_eof(command);
  if (word_prefix(kind, "wires", 5) || word_is(kind, "wire")) return delete_all_wiring("wires");
  if (word_prefix(kind, "nets", 3)) return delete_all_wiring("nets");
  if (word_prefix(kind, "markers", 4)) {
    delete_all_markers();
    return 0;
  }
  if (word_prefix(kind, "poly_wires", 4)) return delete_polygons(false);
  if (word_prefix(kind, "region", 6)) return delete_all_regions();
  const int ic_kind = word_is(kind, "rows")                 ? 0
                      : word_is(kind, "columns")            ? 1
                      : word_is(kind, "row_columns")        ? 2
                      : word_is(kind, "row_column_cluster") ? 3
                                                            : -1;
  if (ic_kind >= 0) {
    const int result = delete_all_ic_rows(ic_kind);
    if (result != -2) return result;
  }
  if (is_ic_mode() && word_prefix(kind, "port_textings", 4)) {
    undoable_command command("delete all port_textings");
    delete_port_textings();
    return command.finish(0);
  }
  if (is_ic_mode() && word_prefix(kind, "io_ports", 4)) return delete_io_ports("delete all io_ports", false);
  if (is_ic_mode() && word_prefix(kind, "gpaths", 4)) return delete_gpaths(false);
  if (word_prefix(kind, "fill_pin", 4)) return delete_fill_pins("delete all fill_pin", 1);
  emit_message("unknownOption", "delete", kind);
  return 1;
}

int delete_selected() {
  char kind[kTokenBuffer];
  if (next_word(kind)) {
    if (is_ic_mode() && word_prefix(kind, "fill_pin", 4)) return delete_fill_pins("delete selected fill_pin", 2);
    if (word_prefix(kind, "poly_wires", 4)) return delete_polygons(true);
    if (is_ic_mode() && word_prefix(kind, "io_ports", 4)) return delete_io_ports("delete selected io_ports", true);
    if (is_ic_mode() && word_prefix(kind, "gpaths", 4)) return delete_gpaths(true);
    emit_message("unknownOption", "delete", kind);
    return 1;
  }
  return undoable_wiring_delete("delete selected",
                                [] { return after_wiring(delete_wiring(nullptr, delete_flags::kSelected)); });
}

// conflicts [-segment | (include fast)]: the wires in conflict, or only
// their conflicting segments; other clause words are passed over.
int delete_conflicts() {
  bool segments = false, fast = false;
  char word[kTokenBuffer];
  while (next_word(word)) {
    if (word_prefix(word, "-segment", 4)) {
      segments = true;
    } else if (is_open(word)) {
      char key[kTokenBuffer], what[kTokenBuffer];
      if (next_word(key) && word_is(key, "include") && next_word(what) && word_is(what, "fast")) fast = true;
    }
  }
  return undoable_wiring_delete("delete conflicts", [&] {
    if (segments) delete_conflict_segments();
    else delete_conflict_wires(fast);
    return pausable_delete();
  });
}

int delete_what(const char* command) {
  char what[kTokenBuffer];
  if (!next_word(what)) return 0;
  if (word_prefix(what, "all_", 4)) {
    if (word_prefix(what, "all_wires", 5))
      return undoable_wiring_delete("delete all_wires",
                                    [] { return after_wiring(delete_wiring("wires", delete_flags::kAll)); });
    if (word_prefix(what, "all_nets", 5))
      return undoable_wiring_delete("delete all_nets",
                                    [] { return after_wiring(delete_wiring("nets", delete_flags::kAll)); });
    emit_message("unknownOption", "delete", what);
    return 1;
  }
  if (word_prefix(what, "all", 3)) return delete_all(command);
  if (word_prefix(what, "region", 6)) return delete_named_regions();
  if (word_prefix(what, "selected", 3)) return delete_selected();
  if (word_is(what, "net")) return delete_named_nets();
  if (word_is(what, "incomplete_wires")) return delete_incomplete("delete incomplete_wires", false);
  if (word_is(what, "redundant_wires")) return delete_incomplete("delete redundant_wires", true);
  if (word_prefix(what, "fence", 5)) {
    // The question is asked only where a user answers it.
    ok_to_delete_fences(graphics_level > 0);
    return 0;
  }
  if (word_prefix(what, "conflicts", 3)) return delete_conflicts();
  if (word_prefix(what, "fill_pin", 4)) return delete_fill_pins("delete fill_pin", 1);
  if (word_prefix(what, "antenna", 3))
    return undoable_wiring_delete("delete antenna", [] {
      remove_antennae();
      return pausable_delete();
    });
  if (word_prefix(what, "testpoints", 5))
    return undoable_wiring_delete("delete testpoints", [] {
      // Undone last, so that the vias are there again to take their marks.
      record_state_snapshot(capture_testpoint_state());
      delete_testpoints();
      return pausable_delete();
    });
  if (word_prefix(what, "diode", 5) || word_prefix(what, "tie", 3)) {
    const bool ties = word_prefix(what, "tie", 3);
    return undoable_wiring_delete(ties ? "delete tie" : "delete diode", [ties] {
      delete_diodes_or_ties(ties);
      return pausable_delete();
    });
  }
  // The global paths of the connections (of the selected ones while some
  // are selected).
  if (word_is(what, "gpaths")) {
    forget_gpaths(any_wire_selected());
    return 0;
  }
  // Pin models are kept by no one: there is nothing to delete.
  if (word_is(what, "pin_model")) return 0;
  // The markers also go without "all", as do files written for it expect.
  if (word_prefix(what, "markers", 4)) {
    delete_all_markers();
    return 0;
  }
  if (word_prefix(what, "wirebond", 5)) {
    if (confirm_message("okToDeleteAllWirebond") != 0) return -1;
    const int count = delete_all_wirebonds();
    emit_message("anyWirebondDel", std::to_string(count).c_str());
    return 0;
  }
  if (word_prefix(what, "globals", 3)) return delete_gpaths(false);
  // The layer areas drawn or extracted for the global router.
  if (word_prefix(what, "groute_layer_areas", 8)) {
    delete_conduits(1);
    return 0;
  }
  // The global router's cells, once the design has changed under them.
  if (word_prefix(what, "gcells", 3)) {
    if (igr_is_active()) {
      emit_message("igrCannotDeleteGCells");
      return 1;
    }
    groute_free_data();
    return 0;
  }
  if (word_prefix(what, "groute_block_pin", 8)) {
    free_block_pin_marks();
    return 0;
  }
  if (word_prefix(what, "component", 4)) return run_undoable("delete component", plc_delete_component);
  if (const int r = delete_ic_kind(what); r != -2) return r;
  if (word_is(what, "redundant_pseudopins")) return delete_redundant_pseudopins_command();
  emit_message("unknownOption", "delete", what);
  return 1;
}

}  // namespace

int cmd_delete(const char* word) {
  (void)word;
  return delete_what("delete");
}

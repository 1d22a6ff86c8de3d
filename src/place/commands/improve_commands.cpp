// The words that improve or regroup a placement through the engine:
// "autorotate" (and "improve_rotate", "improve_orient") [(type category
// ...)], "decongest" [periphery|board|center], "nudge" [(component name)]
// (direction up|down|left|right), "form_cluster" with its type, net, seed
// and count groups, and "uncluster", which drops a pending cluster request.
// Each reads its options into the engine's run selection and runs one
// engine task as one undoable command.
#include <cstdlib>
#include <vector>

#include "database/component.h"
#include "database/keywords.h"
#include "database/net.h"
#include "database/placement/place_data.h"
#include "place/commands/place_command_words.h"
#include "place/engine/engine_entry.h"
#include "place/engine/place_engine_state.h"
#include "reader/name_matching.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

namespace {

constexpr int kAllRotateTypes = 0x111b;

// "(" "type" category ... ")" groups to the end of the statement: the
// bits, 0 when none was given, or -1 after a report.
int read_rotate_types(const char* word) {
  char token[kTokenBuffer];
  int code = 0, types = 0;
  while (read_token(&code, token) == 0) {
    if (!is_open(token)) return report_unrecognized_token(token, word), -1;
    if (read_token(&code, token) != 0) return report_unexpected_eof(word), -1;
    if (!word_is(token, "type")) return report_unrecognized_token(token, word), -1;
    int group = 0;
    for (;;) {
      if (read_token(&code, token) != 0) return report_unexpected_eof(word), -1;
      if (is_close(token)) break;
      const int bits = plc_category_bits(token, true);
      if (!bits) return report_unrecognized_token(token, word), -1;
      group |= bits;
    }
    if (!group) return report_unrecognized_token(token, word), -1;
    types |= group;
  }
  return types;
}

}  // namespace

int plc_autorotate_word(const char* word) {
  const int types = read_rotate_types(word);
  if (types < 0) return 1;
  plc_engine_state& e = plc_engine;
  e.rotate_types = types ? types : kAllRotateTypes;
  e.history_kind = 11, e.history_subkind = e.rotate_types;
  const char* name = word_prefix(word, "improve_orient", 9)   ? "improve_orient"
                     : word_prefix(word, "improve_rotate", 9) ? "improve_rotate"
                                                              : "autorotate";
  const int result = plc_run_engine_task(name, 70);
  e.rotate_types = 0;
  e.history_kind = e.history_subkind = 0;
  return result;
}

int plc_decongest_word(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  uint8_t mode = 1;
  if (read_token(&code, token) == 0) {
    if (word_prefix(token, "board", 3)) mode = 2;
    else if (word_prefix(token, "center", 3)) mode = 4;
  }
  plc_pass_over_statement();
  plc_engine.decongest_mode = mode;
  return plc_run_engine_task("decongest", 10, true);
}

namespace {

// Directions of a nudge as the engine's bits.
struct nudge_direction {
  const char* word;
  int shortest;
  int bit;
};
constexpr nudge_direction kNudgeDirections[] = {{"up", 2, 0x1}, {"down", 3, 0x2}, {"left", 3, 0x4}, {"right", 3, 0x8}};

int count_selected(place_typ** only) {
  int n = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected()) ++n, *only = c;
  return n;
}

}  // namespace

int plc_nudge_word(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  plc_engine_state& e = plc_engine;
  e.nudge_direction = 0;
  plc_number_components();
  for (size_t i = 1; i < e.comp_records.size(); ++i) e.comp_records[i].nudge_target = 0;
  place_typ* named = nullptr;
  // The component group may come first; the direction group ends the
  // command.
  while (read_token(&code, token) == 0) {
    if (is_open(token)) continue;
    if (word_prefix(token, "component", 4)) {
      int names = 0;
      while (read_token(&code, token) == 0 && !is_close(token)) {
        if (++names > 1) return emit_message("selMoreThanOneComp"), plc_pass_over_statement(), 1;
        named = find_component(token);
        if (!named) return emit_message("compNotFound", token), plc_pass_over_statement(), 0;
      }
      if (!names) return emit_message("noCompSel"), plc_pass_over_statement(), 1;
      continue;
    }
    if (!word_prefix(token, "direction", 3)) return report_unrecognized_token(token, word), 1;
    bool first = true;
    while (read_token(&code, token) == 0 && !is_close(token)) {
      int bit = 0;
      for (const nudge_direction& d : kNudgeDirections)
        if (word_prefix(token, d.word, d.shortest)) bit = d.bit;
      if (!bit) return report_unrecognized_token(token, word), plc_pass_over_statement(), 1;
      if (first) e.nudge_direction = bit, first = false;
    }
    if (read_token(&code, token) == 0) return report_unrecognized_token(token, word), 1;
    place_typ* target = named;
    if (!target) {
      if (!e.nudge_direction) return out_printf("#Warning PLC: no direction is specified\n"), 1;
      const int selected = count_selected(&target);
      if (selected != 1) return emit_message(selected ? "selMoreThanOneComp" : "noCompSel"), 1;
    }
    if (place_pcb_auto_typ* record = plc_auto(target)) record->nudge_target = 1;
    return plc_run_engine_task("nudge", 11);
  }
  // No direction group: the command is not complete.
  report_unexpected_eof(word);
  return 1;
}

int plc_uncluster_word(const char*) {
  plc_pass_over_statement();
  plc_reset_scope_settings();
  return 0;
}

namespace {

// What "form_cluster" read from its groups.
struct cluster_request {
  bool any = false;  // some option was given
  bool seed_given = false;  // a seed option was read, with a seed or not
  bool seed_ambiguous = false;
  bool count_given = false;
  long count = 0;
};

// The seed options ask for signal clusters; another kind is reported and
// dropped.
void ask_signal_clusters() {
  plc_engine_state& e = plc_engine;
  if (e.cluster_type == 6) return;
  emit_message("clusterBeSignal");
  e.cluster_nets.clear();
  e.cluster_type = 6;
}

// The "(" number_of_components n ")" group that may follow a seed; false on
// a malformed group (reported).
bool read_count_group(cluster_request& r, const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  // A ")" there closes the option that asked for the count.
  if (read_token(&code, token) != 0 || is_close(token)) return true;
  if (!is_open(token)) return report_unrecognized_token(token, word), false;
  if (read_token(&code, token) != 0) return report_unexpected_eof(word), false;
  if (!word_prefix(token, "number_of_components", 6)) return report_unrecognized_token(token, word), false;
  if (read_token(&code, token) != 0) return report_unexpected_eof(word), false;
  char* end = nullptr;
  r.count = std::strtol(token, &end, 10);
  if (end == token || *end) return report_unrecognized_token(token, word), false;
  r.count_given = true;
  if (read_token(&code, token) != 0) return report_unexpected_eof(word), false;
  if (!is_close(token)) return report_unrecognized_token(token, word), false;
  return true;
}

// The groups of "form_cluster": false on a malformed group (reported).
bool read_cluster_groups(cluster_request& r, const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  plc_engine_state& e = plc_engine;
  const auto closes = [&] {
    if (read_token(&code, token) != 0) return report_unexpected_eof(word), false;
    if (!is_close(token)) return report_unrecognized_token(token, word), false;
    return true;
  };
  while (read_token(&code, token) == 0) {
    r.any = true;
    if (is_open(token)) continue;
    if (is_close(token)) return true;
    if (word_prefix(token, "type", 3)) {
      if (read_token(&code, token) != 0) return report_unexpected_eof(word), false;
      if (word_prefix(token, "connectivity", 5) || word_is(token, "signal")) e.cluster_type = 6;
      else if (word_is(token, "super")) e.cluster_type = 3;
      else if (word_is(token, "power")) e.cluster_type = 9;
      else return report_unrecognized_token(token, word), false;
      if (!closes()) return false;
    } else if (word_prefix(token, "net", 3)) {
      while (read_token(&code, token) == 0 && !is_close(token)) {
        const std::vector<net_typ*> named = nets_named(token);
        if (named.empty()) emit_message("netNotFound", token);
        e.cluster_nets.insert(e.cluster_nets.begin(), named.begin(), named.end());
      }
      plc_pass_over_statement();
      return true;
    } else if (word_prefix(token, "seed_component", 4)) {
      ask_signal_clusters();
      if (read_token(&code, token) != 0) return report_unexpected_eof(word), false;
      e.cluster_seed = find_component(token);
      if (!e.cluster_seed) return emit_message("compNotFound", token), false;
      r.seed_given = true;
      return closes() && read_count_group(r, word);
    } else if (word_prefix(token, "selected", 3)) {
      if (read_token(&code, token) != 0) return report_unexpected_eof(word), false;
      if (!word_prefix(token, "component", 4)) return report_unrecognized_token(token, word), false;
      ask_signal_clusters();
      r.seed_given = true;
      const int selected = count_selected(&e.cluster_seed);
      if (selected > 1) r.seed_ambiguous = true;
      if (selected != 1) e.cluster_seed = nullptr;
      if (!selected) emit_message("noCompSelOrSpec");
      return read_count_group(r, word);
    } else {
      return report_unrecognized_token(token, word), false;
    }
  }
  return true;
}

bool is_large_or_undescribed(const place_typ* c) {
  return !c->electrical || (c->electrical->type & elec_type::kLarge);
}

}  // namespace

bool plc_cluster_scope_unplaced(bool selected_only) {
  bool any = false;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (c->fixed() || (selected_only && !c->isSelected())) continue;
    if (plc_is_placed(c)) return emit_message("unplaceCompRequired", "form_cluster"), false;
    any = true;
  }
  if (!any) emit_message("noQualifiedComp", "form_cluster");
  return any;
}

namespace {

int form_clusters(const char* word) {
  plc_engine_state& e = plc_engine;
  cluster_request r;
  const bool read = read_cluster_groups(r, word);
  plc_pass_over_statement();
  if (!read) return 1;
  // The bare word asks for signal clusters, which the next "initplace"
  // forms and places; nothing is formed now.
  if (!r.any) return e.cluster_type = 6, 1;
  if (r.seed_ambiguous) return 0;
  const int remaining = plc_count_unplaced();
  if (r.count_given) {
    if (r.count <= 0) return 0;
    e.cluster_limit = r.count >= remaining ? remaining - 1 : static_cast<int>(r.count);
  } else {
    e.cluster_limit = remaining - 1;
  }
  if (remaining < 2) return 0;
  if (e.cluster_seed) {
    place_typ* seed = e.cluster_seed;
    if (!is_ic_mode() && !is_large_or_undescribed(seed)) return emit_message("notALargeComp", seed->name()), 0;
    if (plc_is_placed(seed)) return emit_message("needToUnplace", seed->name()), 0;
    return plc_run_engine_task("form_cluster", 12);
  }
  if (e.cluster_nets.empty()) {
    if (e.cluster_type == 9) return 1;
    if (!plc_cluster_scope_unplaced(e.comp_scope == 10)) return 0;
  } else if (e.cluster_type == 9 || e.cluster_type == 6) {
    const bool power = e.cluster_type == 9;
    for (const net_typ* n : e.cluster_nets)
      if (n->isPower() != power) return emit_message("notCorrectTypeNet", n->name, power ? "power" : "signal"), 0;
  }
  switch (e.cluster_type) {
    case 6:
      return plc_run_engine_task("form_cluster", e.cluster_nets.empty() ? 5 : 20);
    case 3:
      return e.comp_scope == 9 ? plc_run_engine_task("form_cluster", 4) : 0;
    case 9:
      return plc_run_engine_task("form_cluster", 6);
    default:
      return 0;
  }
}

}  // namespace

int plc_form_cluster_word(const char* word) {
  plc_engine_state& e = plc_engine;
  e.cluster_nets.clear();
  e.cluster_seed = nullptr;
  e.cluster_limit = 0;
  e.comp_scope = plc_any_selected() ? 10 : 9;
  const int result = form_clusters(word);
  // The cluster kind stays for the next "initplace"; the nets and the seed
  // are read by this command's run only, and may be deleted after it.
  e.cluster_nets.clear();
  e.cluster_seed = nullptr;
  e.cluster_limit = 0;
  return result;
}

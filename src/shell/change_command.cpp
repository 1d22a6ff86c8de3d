#include "shell/change_command.h"

#include <vector>

#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "place/dataprep/identical_relations.h"
#include "place/commands/image_change.h"
#include "place/commands/place_ops.h"
#include "place/dataprep/pin_conversion.h"
#include "shell/command_clauses.h"
#include "shell/identical_change.h"
#include "undo/value_snapshot.h"
#include "runtime/messages.h"
#include "runtime/variables.h"
#include "reader/command_words.h"
#include "undo/undo.h"
#include "undo/undoable_scope.h"

namespace {

// The design layer of that name (case ignored): its number, 0 when none.
int design_layer_named(const char* word) {
  for (int i = 1; i <= design_layer_count; ++i)
    if (layer_typ* l = layer_record(i); l && l->name && word_is(word, l->name)) return i;
  return 0;
}

// distance [(layer name ...)]: without the clause the design-wide escape
// limit, with it the escape distance of each named layer.  A clause that
// names no layer, an unknown layer or a clause left open fails quietly and
// changes nothing.
int change_escape(const char* command) {
  int distance = 0;
  if (read_dimension_or_report(&distance, command) != 0) return 1;
  char word[kTokenBuffer];
  if (!next_word(word)) {
    irtu_SetControlValue("escape_limit", distance);
    return 0;
  }
  if (!is_open(word) || !next_word(word) || !word_is(word, "layer")) return 1;
  std::vector<layer_typ*> layers;
  for (;;) {
    if (!next_word(word)) return 1;
    if (is_close(word)) break;
    layer_typ* found = layer_record(design_layer_named(word));
    if (!found) return 1;
    layers.push_back(found);
  }
  if (layers.empty()) return 1;
  for (layer_typ* l : layers) {
    irtu_SaveObjectWord(l, &l->escape_given, sizeof l->escape_given);
    irtu_SaveObjectWord(l, &l->escape_distance, sizeof l->escape_distance);
    l->escape_given = true;
    l->escape_distance = distance;
  }
  return 0;
}

// must_join, strong or weak: the model of the selected identical-pin
// connections.
int change_identical_model() {
  const char* context = "change identical_pin_model";
  char word[kTokenBuffer];
  if (!next_word(word)) return report_unexpected_eof(context);
  const int model = identical_model_of_word(word, context);
  if (!model) return 1;
  return identical_change([model] { return change_identical_pin_model(model); });
}

// The nets of "(net name ... | selected)" after "net"; 0, or 1 after the
// report.
int read_net_clause(const char* context, std::vector<net_typ*>* nets) {
  char word[kTokenBuffer];
  for (;;) {
    if (!next_word(word)) return report_unexpected_eof(context);
    if (is_close(word)) break;
    if (word_prefix(word, "selected", 6)) {
      nets->clear();
      for (net_typ* n = net_typ::firstNet(); n; n = n->next)
        if (n->flags & net_flags::kSelected) nets->push_back(n);
      if (!next_word(word) || !is_close(word)) return report_expected_parens(word, context);
      break;
    }
    net_typ* n = find_net(word);
    if (!n) {
      emit_message("netNotFound", word);
      return 1;
    }
    nets->push_back(n);
  }
  if (nets->empty()) {
    emit_message("selectNetFirst");
    return 1;
  }
  return 0;
}

int change_conductor_to_keepout() {
  const char* context = "change conductor_to_keepout";
  conductor_keepout_options options;
  char word[kTokenBuffer];
  while (next_word(word)) {
    if (word_is(word, "all")) {
      options.all = true;
      continue;
    }
    if (word_prefix(word, "unconnected_conductors", 6)) continue;
    if (!is_open(word)) {
      emit_message("unknownOption", context, word);
      return 1;
    }
    if (!next_word(word)) return report_unexpected_eof(context);
    if (word_is(word, "net")) {
      if (read_net_clause(context, &options.nets) != 0) return 1;
    } else if (word_prefix(word, "layer", 3)) {
      while (next_word(word) && !is_close(word)) {
        const int z = design_layer_named(word);
        if (!z) {
          emit_message("layerNotFound", word);
          return 1;
        }
        options.layers.push_back(z);
      }
    } else if (word_prefix(word, "component", 4)) {
      unread_token();
      if (parse_component_option("(", context, &options.components) != 0) return 1;
    } else {
      emit_message("unknownOption", context, word);
      return 1;
    }
  }
  return identical_change([&] { return conductors_to_keepouts(options), 0; });
}

// [(component name ...)]
int change_keepout_to_conductor() {
  std::vector<place_typ*> components;
  char word[kTokenBuffer];
  if (next_word(word) && parse_component_option(word, "change keepout_to_conductor", &components) != 0) return 1;
  return identical_change([&] { return keepouts_to_conductors(components), 0; });
}

// [(component name ...)]: pins of one name that a relation of another
// model splits are renamed apart, after asking.
int change_same_pin_names() {
  std::vector<place_typ*> components;
  char word[kTokenBuffer];
  if (next_word(word) && parse_component_option(word, "change identical_pin_name", &components) != 0) return 1;
  return identical_change([&] { return check_same_identical_pin_names(components, true, true); });
}

// The two align settings, recorded before a change so that undo and redo
// put back exactly the value in force.  Only the one bit of the placement
// flag word is kept: its other bits belong to other settings, which undoing
// this change must not put back.
const int& align_base_setting() { return plc_settings.align_base; }
void set_align_base_setting(const int& base) { plc_settings.align_base = base; }
const bool& align_by_column_setting() {
  // The flag is a bit of a word: the snapshot copies it out at once.
  static bool by_column = false;
  by_column = (plc_settings.setting_flags & plc_setting_flag::kAlignByColumn) != 0;
  return by_column;
}
void set_align_by_column_setting(const bool& by_column) {
  if (by_column) plc_settings.setting_flags |= plc_setting_flag::kAlignByColumn;
  else plc_settings.setting_flags &= ~plc_setting_flag::kAlignByColumn;
}
// The work origin is one bit of the same word: centre or origin.
const bool& work_origin_centre_setting() {
  static bool centre = false;
  centre = (plc_settings.setting_flags & plc_setting_flag::kWorkOriginCentre) != 0;
  return centre;
}
// Undo and redo show the value put back, as the setting shows a new one.
void set_work_origin_centre_setting(const bool& centre) {
  if (centre) plc_settings.setting_flags |= plc_setting_flag::kWorkOriginCentre;
  else plc_settings.setting_flags &= ~plc_setting_flag::kWorkOriginCentre;
  gui_set_variable("work_origin_on", centre ? "on" : "off", nullptr, 2);
  gui_set_variable("work_origin_off", centre ? "off" : "on", nullptr, 2);
}
using align_base_snapshot = value_snapshot<int, align_base_setting, set_align_base_setting>;
using align_priority_snapshot = value_snapshot<bool, align_by_column_setting, set_align_by_column_setting>;
using work_origin_snapshot = value_snapshot<bool, work_origin_centre_setting, set_work_origin_centre_setting>;

// "change work_origin center|origin": the placement setting, as "set" reads it.
int change_work_origin() {
  return record_unless_failed(new work_origin_snapshot("work origin"),
                              [] { return plc_placement_setting("work_origin"); });
}

int change_align_setting(const char* kind) {
  state_snapshot* saved = word_prefix(kind, "align_base", 7)
                              ? static_cast<state_snapshot*>(new align_base_snapshot("align base"))
                              : new align_priority_snapshot("align priority");
  return record_unless_failed(saved, [&] { return plc_placement_setting(kind); });
}

int change_kind() {
  char kind[kTokenBuffer];
  if (!next_word(kind)) return report_unexpected_eof("change");
  if (word_prefix(kind, "smd_escape", 7)) return change_escape("change smd_escape");
  if (is_ic_mode() && word_prefix(kind, "escape_distance", 7)) return change_escape("change escape_distance");
  if (word_prefix(kind, "min_shield", 7)) {
    int distance = 0;
    if (read_dimension_or_report(&distance, "change min_shield") != 0) return 1;
    irtu_SetControlValue("min_shield", distance);
    return 0;
  }
  if (word_prefix(kind, "work_origin", 4)) return change_work_origin();
  if (data_preparation_mode()) {
    if (word_prefix(kind, "identical_pin_model", 9)) return change_identical_model();
    if (word_prefix(kind, "conductor_to_keepout", 9)) return change_conductor_to_keepout();
  }
  if (word_prefix(kind, "same_identical_pin_name", 4)) return change_same_pin_names();
  if (data_preparation_mode() && word_prefix(kind, "keepout_to_conductor", 4)) return change_keepout_to_conductor();
  if (word_prefix(kind, "component_image", 9)) return change_component_image();
  if (word_prefix(kind, "align_base", 7) || word_prefix(kind, "align_priority", 7)) return change_align_setting(kind);
  emit_message("unknownOption", "change", kind);
  return 1;
}

}  // namespace

int cmd_change() { return run_undoable("change", change_kind); }

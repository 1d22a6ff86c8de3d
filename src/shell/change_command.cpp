#include "shell/change_command.h"

#include <vector>

#include "database/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "runtime/messages.h"
#include "shell/command_words.h"
#include "undo/undo.h"
#include "undo/undoable_scope.h"

namespace {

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
    layer_typ* found = nullptr;
    for (int i = 1; i <= design_layer_count && !found; ++i)
      if (layer_typ* l = layer_record(i); l && l->name && word_is(word, l->name)) found = l;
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
  // Stand-in until the placement settings, the component-image change and
  // the identical-pin and conductor conversions exist: work_origin,
  // align_base, align_priority, component_image, identical_pin_model,
  // conductor_to_keepout, same_identical_pin_name and keepout_to_conductor
  // are refused as an unknown kind is.
  emit_message("unknownOption", "change", kind);
  return 1;
}

}  // namespace

int cmd_change() { return run_undoable("change", change_kind); }

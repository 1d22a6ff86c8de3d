#include "shell/direction_limit_commands.h"

#include <cstdint>
#include <string>

#include "database/layers.h"
#include "database/rule_record.h"
#include "gui/shell/layer_panel.h"
#include "runtime/messages.h"
#include "runtime/variables.h"
#include "reader/command_words.h"
#include "undo/undo.h"
#include "undo/undoable_scope.h"

namespace {

struct direction_word {
  const char* word;
  uint8_t code;
};
// Tested in this order on their first four letters: "diag" is the plain
// diagonal, "posi" and "nega" the two slanted ones.
constexpr direction_word kDirections[] = {
    {"horizontal", LAYER_HORIZONTAL},
    {"vertical", LAYER_VERTICAL},
    {"orthogonal", LAYER_ORTHOGONAL},
    {"positive_diagonal", LAYER_POSITIVE_DIAGONAL},
    {"negative_diagonal", LAYER_NEGATIVE_DIAGONAL},
    {"diagonal", LAYER_DIAGONAL},
};

struct channel_word {
  const char* word;
  uint32_t bits;
};
constexpr channel_word kChannels[] = {
    {"parallel_to_channel", layer_flags::kChannelParallel},
    {"perpendicular_to_channel", layer_flags::kChannelPerpendicular},
    {"no_channel_direction", 0},
};

}  // namespace

namespace {

// A missing layer or direction changes nothing and succeeds.
int set_direction() {
  char name[kTokenBuffer], word[kTokenBuffer];
  if (!next_word(name)) return 0;
  layer_typ* layer = find_layer(name);
  if (!layer) {
    emit_message("unknownObjectType", "layer", name);
    return 1;
  }
  if (!next_word(word)) return 0;
  for (const direction_word& d : kDirections)
    if (word_prefix(word, d.word, 4)) {
      irtu_SaveObjectWord(layer, &layer->direction, sizeof layer->direction);
      layer->direction = d.code;
      set_layer_direction_toggle(layer, d.code);
      invalidate_rule_cache();
      return 0;
    }
  for (const channel_word& c : kChannels)
    if (word_prefix(word, c.word, 6)) {
      irtu_SaveObjectWord(layer, &layer->flags, sizeof layer->flags);
      layer->flags = (layer->flags & ~(layer_flags::kChannelParallel | layer_flags::kChannelPerpendicular)) | c.bits;
      return 0;
    }
  return 1;
}

}  // namespace

// The direction is part of the design: "undo" takes it back.
int cmd_direction() { return run_undoable("direction", set_direction); }

int cmd_limit() {
  return run_undoable("limit", [] {
  char what[kTokenBuffer];
  if (!next_word(what)) return report_unexpected_eof("limit");
  rule_typ& pcb = design_default_rule();
  struct count_field {
    const char* word;
    int letters;
    int16_t rule_typ::*field;
  };
  static constexpr count_field kCounts[] = {
      {"vias", 3, &rule_typ::limit_vias},
      {"bends", 4, &rule_typ::limit_bends},
      {"crossings", 5, &rule_typ::limit_crossings},
  };
  struct distance_field {
    const char* word;
    int letters;
    int32_t rule_typ::*field;
  };
  static constexpr distance_field kDistances[] = {
      {"outside", 3, &rule_typ::limit_fence},
      {"gpath_outside", 8, &rule_typ::limit_gpath_outside},
      {"inside", 2, &rule_typ::limit_inside},
      {"way", 3, &rule_typ::limit_way},
  };
  // The words in their order of testing: vias, outside, gpath_outside,
  // inside, bends, crossings, way (the last whole).
  auto count = [&](const count_field& f) {
    int value = 0;
    if (read_int_or_report(&value, "limit") != 0) return 1;
    irtu_SaveObjectWord(&pcb, &(pcb.*f.field), sizeof(int16_t));
    pcb.*f.field = static_cast<int16_t>(value);
    invalidate_rule_cache();
    return 0;
  };
  auto distance = [&](const distance_field& f) {
    int value = 0;
    if (read_dimension_or_report(&value, "limit") != 0) return 1;
    irtu_SaveObjectWord(&pcb, &(pcb.*f.field), sizeof(int32_t));
    pcb.*f.field = value;
    invalidate_rule_cache();
    return 0;
  };
  if (word_prefix(what, "vias", 3)) return count(kCounts[0]);
  if (word_prefix(what, "outside", 3)) return distance(kDistances[0]);
  if (word_prefix(what, "gpath_outside", 8)) return distance(kDistances[1]);
  if (word_prefix(what, "inside", 2)) return distance(kDistances[2]);
  if (word_prefix(what, "bends", 4)) return count(kCounts[1]);
  if (word_prefix(what, "crossings", 5)) return count(kCounts[2]);
  if (word_is(what, "way")) return distance(kDistances[3]);
  emit_message("unknownOption", "limit", what);
  return 1;
  });
}

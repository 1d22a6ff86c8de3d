#include "interactive/edit/bus_options.h"

#include <strings.h>

#include "runtime/messages.h"
#include "undo/irt_state_undo.h"
#include "undo/undo_commands.h"

namespace {

// Stand-in until bus routing lays out its wires after a change of its
// spacing: the new setting waits for the next bus.
void refresh_bus() {}

// "on" or "off"; any other word is reported and changes nothing.
int strict_switch(const char* command, const char* word, void (*set)(bool)) {
  if (!word) {
    emit_message("cmdSyntaxError");
    return 1;
  }
  const bool on = strcasecmp(word, "on") == 0;
  if (!on && strcasecmp(word, "off") != 0) {
    emit_message("unknownOption", command, word);
    return 1;
  }
  return run_as_undoable_command(command, [&] { set(on); });
}

}  // namespace

// Stand-in until bus routing keeps the wires of a bus: with at most one
// wire there is no neighbour to keep a clearance from, and every gap of at
// least 1 fits.
bool irt_bus_spacing_fits(int32_t gap) { return gap >= 1; }

int edit_bus_pitch_kind(const char* word) {
  static const struct {
    const char* word;
    int kind;
  } kinds[] = {{"wire_wire", 1}, {"wire_via", 2}, {"via_via", 3}};
  for (const auto& k : kinds)
    if (word && strcasecmp(word, k.word) == 0)
      return run_as_undoable_command("edit_bus_pitch", [&] {
        irt_set_bus_pitch(k.kind, -1);
        refresh_bus();
      });
  emit_message("unknownOption", "edit_bus_pitch", word ? word : "");
  return 1;
}

int edit_bus_pitch_gap(int32_t gap) {
  if (gap <= 0) {
    return run_as_undoable_command("edit_bus_pitch", [&] {
      emit_message("busPitchSetToWireWire", "");
      irt_set_bus_pitch(1, -1);
      refresh_bus();
    });
  }
  if (!irt_bus_spacing_fits(gap)) {
    declare_undo_neutral();
    emit_message("busSpacingTooSmall", "", "");
    return 0;
  }
  return run_as_undoable_command("edit_bus_pitch", [&] {
    irt_set_bus_pitch(4, gap);
    refresh_bus();
  });
}

int edit_gather_wires(const char* word) {
  return strict_switch("edit_gather_wires", word, [](bool on) {
    irt_set_gather_wires(on);
    refresh_bus();
  });
}

int edit_bus_via_search(const char* word) {
  return strict_switch("edit_bus_via_search", word, [](bool on) { irt_set_bus_via_search(on); });
}

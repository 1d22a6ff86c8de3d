#include "interactive/route/layer_enable_command.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "database/layers.h"
#include "reader/command_words.h"
#include "runtime/command_registry.h"
#include "runtime/messages.h"
#include "undo/edit_state_undo.h"
#include "undo/undo_commands.h"

int edit_enable_layer_command(const char*) {
  char word[kTokenBuffer];
  bool on = true;
  std::vector<int> layers;
  while (next_word(word)) {
    if (std::strcmp(word, "on") == 0 || std::strcmp(word, "off") == 0) {
      on = word[1] == 'n';
      break;
    }
    const layer_typ* l = find_layer(word);
    if (!l) {
      emit_message("unknownObjectType", "layer", word);
      return 1;
    }
    // Only the routing layers carry an enable switch: built-in colour
    // layers and power planes have no routing number.
    if (!(l->kind_flags & layer_kind_bits::kSignal) || !layer_record(l->index) || layer_record(l->index) != l) {
      emit_message("layerNotSignal", word);
      return 1;
    }
    if (std::find(layers.begin(), layers.end(), l->index) == layers.end()) layers.push_back(l->index);
  }
  if (layers.empty()) return 0;
  // One undo step for the whole line, so that "undo" restores every
  // layer the line switched.
  begin_undoable_command("edit_enable_layer");
  for (int z : layers) on ? irtu_EnableLayer(z) : irtu_DisableLayer(z);
  finish_undoable_command();
  return 0;
}

namespace {

void register_layer_enable_command() { add_cmd("edit_enable_layer", 0, edit_enable_layer_command, 2); }

}  // namespace

void install_layer_enable_command() { add_command_family(register_layer_enable_command); }

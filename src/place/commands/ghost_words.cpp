// "ghost SUB ...": what the menus of the placement pick modes run on the
// component being placed or moved: turn it, flip or mirror it, show its
// guides, hand it to the pivot or the move mode, keep it where it stands,
// or let it go; and, while an outline is digitised for a keepout or a
// room, choose the layers it is drawn in.  The pick itself is the view's;
// the words reach it through its ghost actions.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "database/layers.h"
#include "geometry/area_points.h"
#include "place/commands/pick_mode_lines.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "reader/placement_section.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "selection/user_mode.h"
#include "undo/undo_commands.h"

namespace {

constexpr int kDefineKeepoutMode = 48, kDefineRoomMode = 51;
constexpr int kMoveMode = 64, kPlaceMode = 66, kPlaceListMode = 67, kPushMode = 68;

// The pick modes the word acts in.
bool ghost_mode(int mode) {
  return mode == 48 || mode == 49 || mode == 51 || mode == 64 || (mode >= 66 && mode <= 69) ||
         (mode >= 88 && mode <= 90);
}

std::string lower(const char* s) {
  std::string out;
  for (; *s; ++s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
  return out;
}

// "cancel": in the place mode placing at a location the component offered
// goes back unplaced; in the push mode the group is let go where it was
// (the preview moved nothing); elsewhere the held component stays where it
// stands, and in the place-list mode the next one is offered.
void ghost_cancel(int mode) {
  if (mode == kPlaceMode && plc_places_at_location()) {
    plc_ghost_action(plc_ghost::kUnplace, 0, 0.0);
    plc_end_pick();
  } else if (mode == kPushMode) {
    plc_ghost_action(plc_ghost::kLetGo, 0, 0.0);
    plc_end_pick();
  } else {
    plc_ghost_action(plc_ghost::kKeep, 0, 0.0);
    if (mode != kPlaceListMode) plc_end_pick();
  }
}

// "on" 1, "off" 0, "toggle" 2; -1 for any other word or none.
int guide_switch() {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return -1;
  const std::string word = lower(token);
  return word == "on" ? 1 : word == "off" ? 0 : word == "toggle" ? 2 : -1;
}

bool word_from(const std::string& word, const char* full, size_t shortest) {
  return word.size() >= shortest && std::string(full).rfind(word, 0) == 0;
}

// "mode pivot [N]": the component held is turned in the pivot mode by steps
// of N degrees (1 without one), and its drop hands it back to this pick.
// Without a word after "mode" the command fails; another word does nothing.
int ghost_pivot_mode() {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return 1;
  if (lower(token) != "pivot") {
    plc_pass_over_statement();
    return 0;
  }
  int increment = 1;
  if (read_token(&code, token) == 0) increment = std::max(1, std::atoi(token));
  plc_pass_over_statement();
  plc_settings.pivot_increment = increment;
  plc_ghost_action(plc_ghost::kPivotMode, 0, 0.0);
  return 0;
}

// "layer NAME" or "layer signal": the layers whose colour the outline being
// digitised for a keepout or a room is drawn in.  No other pick draws by
// these layers, so elsewhere the word does nothing.  A name that is no
// design layer fails the command and leaves the range as it was.
int ghost_outline_layers(int mode) {
  char token[kTokenBuffer];
  int code = 0;
  const bool named = read_token(&code, token) == 0;
  plc_pass_over_statement();
  if (!named || (mode != kDefineKeepoutMode && mode != kDefineRoomMode)) return 0;
  if (lower(token) == "signal") {
    area_set_outline_layers(1, design_layer_count);
    return 0;
  }
  const layer_typ* layer = find_design_layer(token);
  int z = design_layer_count;
  while (z >= 1 && layer_record(z) != layer) --z;
  if (!layer || z < 1) {
    emit_message("unknownObjectType", "layer", token);
    return 1;
  }
  area_set_outline_layers(z, z);
  return 0;
}

}  // namespace

int plc_ghost_word(const char*) {
  const int mode = user_mode();
  char token[kTokenBuffer];
  int code = 0;
  if (!ghost_mode(mode) || read_token(&code, token) != 0) {
    plc_pass_over_statement();
    return 0;
  }
  // The gate, subgate and pin pick modes' words are undone with the pick.
  if (mode < 88 || mode > 90) declare_undo_neutral();
  const std::string sub = lower(token);
  if (word_from(sub, "sequence", 4)) return plc_sequence_word("sequence");
  if (sub == "mode") return ghost_pivot_mode();
  if (sub == "layer") return ghost_outline_layers(mode);
  if (sub == "mirror") {
    // A word that is no mirror leaves the pick as it is.
    int mirror = 0;
    if (parse_place_mirror(&mirror, true) == 0) plc_ghost_action(plc_ghost::kMirror, mirror, 0.0);
    plc_pass_over_statement();
    return 0;
  }
  if (word_from(sub, "guides", 5) || word_from(sub, "unroutes", 4)) {
    const int kind = guide_switch();
    plc_pass_over_statement();
    if (kind >= 0) plc_ghost_action(plc_ghost::kGuides, kind, 0.0);
    return 0;
  }
  if (sub == "pivot") {
    double angle = 0.0;
    if (read_real(&angle) != 0) {
      plc_pass_over_statement();
      return 1;
    }
    plc_pass_over_statement();
    plc_ghost_action(plc_ghost::kTurn, 0, angle);
    return 0;
  }
  plc_pass_over_statement();
  if (sub == "cancel") {
    ghost_cancel(mode);
  } else if (sub == "keep") {
    // Where the place mode allows overlaps, the component stays where it
    // is kept even when it breaks a rule there.
    const bool keeps = plc_settings.place_location == 2;
    if (keeps) plc_set_drop_keeps(true);
    plc_ghost_action(plc_ghost::kKeep, 0, 0.0);
    if (keeps) plc_set_drop_keeps(false);
    plc_end_pick();
  } else if (sub == "move") {
    // The component stays where it stands and the move mode takes over,
    // with nothing held.
    set_select_mode(kMoveMode);
    plc_ghost_action(plc_ghost::kKeep, 0, 0.0);
    plc_ghost_action(plc_ghost::kIdle, 0, 0.0);
  } else if (sub == "flip") {
    plc_ghost_action(plc_ghost::kFlip, 1, 0.0);
  }
  // Stand-in until the placement selectors of the pick are built: "select"
  // and "unselect" do nothing yet, as "init" does.
  return 0;
}

// "ghost SUB ...": what the menus of the placement pick modes run on the
// component being placed or moved: turn it, flip it, keep it where it
// stands, or let it go.  The pick itself is the view's; the words reach it
// through its ghost actions.
#include <cctype>
#include <string>

#include "place/commands/pick_mode_lines.h"
#include "place/commands/place_command_words.h"
#include "runtime/token_reader.h"
#include "selection/user_mode.h"
#include "undo/undo_commands.h"

namespace {

constexpr int kPlaceMode = 66, kPlaceListMode = 67, kPushMode = 68;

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
  if (sub.size() >= 4 && std::string("sequence").rfind(sub, 0) == 0) return plc_sequence_word("sequence");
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
    // Stand-in until the placing road keeps a dropped component that
    // overlaps ("overlap_allowed"): the action is the plain keep.
    plc_ghost_action(plc_ghost::kKeep, 0, 0.0);
    plc_end_pick();
  } else if (sub == "flip") {
    plc_ghost_action(plc_ghost::kFlip, 1, 0.0);
  }
  // Stand-in until the move mode's pick, the pivot switch from a move, the
  // mirror of the held component, the guides drawn while moving and the
  // placement selectors are built: "move", "mode", "mirror", "guides",
  // "unroutes", "select", "unselect" and "layer" do nothing yet, as "init"
  // does.
  return 0;
}

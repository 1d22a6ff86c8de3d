// The words that move components by command.  "place NAME X Y SIDE ROTATION
// [(mirror M)]" puts one component at a pose; the command table makes it one
// undo step.
#include <cstdlib>

#include "database/component.h"
#include "database/keywords.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/engine/place_engine_state.h"
#include "reader/placement_section.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

// "top" or "front" is the front, "bottom" or "back" the back; any other
// token is a number, below 2 the front.  False for a token that is neither.
bool read_side(int* side) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return false;
  if (word_is(token, "top") || word_is(token, "front")) *side = 0;
  else if (word_is(token, "bottom") || word_is(token, "back")) *side = 1;
  else {
    char* end = nullptr;
    const long value = std::strtol(token, &end, 10);
    if (end == token || *end) return false;
    *side = value < 2 ? 0 : 1;
  }
  if (is_ic_mode()) *side = 0;
  return true;
}

// An optional "(mirror M)" group; any other token after the pose is passed
// over.  False for a malformed group.
bool read_mirror_group(int* mirror) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return true;
  if (!is_open(token)) return skip_rest_of_line(), true;
  if (read_token(&code, token) != 0 || !word_is(token, "mirror")) return false;
  if (parse_place_mirror(mirror, false) != 0) return false;
  if (read_token(&code, token) != 0 || !is_close(token)) return false;
  skip_rest_of_line();
  return true;
}

// A component locked in place by the design, a lock command or the
// placement's protection.
bool locked(const place_typ* c) { return c->fixed() || (c->lock & place_lock::kPosition) != 0; }

// What every move by command leaves behind: the engine builds its model
// again from the components as they now stand, and the view is redrawn.
void plc_after_move() {
  plc_engine.setup_state = 0;
  repaint_view(2);
}

}  // namespace

int plc_place_word(const char*) {
  char name[kTokenBuffer];
  int code = 0;
  if (read_token(&code, name) != 0) return 1;
  // Stand-in until super clusters can be placed as one: only components are
  // looked up.
  place_typ* c = find_component(name);
  if (!c) {
    emit_message("notCompNorSuper", name);
    return 1;
  }
  int x = 0, y = 0, side = 0;
  double rotation = 0.0;
  if (read_dimension(&x) != 0 || read_dimension(&y) != 0 || !read_side(&side) || read_real(&rotation) != 0) return 1;
  // Without a mirror group the component keeps the mirror it has.
  int mirror = c->mirror;
  if (!read_mirror_group(&mirror)) return 1;
  if (locked(c)) {
    emit_message("CompLocked", c->name());
    return 0;
  }
  plc_undoable_place_comp(c, x, y, rotation, side, mirror);
  plc_set_placed(c, true);
  plc_after_move();
  return 0;
}

#include "database/interactive/ie_state.h"

bool ie_select_finish = false;

namespace {
ie_state_typ the_ie_state;
edit_copy_state the_copy_state;
}  // namespace

ie_state_typ& ie_state() { return the_ie_state; }
edit_copy_state& edit_copy() { return the_copy_state; }

void reset_ie_state() {
  the_ie_state = ie_state_typ{};
  the_copy_state = edit_copy_state{};
  ie_select_finish = false;
}

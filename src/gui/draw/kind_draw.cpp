#include "gui/draw/kind_draw.h"

bool plane_display_on = true;

namespace {
shape_kind_watcher watcher_fn = nullptr;
void* watcher_user = nullptr;
}  // namespace

// Stand-in until the design view draws shapes by kind: a drawn shape goes to
// the watcher only.
void draw_shape_kind(const shape_typ* shape, int layer, int kind) {
  if (watcher_fn) watcher_fn(shape, layer, kind, watcher_user);
}

void set_shape_kind_watcher(shape_kind_watcher watcher, void* user) {
  watcher_fn = watcher;
  watcher_user = user;
}

// Stand-in until the GUI shell polls device events during drawing: nothing
// interrupts.
bool drawing_interrupted() { return false; }

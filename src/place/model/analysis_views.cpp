#include "place/model/analysis_views.h"

#include "database/layers.h"
#include "place/engine/engine_entry.h"
#include "place/engine/place_engine_state.h"
#include "runtime/display_hooks.h"

namespace {

// Bit 1: the crossing counts were computed for the histogram; bit 3: a
// second evaluation result is present.
int eval_flags = 0;

int flag_bit(int which) { return which == 1 ? 0x2 : which == 2 ? 0x8 : 0; }

}  // namespace

layer_typ* histogram_display_layer() { return display_layer("Histogram"); }

bool histogram_display_shown() {
  // Asking must not make the layer: a design that never showed the
  // histogram keeps its layer list as it was.
  const layer_typ* l = find_builtin_layer("Histogram");
  return l && layer_visible(l);
}

void plc_eval_flag(int which, bool set) {
  if (set) eval_flags |= flag_bit(which);
  else eval_flags &= ~flag_bit(which);
}

bool plc_eval_flag_on(int which) { return (eval_flags & flag_bit(which)) != 0; }

bool ensure_crossing_counts() {
  if (plc_eval_flag_on(1)) return true;
  // A repaint in the middle of a run (its pause, its progress) must not
  // start a run of its own inside it.
  if (!plc_engine.engine_idle) return false;
  // Set before the run: the run's own repaints draw the histogram again.
  plc_eval_flag(1, true);
  place_typ* none = nullptr;
  test_main(0, 1, 1, 200, &none);
  return true;
}

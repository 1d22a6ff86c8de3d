/*
 * Holds the one global record that the track router's steps share, with the calls that restart it,
 * count later passes and wipe it for a new design. Raising run_count in a reset is what lets later
 * passes count. A separate sweep over the nets takes deleted wires' shapes out of the zone index.
 */
#include "route/track/troute_state.h"

#include <cstdint>

#include "database/net.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/track/pin_order.h"
#include "route/track/wire_partition.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

troute_run_state troute_state;

namespace {
// Reports of deleted wires still zoned, over the whole run.
int deleted_wire_reports = 0;
}  // namespace

void troute_reset_state(uint32_t mode, int layer_keyed) {
  troute_run_state& s = troute_state;
  s.attempts = s.inserted = s.failed = s.attempts_2 = s.vias_added = 0;
  s.area.reset();
  s.passes_after = 0;
  s.may_move_pins = 1;
  ++s.run_count;
  // The word is assigned, not merged, so kCompleting and earlier option bits drop out; a mode of
  // 0x102 contributes only 0x02.
  s.flags = (mode & troute_flag::kSpreadModeMask) | troute_flag::kInsert | troute_flag::kPartition |
            troute_flag::kXyz | troute_flag::kGpathsShorten;
  if (layer_keyed & 1) s.flags |= troute_flag::kLayerKeyedEdges;
}

void troute_note_passes(int n) {
  if (troute_state.run_count > 0) troute_state.passes_after = static_cast<int16_t>(troute_state.passes_after + n);
}

void troute_set_pass_counters(int n) {
  // With n at 0, troute_note_passes ignores passes until the next reset.
  troute_state.run_count = static_cast<int16_t>(n);
  troute_state.passes_after = static_cast<int16_t>(n);
}

bool follow_troute_enabled(int follow_troute_control) {
  return follow_troute_control > 0 || (troute_state.flags & troute_flag::kCompleting) != 0;
}

void forget_troute_state() {
  // This also zeroes run_count, saved_mode and troute_mode, which troute_reset_state does not
  // clear.
  troute_state = troute_run_state();
  deleted_wire_reports = 0;
  forget_edge_pins();
  // The pin and pad-edge tables point into the records of the pin ordering
  // that filled them; a run that ended early left them behind.
  clear_pa_pins();
  clear_pad_edges();
}

int check_deleted_wire_shapes(const char* label) {
  int released = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() != WIRE_DELETED || !w->shape || !w->shape->zoned()) continue;
      // The switch and the cap limit only the message; wires beyond the twentieth report are still
      // released.
      if (trace_output_on && deleted_wire_reports < 20) {
        ++deleted_wire_reports;
        out_printf("## %s (%lx): Deleted wire has zoned shapes\n", label,
                   static_cast<unsigned long>(reinterpret_cast<uintptr_t>(w)));
      }
      for (shape_typ* s = w->shape; s; s = s->next)
        if (s->zoned()) unzone_shape(s);
      ++released;
    }
  }
  return released;
}

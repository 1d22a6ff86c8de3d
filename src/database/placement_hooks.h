// The placement calls of the database, under the names placement gives
// them, made through database/placement_hook_table.h.  While the table is
// empty nothing is told, no component asks for an interactive-placement
// record and none is placed.
//
// A file reaches these either through this header or through
// place/commands/place_ops.h, never both: the names would be declared twice.
#pragma once

#include <cstdint>

#include "database/placement_hook_table.h"

struct net_typ;
struct place_typ;
struct shape_typ;
struct term_typ;

namespace placement_calls {

// The placement lines of a component's measure report; none while
// placement has none to give.
inline void component_report_lines(const place_typ* component) {
  if (placement_hooks.component_report_lines) placement_hooks.component_report_lines(component);
}

// A pin built at its place, then the component whose pins were built.
inline void plc_pin_placed(term_typ* pin) {
  if (placement_hooks.plc_pin_placed) placement_hooks.plc_pin_placed(pin);
}
inline void plc_component_placed(place_typ* component) {
  if (placement_hooks.plc_component_placed) placement_hooks.plc_component_placed(component);
}
// Whether the placement model keeps an interactive-placement record for the
// component (IC designs).
inline bool plc_wants_interactive_record(const place_typ* component) {
  return placement_hooks.plc_wants_interactive_record ? placement_hooks.plc_wants_interactive_record(component) : false;
}

// Places the component at the point, turned and on the side given, and
// builds its pins there.
inline void plc_place(place_typ* component, int32_t x, int32_t y, double rotation, int side, int mirror, int flag) {
  if (placement_hooks.plc_place) placement_hooks.plc_place(component, x, y, rotation, side, mirror, flag);
}

// The coordinate (axis 0 x, 1 y) snapped to the component's placement
// grid; unchanged while placement has no grid to give.
inline int32_t plc_snap_nearest(const place_typ* component, int32_t value, int axis) {
  return placement_hooks.plc_snap_nearest ? placement_hooks.plc_snap_nearest(component, value, axis) : value;
}
// The same onto the next grid line up (mode 1) or down (-1).
inline int32_t plc_snap_coord(const place_typ* component, int32_t value, int axis, int mode) {
  return placement_hooks.plc_snap_coord ? placement_hooks.plc_snap_coord(component, value, axis, mode) : value;
}

// Checks the placement against the place rules and reports each
// component's violations (only the selected ones with the flag); the number
// of components with errors, 0 while placement has no check to give.  Not
// brought out of the namespace: place/model/place_checks.h declares the
// check itself under this name.
inline int plc_check(bool selected_only) {
  return placement_hooks.plc_check ? placement_hooks.plc_check(selected_only, true) : 0;
}

// Fits the view to the placement; nothing while placement has no view to
// fit.  Kept in the namespace: place/model/fit_view.h declares the fit
// itself under this name.
inline void plc_fit_view() {
  if (placement_hooks.plc_fit_view) placement_hooks.plc_fit_view();
}

// A component conductor that took a net: the terminals of its component
// that its copper touches join that net, bridged to it (with skip_wired,
// pairs a wire already joins are passed over).  Nothing while placement
// has not installed it.
inline void join_component_conductors(term_typ* conductor, bool skip_wired) {
  if (placement_hooks.join_component_conductors) placement_hooks.join_component_conductors(conductor, skip_wired);
}

// The keepout bookkeeping of a keepout polygon's delete (the polygon's
// first shape): nothing while placement has not installed it.  Kept in
// the namespace: place/commands/forget_keepouts.h declares them.
inline void MarkKeepoutDeleted(const shape_typ* first) {
  if (placement_hooks.mark_keepout_deleted) placement_hooks.mark_keepout_deleted(first);
}
inline void MarkKeepoutModified(const shape_typ* first) {
  if (placement_hooks.mark_keepout_modified) placement_hooks.mark_keepout_modified(first);
}
inline void remove_keepout_net(net_typ* net) {
  if (placement_hooks.remove_keepout_net) placement_hooks.remove_keepout_net(net);
}

}  // namespace placement_calls

using placement_calls::plc_component_placed;
using placement_calls::plc_pin_placed;
using placement_calls::plc_place;
using placement_calls::plc_wants_interactive_record;

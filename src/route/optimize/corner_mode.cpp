// The corner mode chosen by the corner commands, and the per-wire entry
// that applies it.
#include "checks/corner_geometry.h"
#include "database/pair_access.h"
#include "database/wire.h"
#include "route/optimize/corner_steps.h"
#include "route/optimize/corners.h"
#include "database/pair_hugging.h"
#include "runtime/messages.h"
#include "runtime/units.h"

// Holds the corner settings in one static state and applies them to a wire. set_corner_mode fills
// in the mode and sizes, which later corner_wire calls use to choose the steps to run; mitre_wire
// runs the diagonal sequence whatever the mode. Both entries reset the change count and set the
// zone flag before the steps, which read and update the same state, so calls must not overlap.
corner_unit_state& corner_state() {
  static corner_unit_state state;
  return state;
}

void set_corner_mode(int flags, int32_t value1, int32_t value2, int32_t value3, int32_t value4, int32_t value5) {
  (void)value5;
  corner_unit_state& s = corner_state();
  // Clears sizes left by an earlier command. The jog and rounding steps take a value below 1 as a
  // request for their own default.
  s.pin_limit = s.slant_limit = s.start_size = s.smallest_size = s.current_size = s.round_radius = -1;
  if (flags == 0) {
    s.mode = corner_mode::kRightAngle;
    emit_message("rightAnglePrefer");
    return;
  }
  if (flags & corner_flags::kRound) {
    s.mode = corner_mode::kRound;
    s.round_radius = value1;
    emit_message("rndCnerPrefrd");
    return;
  }
  s.mode = (flags & corner_flags::kBus) ? corner_mode::kBus : corner_mode::kDiagonal;
  emit_message("wirDiagPrefrd");
  // An unset limit stays unset; any other negative one means "no limit of
  // its own" (the defaults of the operations).
  auto limit = [](int32_t v) { return v == -1 ? -1 : (v < 0 ? 0 : v); };
  if (flags & corner_flags::kPin) s.pin_limit = limit(value1);
  if (flags & corner_flags::kSlant) s.slant_limit = limit(value2);
  if (flags & (corner_flags::kBend | corner_flags::kTjunction)) {
    s.start_size = value3;
    s.smallest_size = value4;
    s.miter = (flags & corner_flags::kMiter) != 0;
    // Mitring needs a positive start size, so an unset or zero one becomes half of pseudo_inch.
    if (s.miter && s.start_size <= 0) s.start_size = pseudo_inch / 2;
  } else {
    s.miter = false;
  }
}

namespace {

// The pair partner of a paired connection that has wiring of its own.
wire_typ* routed_partner(wire_typ* wire) {
  // A partner without shapes is reported as null, because slant_wire would otherwise return
  // without touching the wire.
  if (!dp_conn_paired(wire)) return nullptr;
  wire_typ* partner = find_hug_pair_wire(wire);
  return partner && partner->shape ? partner : nullptr;
}

}  // namespace

// Returns the number of changes made to this wire; an excluded wire or a mode of zero or less
// gives 0 before the shared count is reset.
int corner_wire(wire_typ* wire, bool zoned, bool width_bound, int32_t size) {
  corner_unit_state& s = corner_state();
  if (s.mode <= 0 || corner_steps::corner_wire_excluded(wire)) return 0;
  wire_typ* partner = routed_partner(wire);
  s.changes = 0;
  s.zoned = zoned;
  switch (s.mode) {
    case corner_mode::kDiagonal:
      mitre_pin_exits(wire, partner, width_bound);
      // Jogs are slanted before the corners are cut, while their right angles still stand for
      // is_jog to recognise.
      if (!width_bound) slant_wire(wire, partner, width_bound);
      mitre_corners(wire, partner, width_bound, size);
      break;
    case corner_mode::kRound:
      round_corners(wire, partner);
      break;
    case corner_mode::kPinExits:
      mitre_pin_exits(wire, partner, width_bound);
      set_pad_exit_flag(0);
      break;
    case corner_mode::kJogSlants:
      slant_wire(wire, partner, width_bound);
      break;
    case corner_mode::kCornerMitres:
      mitre_corners(wire, partner, width_bound, size);
      break;
    case corner_mode::kBus:
      for (int half = 0; half < 2; ++half) {
        mitre_pin_exits(wire, partner, width_bound);
        if (!width_bound) slant_wire(wire, partner, width_bound);
        // The second half runs under its own mode value, visible to the steps through
        // corner_state().
        s.mode = corner_mode::kBusSecond;
      }
      mitre_corners(wire, partner, width_bound, size);
      // The switch has no case for kBusSecond, so without this the next wire would be left
      // unchanged.
      s.mode = corner_mode::kBus;
      break;
    default:
      break;
  }
  return s.changes;
}

int mitre_wire(wire_typ* wire, bool zoned, bool width_bound) {
  if (!wire || !wire->shape) return 0;
  corner_unit_state& s = corner_state();
  s.zoned = zoned;
  wire_typ* partner = dp_conn_paired(wire) ? find_hug_pair_wire(wire) : nullptr;
  if (partner && !partner->shape) partner = nullptr;
  s.changes = 0;
  mitre_pin_exits(wire, partner, width_bound);
  if (!width_bound) slant_wire(wire, partner, width_bound);
  // The automatic size starts from the shorter arm and is halved down to the layer pitch.
  // mitre_corner refuses it when width_bound is set, so then only mitre_pin_exits can cut
  // anything.
  mitre_corners(wire, partner, width_bound, kAutomaticCornerSize);
  return s.changes;
}

/*
 * Decides whether two shapes leave a notch, first by distance alone, then by the cover hook if one
 * is installed.
 */
#include "database/ic/notch_rules.h"

#include "database/shapes/shape_clearance.h"
#include "geometry/shape_pair.h"

bool (*notch_cover_hook)(shape_typ* a, shape_typ* b, int32_t clearance) = nullptr;
int (*fill_pin_removal_hook)(int type) = nullptr;
int (*fill_ic_notches_hook)(int fill_mode, int no_repaint) = nullptr;

bool notch_gap(const shape_typ* a, const shape_typ* b, int32_t clearance) {
  // Touching shapes leave no gap, so they drop out before the clearance is measured.
  if (shapes_within_clearance(a, b, 0) || shapes_touch(a, b, false)) return false;
  return shapes_within_clearance(a, b, clearance);
}

bool notch_conflict(const shape_typ* a, const shape_typ* b, int32_t clearance) {
  if (!notch_gap(a, b, clearance)) return false;
  return !notch_cover_hook || notch_cover_hook(const_cast<shape_typ*>(a), const_cast<shape_typ*>(b), clearance);
}
